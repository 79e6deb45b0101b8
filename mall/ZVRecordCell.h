#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/controls/UITableViewCell.h"

class UIButton;
class UIImageView;
class UILabel;
class ZVAddressModel;
class ZVIntegralAddress;

// What the exchange and winning record rows share: the goods picture, name,
// time and note, and the detail band whose tap shows or hides the delivery
// address below it (the record's isSelected).
class ZVRecordCell : public UITableViewCell {
 public:
  explicit ZVRecordCell(const std::string& reuseIdentifier);

  // What a row shows of its record.
  struct Shown {
    std::string image;
    std::string title;
    std::string time;  // seconds since 1970
    std::string note;
    std::shared_ptr<ZVAddressModel> address;
    bool expanded = false;
  };
  // The note's height at the row's width (the records cache it).
  static double noteHeight(const std::string& note);
  // The row's height for what it shows.
  static CGFloat heightFor(const Shown& shown, double noteHeight);

  // Runs after the detail band was tapped: the owner reloads.
  std::function<void()> isShowBlock;

  std::shared_ptr<UIImageView> imgView() const { return imgView_; }
  std::shared_ptr<UILabel> nameLabel() const { return nameLabel_; }
  std::shared_ptr<UILabel> timeLabel() const { return timeLabel_; }
  std::shared_ptr<UILabel> noteLabel() const { return noteLabel_; }
  std::shared_ptr<UILabel> detaillabel() const { return detaillabel_; }
  std::shared_ptr<UIView> detailView() const { return detailView_; }
  std::shared_ptr<UIView> lineView() const { return lineView_; }
  std::shared_ptr<UIImageView> detailImgView() const { return detailImgView_; }
  std::shared_ptr<ZVIntegralAddress> addressView() const { return addressView_; }

  static constexpr CGFloat kTopHeight = 100;
  static constexpr CGFloat kDetailHeight = 40;

 protected:
  void show(const Shown& shown, double noteHeight);
  // Toggles the record's expanded state.
  virtual void toggleDetail() = 0;
  void detailClick();

 private:
  std::shared_ptr<UIImageView> imgView_;
  std::shared_ptr<UILabel> nameLabel_;
  std::shared_ptr<UILabel> timeLabel_;
  std::shared_ptr<UILabel> noteLabel_;
  std::shared_ptr<UILabel> detaillabel_;
  std::shared_ptr<UIView> detailView_;
  std::shared_ptr<UIView> lineView_;
  std::shared_ptr<UIImageView> detailImgView_;
  std::shared_ptr<ZVIntegralAddress> addressView_;
};
