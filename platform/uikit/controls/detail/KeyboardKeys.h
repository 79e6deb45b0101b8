#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"
#include "platform/uikit/controls/UIKeyboard.h"

namespace zv::detail {

// The stand-in keyboard's face: the keys of its type (a number pad for the
// number, decimal and phone pads, letters otherwise, with "@" and "." for an
// e-mail address and "/" and ".com" for a web address). The letters have a
// shift for one capital and a page of digits and symbols ("123", back with
// "ABC"). A tapped key reaches the first responder as the key press a
// hardware key would make.
class KeyboardKeys : public UIView {
 public:
  explicit KeyboardKeys(UIKeyboardType type);

  enum class Page { letters, shifted, symbols };

  UIKeyboardType type() const { return type_; }
  Page page() const { return page_; }
  void layoutSubviews() override;

 private:
  void build();
  void turnTo(Page page);
  bool built_ = false;
  UIKeyboardType type_;
  Page page_;
  std::vector<std::shared_ptr<UIView>> retired_;
};

}  // namespace zv::detail
