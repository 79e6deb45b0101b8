#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/quartz/CGGeometry.h"

class UIColor;
class UILabel;

struct UILabelQuicksetting {
  // A label with the text and colour, a clear background and unlimited lines.
  // The font: fontWithName "D" the dashboard's "DINCond-Medium", another name
  // that font, none the system font, each of fontSize. textAlignment (0 to 4)
  // and lineBreakMode (0 to 5) apply only within their ranges; other values
  // leave the label's default.
  static std::shared_ptr<UILabel> labelWithFrame(CGRect frame, int64_t textAlignment, int64_t lineBreakMode,
                                                 const std::string& title, const std::shared_ptr<UIColor>& fontColor,
                                                 const std::optional<std::string>& fontWithName, double fontSize);
};
