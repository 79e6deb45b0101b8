#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Objects to JSON text and back.
class ZVJSONHelper {
 public:
  // Compact JSON text of the object.
  static std::string jsonString(const nlohmann::json& object);
  // The parsed object; null when the text is not JSON or nests deeper than
  // kMaxDepth.
  static nlohmann::json jsonObj(const std::string& text);

  // No reply of ours nests anywhere near this deep; copying or printing a
  // value that does would run out of stack.
  static constexpr size_t kMaxDepth = 512;
  // Whether the JSON text nests arrays and objects at most kMaxDepth deep (a
  // text that is not JSON may give either answer).
  static bool withinDepth(std::string_view text);
};
