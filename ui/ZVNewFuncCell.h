#pragma once

#include <memory>
#include <string>

#include "platform/uikit/controls/UITableViewCell.h"

class UIImageView;
class UILabel;

// A row presenting a new feature: its picture on the left, a title and a
// description beside it.
class ZVNewFuncCell : public UITableViewCell {
 public:
  ZVNewFuncCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

  std::shared_ptr<UILabel> titlLab();
  std::shared_ptr<UILabel> attriLab();
  std::shared_ptr<UIImageView> funcView();

  void setSelected(bool selected, bool animated) override { UITableViewCell::setSelected(selected, animated); }
  void awakeFromNib() {}
  void layoutSubviews() override;

 private:
  std::shared_ptr<UILabel> titlLab_;
  std::shared_ptr<UILabel> attriLab_;
  std::shared_ptr<UIImageView> funcView_;
};
