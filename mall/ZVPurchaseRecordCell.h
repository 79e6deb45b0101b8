#pragma once

#include <memory>

#include "mall/ZVRecordCell.h"

class ZVRecordModel;

// One exchange: the common record row and the points it cost, with the coin.
class ZVPurchaseRecordCell : public ZVRecordCell {
 public:
  explicit ZVPurchaseRecordCell(const std::string& reuseIdentifier);

  void cellSetModel(const std::shared_ptr<ZVRecordModel>& model);
  std::shared_ptr<ZVRecordModel> recordModel() const { return recordModel_; }
  // The row's height for the record (caching the note's height in it).
  static CGFloat heightFor(ZVRecordModel& model);

  std::shared_ptr<UILabel> priceLabel() const { return priceLabel_; }
  std::shared_ptr<UIImageView> coinImgView() const { return coinImgView_; }

 protected:
  void toggleDetail() override;

 private:
  static Shown shownOf(const ZVRecordModel& model);
  std::shared_ptr<ZVRecordModel> recordModel_;
  std::shared_ptr<UILabel> priceLabel_;
  std::shared_ptr<UIImageView> coinImgView_;
  bool isLaunch_ = false;
};
