/*
 * Turns touches into recognised gestures through a small state machine shared by all recognisers.
 * Subclasses follow the tracked touches and request a new state; setState then decides whether it
 * is granted, held back or turned into a failure, informs the window, runs the actions and wakes
 * recognisers that waited for this one. Those waiting sit in one list shared by the whole process.
 * Delayed work carries a generation number, which reset and certain later touches advance, so that
 * an outdated timer does nothing. Positions are kept in window coordinates and converted when a
 * caller asks.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace {

// Recognisers holding a result until another one fails.
std::vector<std::weak_ptr<UIGestureRecognizer>>& waiters() {
  // Weak pointers, so that waiting does not keep a recogniser alive; expired entries are swept out
  // when another one is added or settled.
  static std::vector<std::weak_ptr<UIGestureRecognizer>> list;
  return list;
}

}  // namespace

UIGestureRecognizer::UIGestureRecognizer(Action action) {
  // Stored with a null owner, so removeTarget(nullptr) removes this action.
  if (action) targets_.push_back({nullptr, std::move(action)});
}

std::shared_ptr<UIView> UIGestureRecognizer::view() const { return view_ ? view_->selfOrNull() : nullptr; }

void UIGestureRecognizer::addTarget(const void* owner, Action action) {
  if (action) targets_.push_back({owner, std::move(action)});
}

void UIGestureRecognizer::removeTarget(const void* owner) {
  std::erase_if(targets_, [&](const Target& t) { return t.owner == owner; });
}

void UIGestureRecognizer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) {
    // Cancels before the touches are dropped, so the actions can still read a location. setState
    // lets Cancelled through although enabled_ is already false.
    if (state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed) {
      setState(UIGestureRecognizerState::Cancelled);
    }
    touches_.clear();
    reset();
  }
}

// The mean of the tracked touches: (10, 20) and (30, 40) give (20, 30). With no touches left it
// answers the point saved by forget, which also avoids a division by zero.
CGPoint UIGestureRecognizer::centroid() const {
  if (touches_.empty()) return lastLocation_;
  CGPoint sum{};
  for (const auto& t : touches_) {
    sum.x += t->windowLocation.x;
    sum.y += t->windowLocation.y;
  }
  const auto n = static_cast<CGFloat>(touches_.size());
  return {sum.x / n, sum.y / n};
}

CGPoint UIGestureRecognizer::locationInView(const std::shared_ptr<UIView>& view) const {
  const CGPoint p = centroid();
  // Without a view the answer stays in window coordinates.
  if (!view) return p;
  return view->convertPointFromView(p, nullptr);
}

bool UIGestureRecognizer::isTracking(const std::shared_ptr<UITouch>& touch) const {
  return std::find(touches_.begin(), touches_.end(), touch) != touches_.end();
}

void UIGestureRecognizer::forget(const std::shared_ptr<UITouch>& touch) {
  // Must come before the erase: it keeps the last position readable once the final finger is gone.
  if (isTracking(touch)) lastLocation_ = centroid();
  std::erase(touches_, touch);
}

bool UIGestureRecognizer::hasRecognised() const {
  return state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed ||
         state_ == UIGestureRecognizerState::Ended;
}

void UIGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent*) {
  for (const auto& t : touches)
    if (!isTracking(t)) touches_.push_back(t);
}
void UIGestureRecognizer::touchesMoved(const UITouchSet&, const UIEvent*) {}
void UIGestureRecognizer::touchesEnded(const UITouchSet&, const UIEvent*) {}
// Ends a running gesture as Cancelled, which runs the actions, and a gesture not yet begun as
// Failed, which does not. Settled states are left alone.
void UIGestureRecognizer::touchesCancelled(const UITouchSet&, const UIEvent*) {
  if (state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Cancelled);
  } else if (state_ == UIGestureRecognizerState::Possible) {
    setState(UIGestureRecognizerState::Failed);
  }
}

// Advancing the generation makes pending timers useless, since they compare it with the number
// they captured. The state is written directly, so no action runs and no waiting recogniser is
// told. The tracked touches are not cleared here.
void UIGestureRecognizer::reset() {
  ++generation_;
  waitingForFailure_ = false;
  deferred_ = UIGestureRecognizerState::Possible;
  state_ = UIGestureRecognizerState::Possible;
}

// The delegate is asked first and then the view; one refusal is enough, and a missing delegate or
// view does not object.
bool UIGestureRecognizer::shouldBegin() {
  if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(this)) return false;
  if (auto v = view(); v && !v->gestureRecognizerShouldBegin(shared_from_this())) return false;
  return true;
}

// The gate for state changes. Leaving Possible for Began or Ended must pass the failure
// requirement, the window and shouldBegin, in that order; a refusal turns the request into Failed.
// Other changes go straight through. The new state is stored first, then the window hears of a
// start, then the actions run, and last the waiting recognisers are told.
void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
  // A disabled recogniser can still be cancelled or failed, which setEnabled depends on.
  if (!enabled_ && state != UIGestureRecognizerState::Cancelled && state != UIGestureRecognizerState::Failed) return;
  const bool starting = state_ == UIGestureRecognizerState::Possible &&
                        (state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Ended);
  if (starting) {
    // A recogniser that must wait for another to fail holds its result.
    if (auto other = mustFail_.lock(); other && other->enabled_ && !other->touches_.empty() &&
                                       other->state_ == UIGestureRecognizerState::Possible) {
      // state_ stays Possible while the result is held, so the later attempt counts as a start
      // again and passes the same gates. A required recogniser without touches is not waited for.
      waitingForFailure_ = true;
      deferred_ = state;
      auto& list = waiters();
      std::erase_if(list, [](const auto& w) { return w.expired(); });
      list.push_back(weak_from_this());
      return;
    }
    // The required recogniser has already succeeded, so this one loses at once.
    if (auto other = mustFail_.lock(); other && other->hasRecognised()) state = UIGestureRecognizerState::Failed;
    if (state != UIGestureRecognizerState::Failed) {
      auto window = view() ? view()->window() : nullptr;
      if (window && !window->recogniserMayBegin(this)) state = UIGestureRecognizerState::Failed;
    }
    // Asked last, so the delegate and the view are not consulted about a start that the window has
    // refused.
    if (state != UIGestureRecognizerState::Failed && !shouldBegin()) state = UIGestureRecognizerState::Failed;
  }
  state_ = state;
  // The calls below run outside code that may release the recogniser; this keeps it valid to the
  // end of the method.
  auto keep = shared_from_this();
  if (starting && state != UIGestureRecognizerState::Failed) {
    if (auto window = view() ? view()->window() : nullptr) window->recogniserDidBegin(this);
  }
  if (state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Changed ||
      state == UIGestureRecognizerState::Ended || state == UIGestureRecognizerState::Cancelled) {
    sendActions();
  }
  if (state == UIGestureRecognizerState::Failed || state == UIGestureRecognizerState::Ended ||
      state == UIGestureRecognizerState::Cancelled) {
    // A copy, because otherRecogniserSettled removes entries from the shared list while this loop
    // runs.
    const auto list = waiters();
    for (const auto& w : list) {
      auto waiter = w.lock();
      if (waiter && waiter.get() != this) waiter->otherRecogniserSettled(this);
    }
  }
}

// Resolves a held result. Suppose a single tap requires a double tap to fail: its Ended is held at
// the first lift. If the double tap times out as Failed, the Ended is replayed and the actions
// run; if the double tap ends, the single tap fails instead.
void UIGestureRecognizer::otherRecogniserSettled(UIGestureRecognizer* other) {
  auto required = mustFail_.lock();
  // Every waiting recogniser is told about every settled one, so those with another requirement
  // must ignore the call.
  if (!waitingForFailure_ || required.get() != other) return;
  waitingForFailure_ = false;
  const auto deferred = deferred_;
  deferred_ = UIGestureRecognizerState::Possible;
  auto keep = shared_from_this();
  // Leaves the list before the state changes, because setState may notify waiting recognisers
  // again from inside this call.
  std::erase_if(waiters(), [this](const auto& w) { return w.expired() || w.lock().get() == this; });
  if (other->state() == UIGestureRecognizerState::Failed) {
    // The other one is no longer Possible and has not recognised, so this request is not held for
    // it a second time.
    setState(deferred);
  } else {
    setState(UIGestureRecognizerState::Failed);
  }
  // Its own touches may be long gone.
  if (touches_.empty() && (state_ == UIGestureRecognizerState::Ended || state_ == UIGestureRecognizerState::Failed ||
                           state_ == UIGestureRecognizerState::Cancelled)) {
    reset();
  }
}

void UIGestureRecognizer::sendActions() {
  auto keep = shared_from_this();
  // An action may add or remove targets; the copy keeps the loop valid, and such changes count
  // from the next send.
  const auto targets = targets_;
  for (const auto& t : targets) t.action(this);
}

// Tap.

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent* event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  if (state() != UIGestureRecognizerState::Possible) return;
  ++generation_;  // a new finger keeps the gesture alive
  // Set during the first tap only, so the later taps of a multiple tap are measured from the first
  // one and must land near it.
  if (taps_ == 0) start_ = centroid();
  // One finger too many fails the tap at once; too few can be judged only when the fingers lift.
  if (static_cast<int64_t>(touches_.size()) > touchesRequired_) setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet&, const UIEvent*) {
  if (state() != UIGestureRecognizerState::Possible) return;
  const CGPoint p = centroid();
  // Measures the centroid, so with two fingers it is their mean movement that counts.
  if (std::hypot(p.x - start_.x, p.y - start_.y) > kAllowableMovement) setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent*) {
  if (state() != UIGestureRecognizerState::Possible) return;
  bool allUp = true;
  // Fingers of one tap may lift in separate events: a touch counts as up if it is in this batch or
  // ended earlier.
  for (const auto& t : touches_)
    if (!touches.count(t) && t->phase() != UITouchPhase::Ended) allUp = false;
  if (!allUp) return;
  if (static_cast<int64_t>(touches_.size()) < touchesRequired_) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  ++taps_;
  // For a double tap the first lift makes taps_ 1 and starts the timer; the second makes it 2 and
  // ends the gesture.
  if (taps_ >= tapsRequired_) {
    setState(UIGestureRecognizerState::Ended);
  } else {
    armTimeout();
  }
}

void UITapGestureRecognizer::armTimeout() {
  // Each call outdates the timers started before it, and a new finger does the same in
  // touchesBegan.
  const uint64_t generation = ++generation_;
  // The timer holds no strong reference, so a recogniser released in the meantime is simply
  // skipped.
  std::weak_ptr<UIGestureRecognizer> weak = shared_from_this();
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(kMaximumTapInterval * NSEC_PER_SEC)),
                 dispatch_get_main_queue(), [weak, generation] {
                   auto self = std::static_pointer_cast<UITapGestureRecognizer>(weak.lock());
                   if (!self || self->generation_ != generation || self->state() != UIGestureRecognizerState::Possible)
                     return;
                   self->setState(UIGestureRecognizerState::Failed);
                   // With no finger down the recogniser is made ready for the next tap here.
                   // Otherwise it stays Failed while the finger remains.
                   if (self->touches_.empty()) self->reset();
                 });
}

void UITapGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  // The tap count survives between the taps of one gesture and is cleared just here, so a failed
  // attempt does not count toward the next one.
  taps_ = 0;
}

// Long press.

void UILongPressGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent* event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  if (state() != UIGestureRecognizerState::Possible) return;
  // Each further finger moves the reference point and restarts the full waiting time, since the
  // new generation outdates the earlier timer.
  start_ = centroid();
  const uint64_t generation = ++generation_;
  std::weak_ptr<UIGestureRecognizer> weak = shared_from_this();
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(minimumPressDuration_ * NSEC_PER_SEC)),
                 dispatch_get_main_queue(), [weak, generation] {
                   auto self = std::static_pointer_cast<UILongPressGestureRecognizer>(weak.lock());
                   // The press may have been reset, replaced, failed by movement or lifted before
                   // the delay ran out; in each of these cases the timer must not begin it.
                   if (!self || self->generation_ != generation || self->state() != UIGestureRecognizerState::Possible ||
                       self->numberOfTouches() == 0)
                     return;
                   self->setState(UIGestureRecognizerState::Began);
                 });
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchSet&, const UIEvent*) {
  const CGPoint p = centroid();
  if (state() == UIGestureRecognizerState::Possible) {
    // The movement limit applies only until the press begins. After that, moves of any size are
    // reported as Changed.
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) setState(UIGestureRecognizerState::Failed);
  } else if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Changed);
  }
}

// The set of lifted touches is not examined: the first finger to lift ends a running press or
// fails one that has not begun.
void UILongPressGestureRecognizer::touchesEnded(const UITouchSet&, const UIEvent*) {
  if (state() == UIGestureRecognizerState::Possible) {
    setState(UIGestureRecognizerState::Failed);
  } else if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Ended);
  }
}

// Pan.

CGPoint UIPanGestureRecognizer::translationInView(const std::shared_ptr<UIView>& view) const {
  CGPoint d{current_.x - origin_.x, current_.y - origin_.y};
  if (view) {
    // A translation is a vector: map two points and subtract.
    const CGPoint a = view->convertPointFromView(origin_, nullptr);
    const CGPoint b = view->convertPointFromView(current_, nullptr);
    d = {b.x - a.x, b.y - a.y};
  }
  return d;
}

// Sets the translation by moving the origin and leaving the current point alone. With the current
// x at 50, a translation of 0 puts the origin at 50, and a move to 58 then reads as 8. Callers
// that reset it to zero after each action thus receive steps, not totals.
void UIPanGestureRecognizer::setTranslation(CGPoint translation, const std::shared_ptr<UIView>& view) {
  CGPoint d = translation;
  if (view) {
    // Converts zero as well and subtracts it, so the view's own offset cancels out and just its
    // scale or rotation remains.
    const CGPoint zero = view->convertPointToView({0, 0}, nullptr);
    const CGPoint t = view->convertPointToView(translation, nullptr);
    d = {t.x - zero.x, t.y - zero.y};
  }
  origin_ = {current_.x - d.x, current_.y - d.y};
}

CGPoint UIPanGestureRecognizer::velocityInView(const std::shared_ptr<UIView>& view) const {
  // One sample has no duration, so there is no speed to report.
  if (samples_.size() < 2) return {0, 0};
  // Over the samples of the last 0.1 s (at least two).
  const Sample& last = samples_.back();
  // Starts at the sample before the last, however old, and walks back from there. For times 0,
  // 0.05, 0.10 and 0.14 it stops at 0.05, because 0 is 0.14 s back; 9 points moved in those 0.09 s
  // are 100 points per second.
  size_t i = samples_.size() - 2;
  while (i > 0 && last.time - samples_[i - 1].time <= 0.1) --i;
  const Sample& first = samples_[i];
  const NSTimeInterval dt = last.time - first.time;
  // Samples with the same time stamp would divide by zero.
  if (dt <= 0) return {0, 0};
  CGPoint a = first.location, b = last.location;
  if (view) {
    a = view->convertPointFromView(a, nullptr);
    b = view->convertPointFromView(b, nullptr);
  }
  return {(b.x - a.x) / dt, (b.y - a.y) / dt};
}

void UIPanGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent* event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  if (static_cast<int64_t>(touches_.size()) > maxTouches_) {
    // An extra finger rules out a pan that has not begun; a running one is not failed by it.
    if (state() == UIGestureRecognizerState::Possible) setState(UIGestureRecognizerState::Failed);
    return;
  }
  const CGPoint c = centroid();
  if (state() == UIGestureRecognizerState::Possible) {
    // Until the pan begins, each further finger restarts the origin and the velocity samples.
    origin_ = current_ = c;
    samples_ = {{Clock::now(), c}};
  } else {
    // Another finger shifts the centroid; keep the translation continuous.
    origin_ = {origin_.x + c.x - current_.x, origin_.y + c.y - current_.y};
    // Assigned last, since the line above needs the old centroid. Origin 0, current 30 and a new
    // centroid of 50 give origin 20, so the translation is still 30.
    current_ = c;
  }
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet&, const UIEvent*) {
  const CGPoint c = centroid();
  // Position and sample are stored before any state change, so the actions read the translation of
  // this very move.
  current_ = c;
  samples_.push_back({Clock::now(), c});
  // Keeps the 32 newest samples, so a long pan does not grow the list without end.
  if (samples_.size() > 32) samples_.erase(samples_.begin());
  if (state() == UIGestureRecognizerState::Possible) {
    if (static_cast<int64_t>(touches_.size()) < minTouches_) return;
    // The origin is not moved on recognition, so the first translation reported already includes
    // the distance needed to begin.
    if (std::hypot(c.x - origin_.x, c.y - origin_.y) >= kHysteresis) setState(UIGestureRecognizerState::Began);
  } else if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Changed);
  }
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent*) {
  bool allUp = true;
  for (const auto& t : touches_)
    if (!touches.count(t)) allUp = false;
  // While a tracked finger remains outside this batch, the pan goes on.
  if (!allUp) return;
  if (state() == UIGestureRecognizerState::Possible) {
    setState(UIGestureRecognizerState::Failed);
  } else if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Ended);
  }
}

// Leaves samples_ as it is; the first touch of the next gesture replaces the list.
void UIPanGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  origin_ = current_ = {};
}

// Pinch.

CGFloat UIPinchGestureRecognizer::distance() const {
  // Uses the first two tracked touches and ignores others; 0 stands for no usable pair.
  if (touches_.size() < 2) return 0;
  const CGPoint a = touches_[0]->windowLocation, b = touches_[1]->windowLocation;
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Makes the given scale the new starting value at the present finger distance. With the fingers
// 200 apart, setScale(1) followed by a spread to 300 reads 1.5. NaN and infinity become 1.
void UIPinchGestureRecognizer::setScale(CGFloat scale) {
  base_ = scale_ = std::isfinite(scale) ? scale : 1;
  reference_ = distance();
  velocity_ = 0;
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent* event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  // Just the arrival of the second finger sets the reference; a third leaves the measurement
  // alone.
  if (state() == UIGestureRecognizerState::Possible && touches_.size() == 2) {
    reference_ = distance();
    base_ = scale_ = 1;
    velocity_ = 0;
    lastTime_ = Clock::now();
  }
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, const UIEvent*) {
  // A reference of 0, as when both fingers share one point, could not be divided by.
  if (touches_.size() < 2 || reference_ <= 0) return;
  const CGFloat d = distance();
  if (state() == UIGestureRecognizerState::Possible) {
    if (std::fabs(d - reference_) < kHysteresis) return;
    // With a reference of 100, a distance of 150 and a base of 1 the scale is 1.5. It is set
    // before the state so that the actions see it; the velocity is still 0 at this point.
    scale_ = base_ * d / reference_;
    lastTime_ = Clock::now();
    setState(UIGestureRecognizerState::Began);
  } else if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    const CGFloat next = base_ * d / reference_;
    const NSTimeInterval now = Clock::now();
    // In scale units per second: from 1.5 to 1.6 in 0.02 s is 5. If the clock has not advanced,
    // the former velocity is kept.
    if (now > lastTime_) velocity_ = (next - scale_) / (now - lastTime_);
    lastTime_ = now;
    scale_ = next;
    setState(UIGestureRecognizerState::Changed);
  }
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent*) {
  if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    // Lifting either of the two fingers ends the pinch.
    setState(UIGestureRecognizerState::Ended);
    return;
  }
  bool allUp = true;
  for (const auto& t : touches_)
    if (!touches.count(t)) allUp = false;
  // Before the pinch begins, lifting one finger of two does not fail it.
  if (allUp && state() == UIGestureRecognizerState::Possible) setState(UIGestureRecognizerState::Failed);
}

// A reference of 0 makes touchesMoved return early until a second finger has set a new one.
void UIPinchGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  reference_ = 0;
  base_ = scale_ = 1;
  velocity_ = 0;
}

// Swipe.

void UISwipeGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent* event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  if (state() != UIGestureRecognizerState::Possible) return;
  if (static_cast<int64_t>(touches_.size()) > touchesRequired_) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  // Each further permitted finger restarts both distance and time, so a swipe is measured from the
  // arrival of the last one.
  start_ = centroid();
  startTime_ = Clock::now();
}

// Judges the movement so far. It returns true once it has requested Ended, though setState may
// still hold or refuse that; false means failed or not decided yet.
bool UISwipeGestureRecognizer::check(bool final) {
  if (state() != UIGestureRecognizerState::Possible) return false;
  // The time limit comes first, so a movement that is long enough but too slow fails.
  if (Clock::now() - startTime_ > kMaximumDuration) {
    setState(UIGestureRecognizerState::Failed);
    return false;
  }
  const CGPoint p = centroid();
  const CGFloat dx = p.x - start_.x, dy = p.y - start_.y;
  // The larger part decides the axis, and a tie counts as horizontal.
  const bool horizontal = std::fabs(dx) >= std::fabs(dy);
  UISwipeGestureRecognizerDirection moved = 0;
  if (horizontal) moved = dx > 0 ? UISwipeGestureRecognizerDirectionRight : UISwipeGestureRecognizerDirectionLeft;
  else moved = dy > 0 ? UISwipeGestureRecognizerDirectionDown : UISwipeGestureRecognizerDirectionUp;
  const CGFloat along = horizontal ? std::fabs(dx) : std::fabs(dy);
  const CGFloat across = horizontal ? std::fabs(dy) : std::fabs(dx);
  // The sideways part may be at most half of the main one: 60 along allows up to 30 across, so a
  // drift of 20 passes and 35 does not. The distance, direction and finger count must fit as well.
  if (along >= kMinimumDistance && (direction_ & moved) && across <= along * 0.5 &&
      static_cast<int64_t>(touches_.size()) >= touchesRequired_) {
    setState(UIGestureRecognizerState::Ended);
    return true;
  }
  // Fails early after 15 points in an unwanted direction, which frees recognisers waiting on this
  // one. Otherwise it stays undecided until the fingers lift.
  if (final || (along >= 15 && !(direction_ & moved))) setState(UIGestureRecognizerState::Failed);
  return false;
}

void UISwipeGestureRecognizer::touchesMoved(const UITouchSet&, const UIEvent*) { check(false); }

// The lift is the last chance: whatever does not qualify now becomes Failed.
void UISwipeGestureRecognizer::touchesEnded(const UITouchSet&, const UIEvent*) { check(true); }
