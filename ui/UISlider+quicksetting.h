#pragma once

#include <cstdint>
#include <memory>

#include "platform/uikit/UIControl.h"

class UISlider;

struct UISliderQuicksetting {
  // A slider with the frame and tag, an orange minimum track and a light grey
  // maximum track; the maximum, minimum and value set in that order;
  // continuous, sending the action on every value change.
  static std::shared_ptr<UISlider> sliderWithFrame(CGRect frame, uint64_t tag, float maxValue, float minValue,
                                                   float value, const void* target, UIControl::Action action);
};
