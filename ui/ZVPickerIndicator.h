#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

class UIColor;

// The marker that rides on the colour picker's ring: a disc of the chosen
// hue inside a white rim.
class ZVPickerIndicator : public UIView {
 public:
  explicit ZVPickerIndicator(CGRect frame);

  std::shared_ptr<UIColor> fillColor() const { return fillColor_; }
  void setFillColor(std::shared_ptr<UIColor> color) { fillColor_ = std::move(color); }

  void drawRect(CGRect rect) override;

  static constexpr CGFloat kSide = 30;

 private:
  std::shared_ptr<UIColor> fillColor_;
};
