/*
 * Implements target registration, control state and the path from raw touches to control events. A
 * touch handler first updates the inside flag, highlight and tracking, and then sends the matching
 * events, so an action that queries the control sees the new state. Sending runs over a copy of
 * the target list, with the control held alive, because actions are free to change either. State
 * setters ignore unchanged values and report a real change through stateChanged.
 */
#include "platform/uikit/UIControl.h"

#include <algorithm>

void UIControl::addTarget(const void* target, Action action, UIControlEvents events) {
  // An empty std::function would throw when called, and an empty mask could match no event.
  if (!action || events == 0) return;
  targets_.push_back({target, std::move(action), events});
}

void UIControl::removeTarget(const void* target, UIControlEvents events) {
  for (auto& t : targets_) {
    // Clears only the named bits, so one registration can shrink. A mask of 0x101 minus TouchDown
    // (0x001) leaves 0x100; the entry is dropped below once its mask reaches 0.
    if (target == nullptr || t.target == target) t.events &= ~events;
  }
  std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

UIControlEvents UIControl::allControlEvents() const {
  UIControlEvents all = 0;
  for (const auto& t : targets_) all |= t.events;
  return all;
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
  // An action may release the last outside reference to the control; this one keeps it valid until
  // the loop ends.
  auto keep = self();
  const auto targets = targets_;  // an action may add or remove targets
  for (const auto& t : targets) {
    // One call per registration, even when several of its bits are in the same send, as with
    // TouchDown and TouchDownRepeat.
    if (t.events & events) t.action(this);
  }
}

void UIControl::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Written directly and not through setHighlighted, so that stateChanged runs once, with both
  // fields already updated.
  if (!enabled) highlighted_ = false;
  stateChanged();
}

void UIControl::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateChanged();
}

void UIControl::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateChanged();
}

// The bits combine: a disabled, selected control answers 2 | 4 = 6.
UIControlState UIControl::state() const {
  UIControlState s = UIControlStateNormal;
  if (highlighted_) s |= UIControlStateHighlighted;
  if (!enabled_) s |= UIControlStateDisabled;
  if (selected_) s |= UIControlStateSelected;
  return s;
}

void UIControl::setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) {
  hAlign_ = a;
  setNeedsLayout();
}

void UIControl::setContentVerticalAlignment(UIControlContentVerticalAlignment a) {
  vAlign_ = a;
  setNeedsLayout();
}

bool UIControl::beginTrackingWithTouch(const std::shared_ptr<UITouch>&, const UIEvent*) { return true; }
bool UIControl::continueTrackingWithTouch(const std::shared_ptr<UITouch>&, const UIEvent*) { return true; }
void UIControl::endTrackingWithTouch(const std::shared_ptr<UITouch>&, const UIEvent*) {}
void UIControl::cancelTrackingWithEvent(const UIEvent*) {}

std::shared_ptr<UIView> UIControl::hitTest(CGPoint point, const UIEvent* event) {
  // Refusing here also hides the subviews from the search while the control is disabled.
  if (!enabled_) return nullptr;
  return UIView::hitTest(point, event);
}

void UIControl::touchesBegan(const UITouchSet& touches, const UIEvent* event) {
  if (touches.empty() || !enabled_) return;
  auto keep = self();
  auto touch = *touches.begin();
  touchInside_ = true;
  tracking_ = beginTrackingWithTouch(touch, event);
  setHighlighted(true);
  sendActionsForControlEvents(touch->tapCount() > 1 ? (UIControlEventTouchDown | UIControlEventTouchDownRepeat)
                                                     : UIControlEventTouchDown);
}

void UIControl::touchesMoved(const UITouchSet& touches, const UIEvent* event) {
  if (touches.empty() || !enabled_) return;
  auto keep = self();
  auto touch = *touches.begin();
  const bool wasInside = touchInside_;
  // Negative insets enlarge the rectangle by the slop on each side: for a control 100 wide, x =
  // 160 is still inside and x = 180 is outside.
  touchInside_ = CGRectContainsPoint(CGRectInset(bounds(), -kTouchSlop, -kTouchSlop), touch->locationInView(self()));
  setHighlighted(touchInside_);
  if (tracking_) tracking_ = continueTrackingWithTouch(touch, event);
  UIControlEvents e = touchInside_ ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
  // Enter and exit are added to the drag event of the same move, so both go out in one send.
  if (touchInside_ && !wasInside) e |= UIControlEventTouchDragEnter;
  if (!touchInside_ && wasInside) e |= UIControlEventTouchDragExit;
  sendActionsForControlEvents(e);
}

void UIControl::touchesEnded(const UITouchSet& touches, const UIEvent* event) {
  if (touches.empty()) return;
  auto keep = self();
  auto touch = *touches.begin();
  touchInside_ = CGRectContainsPoint(CGRectInset(bounds(), -kTouchSlop, -kTouchSlop), touch->locationInView(self()));
  setHighlighted(false);
  if (tracking_) endTrackingWithTouch(touch, event);
  tracking_ = false;
  // Highlight and tracking are wound up before this test, so a control disabled during the touch
  // does not stay lit; just the touch-up event is withheld.
  if (!enabled_) return;
  sendActionsForControlEvents(touchInside_ ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
  // Cleared after the send, so that the actions can still read isTouchInside.
  touchInside_ = false;
}

void UIControl::touchesCancelled(const UITouchSet&, const UIEvent* event) {
  auto keep = self();
  setHighlighted(false);
  if (tracking_) cancelTrackingWithEvent(event);
  tracking_ = false;
  touchInside_ = false;
  sendActionsForControlEvents(UIControlEventTouchCancel);
}
