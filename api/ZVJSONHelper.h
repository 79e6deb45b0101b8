#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Objects to JSON text and back.
class ZVJSONHelper {
 public:
  // Compact JSON text of the object.
  static std::string jsonString(const nlohmann::json& object);
  // The parsed object; null when the text is not JSON or nests deeper than
  // the platform's reader takes.
  static nlohmann::json jsonObj(const std::string& text);
};
