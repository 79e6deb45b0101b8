/*
 * Declares touch gestures as small state machines: a base recogniser holds the tracked touches,
 * the state, the targets and the links to its view, its delegate and a rival, and five subclasses
 * add their own measurements and limits. Touches arrive through the four virtual touches methods,
 * of which subclasses override began, moved and ended, while cancellation goes to the base version
 * for them all. The state field is private to the base, so a subclass changes it through setState.
 * Settings such as required taps sit beside per-gesture values such as start points, so take care
 * which of them a reset may clear.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CGGeometry.h"
#include "platform/uikit/UIResponder.h"

// Only pointers to UIView appear here, so this declaration is enough; code that uses the view
// behind view() or attachedView() has to include the view's own header.
class UIView;
class UIGestureRecognizer;

enum class UIGestureRecognizerState : int64_t { Possible, Began, Changed, Ended, Cancelled, Failed };
// The enum is scoped, so these constants offer the unqualified spelling. Being inline, they can be
// included by many source files without duplicate definitions.
inline constexpr UIGestureRecognizerState UIGestureRecognizerStatePossible = UIGestureRecognizerState::Possible;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateBegan = UIGestureRecognizerState::Began;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateChanged = UIGestureRecognizerState::Changed;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateEnded = UIGestureRecognizerState::Ended;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateCancelled = UIGestureRecognizerState::Cancelled;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateFailed = UIGestureRecognizerState::Failed;
// The same value as Ended, not a seventh state: comparing with either gives the same answer, and a
// switch that lists both does not compile.
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateRecognized = UIGestureRecognizerState::Ended;

// Each question has a default answer, so a delegate overrides only what it cares about: beginning
// and receiving touches are allowed, recognising together with another gesture is not. The two
// gestureRecognizer overloads differ only in their second parameter, and a subclass that overrides
// one hides the other for calls made through the subclass type.
class UIGestureRecognizerDelegate {
 public:
  virtual ~UIGestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) {
    (void)recognizer;
    return true;
  }
  virtual bool gestureRecognizer(UIGestureRecognizer* recognizer, const std::shared_ptr<UITouch>& shouldReceiveTouch) {
    (void)recognizer;
    (void)shouldReceiveTouch;
    return true;
  }
  virtual bool gestureRecognizer(UIGestureRecognizer* recognizer,
                                 UIGestureRecognizer* shouldRecognizeSimultaneouslyWithGestureRecognizer) {
    (void)recognizer;
    (void)shouldRecognizeSimultaneouslyWithGestureRecognizer;
    return false;
  }
};

// Turns the touches on its view (and the view's subviews) into one gesture.
// The window feeds it before the hit view; once it recognises, the view's own
// touches are cancelled (cancelsTouchesInView) and rival recognisers stop.
class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
 public:
  using Action = std::function<void(UIGestureRecognizer*)>;

  // Hold recognisers in a shared_ptr: shared_from_this, inherited from the base, throws on an
  // object that no shared_ptr owns.
  explicit UIGestureRecognizer(Action action = {});
  virtual ~UIGestureRecognizer() = default;

  // owner: identifies the target for removeTarget (usually `this` of the caller).
  void addTarget(const void* owner, Action action);
  void removeTarget(const void* owner);

  UIGestureRecognizerState state() const { return state_; }
  std::shared_ptr<UIView> view() const;
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
  bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
  void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }
  // Null once the delegate has been destroyed, because only a weak reference is kept. Whoever sets
  // a delegate must keep it alive elsewhere.
  std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIGestureRecognizerDelegate>& delegate) { delegate_ = delegate; }
  // This recogniser waits until the other fails; it fails when the other recognises.
  void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other) { mustFail_ = other; }

  CGPoint locationInView(const std::shared_ptr<UIView>& view) const;
  int64_t numberOfTouches() const { return static_cast<int64_t>(touches_.size()); }

  // Fed by the window.
  virtual void touchesBegan(const UITouchSet& touches, const UIEvent* event);
  virtual void touchesMoved(const UITouchSet& touches, const UIEvent* event);
  virtual void touchesEnded(const UITouchSet& touches, const UIEvent* event);
  virtual void touchesCancelled(const UITouchSet& touches, const UIEvent* event);
  // Tap, pan and pinch override this because the base cannot reach their private counts and
  // measurements.
  virtual void reset();

  // Internal to the platform.
  void attachToView(UIView* view) { view_ = view; }
  // The pointer as stored, null while unattached. Unlike the shared pointer from view(), it does
  // not keep the view alive.
  UIView* attachedView() const { return view_; }
  // The one route by which a subclass can change the state, since state_ is private.
  void setState(UIGestureRecognizerState state);
  bool isTracking(const std::shared_ptr<UITouch>& touch) const;
  void forget(const std::shared_ptr<UITouch>& touch);
  bool hasRecognised() const;
  bool isWaitingForFailure() const { return waitingForFailure_; }
  void otherRecogniserSettled(UIGestureRecognizer* other);

 protected:
  // Window location of the centroid of the tracked touches.
  CGPoint centroid() const;
  // Shared pointers, so a touch stays alive while it is tracked. numberOfTouches() is this
  // vector's length.
  std::vector<std::shared_ptr<UITouch>> touches_;
  uint64_t generation_ = 0;  // bumps on reset, so stale timers do nothing

 private:
  void sendActions();
  bool shouldBegin();
  struct Target {
    // An identity only: it does not keep the object alive. An action that captures `this` is valid
    // only as long as that object is, so the owner should call removeTarget before it goes.
    const void* owner;
    Action action;
  };
  std::vector<Target> targets_;
  UIView* view_ = nullptr;  // the view detaches its recognisers when it goes
  std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
  // Holds a single recogniser, so a later requireGestureRecognizerToFail replaces the earlier one.
  // Being weak, it cannot form an ownership cycle between two recognisers.
  std::weak_ptr<UIGestureRecognizer> mustFail_;
  UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
  UIGestureRecognizerState deferred_ = UIGestureRecognizerState::Possible;
  bool waitingForFailure_ = false;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool delaysTouchesBegan_ = false;
  CGPoint lastLocation_{};
};

// The inherited constructor lets callers pass the action directly, as in the other subclasses
// here.
class UITapGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  int64_t numberOfTapsRequired() const { return tapsRequired_; }
  // Values below 1 are raised to 1, so 0 or -3 still asks for one tap.
  void setNumberOfTapsRequired(int64_t n) { tapsRequired_ = n < 1 ? 1 : n; }
  int64_t numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int64_t n) { touchesRequired_ = n < 1 ? 1 : n; }

  void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
  void reset() override;

  static constexpr CGFloat kAllowableMovement = 10;
  static constexpr NSTimeInterval kMaximumTapInterval = 0.35;

 private:
  void armTimeout();
  int64_t tapsRequired_ = 1;
  int64_t touchesRequired_ = 1;
  // Private to this class, so the only reset that can clear it is the override above.
  int64_t taps_ = 0;
  CGPoint start_{};
};

class UILongPressGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  NSTimeInterval minimumPressDuration() const { return minimumPressDuration_; }
  // A negative duration is stored as 0.
  void setMinimumPressDuration(NSTimeInterval d) { minimumPressDuration_ = d < 0 ? 0 : d; }
  CGFloat allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(CGFloat m) { allowableMovement_ = m; }

  void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;

 private:
  NSTimeInterval minimumPressDuration_ = 0.5;
  CGFloat allowableMovement_ = 10;
  // The only per-gesture value here; the two fields above are settings that must outlast a
  // gesture.
  CGPoint start_{};
};

class UIPanGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  int64_t minimumNumberOfTouches() const { return minTouches_; }
  void setMinimumNumberOfTouches(int64_t n) { minTouches_ = n < 1 ? 1 : n; }
  int64_t maximumNumberOfTouches() const { return maxTouches_; }
  void setMaximumNumberOfTouches(int64_t n) { maxTouches_ = n; }

  // In the coordinates of the given view (the window when null).
  CGPoint translationInView(const std::shared_ptr<UIView>& view) const;
  void setTranslation(CGPoint translation, const std::shared_ptr<UIView>& view);
  // Points per second, from the recent movement.
  CGPoint velocityInView(const std::shared_ptr<UIView>& view) const;

  void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
  void reset() override;

  static constexpr CGFloat kHysteresis = 10;

 private:
  int64_t minTouches_ = 1;
  // The largest value, so in practice there is no upper limit until one is set.
  int64_t maxTouches_ = INT64_MAX;
  // Translation is the difference of these two points: origin_ (100, 50) and current_ (130, 45)
  // give (30, -5) in the window.
  CGPoint origin_{};   // window coordinates where translation is zero
  CGPoint current_{};  // window coordinates now
  // Pairs a position with its time, as a speed needs both: 20 points covered in 0.1 s is 200
  // points per second.
  struct Sample {
    NSTimeInterval time;
    CGPoint location;
  };
  std::vector<Sample> samples_;
};

// Two fingers moving apart or together: scale is their distance now over
// their distance when they came down (times the scale last set).
class UIPinchGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  CGFloat scale() const { return scale_; }
  // Restarts the measure from the fingers' present distance.
  void setScale(CGFloat scale);
  // Scale per second, from the last movement.
  CGFloat velocity() const { return velocity_; }

  void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
  void reset() override;

  // How far the fingers' distance must change before the pinch begins.
  static constexpr CGFloat kHysteresis = 8;

 private:
  CGFloat distance() const;
  // Scale is base_ times the present distance over reference_. From reference_ 100 and base_ 1, a
  // distance of 150 gives 1.5; after setScale(2) at that point the pair is 150 and 2, and closing
  // to 75 gives 1. reference_ starts at 0, so it must be set before anything is divided by it.
  CGFloat reference_ = 0;  // the distance at which scale_ was base_
  CGFloat base_ = 1;
  CGFloat scale_ = 1;
  CGFloat velocity_ = 0;
  NSTimeInterval lastTime_ = 0;
};

using UISwipeGestureRecognizerDirection = uint64_t;
// Each direction has its own bit, so several fit in one value: Right | Down is 1 | 8 = 9.
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionRight = 1 << 0;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionLeft = 1 << 1;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionUp = 1 << 2;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionDown = 1 << 3;

class UISwipeGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  UISwipeGestureRecognizerDirection direction() const { return direction_; }
  void setDirection(UISwipeGestureRecognizerDirection d) { direction_ = d; }
  int64_t numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int64_t n) { touchesRequired_ = n < 1 ? 1 : n; }

  void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;

  static constexpr CGFloat kMinimumDistance = 50;
  static constexpr NSTimeInterval kMaximumDuration = 0.5;

 private:
  bool check(bool final);
  UISwipeGestureRecognizerDirection direction_ = UISwipeGestureRecognizerDirectionRight;
  int64_t touchesRequired_ = 1;
  // There is no reset override and the base cannot reach these private fields, so they keep old
  // values until this class writes them again.
  CGPoint start_{};
  NSTimeInterval startTime_ = 0;
};
