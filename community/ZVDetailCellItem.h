#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class NSMutableAttributedString;

// One comment of the post detail, from a comment record: for a reply the
// line starts with "Reply name:" in the link colour.
class ZVDetailCellItem {
 public:
  static std::shared_ptr<ZVDetailCellItem> initWithDictionary(const nlohmann::json& record);

  std::string cid, c_uid, c_username, content, uid, mid, p_id, p_uid, r_uid, r_username, time, type, shortTimer;
  std::shared_ptr<NSMutableAttributedString> str;
  // The shown line as plain text, on which the row is measured.
  std::string plain;
};
