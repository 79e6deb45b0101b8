/*
 * Draws a small filled triangle and sets it on a circle around a given centre. The stored centre,
 * radius, width and angle feed place(), which works out the position and rotation, while
 * drawRect() draws the same unrotated shape whatever the angle. Changing the centre or the colour
 * alone stores the value without moving or redrawing the marker; the two-argument setColor() does
 * both.
 */
#include "vehicle/screens/ZVTriangleView.h"

#include <cmath>
#include <numbers>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"

namespace {
}

ZVTriangleView::ZVTriangleView(double centerX, double centerY, double radius, double angle, double rectWidth,
                               const std::shared_ptr<UIColor>& color)
    : UIView(CGRectMake(0, 0, rectWidth, rectWidth)),
      color_(color),
      angle_(angle),
      width_(rectWidth),
      centerX_(centerX),
      centerY_(centerY),
      radiues_(radius) {
  setBackgroundColor(UIColor::clearColor());
  setUserInteractionEnabled(false);
  place(*this, centerX_, centerY_, radiues_, width_, angle_);
}

// Half the width is added so that the marker's inner edge, not its middle, touches the circle.
// With radius 100, width 8 and angle 0.25, the distance is 104 and the marker sits 104 below the
// centre, since y grows downwards.
void ZVTriangleView::place(UIView& marker, double centerX, double centerY, double radiues, double width,
                           double angle) {
  const double a = angle * 2 * std::numbers::pi;
  const double d = radiues + width * 0.5;
  const float fa = static_cast<float>(a);
  marker.setTransform(CGAffineTransformIdentity);
  marker.setCenter(CGPointMake(centerX + d * std::cos(fa), centerY + d * std::sin(fa)));
  marker.setTransform(CGAffineTransformMakeRotation(a));
}

void ZVTriangleView::setColor(const std::shared_ptr<UIColor>& color, double angle) {
  color_ = color;
  angle_ = angle;
  place(*this, centerX_, centerY_, radiues_, width_, angle_);
  setNeedsDisplay();
}

// The tip is at the middle of the left edge, so at angle 0, right of the centre, it points
// inwards; the view's rotation keeps it so at other angles.
void ZVTriangleView::drawRect(CGRect) {
  CGContextRef ctx = UIGraphicsGetCurrentContext();
  const double w = width_;
  // White stands in when no colour is set.
  CGContextSetFillColorWithColor(ctx, color_ ? color_->CGColor() : CGColor{1, 1, 1, 1});
  CGContextSetStrokeColorWithColor(ctx, color_ ? color_->CGColor() : CGColor{1, 1, 1, 1});
  CGContextSetLineWidth(ctx, 0.1);
  CGContextMoveToPoint(ctx, w, 0);
  CGContextAddLineToPoint(ctx, w, w);
  CGContextAddLineToPoint(ctx, 0, w / 2);
  CGContextClosePath(ctx);
  CGContextDrawPath(ctx, kCGPathFillStroke);
}
