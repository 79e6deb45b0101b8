/*
 * Runs a single-line text field by joining an editing core, a text box that draws, and the
 * responder and touch handling. The nested Editor holds the text and caret and turns editing steps
 * into delegate calls, control events and notifications. When the shown text changes it calls back
 * into refresh, which pushes text, font and colour to the box and adds or removes the side views.
 * Setters store a value and go the same way, and layoutSubviews then places whatever refresh has
 * attached. Gaining and losing first responder status goes through the Editor, which receives the
 * base-class step as a callback.
 */
#include "platform/uikit/controls/UITextField.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/controls/detail/TextBox.h"
#include "platform/uikit/controls/detail/TextEditing.h"
#include "platform/uikit/controls/detail/TextInput.h"

using zv::detail::TextEditing;

namespace {
// Side of the square clear button; the area that reacts to a tap is larger.
constexpr CGFloat kClearButtonSize = 19;
}

// What the field's editing tells its delegate, targets and observers.
class UITextField::Editor : public zv::detail::TextInput {
 public:
  // The field owns its Editor through a unique_ptr, so the reference holds for the Editor's whole
  // life.
  explicit Editor(UITextField& field) : TextInput(&field), field_(field) {}

  // Writes the text directly, without going through shouldChangeText; clearTapped asks the
  // delegate its own question and sends the change events itself. The caret goes back to 0 so it
  // can't point past the end.
  void clear() {
    text_.clear();
    setCaret(0);
  }

 private:
  bool shouldBeginEditing() override {
    // The getter locks a weak pointer, so the local keeps the delegate alive for the call. A
    // missing delegate counts as consent, here and in the other questions.
    auto d = field_.delegate();
    return !d || d->textFieldShouldBeginEditing(&field_);
  }
  // Empties the text without asking the delegate about the change.
  void willBeginEditing() override {
    if (field_.clearsOnBeginEditing_) text_.clear();
  }
  // Listeners hear in a fixed order: delegate, then control targets, then notification observers.
  // Ending follows the same order.
  void didBeginEditing() override {
    if (auto d = field_.delegate()) d->textFieldDidBeginEditing(&field_);
    field_.sendActionsForControlEvents(UIControlEventEditingDidBegin);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidBeginEditingNotification, &field_);
  }
  bool shouldEndEditing() override {
    auto d = field_.delegate();
    return !d || d->textFieldShouldEndEditing(&field_);
  }
  void didEndEditing() override {
    if (auto d = field_.delegate()) d->textFieldDidEndEditing(&field_);
    field_.sendActionsForControlEvents(UIControlEventEditingDidEnd);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidEndEditingNotification, &field_);
  }
  bool shouldChangeText(NSRange range, const std::string& replacement) override {
    auto d = field_.delegate();
    return !d || d->textField(&field_, range, replacement);
  }
  // No delegate call here, unlike at begin and end: the delegate has its say beforehand in
  // shouldChangeText.
  void textDidChange() override {
    field_.sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidChangeNotification, &field_);
  }
  // A refusal by the delegate holds back the event. Nothing here ends editing, so a handler that
  // wants the keyboard gone must resign the field itself.
  void returnKeyPressed() override {
    auto d = field_.delegate();
    if (!d || d->textFieldShouldReturn(&field_)) field_.sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
  }
  void textShown() override { field_.refresh(); }

  UITextField& field_;
};

UITextField::UITextField() : UITextField(CGRectZero) {}

UITextField::UITextField(CGRect frame) : UIControl(frame), editor_(std::make_unique<Editor>(*this)) {
  font_ = UIFont::systemFontOfSize(17);
  textColor_ = UIColor::blackColor();
  textBox_ = std::make_shared<zv::detail::TextBox>();
  // Touches must reach the field itself, which tells a clear tap from a focus tap by position. The
  // clear mark is made passive for the same reason.
  textBox_->setUserInteractionEnabled(false);
  textBox_->setBackgroundColor(UIColor::clearColor());
  clearBox_ = zv::detail::makeTextBox("\u00D7", UIFont::systemFontOfSize(17));
  clearBox_->setTextColor(UIColor::grayColor());
  clearBox_->setUserInteractionEnabled(false);
  // Fills the text box only: the field isn't owned by a shared_ptr yet, so refresh returns before
  // adding subviews.
  refresh();
}

UITextField::~UITextField() {
  // The keyboard may still refer to this field, so it is told before the memory goes; with no
  // keyboard there is nothing to tell.
  if (auto* k = zv::Keyboard::existing()) k->inputGone(this);
}

const std::string& UITextField::text() const { return editor_->text(); }
void UITextField::setText(const std::string& text) { editor_->setText(text); }
UIKeyboardType UITextField::keyboardType() const { return editor_->keyboardType(); }
void UITextField::setKeyboardType(UIKeyboardType type) { editor_->setKeyboardType(type); }
bool UITextField::isEditing() const { return editor_->isEditing(); }
NSUInteger UITextField::caret() const { return editor_->caret(); }
bool UITextField::isShowingPlaceholder() const { return text().empty() && !placeholder_.empty(); }

// Plain and attributed placeholders replace each other. Both leave their characters in
// placeholder_, which is the string that gets drawn; a null attributed one clears it.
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
  // Null restores the constructor's default, so font_ is never null. setTextColor does the same
  // with black.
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
    // Line and Bezel look the same: a square one-point dark grey border.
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
      // Fills in white only when no background was chosen, so a colour set earlier survives.
      if (!backgroundColor()) setBackgroundColor(UIColor::whiteColor());
      break;
  }
  // The text inset depends on the style, 0 without a border and 7 with one, so the text has to be
  // placed again.
  setNeedsLayout();
}

// Changes what is drawn, not what is stored: text() still returns the real characters.
void UITextField::setSecureTextEntry(bool secure) {
  secure_ = secure;
  refresh();
}

void UITextField::setClearButtonMode(UITextFieldViewMode mode) {
  clearButtonMode_ = mode;
  refresh();
}

void UITextField::setLeftView(const std::shared_ptr<UIView>& view) {
  // The old view has to be removed here, because refresh knows only the current one. setRightView
  // does likewise.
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
      return isEditing();
    case UITextFieldViewMode::UnlessEditing:
      return !isEditing();
    case UITextFieldViewMode::Always:
      return true;
  }
  // Reached only by a value outside the enum, which then counts as hidden.
  return false;
}

bool UITextField::isClearButtonVisible() const { return !text().empty() && viewModeShows(clearButtonMode_); }

std::string UITextField::displayedText() const {
  const std::string& text = editor_->text();
  if (text.empty()) return placeholder_;
  // The bullets are counted from the NSString length in UTF-16 units, not from bytes: "é" takes
  // two bytes in UTF-8 but gives one bullet.
  return secure_ ? TextEditing::bullets(NSString::length(text)) : text;
}

CGRect UITextField::clearButtonRect() const {
  CGRect b = bounds();
  // A visible right view pushes the button inwards. In a field 200 wide the button starts at 200 -
  // 19 - 6 = 175, or at 135 beside a right view 40 wide.
  CGFloat right = b.size.width - (rightView_ && viewModeShows(rightViewMode_) ? rightView_->frame().size.width : 0);
  return CGRectMake(right - kClearButtonSize - 6, (b.size.height - kClearButtonSize) / 2, kClearButtonSize,
                    kClearButtonSize);
}

// The one place that brings the subviews in line with the stored state; call it after a change to
// text, look or editing state. Repeating it adds nothing twice.
void UITextField::refresh() {
  textBox_->setText(displayedText());
  textBox_->setFont(font_);
  textBox_->setTextAlignment(alignment_);
  // Grey goes with empty text, when the box shows the placeholder.
  textBox_->setTextColor(text().empty() ? UIColor::colorWithWhite(0.7, 1) : textColor_);
  setNeedsLayout();
  if (weak_from_this().expired()) return;  // still being made: layout attaches the subviews
  if (textBox_->superview().get() != this) addSubview(textBox_);
  // Touches the view tree only where a view's presence differs from what is wanted, and skips side
  // views that were never set.
  auto place = [this](const std::shared_ptr<UIView>& v, bool show) {
    if (!v) return;
    if (show && v->superview().get() != this) addSubview(v);
    if (!show && v->superview().get() == this) v->removeFromSuperview();
  };
  place(leftView_, viewModeShows(leftViewMode_));
  place(rightView_, viewModeShows(rightViewMode_));
  place(clearBox_, isClearButtonVisible());
  // Views may have come or gone since the first request, which changes the room left for the text.
  setNeedsLayout();
}

void UITextField::layoutSubviews() {
  // On the first layout after construction the subviews are still missing, so refresh attaches
  // them now.
  if (textBox_->superview().get() != this) refresh();
  CGRect b = bounds();
  CGFloat left = borderStyle_ == UITextBorderStyle::None ? 0 : 7;
  CGFloat right = b.size.width - left;
  // Looks at whether the view is attached, not at its mode, so layout follows what refresh
  // decided.
  if (leftView_ && leftView_->superview().get() == this) {
    CGSize s = leftView_->frame().size;
    leftView_->setFrame(CGRectMake(0, (b.size.height - s.height) / 2, s.width, s.height));
    // The side view's width replaces the border inset instead of adding to it.
    left = s.width;
  }
  if (rightView_ && rightView_->superview().get() == this) {
    CGSize s = rightView_->frame().size;
    rightView_->setFrame(CGRectMake(b.size.width - s.width, (b.size.height - s.height) / 2, s.width, s.height));
    right = b.size.width - s.width;
  }
  if (clearBox_->superview().get() == this) {
    clearBox_->setFrame(clearButtonRect());
    // The text stops 2 points before the button. In a bordered field 200 wide it runs from 7 to
    // 173, a width of 166.
    right = clearButtonRect().origin.x - 2;
  }
  // Side views wider than the field would make the width negative, so it is held at zero.
  textBox_->setFrame(CGRectMake(left, 0, right > left ? right - left : 0, b.size.height));
}

bool UITextField::canBecomeFirstResponder() const { return isEnabled() && window() != nullptr; }

bool UITextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Delegate and target code runs during the call and might drop the last reference to the field;
  // this keeps it alive until the return. The other editing entry points do the same.
  auto keep = self();
  return editor_->beginEditing([this] { return UIResponder::becomeFirstResponder(); });
}

bool UITextField::canResignFirstResponder() const { return editor_->mayEndEditing(); }

bool UITextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = self();
  // The call must name UIResponder: unqualified, it would come back into this override.
  return editor_->endEditing([this] { UIResponder::resignFirstResponder(); });
}

void UITextField::setEnabled(bool enabled) {
  UIControl::setEnabled(enabled);
  // The base call comes first, so the field already counts as disabled when the end-of-editing
  // hooks run. Uses forceEndEditing in place of the endEditing that resignFirstResponder goes
  // through.
  if (!enabled && isFirstResponder()) {
    auto keep = self();
    editor_->forceEndEditing([this] { UIResponder::resignFirstResponder(); });
  }
}

void UITextField::insertText(const std::string& text) {
  auto keep = self();
  editor_->insertText(text);
}

void UITextField::deleteBackward() {
  auto keep = self();
  editor_->deleteBackward();
}

void UITextField::clearTapped() {
  auto keep = self();
  if (auto d = delegate(); d && !d->textFieldShouldClear(this)) return;
  editor_->clear();
  // Comes before the events, so targets and observers find the field already showing its empty
  // state.
  refresh();
  sendActionsForControlEvents(UIControlEventEditingChanged);
  NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidChangeNotification, this);
}

bool UITextField::pressesBegan(const UIKeyPress& press) {
  auto keep = self();
  return editor_->handleKey(press);
}

void UITextField::endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent*) {
  CGPoint p = touch->locationInView(self());
  if (!CGRectContainsPoint(bounds(), p)) return;
  // The tap area reaches 6 points past the mark on each side, 31 by 31 in all. Clearing needs the
  // field to be editing; otherwise a tap on the mark starts editing.
  if (isEditing() && isClearButtonVisible() && CGRectContainsPoint(CGRectInset(clearButtonRect(), -6, -6), p)) {
    clearTapped();
    return;
  }
  becomeFirstResponder();
}

void UITextField::didMoveToWindow() {
  // Leaving the window ends editing, as on the platform.
  if (!window() && isFirstResponder()) {
    // With no window left the field can't stay first responder, so this too takes the forced path.
    editor_->forceEndEditing([this] { UIResponder::resignFirstResponder(); });
  }
}
