#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class NSMutableAttributedString;

// One comment line of a post row's preview: "name: text", or for a reply
// "name Reply name2: text", names in the link colour. `str` holds the same
// line as plain text, on which the line's height is measured.
class ZVLittleCommenItem {
 public:
  static std::shared_ptr<ZVLittleCommenItem> initDataLittleCommentDictroy(const nlohmann::json& record);
  // The line as plain text.
  static std::string cellLabelStrWithNSDictionary(const nlohmann::json& record);

  std::string c_username, content, r_username, type;
  std::shared_ptr<NSMutableAttributedString> totleName;
  std::string str;
};
