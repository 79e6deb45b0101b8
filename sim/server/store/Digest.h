#pragma once

#include <cstddef>
#include <string>

namespace zv::sim::store {

// Secrets the server only compares (session tokens, codes sent by text
// message, passwords) are kept as these digests, never as they are.
std::string sha256Hex(const std::string& data);
// A random text of 2 x bytes hex digits.
std::string randomHex(size_t bytes);
// Compares without stopping at the first difference.
bool sameText(const std::string& a, const std::string& b);

}  // namespace zv::sim::store
