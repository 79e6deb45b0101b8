#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/uikit/controls/UITableViewCell.h"

class UILabel;

// One change of the rider's points: what it was for, when, and "+N" earned
// (grey) or "-N" spent (orange).
class ZVExchangeRecordCell : public UITableViewCell {
 public:
  ZVExchangeRecordCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

  void customCell();
  // Every label is set again, so a reused row shows nothing of its last one.
  void initWithData(const nlohmann::json& row);

  std::shared_ptr<UILabel> describeLabel() const { return describeLabel_; }
  std::shared_ptr<UILabel> timeLabel() const { return timeLabel_; }
  std::shared_ptr<UILabel> zpoints() const { return zpoints_; }
  std::string type;

 private:
  std::shared_ptr<UILabel> describeLabel_;
  std::shared_ptr<UILabel> timeLabel_;
  std::shared_ptr<UILabel> zpoints_;
};
