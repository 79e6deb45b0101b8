/*
 * Checks the digest, HMAC and CCCrypt calls in two ways. Digests and the MAC are compared as hex
 * text with fixed known values, while the ciphers are run forth and back, since there only the
 * recovered text matters. The last test ends with inputs that must be refused with a status code
 * of their own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/security/CommonCryptor.h"
#include "platform/security/CommonDigest.h"
#include "platform/security/CommonHMAC.h"

namespace {
// Writes each byte as two lowercase digits, so 16 bytes give 32 characters. The buffer's third
// place is for the terminating zero of snprintf. The caller must pass a count no larger than what
// was filled in.
std::string hex(const unsigned char* bytes, size_t count) {
  std::string out;
  char buffer[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x", bytes[i]);
    out += buffer;
  }
  return out;
}
}  // namespace

TEST(CommonDigest, KnownDigests) {
  unsigned char md[32];
  EXPECT_EQ(hex(CC_MD5("abc", 3, md), 16), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(hex(CC_SHA1("abc", 3, md), 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(hex(CC_SHA256("", 0, md), 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  CC_MD5_CTX context;
  ASSERT_EQ(CC_MD5_Init(&context), 1);
  // Feeding "a" and then "bc" must give the same digest as "abc" in one call, so the context has
  // to carry its state between updates.
  CC_MD5_Update(&context, "a", 1);
  CC_MD5_Update(&context, "bc", 2);
  CC_MD5_Final(md, &context);
  EXPECT_EQ(hex(md, 16), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(CommonHMAC, Sha256) {
  unsigned char mac[32];
  CCHmac(kCCHmacAlgSHA256, "key", 3, "The quick brown fox jumps over the lazy dog", 43, mac);
  EXPECT_EQ(hex(mac, 32), "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
}

TEST(CommonCryptor, RoundTripsAndRefusesBadInput) {
  const std::string plain = "riding at 25 km/h";
  const std::string key16 = "0123456789abcdef", key24 = "0123456789abcdef01234567";
  struct Case {
    CCAlgorithm algorithm;
    std::string key;
    size_t block;
  };
  for (const auto& c : {Case{kCCAlgorithmAES, key16, 16}, Case{kCCAlgorithmAES, key24, 16},
                        Case{kCCAlgorithm3DES, key24, 8}}) {
    // Padding adds between one byte and a whole block, so one extra block is enough room. The 17
    // bytes of text become 32 with AES (buffer 33) and 24 with 3DES (buffer 25).
    std::vector<unsigned char> cipher(plain.size() + c.block);
    size_t moved = 0;
    ASSERT_EQ(CCCrypt(kCCEncrypt, c.algorithm, kCCOptionPKCS7Padding, c.key.data(), c.key.size(), nullptr,
                      plain.data(), plain.size(), cipher.data(), cipher.size(), &moved),
              kCCSuccess);
    EXPECT_EQ(moved % c.block, 0u);
    std::vector<unsigned char> back(moved + c.block);
    size_t backMoved = 0;
    ASSERT_EQ(CCCrypt(kCCDecrypt, c.algorithm, kCCOptionPKCS7Padding, c.key.data(), c.key.size(), nullptr,
                      cipher.data(), moved, back.data(), back.size(), &backMoved),
              kCCSuccess);
    EXPECT_EQ(std::string(back.begin(), back.begin() + static_cast<long>(backMoved)), plain);

    // A wrong key leaves the padding unreadable (or, rarely, garbage): never the plain text.
    std::string wrong = c.key;
    wrong[0] ^= 2;  // DES keys ignore the lowest bit of each byte
    const auto status = CCCrypt(kCCDecrypt, c.algorithm, kCCOptionPKCS7Padding, wrong.data(), wrong.size(), nullptr,
                                cipher.data(), moved, back.data(), back.size(), &backMoved);
    if (status == kCCSuccess) {
      EXPECT_NE(std::string(back.begin(), back.begin() + static_cast<long>(backMoved)), plain);
    }
  }
  unsigned char out[64];
  // Starts at a value no call would give, so the zero expected below must have been written by the
  // failing call.
  size_t moved = 99;
  EXPECT_EQ(CCCrypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, "short", 5, nullptr, "x", 1, out, 64, &moved),
            kCCKeySizeError);
  EXPECT_EQ(moved, 0u);
  // The text needs 32 bytes once padded and only 8 are offered.
  EXPECT_EQ(CCCrypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key16.data(), 16, nullptr, plain.data(),
                    plain.size(), out, 8, &moved),
            kCCBufferTooSmall);
  // Three bytes are not a whole number of 16-byte blocks, so they cannot be cipher text.
  EXPECT_EQ(CCCrypt(kCCDecrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key16.data(), 16, nullptr, "abc", 3, out, 64,
                    &moved),
            kCCDecodeError);
}
