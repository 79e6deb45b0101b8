/*
 * Builds the right-hand side of a slider row, a grey value label and the plain view that holds it
 * beside its slider.
 */
#include "vehicle/screens/ZVSettingsPage.h"

#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<UILabel> ZVSliderValueLabel(CGFloat width) {
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, width, 30));
  label->setTextAlignment(NSTextAlignmentRight);
  label->setAdjustsFontSizeToFitWidth(true);  // longer words of other languages
  label->setFont(UIFont::systemFontOfSize(15));
  label->setTextColor(ZVStyle::secondaryText());
  return label;
}

std::shared_ptr<UIView> ZVSliderRow(const std::shared_ptr<UISlider>& slider, CGFloat sliderWidth,
                                    const std::shared_ptr<UILabel>& value, CGFloat valueWidth, CGFloat gap) {
  // The row is exactly as wide as its parts: 140, a gap of 6 and 76 make 222.
  auto row = std::make_shared<UIView>(CGRectMake(0, 0, sliderWidth + gap + valueWidth, 30));
  // Frames given earlier are replaced, so the widths passed here decide the layout.
  slider->setFrame(CGRectMake(0, 0, sliderWidth, 30));
  value->setFrame(CGRectMake(sliderWidth + gap, 0, valueWidth, 30));
  row->addSubview(slider);
  row->addSubview(value);
  return row;
}
