/*
 * Defines the two row types of the dashboard's value table, which build their labels in code and
 * hold no values of their own. The accessors hand out the views, and whoever fills a row sets the
 * texts directly on them. Every view is created in the constructor.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/uikit/controls/UITableViewCell.h"

class UIImageView;
class UILabel;

// A row of the dashboard's value table with one value: title, value, unit
// and a help image.
class ZVMainCell : public UITableViewCell {
 public:
  ZVMainCell(UITableViewCellStyle style, const std::string& reuseIdentifier);
  const std::shared_ptr<UILabel>& mZVName() const { return mZVName_; }
  const std::shared_ptr<UILabel>& mZVDetail() const { return mZVDetail_; }
  const std::shared_ptr<UILabel>& mZVUnit() const { return mZVUnit_; }
  // Starts hidden; a row that offers help has to show it.
  const std::shared_ptr<UIImageView>& mZVTipImg() const { return mZVTipImg_; }
  void awakeFromNib() {}
  // The labels take this full height and the help image is centred on it: 56 / 2 - 7 puts its top
  // at 21.
  static constexpr CGFloat kHeight = 56;

 private:
  std::shared_ptr<UILabel> mZVName_, mZVDetail_, mZVUnit_;
  std::shared_ptr<UIImageView> mZVTipImg_;
};

// A row with three values, each with its unit, under one title.
class ZVMainCustomCell : public UITableViewCell {
 public:
  ZVMainCustomCell(UITableViewCellStyle style, const std::string& reuseIdentifier);
  const std::shared_ptr<UILabel>& mZVName() const { return mZVName_; }
  const std::shared_ptr<UILabel>& mZVDetail1() const { return mZVDetail1_; }
  const std::shared_ptr<UILabel>& mZVUnit1() const { return mZVUnit1_; }
  const std::shared_ptr<UILabel>& mZVDetail2() const { return mZVDetail2_; }
  const std::shared_ptr<UILabel>& mZVUnit2() const { return mZVUnit2_; }
  const std::shared_ptr<UILabel>& mZVDetail3() const { return mZVDetail3_; }
  const std::shared_ptr<UILabel>& mZVUnit3() const { return mZVUnit3_; }
  void awakeFromNib() {}
  // The lowest labels end at 52 + 16 = 68, inside this height.
  static constexpr CGFloat kHeight = 72;

 private:
  std::shared_ptr<UILabel> mZVName_, mZVDetail1_, mZVUnit1_, mZVDetail2_, mZVUnit2_, mZVDetail3_, mZVUnit3_;
};
