/*
 * Draws a progress ring and moves its fill to a new value at once or in timer steps. setProgress
 * sets the target and the timer moves shown_ towards it; drawRect paints shown_ alone, so the
 * target can be ahead of the picture. A new call drops the running timer and goes on from the fill
 * drawn at that moment.
 */
#include "platform/kits/progress/CircularProgressView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/NSTimer.h"
#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"

namespace {
constexpr int kSteps = 15;
}

CircularProgressView::CircularProgressView(CGRect frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
}

CircularProgressView::~CircularProgressView() { stopAnimation(); }

void CircularProgressView::stopAnimation() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void CircularProgressView::setProgress(double progress, bool animated) {
  progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
  stopAnimation();
  if (!animated || progress_ == shown_) {
    shown_ = progress_;
    setNeedsDisplay();
    return;
  }
  from_ = shown_;
  ticks_ = 0;
  // An animated change needs a view that a shared_ptr already owns. The pointer is weak, or the
  // repeating timer would keep the view alive.
  std::weak_ptr<CircularProgressView> weak = std::static_pointer_cast<CircularProgressView>(shared_from_this());
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kAnimationDuration / kSteps, true, [weak](NSTimer* timer) {
    auto self = weak.lock();
    if (!self) {
      timer->invalidate();
      return;
    }
    // From 0.2 to 0.8, tick 5 of 15 gives t = 1/3 and a fill of 0.4.
    const double t = std::min(1.0, static_cast<double>(++self->ticks_) / kSteps);
    self->shown_ = self->from_ + (self->progress_ - self->from_) * t;
    self->setNeedsDisplay();
    if (t >= 1) self->stopAnimation();
  });
}

void CircularProgressView::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  const CGRect b = bounds();
  const double radius = std::min(b.size.width, b.size.height) / 2;
  if (!c || radius <= 0) return;
  const double width = std::max(1.0, radius * thickness_);
  // Half the line lies outside its path: a 100-point square has radius 50, width 9 and r 45.5, so
  // the ring ends at the bounds.
  const double r = radius - width / 2;
  const CGPoint center = CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b));
  CGContextSetLineWidth(c, width);
  CGContextSetStrokeColorWithColor(c, track_);
  CGContextStrokeEllipseInRect(c, CGRectMake(center.x - r, center.y - r, 2 * r, 2 * r));
  if (shown_ <= 0) return;
  const double top = -std::numbers::pi / 2;
  CGContextSetLineCap(c, kCGLineCapRound);
  CGContextSetStrokeColorWithColor(c, tint_);
  CGContextBeginPath(c);
  CGContextAddArc(c, center.x, center.y, r, top, top + 2 * std::numbers::pi * shown_, 0);
  CGContextStrokePath(c);
}
