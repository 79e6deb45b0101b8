/*
 * Adds tap-to-set to a slider. The recogniser, target and action live in one state object attached
 * to the slider, which also marks it as already set up. A tap reaches the slider through the
 * recogniser's closure, sets the value, then looks the state up again to send the action.
 */
#include "ui/UISlider+Touch.h"

#include <algorithm>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/controls/UISlider.h"

namespace {

struct TapState {
  std::shared_ptr<UITapGestureRecognizer> recognizer;
  std::weak_ptr<void> target;
  UIControl::Action action;
};
const char kTapKey = 0;

std::shared_ptr<TapState> stateOf(const UISlider& slider) {
  return std::static_pointer_cast<TapState>(slider.associatedObject(&kTapKey));
}

}  // namespace

void UISliderTouch::addTapGestureWithTarget(const std::shared_ptr<UISlider>& slider, const std::weak_ptr<void>& target,
                                            UIControl::Action action) {
  if (!slider || stateOf(*slider)) return;
  auto state = std::make_shared<TapState>();
  state->target = target;
  state->action = std::move(action);
  // The slider owns the state and the recogniser, so a strong capture here would form a cycle and
  // keep it alive for good.
  std::weak_ptr<UISlider> weak = slider;
  state->recognizer = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* recognizer) {
    if (auto s = weak.lock()) tap(s, recognizer);
  });
  state->recognizer->setNumberOfTapsRequired(1);
  state->recognizer->setNumberOfTouchesRequired(1);
  slider->addGestureRecognizer(state->recognizer);
  slider->setAssociatedObject(&kTapKey, state);
}

void UISliderTouch::tap(const std::shared_ptr<UISlider>& slider, UIGestureRecognizer* recognizer) {
  if (!slider || !recognizer || recognizer->state() != UIGestureRecognizerStateEnded) return;
  const double width = slider->frame().size.width;
  // Written as a negation so that a NaN width is turned away too, ahead of the division.
  if (!(width > 0)) return;
  const double x = recognizer->locationInView(slider).x;
  const double minimum = slider->minimumValue();
  const double maximum = slider->maximumValue();
  // At x 50 of width 200, a range of 0 to 10 gives 2.5. The bounds are sorted because std::clamp
  // needs low before high.
  const double value = std::clamp(minimum + (x / width) * (maximum - minimum), std::min(minimum, maximum),
                                  std::max(minimum, maximum));
  slider->setValue(static_cast<float>(value), true);
  auto state = stateOf(*slider);
  // The value has already moved by now; a vanished target only stops the action.
  if (!state || !state->action || !state->target.lock()) return;
  auto action = state->action;  // the action may replace the state
  action(slider.get());
}

std::shared_ptr<UIGestureRecognizer> UISliderTouch::tapRecognizer(const UISlider& slider) {
  auto state = stateOf(slider);
  return state ? state->recognizer : nullptr;
}
