#include "platform/uikit/controls/UITextView.h"

#include <algorithm>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/controls/detail/TextBox.h"
#include "platform/uikit/controls/detail/TextEditing.h"

using zv::detail::TextEditing;

namespace {
constexpr CGFloat kLinePadding = 5;
}

UITextView::UITextView() : UITextView(CGRectZero) {}

UITextView::UITextView(CGRect frame) : UIScrollView(frame) {
  font_ = UIFont::systemFontOfSize(12);
  textColor_ = UIColor::blackColor();
  setBackgroundColor(UIColor::whiteColor());
  box_ = std::make_shared<zv::detail::TextBox>();
  box_->setWraps(true);
  box_->setUserInteractionEnabled(false);
  box_->setBackgroundColor(UIColor::clearColor());
  refresh();
}

UITextView::~UITextView() {
  if (auto* k = zv::Keyboard::existing()) k->inputGone(this);
}

void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate) {
  textDelegate_ = delegate;
  UIScrollView::setDelegate(delegate);
}

void UITextView::setText(const std::string& text) {
  text_ = text;
  caret_ = NSString::length(text_);
  refresh();
}

void UITextView::setFont(const std::shared_ptr<UIFont>& font) {
  font_ = font ? font : UIFont::systemFontOfSize(12);
  refresh();
}

void UITextView::setTextColor(const std::shared_ptr<UIColor>& color) {
  textColor_ = color ? color : UIColor::blackColor();
  refresh();
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
  alignment_ = alignment;
  refresh();
}

void UITextView::setEditable(bool on) {
  editable_ = on;
  if (!on && isFirstResponder()) resignFirstResponder();
}

void UITextView::setTextContainerInset(UIEdgeInsets insets) {
  textInset_ = insets;
  refresh();
}

void UITextView::setSelectedRange(NSRange range) {
  caret_ = std::min<NSUInteger>(range.location, NSString::length(text_));
  if (auto d = delegate()) d->textViewDidChangeSelection(this);
}

void UITextView::refresh() {
  box_->setText(text_);
  box_->setFont(font_);
  box_->setTextColor(textColor_);
  box_->setTextAlignment(alignment_);
  setNeedsLayout();
}

CGSize UITextView::sizeThatFits(CGSize size) const {
  CGFloat width = size.width > 0 ? size.width : bounds().size.width;
  CGFloat inner = std::max<CGFloat>(0, width - textInset_.left - textInset_.right - 2 * kLinePadding);
  CGFloat h = text_.empty() ? font_->lineHeight() : box_->sizeThatFits({inner, 0}).height;
  return {width, h + textInset_.top + textInset_.bottom};
}

void UITextView::layoutSubviews() {
  if (box_->superview().get() != this) insertSubview(box_, 0);
  CGRect b = bounds();
  CGSize fit = sizeThatFits({b.size.width, 0});
  box_->setFrame(CGRectMake(textInset_.left + kLinePadding, textInset_.top,
                            std::max<CGFloat>(0, b.size.width - textInset_.left - textInset_.right - 2 * kLinePadding),
                            fit.height - textInset_.top - textInset_.bottom));
  if (contentSize() != CGSizeMake(b.size.width, fit.height)) setContentSize({b.size.width, fit.height});
  UIScrollView::layoutSubviews();
}

bool UITextView::canBecomeFirstResponder() const { return editable_ && window() != nullptr; }

bool UITextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto keep = self();
  if (auto d = delegate(); d && !d->textViewShouldBeginEditing(this)) return false;
  {
    zv::KeyboardHandover handover;
    if (!UIResponder::becomeFirstResponder()) return false;
  }
  editing_ = true;
  caret_ = NSString::length(text_);
  if (auto d = delegate()) d->textViewDidBeginEditing(this);
  NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidBeginEditingNotification, this);
  zv::Keyboard::shared().inputBegan(this, keyboardType_);
  return true;
}

bool UITextView::canResignFirstResponder() const {
  if (!editing_) return true;
  auto d = delegate();
  resignApproved_ = !d || d->textViewShouldEndEditing(const_cast<UITextView*>(this));
  return resignApproved_;
}

bool UITextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  bool approved = resignApproved_ || canResignFirstResponder();
  resignApproved_ = false;
  if (!approved) return false;
  auto keep = self();
  UIResponder::resignFirstResponder();
  editing_ = false;
  zv::Keyboard::shared().inputEnded(this);
  if (auto d = delegate()) d->textViewDidEndEditing(this);
  NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidEndEditingNotification, this);
  return true;
}

void UITextView::replace(NSRange range, const std::string& replacement) {
  auto keep = self();
  NSRange r = TextEditing::clampRange(range, NSString::length(text_));
  if (auto d = delegate(); d && !d->textView(this, r, replacement)) return;
  text_ = TextEditing::replace(text_, r, replacement);
  caret_ = r.location + NSString::length(replacement);
  refresh();
  layoutIfNeeded();
  // Keep the caret's line in sight: the end of the text, for typing at the end.
  if (caret_ == NSString::length(text_)) {
    CGFloat bottom = contentSize().height - bounds().size.height;
    if (bottom > contentOffset().y) setContentOffset({0, bottom});
  }
  if (auto d = delegate()) d->textViewDidChange(this);
  NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidChangeNotification, this);
}

void UITextView::insertText(const std::string& text) {
  if (!text.empty()) replace({caret_, 0}, text);
}

void UITextView::deleteBackward() {
  NSRange r = TextEditing::backspaceRange(text_, caret_);
  if (r.length > 0) replace(r, "");
}

bool UITextView::pressesBegan(const UIKeyPress& press) {
  if (!press.down || !editing_) return false;
  switch (press.key) {
    case UIKeyPress::Backspace:
      deleteBackward();
      return true;
    case UIKeyPress::Return:
      insertText("\n");
      return true;
    case UIKeyPress::Left:
      caret_ = TextEditing::moveCaret(text_, caret_, -1);
      return true;
    case UIKeyPress::Right:
      caret_ = TextEditing::moveCaret(text_, caret_, +1);
      return true;
    default:
      break;
  }
  if (press.text.empty() || static_cast<unsigned char>(press.text[0]) < 0x20) return false;
  if (!zv::Keyboard::typeAccepts(keyboardType_, press.text)) return true;
  insertText(press.text);
  return true;
}

void UITextView::touchesEnded(const UITouchSet& touches, const UIEvent*) {
  if (touches.empty() || !editable_) return;
  if (!pointInside((*touches.begin())->locationInView(self()), nullptr)) return;
  becomeFirstResponder();
}

void UITextView::didMoveToWindow() {
  UIScrollView::didMoveToWindow();
  // Leaving the window ends editing, as on the platform.
  if (!window() && isFirstResponder()) {
    resignApproved_ = true;
    resignFirstResponder();
  }
}
