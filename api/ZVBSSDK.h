#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Puts protected request data through the check-code kit and takes protected
// reply data back out; JSON on the app's side.
class ZVBSSDK {
 public:
  static constexpr int kDataStyle = 2;

  // The check-coded text of the object's JSON text.
  static std::string checkCode(const nlohmann::json& object);
  // The object of a check-coded text; null when the decoded text is not JSON
  // (which includes a text that does not decode).
  static nlohmann::json deCheckCode(const std::string& text);
};
