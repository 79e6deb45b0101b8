/*
 * Parses, normalises and prints Bluetooth UUIDs. Both factories check the length and then pass the
 * bytes through canonical(), so that comparing bytes is enough to match a long UUID on the
 * Bluetooth base with its short form.
 */
#include "platform/bluetooth/CBUUID.h"

#include <array>
#include <cctype>

namespace {

// 0000xxxx-0000-1000-8000-00805F9B34FB
constexpr std::array<uint8_t, 12> kBaseTail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                               0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast matters: std::tolower is undefined for negative values other than EOF, and char may
  // be signed.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Twelve trailing bytes equal to the base mark a short UUID. A front of 00 00 FF E0 becomes FF E0,
// while 12 34 FF E0 keeps its four bytes.
std::vector<uint8_t> canonical(std::vector<uint8_t> bytes) {
  if (bytes.size() == 16 && std::equal(kBaseTail.begin(), kBaseTail.end(), bytes.begin() + 4)) {
    if (bytes[0] == 0 && bytes[1] == 0) return {bytes[2], bytes[3]};
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
  }
  return bytes;
}

}  // namespace

CBUUID CBUUID::UUIDWithString(const std::string& text) {
  std::string digits;
  if (text.size() == 36) {
    for (size_t i = 0; i < text.size(); ++i) {
      const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
      // Refuses a missing dash as well as a misplaced one, which leaves exactly 32 characters to
      // convert.
      if (dashPlace != (text[i] == '-')) return CBUUID();
      if (!dashPlace) digits += text[i];
    }
  } else if (text.size() == 4 || text.size() == 8) {
    digits = text;
  } else {
    return CBUUID();
  }
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    const int high = hexValue(digits[i]);
    const int low = hexValue(digits[i + 1]);
    if (high < 0 || low < 0) return CBUUID();
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return CBUUID(canonical(std::move(bytes)));
}

CBUUID CBUUID::UUIDWithData(const std::vector<uint8_t>& data) {
  if (data.size() != 2 && data.size() != 4 && data.size() != 16) return CBUUID();
  return CBUUID(canonical(data));
}

std::string CBUUID::UUIDString() const {
  static const char* kHex = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < bytes_.size(); ++i) {
    // Dashes before these bytes split the 16 into 4, 2, 2, 2 and 6.
    if (bytes_.size() == 16 && (i == 4 || i == 6 || i == 8 || i == 10)) text += '-';
    text += kHex[bytes_[i] >> 4];
    text += kHex[bytes_[i] & 0x0F];
  }
  return text;
}
