#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CAMediaTimingFunction.h"
#include "platform/quartz/CAValue.h"
#include "platform/quartz/CGPath.h"

class CALayer;
class CAAnimation;

namespace zv::detail {
class CompletionGroup;
}

// Seconds on the clock (from a fixed point in the past); the time base of beginTime.
NSTimeInterval CACurrentMediaTime();

using CAMediaTimingFillMode = std::string;
inline const CAMediaTimingFillMode kCAFillModeRemoved = "removed";
inline const CAMediaTimingFillMode kCAFillModeForwards = "forwards";
inline const CAMediaTimingFillMode kCAFillModeBackwards = "backwards";
inline const CAMediaTimingFillMode kCAFillModeBoth = "both";

using CAAnimationCalculationMode = std::string;
inline const CAAnimationCalculationMode kCAAnimationLinear = "linear";
inline const CAAnimationCalculationMode kCAAnimationDiscrete = "discrete";
inline const CAAnimationCalculationMode kCAAnimationPaced = "paced";
inline const CAAnimationCalculationMode kCAAnimationCubic = "cubic";
inline const CAAnimationCalculationMode kCAAnimationCubicPaced = "cubicPaced";

using CAAnimationRotationMode = std::string;
inline const CAAnimationRotationMode kCAAnimationRotateAuto = "auto";
inline const CAAnimationRotationMode kCAAnimationRotateAutoReverse = "autoReverse";

// Something a layer runs when one of its properties changes (an implicit
// action). Animations are actions that add themselves under the key.
class CAAction {
 public:
  virtual ~CAAction() = default;
  virtual void runActionForKey(const std::string& event, CALayer& layer) = 0;
};

class CAAnimationDelegate {
 public:
  virtual ~CAAnimationDelegate() = default;
  virtual void animationDidStart(CAAnimation* anim) { (void)anim; }
  virtual void animationDidStop(CAAnimation* anim, bool finished) {
    (void)anim;
    (void)finished;
  }
};

// Timing shared by every animation. A layer keeps a copy of what was added:
// changing an animation object after addAnimation changes nothing on the layer.
//
// Delegate calls and completions run on the main run loop, never inside the
// call that caused them: animationDidStart when the animation first runs,
// then animationDidStop (finished = false when it was removed or replaced).
class CAAnimation : public CAAction, public std::enable_shared_from_this<CAAnimation> {
 public:
  ~CAAnimation() override;
  virtual std::shared_ptr<CAAnimation> copy() const = 0;

  // Adds a copy of this animation to the layer under the key.
  void runActionForKey(const std::string& event, CALayer& layer) override;

  // Media timing. beginTime 0 means "when added"; a duration of 0 means 0.25 s;
  // a repeatCount of 0 means once, HUGE_VALF forever.
  NSTimeInterval beginTime = 0;
  NSTimeInterval duration = 0;
  float speed = 1;
  NSTimeInterval timeOffset = 0;
  float repeatCount = 0;
  NSTimeInterval repeatDuration = 0;
  bool autoreverses = false;
  CAMediaTimingFillMode fillMode = kCAFillModeRemoved;

  std::shared_ptr<CAMediaTimingFunction> timingFunction;  // null: linear
  // Held strongly, as the platform does; let go when the layer drops the animation.
  std::shared_ptr<CAAnimationDelegate> delegate;
  bool removedOnCompletion = true;
  // Called after animationDidStop with the same flag (a convenience of this platform).
  std::function<void(bool finished)> completion;

  // The setters the platform's code calls.
  void setBeginTime(NSTimeInterval t) { beginTime = t; }
  void setDuration(NSTimeInterval d) { duration = d; }
  void setSpeed(float s) { speed = s; }
  void setTimeOffset(NSTimeInterval t) { timeOffset = t; }
  void setRepeatCount(float n) { repeatCount = n; }
  void setRepeatDuration(NSTimeInterval d) { repeatDuration = d; }
  void setAutoreverses(bool a) { autoreverses = a; }
  void setFillMode(const CAMediaTimingFillMode& m) { fillMode = m; }
  void setTimingFunction(std::shared_ptr<CAMediaTimingFunction> f) { timingFunction = std::move(f); }
  void setDelegate(std::shared_ptr<CAAnimationDelegate> d) { delegate = std::move(d); }
  void setRemovedOnCompletion(bool r) { removedOnCompletion = r; }

  // Evaluation, used by layers. The effective duration: 0 means the
  // inherited one (a group's, for the animations inside it), else 0.25 s.
  NSTimeInterval effectiveDuration(NSTimeInterval inherited = 0) const {
    return duration > 0 ? duration : inherited > 0 ? inherited : 0.25;
  }
  // Total running time including repeats and reversal; infinity for forever.
  NSTimeInterval activeDuration(NSTimeInterval inherited = 0) const;
  enum class Phase { before, active, after };
  struct Sample {
    Phase phase = Phase::before;
    bool applies = false;   // whether the animation sets a value at this time
    double progress = 0;    // timed fraction 0..1 of the current iteration
    double iteration = 0;   // whole iterations completed
  };
  // mediaTime is in the time space the animation was added in: its layer's
  // local time, or the group's local time for an animation inside a group.
  Sample sampleAt(NSTimeInterval mediaTime, NSTimeInterval inherited = 0) const;

  // Internal bookkeeping of an added copy.
  struct RunState {
    bool started = false;
    bool stopped = false;
    std::vector<std::shared_ptr<zv::detail::CompletionGroup>> groups;
  };
  RunState& runState() { return run_; }

 protected:
  CAAnimation() = default;
  CAAnimation(const CAAnimation& o);

 private:
  RunState run_;
};

// An animation of one property, named by a key path: "position",
// "position.x", "bounds.size", "transform.rotation.z", "transform.scale",
// "opacity", "strokeEnd", or any custom key of a custom layer.
class CAPropertyAnimation : public CAAnimation {
 public:
  std::string keyPath;
  // Adds the value to the property's own value instead of replacing it.
  bool additive = false;
  // Each repeat starts from where the previous one ended.
  bool cumulative = false;

  void setKeyPath(const std::string& k) { keyPath = k; }
  void setAdditive(bool a) { additive = a; }
  void setCumulative(bool c) { cumulative = c; }

  // The value at a timed progress for a given iteration; underlying is the
  // property's value beneath this animation (model, or earlier animations).
  virtual CAValue valueAt(double progress, double iteration, const CAValue& underlying) const = 0;
  // Optional rotation that rides along a path (rotationMode auto), radians.
  virtual std::optional<double> rotationAt(double progress) const {
    (void)progress;
    return std::nullopt;
  }

 protected:
  CAPropertyAnimation() = default;
};

// From a value to a value. Missing ends are taken from the property:
// from + to; from + by (to = from + by); by + to (from = to - by);
// from only (to the model value); to only (from the value beneath);
// by only (from the value beneath, by it); none (the value beneath).
class CABasicAnimation : public CAPropertyAnimation {
 public:
  static std::shared_ptr<CABasicAnimation> animation() { return std::shared_ptr<CABasicAnimation>(new CABasicAnimation); }
  static std::shared_ptr<CABasicAnimation> animationWithKeyPath(const std::string& keyPath);
  std::shared_ptr<CAAnimation> copy() const override;

  CAValue fromValue, toValue, byValue;
  void setFromValue(CAValue v) { fromValue = std::move(v); }
  void setToValue(CAValue v) { toValue = std::move(v); }
  void setByValue(CAValue v) { byValue = std::move(v); }

  CAValue valueAt(double progress, double iteration, const CAValue& underlying) const override;

 protected:
  CABasicAnimation() = default;
};

// Through a list of values (or along a path for point properties), at
// keyTimes (fractions 0..1; spread evenly when absent). Paced modes move at
// even speed by distance and ignore keyTimes and timingFunctions.
// rotationMode auto turns the layer along the path's tangent.
class CAKeyframeAnimation : public CAPropertyAnimation {
 public:
  static std::shared_ptr<CAKeyframeAnimation> animation() {
    return std::shared_ptr<CAKeyframeAnimation>(new CAKeyframeAnimation);
  }
  static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(const std::string& keyPath);
  std::shared_ptr<CAAnimation> copy() const override;

  std::vector<CAValue> values;
  CGPathRef path;
  std::vector<double> keyTimes;
  std::vector<std::shared_ptr<CAMediaTimingFunction>> timingFunctions;
  CAAnimationCalculationMode calculationMode = kCAAnimationLinear;
  CAAnimationRotationMode rotationMode;  // empty: none
  // The cubic modes' spline (Kochanek-Bartels) per keyframe: tension,
  // continuity and bias, each -1..1; missing entries are 0 (Catmull-Rom).
  std::vector<double> tensionValues, continuityValues, biasValues;

  void setValues(std::vector<CAValue> v) { values = std::move(v); }
  void setPath(CGPathRef p) { path = std::move(p); }
  void setKeyTimes(std::vector<double> k) { keyTimes = std::move(k); }
  void setTimingFunctions(std::vector<std::shared_ptr<CAMediaTimingFunction>> f) { timingFunctions = std::move(f); }
  void setCalculationMode(const CAAnimationCalculationMode& m) { calculationMode = m; }
  void setRotationMode(const CAAnimationRotationMode& m) { rotationMode = m; }
  void setTensionValues(std::vector<double> v) { tensionValues = std::move(v); }
  void setContinuityValues(std::vector<double> v) { continuityValues = std::move(v); }
  void setBiasValues(std::vector<double> v) { biasValues = std::move(v); }

  CAValue valueAt(double progress, double iteration, const CAValue& underlying) const override;
  std::optional<double> rotationAt(double progress) const override;

 protected:
  CAKeyframeAnimation() = default;

};

// A basic animation whose progress follows a damped spring: a mass on a
// spring of some stiffness, slowed by damping, leaving from the from-value
// with an initial velocity (in whole from-to distances per second, toward the
// to-value). The spring runs on the animation's own seconds, so it only comes
// to rest if duration is long enough: settlingDuration says how long that is.
class CASpringAnimation : public CABasicAnimation {
 public:
  static std::shared_ptr<CASpringAnimation> animation() {
    return std::shared_ptr<CASpringAnimation>(new CASpringAnimation);
  }
  static std::shared_ptr<CASpringAnimation> animationWithKeyPath(const std::string& keyPath);
  std::shared_ptr<CAAnimation> copy() const override;

  double mass = 1;
  double stiffness = 100;
  double damping = 10;
  double initialVelocity = 0;
  void setMass(double m) { mass = m; }
  void setStiffness(double k) { stiffness = k; }
  void setDamping(double c) { damping = c; }
  void setInitialVelocity(double v) { initialVelocity = v; }

  // The spring's progress (0 at the start, 1 at rest) after t seconds; may
  // overshoot 1.
  double springProgress(NSTimeInterval t) const;
  // The time after which the spring stays within a thousandth of its rest.
  NSTimeInterval settlingDuration() const;

  CAValue valueAt(double progress, double iteration, const CAValue& underlying) const override;

 protected:
  CASpringAnimation() = default;
};

// Animations run together. The group's timing (begin, duration, speed,
// repeats, timing function, fill) makes its own time, in which the
// animations inside run: their beginTime counts from the group's start, a
// duration of 0 takes the group's, and they are cut off where the group
// ends. Only the group's delegate and completion are called.
class CAAnimationGroup : public CAAnimation {
 public:
  static std::shared_ptr<CAAnimationGroup> animation() {
    return std::shared_ptr<CAAnimationGroup>(new CAAnimationGroup);
  }
  // Copies the animations inside too, so later changes to them change nothing.
  std::shared_ptr<CAAnimation> copy() const override;

  std::vector<std::shared_ptr<CAAnimation>> animations;
  void setAnimations(std::vector<std::shared_ptr<CAAnimation>> a) { animations = std::move(a); }

 protected:
  CAAnimationGroup() = default;
};
