#pragma once

#include <memory>
#include <string>

class NSMutableAttributedString;
class UIColor;

// Texts with a part in another colour and the system font of the size.
// With isConvered the search ignores case; ranges are always the original
// text's.
struct NSMutableAttributedStringColourSetting {
  // The first occurrence of substring; an unchanged copy when there is none.
  static std::shared_ptr<NSMutableAttributedString> onceChangeColourString(const std::string& text,
                                                                           const std::string& substring,
                                                                           const std::shared_ptr<UIColor>& colour,
                                                                           int font, bool isConvered);
  // Every match of substring taken as a regular expression; an invalid
  // pattern changes nothing.
  static std::shared_ptr<NSMutableAttributedString> multipleChangeColourString(const std::string& text,
                                                                               const std::string& substring,
                                                                               const std::shared_ptr<UIColor>& colour,
                                                                               int font, bool isConvered);
};
