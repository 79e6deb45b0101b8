/*
 * Encrypts and decrypts with AES and 3DES, on raw bytes or on text, through one shared routine,
 * crypt. The byte methods only choose the direction, the algorithm and its block size. The text
 * methods go through encryptText and decryptText, which add the conversions around the cipher:
 * text to bytes to Base64 one way, Base64 to bytes to checked text the other. No state is kept
 * between calls, so decrypting needs the same key and iv that were passed for encrypting.
 */
#include "common/NSData+Encryption.h"

#include <algorithm>

#include "common/NSData+Base64.h"
#include "common/NSString+ZVEncodingUTF8.h"
#include "platform/security/CommonCryptor.h"

namespace {

// The block must be the algorithm's own block size, because it sets both the iv length and the
// spare room in the output.
std::optional<NSData> crypt(CCOperation op, CCAlgorithm algorithm, size_t block, const NSData& data,
                            const std::string& key, const std::optional<NSData>& iv) {
  NSData ivBlock(block, 0);
  // The smaller of the two sizes bounds the copy, so it cannot run past ivBlock. With a block of
  // 16, a 12-byte iv keeps 4 trailing zeros and a 20-byte one loses its last 4 bytes.
  if (iv) std::copy_n(iv->begin(), std::min(iv->size(), block), ivBlock.begin());
  // PKCS#7 adds between 1 byte and a whole block, so one extra block is room enough: under AES 16
  // bytes grow to 32, the full 32 reserved here.
  NSData out(data.size() + block);
  size_t moved = 0;
  const auto status = CCCrypt(op, algorithm, kCCOptionPKCS7Padding, key.data(), key.size(), ivBlock.data(),
                              data.data(), data.size(), out.data(), out.size(), &moved);
  if (status != kCCSuccess) return std::nullopt;
  // Cuts the buffer to what the cipher wrote. For 5 bytes under AES the buffer holds 21 and 16
  // stay; the rest would be stray zeros.
  out.resize(moved);
  return out;
}

std::optional<std::string> encryptText(CCAlgorithm algorithm, size_t block, const std::string& text,
                                       const std::string& key, const std::optional<NSData>& iv) {
  // Empty text still gets a full block of padding, so the result is not empty: 24 Base64
  // characters for AES, 12 for 3DES.
  auto data = crypt(kCCEncrypt, algorithm, block, dataFromString(text), key, iv);
  if (!data) return std::nullopt;
  return NSDataBase64::base64Encoding(*data);
}

std::optional<std::string> decryptText(CCAlgorithm algorithm, size_t block, const std::string& base64,
                                       const std::string& key, const std::optional<NSData>& iv) {
  // Bad Base64 is not reported here: the lenient decoder passes on fewer bytes, or none, and the
  // cipher works on those.
  auto data = crypt(kCCDecrypt, algorithm, block, NSDataBase64::dataWithBase64EncodedString(base64), key, iv);
  if (!data) return std::nullopt;
  // Bytes that are not UTF-8 give nullopt as well, so a caller cannot tell this from a cipher
  // failure.
  return NSStringZVEncodingUTF8::stringWithData(*data);
}

}  // namespace

// The AES block is 16 bytes for every key length; the size of the key alone selects AES-128,
// AES-192 or AES-256.
std::optional<NSData> NSDataEncryption::encryptedWithAESUsingKey(const NSData& data, const std::string& key,
                                                                 const std::optional<NSData>& iv) {
  return crypt(kCCEncrypt, kCCAlgorithmAES, kCCBlockSizeAES128, data, key, iv);
}
std::optional<NSData> NSDataEncryption::decryptedWithAESUsingKey(const NSData& data, const std::string& key,
                                                                 const std::optional<NSData>& iv) {
  return crypt(kCCDecrypt, kCCAlgorithmAES, kCCBlockSizeAES128, data, key, iv);
}
// The 3DES block is 8 bytes, so only the first 8 bytes of an iv count.
std::optional<NSData> NSDataEncryption::encryptedWith3DESUsingKey(const NSData& data, const std::string& key,
                                                                  const std::optional<NSData>& iv) {
  return crypt(kCCEncrypt, kCCAlgorithm3DES, kCCBlockSize3DES, data, key, iv);
}
std::optional<NSData> NSDataEncryption::decryptedWith3DESUsingKey(const NSData& data, const std::string& key,
                                                                  const std::optional<NSData>& iv) {
  return crypt(kCCDecrypt, kCCAlgorithm3DES, kCCBlockSize3DES, data, key, iv);
}

std::optional<std::string> NSStringEncryption::encryptedWithAESUsingKey(const std::string& text, const std::string& key,
                                                                        const std::optional<NSData>& iv) {
  return encryptText(kCCAlgorithmAES, kCCBlockSizeAES128, text, key, iv);
}
std::optional<std::string> NSStringEncryption::decryptedWithAESUsingKey(const std::string& base64,
                                                                        const std::string& key,
                                                                        const std::optional<NSData>& iv) {
  return decryptText(kCCAlgorithmAES, kCCBlockSizeAES128, base64, key, iv);
}
std::optional<std::string> NSStringEncryption::encryptedWith3DESUsingKey(const std::string& text,
                                                                         const std::string& key,
                                                                         const std::optional<NSData>& iv) {
  return encryptText(kCCAlgorithm3DES, kCCBlockSize3DES, text, key, iv);
}
std::optional<std::string> NSStringEncryption::decryptedWith3DESUsingKey(const std::string& base64,
                                                                         const std::string& key,
                                                                         const std::optional<NSData>& iv) {
  return decryptText(kCCAlgorithm3DES, kCCBlockSize3DES, base64, key, iv);
}
