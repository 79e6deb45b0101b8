/*
 * Builds a ready-styled label, choosing the font by name and applying alignment and line breaking
 * only when the numbers are valid enum values.
 */
#include "ui/UILabel+quicksetting.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<UILabel> UILabelQuicksetting::labelWithFrame(CGRect frame, int64_t textAlignment,
                                                             int64_t lineBreakMode, const std::string& title,
                                                             const std::shared_ptr<UIColor>& fontColor,
                                                             const std::optional<std::string>& fontWithName,
                                                             double fontSize) {
  auto label = std::make_shared<UILabel>(frame);
  label->setText(title);
  label->setTextColor(fontColor);
  label->setBackgroundColor(UIColor::clearColor());
  // 0 lifts the line limit, so long text wraps within the frame.
  label->setNumberOfLines(0);
  if (!fontWithName) {
    label->setFont(UIFont::systemFontOfSize(fontSize));
  } else {
    // "D" is a shorthand for one font; other names are passed on unchanged.
    label->setFont(UIFont::fontWithName(*fontWithName == "D" ? "DINCond-Medium" : *fontWithName, fontSize));
  }
  // The range check comes before the cast, so a caller can pass -1 to keep the default.
  if (textAlignment >= 0 && textAlignment <= 4) label->setTextAlignment(static_cast<NSTextAlignment>(textAlignment));
  if (lineBreakMode >= 0 && lineBreakMode <= 5) label->setLineBreakMode(static_cast<NSLineBreakMode>(lineBreakMode));
  return label;
}
