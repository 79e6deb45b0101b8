/*
 * Turns digests and random bytes into lower-case hex text and compares such texts. The digest
 * functions and randomHex all end in hex(), so their results are plain ASCII, two digits a byte.
 */
#include "sim/server/store/Digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

#include "sim/server/store/StoreError.h"

namespace zv::sim::store {

namespace {

std::string hex(const unsigned char* bytes, size_t size) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    // High half first: byte 0x2f gives "2", then "f".
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15]);
  }
  return out;
}

}  // namespace

std::string md5Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
  return hex(digest, size);
}

std::string sha256Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
  return hex(digest, size);
}

std::string randomHex(size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) throw StoreError("no random bytes");
  return hex(buffer.data(), buffer.size());
}

// Different lengths answer at once. For equal lengths the differing bits of each pair gather in
// one byte, which stays 0 only when every pair matched.
bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace zv::sim::store
