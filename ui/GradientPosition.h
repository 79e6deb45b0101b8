/*
 * Pairs a colour with a position for shared use. The position is stored as given, with no
 * clamping, and the colour is shared, not copied.
 */
#pragma once

#include <memory>

class UIColor;

// One colour stop of a ramp; immutable once made.
class GradientPosition {
 public:
  static std::shared_ptr<GradientPosition> initWithColor(std::shared_ptr<UIColor> color, double atPosition);
  GradientPosition(std::shared_ptr<UIColor> color, double position) : color_(std::move(color)), position_(position) {}

  std::shared_ptr<UIColor> color() const { return color_; }
  double position() const { return position_; }

 private:
  std::shared_ptr<UIColor> color_;
  double position_;
};
