#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSData.h"

// JSON in and out without exceptions: unreadable input gives null and an error text.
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
  static nlohmann::json JSONObjectWithBytes(const uint8_t* bytes, size_t size, std::string* error = nullptr) {
    bool tooDeep = false;
    auto parsed = nlohmann::json::parse(
        bytes, bytes + size,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
          tooDeep = tooDeep || depth >= kMaxDepth;  // depth counts from 0
          return !tooDeep;
        },
        false);
    if (parsed.is_discarded() || tooDeep) {
      if (error) *error = "The data couldn't be read because it isn't in the correct format.";
      return nullptr;
    }
    return parsed;
  }

  static NSData dataWithJSONObject(const nlohmann::json& object, bool prettyPrinted = false) {
    return dataFromString(
        object.dump(prettyPrinted ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  static bool isValidJSONObject(const nlohmann::json& object) { return object.is_object() || object.is_array(); }
};
