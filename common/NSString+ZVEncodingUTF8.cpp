/*
 * Decodes bytes as UTF-8 text through NSString, reporting failure as nullopt.
 */
#include "common/NSString+ZVEncodingUTF8.h"

#include "platform/foundation/NSString.h"

std::optional<std::string> NSStringZVEncodingUTF8::stringWithData(const NSData& data) {
  return NSString::initWithData(data, NSUTF8StringEncoding);
}
