#pragma once

#include <optional>
#include <string>

#include "platform/foundation/NSData.h"

// Digests of a text's UTF-8 bytes up to its first zero byte, in hexadecimal.
struct NSStringHashing {
  // 0 MD5, 1 SHA-1, 2 SHA-256, lower case; any other type gives nullopt.
  static std::optional<std::string> hashWithType(const std::string& text, unsigned type);
  static std::string md5(const std::string& text) { return *hashWithType(text, 0); }
  static std::string sha1(const std::string& text) { return *hashWithType(text, 1); }
  static std::string sha256(const std::string& text) { return *hashWithType(text, 2); }
  // HMAC-SHA256 under the whole key.
  static std::string hmacWithKey(const std::string& text, const std::string& key);
  // MD5 in upper case.
  static std::string MD5Hash(const std::string& text);
  static std::string dataMD5(const NSData& data);
  // Reads the file in chunks; nullopt when it cannot be read.
  static std::optional<std::string> fileMD5(const std::string& path);
};
