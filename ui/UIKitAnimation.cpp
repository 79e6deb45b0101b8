/*
 * Creates the animation actions and runs them on a view, one step at a time. runAction asks the
 * action for its current unit: a single action hands back itself, a sequence its front entry. It
 * runs callbacks at once, turns the unit's type and values into a target centre, alpha and
 * transform, then animates the view there, or waits on a timer when nothing would change. Either
 * way the completion drops the finished step and calls runAction again, so a sequence is used up
 * as it plays.
 */
#include "ui/UIKitAnimation.h"

#include <cmath>

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIView.h"
#include "ui/UIView+UIAnimationCatagory.h"

namespace {

// The type selects the case in runAction and has to fit T: with a mismatch among types 1 to 8 the
// cast there fails, and the step only takes its time.
template <class T>
std::shared_ptr<T> make(int type, double duration) {
  auto action = std::make_shared<T>();
  action->setAnimationType(type);
  action->setDuration(duration);
  return action;
}

}  // namespace

std::shared_ptr<UIDisplaceAnimation> UIDisplaceAnimation::actionByPoint(CGPoint point, double Duration) {
  auto a = make<UIDisplaceAnimation>(1, Duration);
  a->point = point;
  return a;
}

std::shared_ptr<UIDisplaceAnimation> UIDisplaceAnimation::actionToPoint(CGPoint point, double Duration) {
  auto a = make<UIDisplaceAnimation>(2, Duration);
  a->point = point;
  return a;
}

std::shared_ptr<UIFadeAnimation> UIFadeAnimation::actionByAlpha(double alpha, double Duration) {
  auto a = make<UIFadeAnimation>(3, Duration);
  a->alpha = alpha;
  return a;
}

std::shared_ptr<UIScaleAnimation> UIScaleAnimation::actionByScaleX(double scaleX, double ScaleY, double Duration) {
  auto a = make<UIScaleAnimation>(5, Duration);
  a->scaleX = scaleX;
  a->scaleY = ScaleY;
  return a;
}

std::shared_ptr<UIScaleAnimation> UIScaleAnimation::actionToScaleX(double scaleX, double ScaleY, double Duration) {
  auto a = make<UIScaleAnimation>(6, Duration);
  a->scaleX = scaleX;
  a->scaleY = ScaleY;
  return a;
}

std::shared_ptr<UIRotateAnimation> UIRotateAnimation::actionByRotate(double angle, double Duration) {
  auto a = make<UIRotateAnimation>(7, Duration);
  a->angle = angle;
  return a;
}

std::shared_ptr<UIRotateAnimation> UIRotateAnimation::actionToRotate(double angle, double Duration) {
  auto a = make<UIRotateAnimation>(8, Duration);
  a->angle = angle;
  return a;
}

// An empty block is allowed; the step is then passed over.
std::shared_ptr<UICallbackBlock> UICallbackBlock::actionWithBlock(std::function<void()> block) {
  auto a = make<UICallbackBlock>(9, 0);
  a->blocker = std::move(block);
  return a;
}

// Null is refused here, so a null from getAnimationUnit means the sequence is empty and nothing
// else.
void UIAnimationSequence::addAction(const std::shared_ptr<UIKitAnimation>& action) {
  if (action) actionList_.push_back(action);
}

void UIAnimationSequence::removeFirstAction() {
  if (!actionList_.empty()) actionList_.pop_front();
}

std::shared_ptr<UIKitAnimation> UIAnimationSequence::getAnimationUnit() {
  return actionList_.empty() ? nullptr : actionList_.front();
}

void UIViewUIAnimationCatagory::runAction(const std::shared_ptr<UIView>& view,
                                          const std::shared_ptr<UIKitAnimation>& action) {
  if (!view || !action) return;
  auto sequence = std::dynamic_pointer_cast<UIAnimationSequence>(action);
  for (;;) {
    auto unit = action->getAnimationUnit();
    if (!unit) return;
    if (unit->getAnimationType() != 9) break;
    // A callback step takes no time: run it, drop it, go on with the next.
    if (auto callback = std::dynamic_pointer_cast<UICallbackBlock>(unit); callback && callback->blocker) {
      // The callback is still at the front while it runs: actions it adds queue up behind it, and
      // it must not call removeFirstAction itself, or the removal below would drop the following
      // step as well.
      callback->blocker();
    }
    // A callback run on its own has nothing after it (running it again would
    // never end).
    if (!sequence) return;
    sequence->removeFirstAction();
  }
  // Nothing has run since the loop broke off, so this is the same unit and not null.
  auto unit = action->getAnimationUnit();
  // Targets start from the view's present values; whatever the step does not change is written
  // back as it was.
  CGPoint center = view->center();
  double alpha = view->alpha();
  CGAffineTransform transform = view->transform();
  constexpr double kRadiansPerDegree = M_PI / 180.0;
  switch (unit->getAnimationType()) {
    case 1:
      if (auto u = std::dynamic_pointer_cast<UIDisplaceAnimation>(unit)) {
        center.x += u->point.x;
        center.y += u->point.y;
      }
      break;
    case 2:
      if (auto u = std::dynamic_pointer_cast<UIDisplaceAnimation>(unit)) center = u->point;
      break;
    case 3:
      // Relative: -0.3 on an alpha of 1 gives 0.7. The sum is not clamped here.
      if (auto u = std::dynamic_pointer_cast<UIFadeAnimation>(unit)) alpha += u->alpha;
      break;
    case 4:
      if (auto u = std::dynamic_pointer_cast<UIFadeAnimation>(unit)) alpha = u->alpha;
      break;
    case 5:
      if (auto u = std::dynamic_pointer_cast<UIScaleAnimation>(unit)) {
        // Overwrites the two diagonal entries and keeps the rest: after a step of 2, another step
        // of 2 still leaves 2, not 4.
        transform.a = u->scaleX;
        transform.d = u->scaleY;
      }
      break;
    case 6:
      if (auto u = std::dynamic_pointer_cast<UIScaleAnimation>(unit)) {
        // Replaces the whole transform, so an earlier rotation is lost.
        transform = CGAffineTransformMakeScale(u->scaleX, u->scaleY);
      }
      break;
    case 7:
      if (auto u = std::dynamic_pointer_cast<UIRotateAnimation>(unit)) {
        // Adds to the existing transform: 90 degrees, about 1.571 radians, run twice gives a half
        // turn. Type 8 below replaces the transform instead, scale included.
        transform = CGAffineTransformRotate(transform, u->angle * kRadiansPerDegree);
      }
      break;
    case 8:
      if (auto u = std::dynamic_pointer_cast<UIRotateAnimation>(unit)) {
        transform = CGAffineTransformMakeRotation(u->angle * kRadiansPerDegree);
      }
      break;
    default:
      break;  // an unknown type still takes its time
  }
  // Weak: the view's layer holds the running animation and so these blocks.
  std::weak_ptr<UIView> weakView = view;
  // Holds the action strongly, which keeps a sequence alive between steps even if the caller lets
  // go. The finished flag is ignored, so an interrupted animation also moves on; once the view is
  // gone the remaining steps are not run.
  auto next = [weakView, action, sequence](bool) {
    auto v = weakView.lock();
    if (!sequence || !v) return;
    sequence->removeFirstAction();
    runAction(v, action);
  };
  // A step that changes nothing (an unknown type, a move by (0, 0)) makes no
  // animation, yet still takes its duration: sequences use it as a pause.
  if (center == view->center() && alpha == view->alpha() && transform == view->transform()) {
    NSTimer::scheduledTimerWithTimeInterval(unit->getDuration(), false, [next](NSTimer*) { next(true); });
    return;
  }
  UIView::animateWithDuration(
      unit->getDuration(), 0, UIViewAnimationOptionCurveEaseInOut,
      [weakView, center, alpha, transform] {
        auto v = weakView.lock();
        if (!v) return;
        v->setCenter(center);
        v->setAlpha(alpha);
        v->setTransform(transform);
      },
      next);
}
