#include "common/NSData+Base64.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

NSData NSDataBase64::dataWithBase64EncodedString(const std::string& text) {
  NSData out;
  for (unsigned char c : text) {
    if (c >= 0x80) return {};
  }
  int group[4];
  int count = 0;
  for (unsigned char c : text) {
    if (c == '=') {
      // A lone value before "=" carries less than a byte: nothing to append.
      if (count >= 2) out.push_back(static_cast<uint8_t>(group[0] << 2 | group[1] >> 4));
      if (count == 3) out.push_back(static_cast<uint8_t>(group[1] << 4 | group[2] >> 2));
      return out;
    }
    const int value = valueOf(c);
    if (value < 0) continue;
    group[count++] = value;
    if (count == 4) {
      out.push_back(static_cast<uint8_t>(group[0] << 2 | group[1] >> 4));
      out.push_back(static_cast<uint8_t>(group[1] << 4 | group[2] >> 2));
      out.push_back(static_cast<uint8_t>(group[2] << 6 | group[3]));
      count = 0;
    }
  }
  return out;
}

std::string NSDataBase64::base64EncodingWithLineLength(const NSData& data, unsigned lineLength) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4 + (lineLength ? data.size() / lineLength + 1 : 0));
  unsigned lineCount = 0;
  for (size_t i = 0; i < data.size(); i += 3) {
    const size_t left = data.size() - i;
    const uint32_t chunk = static_cast<uint32_t>(data[i]) << 16 | (left > 1 ? data[i + 1] << 8 : 0) |
                           (left > 2 ? data[i + 2] : 0);
    out += kAlphabet[chunk >> 18 & 63];
    out += kAlphabet[chunk >> 12 & 63];
    out += left > 1 ? kAlphabet[chunk >> 6 & 63] : '=';
    out += left > 2 ? kAlphabet[chunk & 63] : '=';
    lineCount += 4;
    if (lineLength > 0 && lineCount >= lineLength) {
      out += '\n';
      lineCount = 0;
    }
  }
  return out;
}
