#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CGGeometry.h"

class UIResponder;
class UIView;

// Posted (object: none) as the stand-in keyboard comes and goes. The user info
// carries the frames (screen coordinates, see zv::rectFromUserInfo), the
// animation duration in seconds and the animation curve.
inline const std::string UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline const std::string UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline const std::string UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline const std::string UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline const std::string UIKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline const std::string UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

inline const std::string UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline const std::string UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline const std::string UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

enum class UIKeyboardType : int64_t {
  Default = 0,
  ASCIICapable = 1,
  NumbersAndPunctuation = 2,
  URL = 3,
  NumberPad = 4,
  PhonePad = 5,
  NamePhonePad = 6,
  EmailAddress = 7,
  DecimalPad = 8,
};
inline constexpr UIKeyboardType UIKeyboardTypeDefault = UIKeyboardType::Default;
inline constexpr UIKeyboardType UIKeyboardTypeASCIICapable = UIKeyboardType::ASCIICapable;
inline constexpr UIKeyboardType UIKeyboardTypeNumbersAndPunctuation = UIKeyboardType::NumbersAndPunctuation;
inline constexpr UIKeyboardType UIKeyboardTypeURL = UIKeyboardType::URL;
inline constexpr UIKeyboardType UIKeyboardTypeNumberPad = UIKeyboardType::NumberPad;
inline constexpr UIKeyboardType UIKeyboardTypePhonePad = UIKeyboardType::PhonePad;
inline constexpr UIKeyboardType UIKeyboardTypeNamePhonePad = UIKeyboardType::NamePhonePad;
inline constexpr UIKeyboardType UIKeyboardTypeEmailAddress = UIKeyboardType::EmailAddress;
inline constexpr UIKeyboardType UIKeyboardTypeDecimalPad = UIKeyboardType::DecimalPad;

enum class UIReturnKeyType : int64_t { Default = 0, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done };
inline constexpr UIReturnKeyType UIReturnKeyDefault = UIReturnKeyType::Default;
inline constexpr UIReturnKeyType UIReturnKeyGo = UIReturnKeyType::Go;
inline constexpr UIReturnKeyType UIReturnKeyNext = UIReturnKeyType::Next;
inline constexpr UIReturnKeyType UIReturnKeySearch = UIReturnKeyType::Search;
inline constexpr UIReturnKeyType UIReturnKeySend = UIReturnKeyType::Send;
inline constexpr UIReturnKeyType UIReturnKeyDone = UIReturnKeyType::Done;

namespace zv {

// CGRect values in notification user info.
nlohmann::json userInfoValue(CGRect rect);
CGRect rectFromUserInfo(const nlohmann::json& value);

// The stand-in on-screen keyboard: it takes the lower part of the screen while
// a text input is the first responder, and announces itself with the
// platform's notifications in the platform's order: will show, then did show
// when its slide-in ends; will hide, then did hide.
class Keyboard {
 public:
  static Keyboard& shared();
  // The keyboard if one was made, without making one.
  static Keyboard* existing();

  bool isVisible() const { return visible_; }
  // In screen coordinates; off the bottom of the screen while hidden.
  CGRect frame() const;
  UIKeyboardType type() const { return type_; }
  // Whether the keyboard of a type can type the character (number and phone
  // pads type digits and a few signs only).
  static bool typeAccepts(UIKeyboardType type, const std::string& text);

  static constexpr CGFloat kHeight = 216;
  static constexpr NSTimeInterval kAnimationDuration = 0.25;
  static constexpr int64_t kAnimationCurve = 7;

  // Internal to the platform: text inputs report their editing.
  void inputBegan(UIResponder* input, UIKeyboardType type);
  void inputEnded(UIResponder* input);
  // The input that has the keyboard asks for other keys.
  void inputTypeChanged(UIResponder* input, UIKeyboardType type);
  // An input destroyed while it had the keyboard: it goes quietly.
  void inputGone(UIResponder* input);

 private:
  Keyboard() = default;
  CGRect shownFrame() const;
  CGRect hiddenFrame() const;
  void post(const std::string& name, CGRect begin, CGRect end);
  void placeView();

  bool visible_ = false;
  int handover_ = 0;
  const UIResponder* input_ = nullptr;
  UIKeyboardType type_ = UIKeyboardType::Default;
  uint64_t generation_ = 0;
  std::shared_ptr<UIView> view_;

  friend class KeyboardHandover;
};

// While alive, an input resigning does not hide the keyboard: another input
// is taking it over.
class KeyboardHandover {
 public:
  KeyboardHandover() { ++Keyboard::shared().handover_; }
  ~KeyboardHandover() { --Keyboard::shared().handover_; }
  KeyboardHandover(const KeyboardHandover&) = delete;
  KeyboardHandover& operator=(const KeyboardHandover&) = delete;
};

}  // namespace zv
