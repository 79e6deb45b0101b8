#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/UIControl.h"

class UIButton;
class UIColor;
class UIImage;

struct UIButtonQuicksetting {
  // A custom button with the frame, a clear background, the image as its
  // normal background image and the tag; the action runs on touch-up-inside
  // only when a target is given (target identifies it for removeTarget).
  static std::shared_ptr<UIButton> buttonWithFrame(CGRect frame, const std::shared_ptr<UIImage>& image, int64_t tag,
                                                   const void* target, UIControl::Action action);
  // A custom button with the title and title colour for the normal state,
  // the background colour and the tag; the action as above.
  static std::shared_ptr<UIButton> buttonWithFrame(CGRect frame, const std::string& title,
                                                   const std::shared_ptr<UIColor>& titleColor,
                                                   const std::shared_ptr<UIColor>& backgroundColor, int64_t tag,
                                                   const void* target, UIControl::Action action);
};
