#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CGGeometry.h"

class UIView;
class UIWindow;
class UITouch;
class UIEvent;
class UIGestureRecognizer;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };
inline constexpr UITouchPhase UITouchPhaseBegan = UITouchPhase::Began;
inline constexpr UITouchPhase UITouchPhaseMoved = UITouchPhase::Moved;
inline constexpr UITouchPhase UITouchPhaseStationary = UITouchPhase::Stationary;
inline constexpr UITouchPhase UITouchPhaseEnded = UITouchPhase::Ended;
inline constexpr UITouchPhase UITouchPhaseCancelled = UITouchPhase::Cancelled;

// One finger on the screen, from touch-down to lift-off.
class UITouch : public std::enable_shared_from_this<UITouch> {
 public:
  CGPoint locationInView(const std::shared_ptr<UIView>& view) const;
  CGPoint previousLocationInView(const std::shared_ptr<UIView>& view) const;
  UITouchPhase phase() const { return phase_; }
  int64_t tapCount() const { return tapCount_; }
  NSTimeInterval timestamp() const { return timestamp_; }
  std::shared_ptr<UIView> view() const { return view_.lock(); }
  std::shared_ptr<UIWindow> window() const { return window_.lock(); }
  const std::vector<std::weak_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // The window that delivers the touch sets these.
  CGPoint windowLocation;
  CGPoint previousWindowLocation;
  UITouchPhase phase_ = UITouchPhase::Began;
  int64_t tapCount_ = 1;
  NSTimeInterval timestamp_ = 0;
  std::weak_ptr<UIView> view_;
  std::weak_ptr<UIWindow> window_;
  std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers_;
  bool deliveredToView_ = true;
};

using UITouchSet = std::set<std::shared_ptr<UITouch>>;

enum class UIEventType { Touches, Motion, RemoteControl, Presses };

class UIEvent {
 public:
  UIEventType type() const { return UIEventType::Touches; }
  NSTimeInterval timestamp() const { return timestamp_; }
  const UITouchSet& allTouches() const { return touches_; }

  UITouchSet touches_;
  NSTimeInterval timestamp_ = 0;
};

// A key press reaching the first responder.
struct UIKeyPress {
  int key = 0;          // Unicode code point of the key, or one of the constants below
  std::string text;     // what the key types, UTF-8 (empty for control keys)
  bool down = true;
  static constexpr int Backspace = 0x08;
  static constexpr int Tab = 0x09;
  static constexpr int Return = 0x0D;
  static constexpr int Escape = 0x1B;
  static constexpr int Left = 0x110000;
  static constexpr int Right = 0x110001;
  static constexpr int Up = 0x110002;
  static constexpr int Down = 0x110003;
};

// Base of views, controllers and the application: receives touches and keys
// and passes what it does not handle to its next responder.
class UIResponder : public std::enable_shared_from_this<UIResponder> {
 public:
  virtual ~UIResponder() = default;

  virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool becomeFirstResponder();
  virtual bool canResignFirstResponder() const { return true; }
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;

  virtual void touchesBegan(const UITouchSet& touches, const UIEvent* event);
  virtual void touchesMoved(const UITouchSet& touches, const UIEvent* event);
  virtual void touchesEnded(const UITouchSet& touches, const UIEvent* event);
  virtual void touchesCancelled(const UITouchSet& touches, const UIEvent* event);
  // Answers whether it handled the key; the default passes it on.
  virtual bool pressesBegan(const UIKeyPress& press);

  // The one first responder of the process, if any.
  static std::shared_ptr<UIResponder> currentFirstResponder();
};
