#pragma once

#include <cstddef>
#include <string>

namespace zv::sim::store {

// Secrets the server only compares (session tokens, codes sent by text
// message, passwords) are kept as these digests, never as they are.
std::string sha256Hex(const std::string& data);
// The MD5 of the text as 32 lower-case hex digits: the lottery's signed key,
// which the app makes so (a check of who signed, not a secret).
std::string md5Hex(const std::string& data);
// A random text of 2 x bytes hex digits.
std::string randomHex(size_t bytes);
// Compares without stopping at the first difference.
bool sameText(const std::string& a, const std::string& b);

}  // namespace zv::sim::store
