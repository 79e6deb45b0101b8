#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSData.h"

// JSON in and out without exceptions: unreadable input gives null and an error text.
class NSJSONSerialization {
 public:
  static nlohmann::json JSONObjectWithData(const NSData& data, std::string* error = nullptr) {
    auto parsed = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (parsed.is_discarded()) {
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
