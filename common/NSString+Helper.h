#pragma once

#include <cstdint>
#include <string>

// Small text helpers.
struct NSStringHelper {
  // The substring at (start, length) read as hexadecimal and divided by 255;
  // a component of any length but 2 is doubled first ("f" reads "ff"). A
  // range outside the text or a text that is not hexadecimal reads 0.
  static double colorComponentFrom(const std::string& text, uint64_t start, uint64_t length);
  // Stores the text under the key in the standard user defaults.
  static void userPreference(const std::string& text, const std::string& key);
};
