/*
 * Defines the event and state bit masks and the base class for views that react to touches.
 * Callers register actions with a mask of events; the touch overrides work out which events
 * occurred and run the registrations whose mask overlaps. Subclasses hook in at three points: the
 * tracking methods to follow a finger, stateChanged to refresh their look, and the virtual
 * setters. Layout alignment is merely stored here, and changing it asks for a new layout.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"

using UIControlEvents = uint64_t;
// Each event is one bit, so masks are joined with | and matched with &. The touch events must stay
// within the low 12 bits covered by UIControlEventAllTouchEvents.
inline constexpr UIControlEvents UIControlEventTouchDown = 1 << 0;
inline constexpr UIControlEvents UIControlEventTouchDownRepeat = 1 << 1;
inline constexpr UIControlEvents UIControlEventTouchDragInside = 1 << 2;
inline constexpr UIControlEvents UIControlEventTouchDragOutside = 1 << 3;
inline constexpr UIControlEvents UIControlEventTouchDragEnter = 1 << 4;
inline constexpr UIControlEvents UIControlEventTouchDragExit = 1 << 5;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;
inline constexpr UIControlEvents UIControlEventTouchUpOutside = 1 << 7;
inline constexpr UIControlEvents UIControlEventTouchCancel = 1 << 8;
// Lies outside the touch mask: 0x1000 & 0xFFF is 0, so a target for all touch events is not called
// for value changes.
inline constexpr UIControlEvents UIControlEventValueChanged = 1 << 12;
// The four editing events use bits 16 to 19, exactly the range of UIControlEventAllEditingEvents.
inline constexpr UIControlEvents UIControlEventEditingDidBegin = 1 << 16;
inline constexpr UIControlEvents UIControlEventEditingChanged = 1 << 17;
inline constexpr UIControlEvents UIControlEventEditingDidEnd = 1 << 18;
inline constexpr UIControlEvents UIControlEventEditingDidEndOnExit = 1 << 19;
inline constexpr UIControlEvents UIControlEventAllTouchEvents = 0x00000FFF;
inline constexpr UIControlEvents UIControlEventAllEditingEvents = 0x000F0000;
inline constexpr UIControlEvents UIControlEventAllEvents = 0xFFFFFFFF;

using UIControlState = uint64_t;
// Normal is the absence of the other bits. Test it with ==, since & with 0 is never true.
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1 << 0;
inline constexpr UIControlState UIControlStateDisabled = 1 << 1;
inline constexpr UIControlState UIControlStateSelected = 1 << 2;

enum class UIControlContentHorizontalAlignment : int64_t { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class UIControlContentVerticalAlignment : int64_t { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

// A view that turns touches into control events and sends them to targets.
class UIControl : public UIView {
 public:
  // sender: the control.
  using Action = std::function<void(UIControl* sender)>;

  using UIView::UIView;

  // target identifies the registration for removeTarget (usually the caller's `this`).
  void addTarget(const void* target, Action action, UIControlEvents events);
  // A null target removes every action for the events.
  void removeTarget(const void* target, UIControlEvents events);
  // The union of the masks of all registrations, 0 when there are none.
  UIControlEvents allControlEvents() const;
  virtual void sendActionsForControlEvents(UIControlEvents events);

  bool isEnabled() const { return enabled_; }
  // Disabling also removes the highlight. Setting the present value again does nothing and does
  // not call stateChanged.
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  UIControlState state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }
  UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a);
  UIControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(UIControlContentVerticalAlignment a);

  // Whether a single tap is this control's own action (a button, a switch):
  // a one-finger single-tap recogniser of a view around it then leaves the
  // tap to the control, as on the phone.
  virtual bool tapIsDefaultAction() const { return false; }
  // Called at touch down, before the highlight and the events. Returning false switches off the
  // other tracking calls for this touch, but the control events are still sent.
  virtual bool beginTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent* event);
  // Called for each move while tracking. Returning false stops tracking for the rest of the touch,
  // and neither the end nor the cancel method follows.
  virtual bool continueTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent* event);
  // At most one of this and cancelTrackingWithEvent runs for a tracked touch, while isTracking
  // still answers true.
  virtual void endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent* event);
  virtual void cancelTrackingWithEvent(const UIEvent* event);

  void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
  void touchesCancelled(const UITouchSet& touches, const UIEvent* event) override;
  std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event) override;

  // How far outside its bounds a drag still counts as inside.
  static constexpr CGFloat kTouchSlop = 70;

 protected:
  // Called after enabled, selected or highlighted has changed, with the new value already stored.
  // A move calls it just when the finger crosses the slop edge, not at each step.
  virtual void stateChanged() {}

 private:
  struct Target {
    // Compared as an address and not dereferenced. An entry stays until removeTarget clears its
    // events, so a caller whose action captures a pointer must remove it in time.
    const void* target;
    Action action;
    UIControlEvents events;
  };
  // Actions run in the order of registration. Equal registrations are not merged: adding the same
  // one twice calls it twice.
  std::vector<Target> targets_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  UIControlContentHorizontalAlignment hAlign_ = UIControlContentHorizontalAlignment::Center;
  UIControlContentVerticalAlignment vAlign_ = UIControlContentVerticalAlignment::Center;
};
