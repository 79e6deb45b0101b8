/*
 * Builds a styled slider with its range, value and change handler in place.
 */
#include "ui/UISlider+quicksetting.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/controls/UISlider.h"

std::shared_ptr<UISlider> UISliderQuicksetting::sliderWithFrame(CGRect frame, uint64_t tag, float maxValue,
                                                                float minValue, float value, const void* target,
                                                                UIControl::Action action) {
  auto slider = std::make_shared<UISlider>(frame);
  slider->setTag(static_cast<int64_t>(tag));
  slider->setMinimumTrackTintColor(UIColor::orangeColor());
  const double grey = 233.0 / 255.0;
  slider->setMaximumTrackTintColor(UIColor::colorWithRed(grey, grey, grey, 1));
  slider->setMaximumValue(maxValue);
  slider->setMinimumValue(minValue);
  // Set after the range, because UISlider clamps the value to it: against the default 0 to 1, a
  // value of 50 would end up as 1.
  slider->setValue(value);
  slider->setContinuous(true);
  // Only the action is checked, so a null target still gets its handler registered.
  if (action) slider->addTarget(target, std::move(action), UIControlEventValueChanged);
  return slider;
}
