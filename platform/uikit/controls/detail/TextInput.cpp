#include "platform/uikit/controls/detail/TextInput.h"

#include <algorithm>

#include "platform/uikit/controls/detail/TextEditing.h"

namespace zv::detail {

void TextInput::setText(const std::string& text) {
  text_ = text;
  caret_ = NSString::length(text_);
  textShown();
}

void TextInput::setCaret(NSUInteger caret) { caret_ = std::min<NSUInteger>(caret, NSString::length(text_)); }

void TextInput::setKeyboardType(UIKeyboardType type) {
  keyboardType_ = type;
  // An input set up just after it took the keyboard (an alert's field) gets
  // the keys it asks for, as the phone's keyboard comes up a moment later.
  if (editing_) zv::Keyboard::shared().inputTypeChanged(input_, type);
}

bool TextInput::beginEditing(const std::function<bool()>& becomeResponder) {
  if (!shouldBeginEditing()) return false;
  {
    zv::KeyboardHandover handover;
    if (!becomeResponder()) return false;
  }
  editing_ = true;
  willBeginEditing();
  caret_ = NSString::length(text_);
  textShown();
  didBeginEditing();
  auto& keyboard = zv::Keyboard::shared();
  if (editing_) {
    keyboard.inputBegan(input_, keyboardType_);
  } else if (keyboard.isVisible() && !UIResponder::currentFirstResponder()) {
    // The delegate ended the editing at once (a picker takes over): the
    // keyboard kept up for the hand-over from the previous input goes down.
    keyboard.inputBegan(input_, keyboardType_);
    keyboard.inputEnded(input_);
  }
  return true;
}

bool TextInput::mayEndEditing() const {
  if (!editing_ || forced_) return true;
  resignApproved_ = const_cast<TextInput*>(this)->shouldEndEditing();
  return resignApproved_;
}

bool TextInput::endEditing(const std::function<void()>& resignResponder) {
  // The responder chain asks mayEndEditing first; ask the delegate only once.
  const bool approved = resignApproved_ || mayEndEditing();
  resignApproved_ = false;
  if (!approved) return false;
  resignResponder();
  editing_ = false;
  zv::Keyboard::shared().inputEnded(input_);
  textShown();
  didEndEditing();
  return true;
}

void TextInput::forceEndEditing(const std::function<void()>& resignResponder) {
  forced_ = true;
  endEditing(resignResponder);
  forced_ = false;
}

bool TextInput::replace(NSRange range, const std::string& replacement) {
  const NSRange r = TextEditing::clampRange(range, NSString::length(text_));
  if (!shouldChangeText(r, replacement)) return false;
  text_ = TextEditing::replace(text_, r, replacement);
  caret_ = r.location + NSString::length(replacement);
  textShown();
  textDidChange();
  return true;
}

void TextInput::insertText(const std::string& text) {
  if (!text.empty()) replace({caret_, 0}, text);
}

void TextInput::deleteBackward() {
  const NSRange r = TextEditing::backspaceRange(text_, caret_);
  if (r.length > 0) replace(r, "");
}

bool TextInput::handleKey(const UIKeyPress& press) {
  if (!press.down || !editing_) return false;
  switch (press.key) {
    case UIKeyPress::Backspace:
      deleteBackward();
      return true;
    case UIKeyPress::Return:
      returnKeyPressed();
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
  // The stand-in keyboard of a pad type has no keys for other characters.
  if (!zv::Keyboard::typeAccepts(keyboardType_, press.text)) return true;
  insertText(press.text);
  return true;
}

}  // namespace zv::detail
