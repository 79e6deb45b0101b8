#pragma once

#include <memory>

#include "platform/uikit/UIControl.h"

class UIGestureRecognizer;
class UISlider;

// Tap-to-set for sliders: a tap moves the value to the tapped place.
struct UISliderTouch {
  // The first call on a slider keeps the target (weakly) and the action and
  // adds a one-finger, one-tap recogniser; later calls on it do nothing.
  static void addTapGestureWithTarget(const std::shared_ptr<UISlider>& slider, const std::weak_ptr<void>& target,
                                      UIControl::Action action);
  // An ended tap at x of width W sets minimum + (x / W) x (maximum - minimum),
  // clamped to the range, animated, then sends the action to a target that is
  // still there. A slider without width ignores taps.
  static void tap(const std::shared_ptr<UISlider>& slider, UIGestureRecognizer* recognizer);
  // The recogniser added to the slider, if any.
  static std::shared_ptr<UIGestureRecognizer> tapRecognizer(const UISlider& slider);
};
