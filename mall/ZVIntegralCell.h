#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/uikit/controls/UITableViewCell.h"

class UIImageView;
class UILabel;

// One row of the level table: the level's badge and name, the points that
// reach it and its total points.
class ZVIntegralCell : public UITableViewCell {
 public:
  ZVIntegralCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

  void customIntegraCell();
  // Fills the row r (from 0) from its level record; every frame, line count
  // and font is set again, so a reused cell shows nothing of its last row.
  void setLevel(const nlohmann::json& level, int64_t row);

  std::shared_ptr<UIImageView> gradeImage() const { return gradeImage_; }
  std::shared_ptr<UILabel> gradeName() const { return gradeName_; }
  std::shared_ptr<UILabel> needCount() const { return needCount_; }
  std::shared_ptr<UILabel> allCount() const { return allCount_; }

 private:
  std::shared_ptr<UIImageView> gradeImage_;
  std::shared_ptr<UILabel> gradeName_;
  std::shared_ptr<UILabel> needCount_;
  std::shared_ptr<UILabel> allCount_;
};
