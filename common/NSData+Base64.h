#pragma once

#include <string>

#include "platform/foundation/NSData.h"

struct NSDataBase64 {
  // Lenient decoding: characters outside the alphabet are skipped, "=" ends
  // the text, and an unfinished last group yields nothing. A text that is not
  // pure ASCII decodes to no bytes.
  static NSData dataWithBase64EncodedString(const std::string& text);
  // Standard alphabet with "=" padding; with lineLength above 0 a line break
  // follows the first group of four that reaches it.
  static std::string base64Encoding(const NSData& data) { return base64EncodingWithLineLength(data, 0); }
  static std::string base64EncodingWithLineLength(const NSData& data, unsigned lineLength);
};
