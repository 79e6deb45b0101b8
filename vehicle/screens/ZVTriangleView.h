#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

class UIColor;

// A battery marker: a small triangle on a circle about the ring's centre,
// turned to point at the centre. angle is a fraction of a full turn (0 on
// the right of the centre, 0.25 below it).
class ZVTriangleView : public UIView {
 public:
  // initWithCenterX:centerY:radius:angle:rectWidth:color:
  ZVTriangleView(double centerX, double centerY, double radius, double angle, double rectWidth,
                 const std::shared_ptr<UIColor>& color);

  std::shared_ptr<UIColor> color() const { return color_; }
  void setColor(const std::shared_ptr<UIColor>& color) { color_ = color; }
  double angle() const { return angle_; }
  // Has no effect: the marker turns only through setColor(color, angle).
  void setAngle(double angle) { (void)angle; }
  double width() const { return width_; }
  double centerX() const { return centerX_; }
  double centerY() const { return centerY_; }
  double radiues() const { return radiues_; }
  void setCentre(double centerX, double centerY) {
    centerX_ = centerX;
    centerY_ = centerY;
  }

  // setColor:andAngle: stores both, places the marker and redraws it.
  void setColor(const std::shared_ptr<UIColor>& color, double angle);
  // Places a marker at a fraction of a turn on its circle, turned with it.
  static void place(UIView& marker, double centerX, double centerY, double radiues, double width, double angle);

  void drawRect(CGRect rect) override;

 private:
  std::shared_ptr<UIColor> color_;
  double angle_ = 0;
  double width_ = 8;
  double centerX_ = 0, centerY_ = 0, radiues_ = 0;
};
