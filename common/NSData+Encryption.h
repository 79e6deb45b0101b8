#pragma once

#include <optional>
#include <string>

#include "platform/foundation/NSData.h"

// CBC with PKCS#7 padding. The key text's UTF-8 bytes are the key: 16, 24 or
// 32 of them for AES, 24 for 3DES. A missing iv is a block of zeros; a shorter
// one is padded with zeros to a block, a longer one cut to it. nullopt when
// the cipher fails.
struct NSDataEncryption {
  static std::optional<NSData> encryptedWithAESUsingKey(const NSData& data, const std::string& key,
                                                        const std::optional<NSData>& iv);
  static std::optional<NSData> decryptedWithAESUsingKey(const NSData& data, const std::string& key,
                                                        const std::optional<NSData>& iv);
  static std::optional<NSData> encryptedWith3DESUsingKey(const NSData& data, const std::string& key,
                                                         const std::optional<NSData>& iv);
  static std::optional<NSData> decryptedWith3DESUsingKey(const NSData& data, const std::string& key,
                                                         const std::optional<NSData>& iv);
};

// The same on texts: cipher text travels as Base64 without line breaks, and
// decrypted bytes must be valid UTF-8.
struct NSStringEncryption {
  static std::optional<std::string> encryptedWithAESUsingKey(const std::string& text, const std::string& key,
                                                             const std::optional<NSData>& iv);
  static std::optional<std::string> decryptedWithAESUsingKey(const std::string& base64, const std::string& key,
                                                             const std::optional<NSData>& iv);
  static std::optional<std::string> encryptedWith3DESUsingKey(const std::string& text, const std::string& key,
                                                              const std::optional<NSData>& iv);
  static std::optional<std::string> decryptedWith3DESUsingKey(const std::string& base64, const std::string& key,
                                                              const std::optional<NSData>& iv);
};
