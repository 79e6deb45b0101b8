/*
 * Seals a text with a style number into Base64 and opens it again. encode() encrypts under a fresh
 * nonce, then tags style, nonce and ciphertext together; open() undoes this in reverse and checks
 * the tag before it decrypts. Both directions take the key from CheckCodeKit::key() at the time of
 * the call, so a text opens only while the same key is in force.
 */
#include "platform/kits/CheckCodeKit.h"

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kNonceSize = 16;
constexpr size_t kTagSize = 16;

// The purpose gives cipher and tag different keys from one setting. The zero byte marks where the
// key ends, so "ab" with "c" and "a" with "bc" would not hash alike.
std::array<uint8_t, 32> derive(const std::string& key, const char* purpose) {
  std::string material = key + '\0' + purpose;
  std::array<uint8_t, 32> out{};
  SHA256(reinterpret_cast<const uint8_t*>(material.data()), material.size(), out.data());
  return out;
}

// Counter mode XORs the input with a key stream, so this one function both encrypts and decrypts,
// and the output is as long as the input. The nonce must have 16 bytes. AES-128 reads just the
// first 16 of the 32 derived bytes.
std::optional<Bytes> ctr(const Bytes& input, const uint8_t* nonce, const std::string& key) {
  const auto cipherKey = derive(key, "cipher");
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return std::nullopt;
  Bytes out(input.size() + 16);
  int written = 0;
  int tail = 0;
  bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_128_ctr(), nullptr, cipherKey.data(), nonce) == 1 &&
            EVP_EncryptUpdate(ctx, out.data(), &written, input.data(), static_cast<int>(input.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx, out.data() + written, &tail) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  out.resize(static_cast<size_t>(written + tail));
  return out;
}

std::array<uint8_t, 32> tagOf(const uint8_t* data, size_t size, const std::string& key) {
  const auto macKey = derive(key, "check");
  std::array<uint8_t, 32> out{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), macKey.data(), static_cast<int>(macKey.size()), data, size, out.data(), &length);
  return out;
}

const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const Bytes& data) {
  std::string out;
  size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
  }
  // One or two bytes left over are padded with zero bits. The single byte 1 gives v = 65536, so
  // the indexes are 0 and 16 and the result is "AQ==".
  if (i + 1 == data.size()) {
    const uint32_t v = data[i] << 16;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == data.size()) {
    const uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

// Whitespace is skipped; any other character outside the alphabet fails.
std::optional<Bytes> unbase64(const std::string& text) {
  Bytes out;
  uint32_t buffer = 0;
  int bits = 0;
  size_t padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding) return std::nullopt;  // data after padding
    const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
    if (!at) return std::nullopt;
    // At most 12 bits are waiting here; older ones move up and out unread. For "AQ==" the values 0
    // and 16 make 12 bits, the top 8 give the byte 1, and the last 4 are dropped.
    buffer = (buffer << 6) | static_cast<uint32_t>(at - kAlphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  if (padding > 2) return std::nullopt;
  return out;
}

struct Decoded {
  int style;
  std::string text;
};

std::optional<Decoded> open(const std::string& coded) {
  const auto raw = unbase64(coded);
  // The shortest valid form, that of an empty text, has 1 + 16 + 16 = 33 bytes. The check also
  // keeps the offsets below inside the data.
  if (!raw || raw->size() < 1 + kNonceSize + kTagSize) return std::nullopt;
  const std::string key = CheckCodeKit::key();
  const size_t signedSize = raw->size() - kTagSize;
  const auto tag = tagOf(raw->data(), signedSize, key);
  // The time this comparison takes does not depend on where the bytes differ.
  if (CRYPTO_memcmp(tag.data(), raw->data() + signedSize, kTagSize) != 0) return std::nullopt;
  const Bytes cipher(raw->begin() + 1 + kNonceSize, raw->begin() + static_cast<std::ptrdiff_t>(signedSize));
  const auto plain = ctr(cipher, raw->data() + 1, key);
  if (!plain) return std::nullopt;
  return Decoded{(*raw)[0], std::string(plain->begin(), plain->end())};
}

// Made once and not freed, so the pointer held by the reset hook stays valid until the process
// ends.
std::atomic<bool>& encodeFails() {
  static std::atomic<bool>* fails = [] {
    auto* made = new std::atomic<bool>(false);
    zv::ResetHooks::add([made] { made->store(false); });
    return made;
  }();
  return *fails;
}

}  // namespace

void zv::CheckCodeKitSimulator::setEncodeFails(bool fails) { encodeFails().store(fails); }

// An empty value at one level passes on to the next, and a changed setting takes effect at the
// next call.
std::string CheckCodeKit::key() {
  const char* value = std::getenv("ZV_CHECKCODE_KEY");
  if (value && *value) return value;
  const std::string stored = NSUserDefaults::standardUserDefaults()->stringForKey(kCheckCodeKeyDefaultsKey);
  return stored.empty() ? kDefaultCheckCodeKey : stored;
}

// A text of 5 bytes becomes 1 + 16 + 5 + 16 = 38 bytes, or 52 characters of Base64. The empty
// string means failure, since even an empty text gives a coded one.
std::string CheckCodeKit::encode(const std::string& text, int dataStyle) {
  if (encodeFails().load()) return {};
  const std::string key = CheckCodeKit::key();
  Bytes out(1 + kNonceSize);
  out[0] = static_cast<uint8_t>(dataStyle & 0xFF);
  // The same text gives a different code on each call. Reusing a nonce under one key would repeat
  // the key stream.
  if (RAND_bytes(out.data() + 1, kNonceSize) != 1) return {};
  const auto cipher = ctr(Bytes(text.begin(), text.end()), out.data() + 1, key);
  if (!cipher) return {};
  out.insert(out.end(), cipher->begin(), cipher->end());
  const auto tag = tagOf(out.data(), out.size(), key);
  out.insert(out.end(), tag.begin(), tag.begin() + kTagSize);
  return base64(out);
}

// An empty answer may be a failure or an empty text; dataStyleOf() tells them apart, as a valid
// style is 0 to 255.
std::string CheckCodeKit::decode(const std::string& text) {
  auto decoded = open(text);
  return decoded ? decoded->text : std::string();
}

int CheckCodeKit::dataStyleOf(const std::string& text) {
  auto decoded = open(text);
  return decoded ? decoded->style : -1;
}
