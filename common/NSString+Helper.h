#pragma once

#include <cstdint>
#include <memory>
#include <string>

class UIColor;

// Small text helpers.
struct NSStringHelper {
  // "#RRGGBB" as a colour of alpha 1; null for a text shorter than 7
  // characters or whose six digits are not all hexadecimal.
  static std::shared_ptr<UIColor> convertHexDataToTargetColor(const std::string& text);
  // Height of the text in the system font of the size, wrapped to the width.
  static double autoLayoutHeightWithFontSize(const std::string& text, int64_t size, int width);
  // Width of the text on one line in the system font of the size.
  static double autoLayoutWidthWithFontSize(const std::string& text, int64_t size);
  // The substring at (start, length) read as hexadecimal and divided by 255;
  // a component of any length but 2 is doubled first ("f" reads "ff"). A
  // range outside the text or a text that is not hexadecimal reads 0.
  static double colorComponentFrom(const std::string& text, uint64_t start, uint64_t length);
  // Stores the text under the key in the standard user defaults.
  static void userPreference(const std::string& text, const std::string& key);
};
