#include "platform/uikit/controls/UITextField.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/controls/detail/TextBox.h"
#include "platform/uikit/controls/detail/TextEditing.h"

using zv::detail::TextEditing;

namespace {
constexpr CGFloat kClearButtonSize = 19;
}

UITextField::UITextField() : UITextField(CGRectZero) {}

UITextField::UITextField(CGRect frame) : UIControl(frame) {
  font_ = UIFont::systemFontOfSize(17);
  textColor_ = UIColor::blackColor();
  textBox_ = std::make_shared<zv::detail::TextBox>();
  textBox_->setUserInteractionEnabled(false);
  textBox_->setBackgroundColor(UIColor::clearColor());
  clearBox_ = zv::detail::makeTextBox("\u00D7", UIFont::systemFontOfSize(17));
  clearBox_->setTextColor(UIColor::grayColor());
  clearBox_->setUserInteractionEnabled(false);
  refresh();
}

UITextField::~UITextField() {
  if (auto* k = zv::Keyboard::existing()) k->inputGone(this);
}

void UITextField::setText(const std::string& text) {
  text_ = text;
  caret_ = NSString::length(text_);
  refresh();
}

void UITextField::setPlaceholder(const std::string& placeholder) {
  placeholder_ = placeholder;
  attributedPlaceholder_.reset();
  refresh();
}

void UITextField::setAttributedPlaceholder(const std::shared_ptr<NSAttributedString>& placeholder) {
  attributedPlaceholder_ = placeholder;
  placeholder_ = placeholder ? placeholder->string() : "";
  refresh();
}

void UITextField::setFont(const std::shared_ptr<UIFont>& font) {
  font_ = font ? font : UIFont::systemFontOfSize(17);
  refresh();
}

void UITextField::setTextColor(const std::shared_ptr<UIColor>& color) {
  textColor_ = color ? color : UIColor::blackColor();
  refresh();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
  alignment_ = alignment;
  refresh();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
  borderStyle_ = style;
  switch (style) {
    case UITextBorderStyle::None:
      layer()->setBorderWidth(0);
      layer()->setCornerRadius(0);
      break;
    case UITextBorderStyle::Line:
    case UITextBorderStyle::Bezel:
      layer()->setBorderWidth(1);
      layer()->setBorderColor(UIColor::darkGrayColor()->CGColor());
      layer()->setCornerRadius(0);
      break;
    case UITextBorderStyle::RoundedRect:
      layer()->setBorderWidth(0.5);
      layer()->setBorderColor(UIColor::lightGrayColor()->CGColor());
      layer()->setCornerRadius(5);
      if (!backgroundColor()) setBackgroundColor(UIColor::whiteColor());
      break;
  }
  setNeedsLayout();
}

void UITextField::setSecureTextEntry(bool secure) {
  secure_ = secure;
  refresh();
}

void UITextField::setClearButtonMode(UITextFieldViewMode mode) {
  clearButtonMode_ = mode;
  refresh();
}

void UITextField::setLeftView(const std::shared_ptr<UIView>& view) {
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = view;
  refresh();
}

void UITextField::setLeftViewMode(UITextFieldViewMode mode) {
  leftViewMode_ = mode;
  refresh();
}

void UITextField::setRightView(const std::shared_ptr<UIView>& view) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = view;
  refresh();
}

void UITextField::setRightViewMode(UITextFieldViewMode mode) {
  rightViewMode_ = mode;
  refresh();
}

bool UITextField::viewModeShows(UITextFieldViewMode mode) const {
  switch (mode) {
    case UITextFieldViewMode::Never:
      return false;
    case UITextFieldViewMode::WhileEditing:
      return editing_;
    case UITextFieldViewMode::UnlessEditing:
      return !editing_;
    case UITextFieldViewMode::Always:
      return true;
  }
  return false;
}

bool UITextField::isClearButtonVisible() const { return !text_.empty() && viewModeShows(clearButtonMode_); }

std::string UITextField::displayedText() const {
  if (text_.empty()) return placeholder_;
  return secure_ ? TextEditing::bullets(NSString::length(text_)) : text_;
}

CGRect UITextField::clearButtonRect() const {
  CGRect b = bounds();
  CGFloat right = b.size.width - (rightView_ && viewModeShows(rightViewMode_) ? rightView_->frame().size.width : 0);
  return CGRectMake(right - kClearButtonSize - 6, (b.size.height - kClearButtonSize) / 2, kClearButtonSize,
                    kClearButtonSize);
}

void UITextField::refresh() {
  textBox_->setText(displayedText());
  textBox_->setFont(font_);
  textBox_->setTextAlignment(alignment_);
  textBox_->setTextColor(text_.empty() ? UIColor::colorWithWhite(0.7, 1) : textColor_);
  setNeedsLayout();
  if (weak_from_this().expired()) return;  // still being made: layout attaches the subviews
  if (textBox_->superview().get() != this) addSubview(textBox_);
  auto place = [this](const std::shared_ptr<UIView>& v, bool show) {
    if (!v) return;
    if (show && v->superview().get() != this) addSubview(v);
    if (!show && v->superview().get() == this) v->removeFromSuperview();
  };
  place(leftView_, viewModeShows(leftViewMode_));
  place(rightView_, viewModeShows(rightViewMode_));
  place(clearBox_, isClearButtonVisible());
  setNeedsLayout();
}

void UITextField::layoutSubviews() {
  if (textBox_->superview().get() != this) refresh();
  CGRect b = bounds();
  CGFloat left = borderStyle_ == UITextBorderStyle::None ? 0 : 7;
  CGFloat right = b.size.width - left;
  if (leftView_ && leftView_->superview().get() == this) {
    CGSize s = leftView_->frame().size;
    leftView_->setFrame(CGRectMake(0, (b.size.height - s.height) / 2, s.width, s.height));
    left = s.width;
  }
  if (rightView_ && rightView_->superview().get() == this) {
    CGSize s = rightView_->frame().size;
    rightView_->setFrame(CGRectMake(b.size.width - s.width, (b.size.height - s.height) / 2, s.width, s.height));
    right = b.size.width - s.width;
  }
  if (clearBox_->superview().get() == this) {
    clearBox_->setFrame(clearButtonRect());
    right = clearButtonRect().origin.x - 2;
  }
  textBox_->setFrame(CGRectMake(left, 0, right > left ? right - left : 0, b.size.height));
}

bool UITextField::canBecomeFirstResponder() const { return isEnabled() && window() != nullptr; }

bool UITextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto keep = self();
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(this)) return false;
  {
    zv::KeyboardHandover handover;
    if (!UIResponder::becomeFirstResponder()) return false;
  }
  editing_ = true;
  if (clearsOnBeginEditing_) text_.clear();
  caret_ = NSString::length(text_);
  refresh();
  if (auto d = delegate()) d->textFieldDidBeginEditing(this);
  sendActionsForControlEvents(UIControlEventEditingDidBegin);
  NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidBeginEditingNotification, this);
  zv::Keyboard::shared().inputBegan(this, keyboardType_);
  return true;
}

bool UITextField::canResignFirstResponder() const {
  if (!editing_ || ending_) return true;
  auto d = delegate();
  resignApproved_ = !d || d->textFieldShouldEndEditing(const_cast<UITextField*>(this));
  return resignApproved_;
}

bool UITextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  // The responder chain asks canResign first; ask the delegate only once.
  bool approved = resignApproved_ || ending_ || canResignFirstResponder();
  resignApproved_ = false;
  if (!approved) return false;
  auto keep = self();
  UIResponder::resignFirstResponder();
  editing_ = false;
  zv::Keyboard::shared().inputEnded(this);
  refresh();
  if (auto d = delegate()) d->textFieldDidEndEditing(this);
  sendActionsForControlEvents(UIControlEventEditingDidEnd);
  NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidEndEditingNotification, this);
  return true;
}

void UITextField::setEnabled(bool enabled) {
  UIControl::setEnabled(enabled);
  if (!enabled && isFirstResponder()) {
    ending_ = true;
    resignFirstResponder();
    ending_ = false;
  }
}

bool UITextField::replace(NSRange range, const std::string& replacement) {
  auto keep = self();
  NSRange r = TextEditing::clampRange(range, NSString::length(text_));
  if (auto d = delegate(); d && !d->textField(this, r, replacement)) return false;
  text_ = TextEditing::replace(text_, r, replacement);
  caret_ = r.location + NSString::length(replacement);
  refresh();
  sendActionsForControlEvents(UIControlEventEditingChanged);
  NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidChangeNotification, this);
  return true;
}

void UITextField::insertText(const std::string& text) {
  if (text.empty()) return;
  replace({caret_, 0}, text);
}

void UITextField::deleteBackward() {
  NSRange r = TextEditing::backspaceRange(text_, caret_);
  if (r.length == 0) return;
  replace(r, "");
}

void UITextField::clearTapped() {
  auto keep = self();
  if (auto d = delegate(); d && !d->textFieldShouldClear(this)) return;
  text_.clear();
  caret_ = 0;
  refresh();
  sendActionsForControlEvents(UIControlEventEditingChanged);
  NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidChangeNotification, this);
}

bool UITextField::pressesBegan(const UIKeyPress& press) {
  if (!press.down || !editing_) return false;
  auto keep = self();
  switch (press.key) {
    case UIKeyPress::Backspace:
      deleteBackward();
      return true;
    case UIKeyPress::Return: {
      auto d = delegate();
      bool ret = !d || d->textFieldShouldReturn(this);
      if (ret) sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
      return true;
    }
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
  // The stand-in keyboard of a pad type has no keys for other characters.
  if (!zv::Keyboard::typeAccepts(keyboardType_, press.text)) return true;
  insertText(press.text);
  return true;
}

void UITextField::endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent*) {
  CGPoint p = touch->locationInView(self());
  if (!CGRectContainsPoint(bounds(), p)) return;
  if (editing_ && isClearButtonVisible() && CGRectContainsPoint(CGRectInset(clearButtonRect(), -6, -6), p)) {
    clearTapped();
    return;
  }
  becomeFirstResponder();
}

void UITextField::didMoveToWindow() {
  // Leaving the window ends editing, as on the platform.
  if (!window() && isFirstResponder()) {
    resignApproved_ = true;
    resignFirstResponder();
  }
}
