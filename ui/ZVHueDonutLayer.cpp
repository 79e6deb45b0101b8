/*
 * Paints a conic gradient through a ring-shaped clip: the setters store the thickness and gradient
 * and ask for a redraw, and drawInContext works the ring out afresh from the current bounds.
 */
#include "ui/ZVHueDonutLayer.h"

#include <algorithm>

ZVHueDonutLayer::ZVHueDonutLayer() : conicGradient_(ZVConicGradient::init()) { setNeedsDisplayOnBoundsChange(true); }

void ZVHueDonutLayer::setDonutThickness(double thickness) {
  donutThickness_ = std::max(0.0, thickness);
  setNeedsDisplay();
}

void ZVHueDonutLayer::setConicGradient(std::shared_ptr<ZVConicGradient> gradient) {
  conicGradient_ = std::move(gradient);
  setNeedsDisplay();
}

double ZVHueDonutLayer::radius() const {
  const CGRect b = bounds();
  return std::max(0.0, std::min(b.size.width, b.size.height) * 0.5);
}

void ZVHueDonutLayer::drawInContext(CGContextRef ctx) {
  const double outer = radius();
  if (!conicGradient_ || !(outer > 0)) return;
  const CGRect b = bounds();
  const CGPoint c = CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b));
  // With bounds of 200 by 160 and a thickness of 36, outer is 80 and the hole's radius 44; a
  // thickness of 80 or more leaves a full disc.
  const double inner = std::max(0.0, outer - donutThickness_);
  CGContextSaveGState(ctx);
  // Outer disc minus the hole, filled by the even-odd rule.
  CGContextBeginPath(ctx);
  CGContextAddEllipseInRect(ctx, CGRectMake(c.x - outer, c.y - outer, 2 * outer, 2 * outer));
  if (inner > 0) CGContextAddEllipseInRect(ctx, CGRectMake(c.x - inner, c.y - inner, 2 * inner, 2 * inner));
  CGContextEOClip(ctx);
  conicGradient_->setCenter(c);
  // One unit more than the ring, so that the clip shapes the rim and not the gradient's own edge.
  conicGradient_->setRadius(outer + 1);
  conicGradient_->drawInContext(ctx);
  CGContextRestoreGState(ctx);
}
