/*
 * Computes MD5, SHA-1, SHA-256 and HMAC-SHA256 digests and writes them as hexadecimal text. Text
 * input is first cut at its first zero byte by cString, while data and file input is hashed in
 * full. Each path fills a local digest buffer and passes it to hex with the length of that digest.
 * Files go through an incremental MD5 context, so their size does not affect memory use.
 */
#include "common/NSString+Hashing.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/security/CommonDigest.h"
#include "platform/security/CommonHMAC.h"

namespace {

std::string hex(const unsigned char* bytes, size_t count, bool upper = false) {
  static const char* const kLower = "0123456789abcdef";
  static const char* const kUpper = "0123456789ABCDEF";
  const char* digits = upper ? kUpper : kLower;
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    // The high four bits come first, so the byte 0xAF is written "af".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xF];
  }
  return out;
}

// The platform hands C strings to the digests: bytes after a zero byte are not hashed.
std::string cString(const std::string& text) { return std::string(text.c_str()); }

}  // namespace

std::optional<std::string> NSStringHashing::hashWithType(const std::string& text, unsigned type) {
  const std::string bytes = cString(text);
  // Sized for the longest of the three digests. MD5 fills 16 of the 32 bytes and SHA-1 20, so the
  // count given to hex must match the digest or unset bytes would be printed.
  unsigned char md[CC_SHA256_DIGEST_LENGTH];
  const auto length = static_cast<CC_LONG>(bytes.size());
  switch (type) {
    case 0: return hex(CC_MD5(bytes.data(), length, md), CC_MD5_DIGEST_LENGTH);
    case 1: return hex(CC_SHA1(bytes.data(), length, md), CC_SHA1_DIGEST_LENGTH);
    case 2: return hex(CC_SHA256(bytes.data(), length, md), CC_SHA256_DIGEST_LENGTH);
    default: return std::nullopt;
  }
}

std::string NSStringHashing::hmacWithKey(const std::string& text, const std::string& key) {
  const std::string bytes = cString(text);
  // The whole key: cutting it to 32 bytes would let keys that share a prefix collide.
  const std::string keyBytes = cString(key);
  unsigned char mac[CC_SHA256_DIGEST_LENGTH];
  CCHmac(kCCHmacAlgSHA256, keyBytes.data(), keyBytes.size(), bytes.data(), bytes.size(), mac);
  return hex(mac, sizeof mac);
}

std::string NSStringHashing::MD5Hash(const std::string& text) {
  const std::string bytes = cString(text);
  unsigned char md[CC_MD5_DIGEST_LENGTH];
  return hex(CC_MD5(bytes.data(), static_cast<CC_LONG>(bytes.size()), md), sizeof md, true);
}

std::string NSStringHashing::dataMD5(const NSData& data) {
  unsigned char md[CC_MD5_DIGEST_LENGTH];
  return hex(CC_MD5(data.data(), static_cast<CC_LONG>(data.size()), md), sizeof md);
}

std::optional<std::string> NSStringHashing::fileMD5(const std::string& path) {
  std::error_code error;
  // The error_code overload reports a missing path as false instead of throwing; a directory is
  // turned away here as well.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  CC_MD5_CTX context;
  CC_MD5_Init(&context);
  char chunk[10240];
  // The last read usually falls short and fails, yet its bytes count, hence the gcount test. A
  // file of 25000 bytes arrives as 10240, 10240 and 4520; an empty one skips the loop and gets the
  // MD5 of no input.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    CC_MD5_Update(&context, chunk, static_cast<CC_LONG>(in.gcount()));
  }
  // Tells a real read error from the normal end of file, so that a digest of half a file is not
  // returned.
  if (in.bad()) return std::nullopt;
  unsigned char md[CC_MD5_DIGEST_LENGTH];
  CC_MD5_Final(md, &context);
  return hex(md, sizeof md);
}
