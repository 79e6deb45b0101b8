#pragma once

#include <string>

// Stand-in for the closed check-code kit: encode a text in a numbered data
// style, decode such a text. The server side uses the same codec.
//
// This is a check code, not secrecy: it tells whether a text came from a
// holder of the same key and was not altered, and keeps it from being read at
// a glance. The key is a setting: the environment variable ZV_CHECKCODE_KEY,
// else the user default "zv_checkcode_key", else kDefaultCheckCodeKey.
//
// Form: Base64 of [style byte | 16-byte nonce | AES-128-CTR ciphertext |
// first 16 bytes of HMAC-SHA-256 over the rest], with both keys derived from
// the setting. Decoding anything else (garbage, a text under another key, a
// cut text) gives the empty text.
class CheckCodeKit {
 public:
  static constexpr const char* kDefaultCheckCodeKey = "zelvane-check-code";
  static constexpr const char* kCheckCodeKeyDefaultsKey = "zv_checkcode_key";

  static std::string encode(const std::string& text, int dataStyle);
  static std::string decode(const std::string& text);
  // The data style a coded text was made with, or -1 when it does not decode.
  static int dataStyleOf(const std::string& text);

  // The key in force: the setting, else the default.
  static std::string key();
};

namespace zv {

// Test control of the stand-in.
struct CheckCodeKitSimulator {
  // Encoding fails (gives the empty text), as the kit does when it cannot make
  // its nonce; reset between test cases.
  static void setEncodeFails(bool fails);
};

}  // namespace zv
