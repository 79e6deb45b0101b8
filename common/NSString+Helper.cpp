/*
 * Reads colours from hexadecimal text, measures text in the system font and stores text in the
 * user defaults. The colour conversion checks its input first and then reads three two-digit
 * components through colorComponentFrom, which can also be called alone and does its own range
 * check. Both measuring methods differ only in the box they give the layout.
 */
#include "common/NSString+Helper.h"

#include <cctype>
#include <charconv>

#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"

namespace {
// Line-fragment origin, font leading and truncate last line.
constexpr NSStringDrawingOptions kMeasureOptions = 35;
}  // namespace

std::shared_ptr<UIColor> NSStringHelper::convertHexDataToTargetColor(const std::string& text) {
  if (NSString::length(text) < 7) return nullptr;
  // Tests bytes, whereas the length counts UTF-16 units. A multi-byte first character puts a
  // non-digit byte at index 1 and is refused, so after this loop byte and character positions
  // agree.
  for (size_t i = 1; i < 7; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return nullptr;
  }
  // "#FF8000" gives 1, 128/255 (about 0.502) and 0.
  return UIColor::colorWithRed(colorComponentFrom(text, 1, 2), colorComponentFrom(text, 3, 2),
                               colorComponentFrom(text, 5, 2), 1.0);
}

double NSStringHelper::autoLayoutHeightWithFontSize(const std::string& text, int64_t size, int width) {
  NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(static_cast<CGFloat>(size))}};
  return boundingRectWithSize(text, CGSizeMake(width, 0), kMeasureOptions, attributes).size.height;
}

double NSStringHelper::autoLayoutWidthWithFontSize(const std::string& text, int64_t size) {
  NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(static_cast<CGFloat>(size))}};
  // The largest float as the width leaves no edge to wrap at.
  return boundingRectWithSize(text, CGSizeMake(3.4028234663852886e38, static_cast<CGFloat>(size)), kMeasureOptions,
                              attributes)
      .size.width;
}

double NSStringHelper::colorComponentFrom(const std::string& text, uint64_t start, uint64_t length) {
  // Subtracting instead of adding start and length keeps a huge length from overflowing past the
  // check.
  if (start > NSString::length(text) || length > NSString::length(text) - start) return 0;
  std::string component = NSString::substringWithRange(text, NSMakeRange(start, length));
  if (length != 2) component = component + component;
  // The hexadecimal digits up to the first other character, saturating as the scanner does.
  uint64_t value = 0;
  // If the first character is no digit, value keeps its initial 0.
  const auto read = std::from_chars(component.data(), component.data() + component.size(), value, 16);
  // More than 32 bits is capped: "12345" doubles to ten digits and lands here.
  if (read.ec == std::errc::result_out_of_range || value > UINT32_MAX) return UINT32_MAX / 255.0;
  return static_cast<double>(value) / 255.0;
}

void NSStringHelper::userPreference(const std::string& text, const std::string& key) {
  NSUserDefaults::standardUserDefaults()->setObject(text, key);
}
