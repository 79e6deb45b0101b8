/*
 * Draws a rounded progress track with a gradient fill and moves the fill over time. setProgress
 * stores the target and either shows it at once or starts a timer whose steps call showProgress.
 * That reshapes the mask over the gradient and asks for a redraw, and drawRect then paints the
 * track and moves the gradient's stops to the shown value. progress_ is the target, while shown_
 * is what the mask shows at the moment.
 */
#include "ui/ProgressGradientView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSTimer.h"
#include "platform/quartz/CAGradientLayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/quartz/CATransaction.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"

namespace {

float clampProgress(float p) {
  // std::clamp hands NaN back unchanged, as its comparisons with NaN are false, so it is caught
  // first.
  if (std::isnan(p)) return 0;
  return std::clamp(p, 0.0f, 1.0f);
}

// The tutorials' teal.
constexpr CGColor kDefaultColor{0, 119 / 255.0, 153 / 255.0, 1};
constexpr CGColor kTrackColor{233 / 255.0, 233 / 255.0, 233 / 255.0, 1};

}  // namespace

std::shared_ptr<ProgressGradientView> ProgressGradientView::initWithFrame(CGRect frame) {
  return std::make_shared<ProgressGradientView>(frame);
}

ProgressGradientView::ProgressGradientView(CGRect frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
  gradient = CAGradientLayer::layer();
  gradient->setStartPoint(CGPointMake(0, 0.5));
  gradient->setEndPoint(CGPointMake(1, 0.5));
  gradient->setColors({kDefaultColor, kDefaultColor, kDefaultColor});
  gradient->setLocations({gradientLocations_[0], gradientLocations_[1], gradientLocations_[2]});
  mask = std::make_shared<CAShapeLayer>();
  // A mask works by its alpha, so the fill has to be opaque; its colour doesn't show.
  mask->setFillColor(CGColor{0, 0, 0, 1});
  gradient->setMask(mask);
  layer()->insertSublayerAtIndex(gradient, 0);
  layoutSubviews();
}

ProgressGradientView::~ProgressGradientView() { stopAnimation(); }

void ProgressGradientView::layoutSubviews() {
  const CGRect b = bounds();
  innerRect = b;
  CATransaction::begin();
  // Layers animate property changes by default; switched off, the gradient and its mask follow the
  // view without lagging behind.
  CATransaction::setDisableActions(true);
  gradient->setFrame(b);
  // The mask's frame is in the gradient's own coordinates, so it starts at 0, 0 wherever the
  // bounds begin.
  mask->setFrame(CGRectMake(0, 0, b.size.width, b.size.height));
  CATransaction::commit();
  // The mask's path is built from the bounds and has to be made anew for a new size.
  showProgress(shown_);
}

void ProgressGradientView::setProgress(float progress, bool animated) {
  const float target = clampProgress(progress);
  // The same value again while it animates there: let the animation finish.
  if (animated && animationTimer && target == progress_) return;
  progress_ = target;
  // The old timer has to go before a new one starts, or both would move the fill.
  stopAnimation();
  if (!animated || progress_ == shown_) {
    showProgress(progress_);
    return;
  }
  // Starts from what is on show, not from the last target: a fill that was halfway to 1 and is now
  // sent to 0.2 moves from 0.5 without a jump.
  animationFrom_ = shown_;
  animationTimerCount = 0;
  // shared_from_this needs the view to be owned by a shared_ptr, so an animated change can't be
  // made from the constructor. The weak capture lets the view go while the timer runs.
  std::weak_ptr<ProgressGradientView> weak = std::static_pointer_cast<ProgressGradientView>(shared_from_this());
  animationTimer = NSTimer::scheduledTimerWithTimeInterval(
      kAnimationDuration / kAnimationSteps, true, [weak](NSTimer* timer) {
        auto self = weak.lock();
        if (!self) {
          timer->invalidate();
          return;
        }
        ++self->animationTimerCount;
        const double t = std::min(1.0, static_cast<double>(self->animationTimerCount) / kAnimationSteps);
        // Smoothstep, slow at both ends. Going from 0.2 to 0.8, step 6 of 18 has t = 1/3 and eased
        // = 0.259, which shows about 0.356; step 9 shows 0.5.
        const double eased = t * t * (3 - 2 * t);
        self->showProgress(static_cast<float>(self->animationFrom_ + (self->progress_ - self->animationFrom_) * eased));
        if (t >= 1) self->stopAnimation();
      });
}

void ProgressGradientView::setProgress(float progress, bool animated, CGColor colorRed, CGColor colorGreen) {
  CATransaction::begin();
  CATransaction::setDisableActions(true);
  // The first colour stands at both outer stops and the second at the middle one, which sits at
  // the leading edge.
  gradient->setColors({colorRed, colorGreen, colorRed});
  CATransaction::commit();
  setProgress(progress, animated);
}

void ProgressGradientView::setProgress(float progress, CGColor colorRed, CGColor colorGreen) {
  setProgress(progress, true, colorRed, colorGreen);
}

void ProgressGradientView::setGradientLocations(double x) {
  if (std::isnan(x)) x = 0;
  // x = 0.5 gives 0.3, 0.5 and 0.7. Near the ends stops are cut off: 0.1 gives 0, 0.1 and 0.3, and
  // 0.95 gives 0.75, 0.95 and 1.
  const double location0 = std::clamp(x - 0.2, 0.0, 1.0);
  const double location1 = std::clamp(x, 0.0, 1.0);
  const double location2 = std::min(location1 + 0.2, 1.0);
  gradientLocations_ = {location0, location1, location2};
  CATransaction::begin();
  CATransaction::setDisableActions(true);
  gradient->setLocations({static_cast<float>(location0), static_cast<float>(location1),
                          static_cast<float>(location2)});
  CATransaction::commit();
}

void ProgressGradientView::showProgress(float value) {
  shown_ = clampProgress(value);
  const CGRect b = bounds();
  // The radius is also held to half the fill's width below: in a bar 200 x 10 at 0.02 the fill is
  // 4 wide, so its corners get 2 instead of 5.
  const CGFloat radius = b.size.height / 2;
  CGRect fill = CGRectMake(0, 0, b.size.width * shown_, b.size.height);
  CATransaction::begin();
  CATransaction::setDisableActions(true);
  // An empty fill draws nothing rather than a dot of the rounded ends.
  mask->setPath(shown_ > 0 ? UIBezierPath::bezierPathWithRoundedRect(fill, std::min(radius, fill.size.width / 2))->CGPath()
                           : nullptr);
  CATransaction::commit();
  setNeedsDisplay();
}

void ProgressGradientView::stopAnimation() {
  // Invalidating stops the repeats; the reset is what makes isAnimating false.
  if (animationTimer) animationTimer->invalidate();
  animationTimer.reset();
}

void ProgressGradientView::drawRect(CGRect rect) {
  (void)rect;
  // The track under the fill.
  CGContextRef context = UIGraphicsGetCurrentContext();
  const CGRect b = bounds();
  if (context && b.size.width > 0 && b.size.height > 0) {
    CGContextSetFillColorWithColor(context, kTrackColor);
    CGContextAddPath(context, UIBezierPath::bezierPathWithRoundedRect(b, b.size.height / 2)->CGPath());
    CGContextFillPath(context);
  }
  setGradientLocations(shown_);
}
