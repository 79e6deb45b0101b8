#pragma once

#include "platform/uikit/UIView.h"
#include "platform/uikit/controls/UIKeyboard.h"

namespace zv::detail {

// The stand-in keyboard's face: the keys of its type (a number pad for the
// number, decimal and phone pads, letters otherwise, with "@" and "." for an
// e-mail address). A tapped key reaches the first responder as the key press
// a hardware key would make.
class KeyboardKeys : public UIView {
 public:
  explicit KeyboardKeys(UIKeyboardType type);

  UIKeyboardType type() const { return type_; }
  void layoutSubviews() override;

 private:
  void build();
  bool built_ = false;
  UIKeyboardType type_;
};

}  // namespace zv::detail
