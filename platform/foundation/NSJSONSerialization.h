#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSData.h"

// JSON in and out without exceptions: unreadable input gives null and an error text.
// Reading first walks the text without building anything, so that nesting
// past kMaxDepth or values that would take more than maximumMemoryFor() the
// text are refused before they are built.
class NSJSONSerialization {
 public:
  // Deeper nesting is refused, as the platform's reader refuses it: copying
  // or walking such a value would run out of stack.
  static constexpr int kMaxDepth = 512;

  static nlohmann::json JSONObjectWithData(const NSData& data, std::string* error = nullptr) {
    return JSONObjectWithBytes(data.data(), data.size(), error);
  }
  static nlohmann::json JSONObjectWithString(std::string_view text, std::string* error = nullptr) {
    return JSONObjectWithBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
  }
  static nlohmann::json JSONObjectWithBytes(const uint8_t* bytes, size_t size, std::string* error = nullptr);

  // The memory parsed values may take: a small multiple of the text (small
  // texts always pass). Tens of millions of tiny values in a large text
  // would otherwise take ten times its size and more.
  static constexpr uint64_t maximumMemoryFor(size_t textLength) { return 16ull * 1024 * 1024 + 8ull * textLength; }

  static NSData dataWithJSONObject(const nlohmann::json& object, bool prettyPrinted = false) {
    return dataFromString(
        object.dump(prettyPrinted ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  static bool isValidJSONObject(const nlohmann::json& object) { return object.is_object() || object.is_array(); }
};
