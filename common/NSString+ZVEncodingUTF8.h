#pragma once

#include <optional>
#include <string>

#include "platform/foundation/NSData.h"

struct NSStringZVEncodingUTF8 {
  // The bytes as text, nullopt when they are not valid UTF-8.
  static std::optional<std::string> stringWithData(const NSData& data);
};
