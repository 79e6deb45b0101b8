#include "common/NSString+Helper.h"

#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"

double NSStringHelper::colorComponentFrom(const std::string& text, uint64_t start, uint64_t length) {
  if (start > NSString::length(text) || length > NSString::length(text) - start) return 0;
  std::string component = NSString::substringWithRange(text, NSMakeRange(start, length));
  if (length != 2) component = component + component;
  uint64_t value = 0;
  for (char c : component) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      break;  // reads the hexadecimal digits up to the first other character, as the scanner does
    }
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > UINT32_MAX) return UINT32_MAX / 255.0;  // the scanner saturates
  }
  return static_cast<double>(value) / 255.0;
}

void NSStringHelper::userPreference(const std::string& text, const std::string& key) {
  NSUserDefaults::standardUserDefaults()->setObject(text, key);
}
