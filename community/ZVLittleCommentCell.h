#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/uikit/controls/UITableViewCell.h"

class ZVSelectedCopyLabel;

// One comment line of a post row's preview; the line's text can be copied.
class ZVLittleCommentCell : public UITableViewCell {
 public:
  ZVLittleCommentCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

  // Fills the line from a comment record: label frame (10, 2, W - 87, text height).
  void Data(const nlohmann::json& record);

  std::shared_ptr<ZVSelectedCopyLabel> comTbleLabel() const { return comTbleLabel_; }
  const std::string& str() const { return str_; }

 private:
  std::shared_ptr<ZVSelectedCopyLabel> comTbleLabel_;
  std::string str_;
};
