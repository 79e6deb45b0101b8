/*
 * Builds an attributed copy of a plain text and gives the found parts a colour and a font size.
 * One function takes the first literal occurrence, the other each match of a pattern, and both
 * hand their ranges to the same helper.
 */
#include "ui/NSMutableAttributedString+colourSetting.h"

#include "platform/foundation/NSRegularExpression.h"
#include "platform/uikit/NSAttributedString.h"

namespace {

void colour(NSMutableAttributedString& text, NSRange range, const std::shared_ptr<UIColor>& colour, int font) {
  // A pattern such as "a*" can match an empty stretch, which has no characters to colour.
  if (range.length == 0) return;
  text.addAttribute(NSForegroundColorAttributeName, colour, range);
  text.addAttribute(NSFontAttributeName, UIFont::systemFontOfSize(font), range);
}

}  // namespace

std::shared_ptr<NSMutableAttributedString> NSMutableAttributedStringColourSetting::onceChangeColourString(
    const std::string& text, const std::string& substring, const std::shared_ptr<UIColor>& colour, int font,
    bool isConvered) {
  auto result = std::make_shared<NSMutableAttributedString>(text);
  // Searched in the original text: lower-casing may change a text's length.
  const NSRange range = NSString::rangeOfString(text, substring, isConvered ? NSCaseInsensitiveSearch : 0);
  // The leading :: is needed because the parameter named colour hides the helper function.
  if (range.location != NSNotFound) ::colour(*result, range, colour, font);
  return result;
}

std::shared_ptr<NSMutableAttributedString> NSMutableAttributedStringColourSetting::multipleChangeColourString(
    const std::string& text, const std::string& substring, const std::shared_ptr<UIColor>& colour, int font,
    bool isConvered) {
  auto result = std::make_shared<NSMutableAttributedString>(text);
  // The substring is not escaped: "1.5" also matches "1x5", since the dot stands for any
  // character.
  auto regex = NSRegularExpression::regularExpressionWithPattern(
      substring, isConvered ? NSRegularExpressionCaseInsensitive : 0);
  if (!regex) return result;
  for (const auto& match : regex->matchesInString(text)) ::colour(*result, match.range, colour, font);
  return result;
}
