/*
 * Scrolling, editable text built from an inherited scroll view, a text box that shows the
 * characters and an editor that holds text, caret and editing state. Style setters and the
 * editor's textShown end in refresh(), which copies text and style into the box and marks the
 * layout as needed; layoutSubviews then sizes the box and the scrollable content. Responder
 * changes, typing and keys go to the editor, which calls back through the overrides in Editor to
 * reach the delegate and the notification centre. The box must hold the current text before sizes
 * are measured.
 */
#include "platform/uikit/controls/UITextView.h"

#include <algorithm>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/controls/detail/TextBox.h"
#include "platform/uikit/controls/detail/TextInput.h"

namespace {
// Taken off both sides of the text in sizeThatFits and in layoutSubviews; if the two differed, the
// height would be measured for another wrapping width than the one shown.
constexpr CGFloat kLinePadding = 5;
}

// What the view's editing tells its delegate and observers.
class UITextView::Editor : public zv::detail::TextInput {
 public:
  explicit Editor(UITextView& view) : TextInput(&view), view_(view) {}

 private:
  // Without a delegate the answer is yes. The local shared pointer keeps the delegate alive during
  // the call.
  bool shouldBeginEditing() override {
    auto d = view_.delegate();
    return !d || d->textViewShouldBeginEditing(&view_);
  }
  void didBeginEditing() override {
    if (auto d = view_.delegate()) d->textViewDidBeginEditing(&view_);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidBeginEditingNotification, &view_);
  }
  bool shouldEndEditing() override {
    auto d = view_.delegate();
    return !d || d->textViewShouldEndEditing(&view_);
  }
  void didEndEditing() override {
    if (auto d = view_.delegate()) d->textViewDidEndEditing(&view_);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidEndEditingNotification, &view_);
  }
  bool shouldChangeText(NSRange range, const std::string& replacement) override {
    auto d = view_.delegate();
    return !d || d->textView(&view_, range, replacement);
  }
  void textDidChange() override {
    // The content size changes only in layoutSubviews, so a pending layout has to run before the
    // height is read below.
    view_.layoutIfNeeded();
    // Keep the caret's line in sight: the end of the text, for typing at the end.
    if (caret() == NSString::length(text_)) {
      // Content 300 high in a view 200 high gives 100: an offset of 60 moves to 100, one already
      // there stays. Content shorter than the view gives a negative value, so an offset of 0 is
      // kept.
      CGFloat bottom = view_.contentSize().height - view_.bounds().size.height;
      if (bottom > view_.contentOffset().y) view_.setContentOffset({0, bottom});
    }
    if (auto d = view_.delegate()) d->textViewDidChange(&view_);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidChangeNotification, &view_);
  }
  // Return is plain text here and does not end editing.
  void returnKeyPressed() override { insertText("\n"); }
  void textShown() override { view_.refresh(); }

  // A plain reference is enough because the view owns its editor.
  UITextView& view_;
};

UITextView::UITextView() : UITextView(CGRectZero) {}

UITextView::UITextView(CGRect frame) : UIScrollView(frame), editor_(std::make_unique<Editor>(*this)) {
  font_ = UIFont::systemFontOfSize(12);
  textColor_ = UIColor::blackColor();
  setBackgroundColor(UIColor::whiteColor());
  box_ = std::make_shared<zv::detail::TextBox>();
  box_->setWraps(true);
  // Touches are meant for the text view itself, whose touchesEnded starts editing.
  box_->setUserInteractionEnabled(false);
  box_->setBackgroundColor(UIColor::clearColor());
  // Comes last because it reads the text through editor_ and writes font and colour into box_.
  refresh();
}

UITextView::~UITextView() {
  if (auto* k = zv::Keyboard::existing()) k->inputGone(this);
}

void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate) {
  // Held twice: weakly here for the text calls, and by the base class for the scrolling calls.
  textDelegate_ = delegate;
  UIScrollView::setDelegate(delegate);
}

const std::string& UITextView::text() const { return editor_->text(); }
void UITextView::setText(const std::string& text) { editor_->setText(text); }
UIKeyboardType UITextView::keyboardType() const { return editor_->keyboardType(); }
void UITextView::setKeyboardType(UIKeyboardType type) { editor_->setKeyboardType(type); }
NSRange UITextView::selectedRange() const { return {editor_->caret(), 0}; }
bool UITextView::isEditing() const { return editor_->isEditing(); }

void UITextView::setFont(const std::shared_ptr<UIFont>& font) {
  // font_ is never left null, since sizeThatFits dereferences it for empty text.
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
  if (!on && isFirstResponder()) {
    auto keep = self();
    // The lambda names the base class's method on purpose; the override in this class would go
    // through endEditing instead.
    editor_->forceEndEditing([this] { UIResponder::resignFirstResponder(); });
  }
}

void UITextView::setTextContainerInset(UIEdgeInsets insets) {
  textInset_ = insets;
  refresh();
}

void UITextView::setSelectedRange(NSRange range) {
  // Only the location counts: {4, 3} asks for a caret at 4 and the length is dropped.
  editor_->setCaret(range.location);
  if (auto d = delegate()) d->textViewDidChangeSelection(this);
}

void UITextView::refresh() {
  box_->setText(text());
  box_->setFont(font_);
  box_->setTextColor(textColor_);
  box_->setTextAlignment(alignment_);
  setNeedsLayout();
}

CGSize UITextView::sizeThatFits(CGSize size) const {
  // A width of zero or less means the current width; the height passed in is ignored. With the
  // default insets, a width of 200 leaves 190 for the text.
  CGFloat width = size.width > 0 ? size.width : bounds().size.width;
  CGFloat inner = std::max<CGFloat>(0, width - textInset_.left - textInset_.right - 2 * kLinePadding);
  // Empty text still gets the height of one line.
  CGFloat h = text().empty() ? font_->lineHeight() : box_->sizeThatFits({inner, 0}).height;
  return {width, h + textInset_.top + textInset_.bottom};
}

void UITextView::layoutSubviews() {
  // Added on the first layout rather than in the constructor, where no shared owner exists yet;
  // index 0 keeps it beneath other subviews.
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
  // The editor receives the actual responder change as a function, and its result is what the
  // caller gets.
  return editor_->beginEditing([this] { return UIResponder::becomeFirstResponder(); });
}

bool UITextView::canResignFirstResponder() const { return editor_->mayEndEditing(); }

bool UITextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = self();
  return editor_->endEditing([this] { UIResponder::resignFirstResponder(); });
}

void UITextView::insertText(const std::string& text) {
  // Editing calls out to the delegate, which may release the last outside owner; this reference
  // keeps the view alive until the call returns.
  auto keep = self();
  editor_->insertText(text);
}

void UITextView::deleteBackward() {
  auto keep = self();
  editor_->deleteBackward();
}

bool UITextView::pressesBegan(const UIKeyPress& press) {
  auto keep = self();
  return editor_->handleKey(press);
}

void UITextView::touchesEnded(const UITouchSet& touches, const UIEvent*) {
  if (touches.empty() || !editable_) return;
  // Only the first touch is considered, and a finger lifted outside the view does not start
  // editing.
  if (!pointInside((*touches.begin())->locationInView(self()), nullptr)) return;
  becomeFirstResponder();
}

void UITextView::didMoveToWindow() {
  UIScrollView::didMoveToWindow();
  // Leaving the window ends editing, as on the platform.
  if (!window() && isFirstResponder()) editor_->forceEndEditing([this] { UIResponder::resignFirstResponder(); });
}
