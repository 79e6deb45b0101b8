#pragma once

#include <functional>
#include <memory>

#include "mall/ZVRecordCell.h"

class ZVPrizeRecordModel;

// One lottery win: the common record row and the control that receives the
// prize, or tells that it was received.
class ZVWinningRecordCell : public ZVRecordCell {
 public:
  explicit ZVWinningRecordCell(const std::string& reuseIdentifier);

  void createCell();
  void setModel(const std::shared_ptr<ZVPrizeRecordModel>& model);
  std::shared_ptr<ZVPrizeRecordModel> prizeRecordModel() const { return prizeRecordModel_; }
  void didselected(UIButton* sender);
  // The row's height for the record (caching the note's height in it).
  static CGFloat heightFor(ZVPrizeRecordModel& model);
  // Whether the server counts the prize as received.
  static bool isReceived(const ZVPrizeRecordModel& model);

  std::function<void(const std::shared_ptr<ZVPrizeRecordModel>&)> recordBlock;
  std::shared_ptr<UIButton> receiveStateBtn() const { return receiveStateBtn_; }

 protected:
  void toggleDetail() override;

 private:
  static Shown shownOf(const ZVPrizeRecordModel& model);
  std::shared_ptr<ZVPrizeRecordModel> prizeRecordModel_;
  std::shared_ptr<UIButton> receiveStateBtn_;
};
