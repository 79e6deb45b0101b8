#pragma once

#include <functional>
#include <string>

#include "platform/foundation/NSString.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/controls/UIKeyboard.h"

namespace zv::detail {

// The editing life that the one-line field and the text view share: the
// text and its caret, becoming and leaving first responder with the
// delegate's consent, the keyboard coming and going, edits at the caret and
// the keys. Each input says through the hooks what its delegate, control
// events and notifications are. Callers hold a strong reference to the input
// across these calls, since the hooks may run the app's code.
class TextInput {
 public:
  explicit TextInput(UIResponder* input) : input_(input) {}
  virtual ~TextInput() = default;

  const std::string& text() const { return text_; }
  NSUInteger caret() const { return caret_; }
  bool isEditing() const { return editing_; }
  UIKeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(UIKeyboardType type);

  // Text set in code: no delegate, no event; the caret goes to the end.
  void setText(const std::string& text);
  void setCaret(NSUInteger caret);

  // becomeResponder/resignResponder run the responder chain's own step.
  bool beginEditing(const std::function<bool()>& becomeResponder);
  bool mayEndEditing() const;
  bool endEditing(const std::function<void()>& resignResponder);
  // Ends editing without asking the delegate (disabled, or off the window).
  void forceEndEditing(const std::function<void()>& resignResponder);

  // An edit of the (clamped) range, when the delegate agrees.
  bool replace(NSRange range, const std::string& replacement);
  void insertText(const std::string& text);
  void deleteBackward();
  // A key of the keyboard while editing; false when the input has no use for it.
  bool handleKey(const UIKeyPress& press);

 protected:
  virtual bool shouldBeginEditing() = 0;
  virtual void willBeginEditing() {}
  virtual void didBeginEditing() = 0;
  virtual bool shouldEndEditing() = 0;
  virtual void didEndEditing() = 0;
  virtual bool shouldChangeText(NSRange range, const std::string& replacement) = 0;
  virtual void textDidChange() = 0;
  virtual void returnKeyPressed() = 0;
  // The text, caret or editing state changed: show it.
  virtual void textShown() = 0;

  std::string text_;

 private:
  UIResponder* input_;
  NSUInteger caret_ = 0;
  bool editing_ = false;
  bool forced_ = false;
  mutable bool resignApproved_ = false;
  UIKeyboardType keyboardType_ = UIKeyboardType::Default;
};

}  // namespace zv::detail
