/*
 * Draws a progress ring from a stored fraction and keeps an optional picture in its middle.
 * setProgress stores the fraction and asks for a redraw, and drawRect later strokes the track and
 * then the done part over it. The picture is a subview placed by layoutSubviews, so changing the
 * progress does not touch it.
 */
#include "vehicle/screens/ZVProgressUpdateView.h"

#include <algorithm>
#include <cmath>

#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"

ZVProgressUpdateView::ZVProgressUpdateView(CGRect frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
  setOpaque(false);
}

void ZVProgressUpdateView::setProgress(double progress) {
  // NaN is tested first because std::clamp would let it through, and since it never equals itself
  // the next line could not stop the redraw.
  const double held = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
  if (held == progress_) return;
  progress_ = held;
  setNeedsDisplay();
}

std::shared_ptr<UIImageView> ZVProgressUpdateView::updateImg() {
  if (!updateImg_) {
    updateImg_ = std::make_shared<UIImageView>(CGRectZero);
    updateImg_->setContentMode(UIViewContentModeScaleAspectFit);
    addSubview(updateImg_);
    // The new picture has no size yet, so it is placed at once. The field must be set by now, or
    // layoutSubviews returns early.
    layoutSubviews();
  }
  return updateImg_;
}

void ZVProgressUpdateView::layoutSubviews() {
  if (!updateImg_) return;
  // The picture fills half the ring's width, in its middle.
  const CGRect b = bounds();
  const CGFloat side = std::min(b.size.width, b.size.height) / 2;
  updateImg_->setFrame(CGRectMake(CGRectGetMidX(b) - side / 2, CGRectGetMidY(b) - side / 2, side, side));
}

void ZVProgressUpdateView::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  const CGRect b = bounds();
  // Half the stroke lies outside the radius, and 1 point is left spare: a 100 point square gives
  // 50 - 4 - 1 = 45.
  const CGFloat radius = std::min(b.size.width, b.size.height) / 2 - kLineWidth / 2 - 1;
  if (radius <= 0) return;
  const CGFloat x = CGRectGetMidX(b), y = CGRectGetMidY(b);
  const CGFloat top = -M_PI / 2;
  CGContextSetLineWidth(c, kLineWidth);
  CGContextSetLineCap(c, kCGLineCapRound);
  CGContextSetStrokeColorWithColor(c, UIColor::colorWithRed(233 / 255.0, 233 / 255.0, 233 / 255.0, 1)->CGColor());
  CGContextAddArc(c, x, y, radius, 0, 2 * M_PI, 0);
  CGContextStrokePath(c);
  if (progress_ <= 0) return;
  CGContextSetStrokeColorWithColor(c, UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1)->CGColor());
  // A progress of 0.25 runs from -90 to 0 degrees, which is from the top to the right.
  CGContextAddArc(c, x, y, radius, top, top + 2 * M_PI * progress_, 0);
  CGContextStrokePath(c);
}
