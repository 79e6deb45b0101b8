#include "common/NSString+ZVEncodingUTF8.h"

#include "platform/foundation/NSString.h"

std::optional<std::string> NSStringZVEncodingUTF8::stringWithData(const NSData& data) {
  const std::string text = stringFromData(data);
  // Valid UTF-8 survives the round trip through UTF-16 unchanged.
  if (NSString::fromUtf16(NSString::utf16(text)) != text) return std::nullopt;
  return text;
}
