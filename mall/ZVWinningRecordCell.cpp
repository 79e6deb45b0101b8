/*
 * Fills a record row from a prize record and runs its receive button. The row and the screen share
 * one record object: heightFor stores the note's height in it and setModel reads that height back,
 * so heightFor must run on a record before setModel does.
 */
#include "mall/ZVWinningRecordCell.h"

#include "mall/ZVMallStyle.h"
#include "mall/ZVPrizeRecordModel.h"
#include "platform/quartz/CALayer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

ZVWinningRecordCell::ZVWinningRecordCell(const std::string& reuseIdentifier) : ZVRecordCell(reuseIdentifier) {
  createCell();
}

void ZVWinningRecordCell::createCell() {
  const CGFloat W = ZVMallStyle::screenWidth();
  receiveStateBtn_ = std::make_shared<UIButton>(CGRectMake(W - 105, 38, 90, 30));
  // Half of the button's height of 30, which makes its ends round.
  receiveStateBtn_->layer()->setCornerRadius(15);
  receiveStateBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(14));
  receiveStateBtn_->addTarget(this, [this](UIControl* sender) { didselected(static_cast<UIButton*>(sender)); },
                              UIControlEventTouchUpInside);
  contentView()->addSubview(receiveStateBtn_);
}

bool ZVWinningRecordCell::isReceived(const ZVPrizeRecordModel& model) { return model.status == "1"; }

ZVRecordCell::Shown ZVWinningRecordCell::shownOf(const ZVPrizeRecordModel& model) {
  return {model.pointerimg, model.title, model.time, model.note, model.address, model.isSelected};
}

CGFloat ZVWinningRecordCell::heightFor(ZVPrizeRecordModel& model) {
  model.noteStrHight = noteHeight(model.note);
  return ZVRecordCell::heightFor(shownOf(model), model.noteStrHight);
}

void ZVWinningRecordCell::setModel(const std::shared_ptr<ZVPrizeRecordModel>& model) {
  prizeRecordModel_ = model;
  // Null drops the old record, so the button and the toggle do nothing; what was drawn stays.
  if (!model) return;
  show(shownOf(*model), model->noteStrHight);
  const bool received = isReceived(*model);
  receiveStateBtn_->setTitle(NSLocalizedString(received ? "m_received" : "m_receive"), UIControlStateNormal);
  receiveStateBtn_->setTitleColor(received ? ZVMallStyle::grey(153) : UIColor::whiteColor(), UIControlStateNormal);
  receiveStateBtn_->setBackgroundColor(received ? ZVMallStyle::grey(238) : ZVMallStyle::orange());
  receiveStateBtn_->setEnabled(!received);
}

// Tests the record again besides the disabled button, since the record is shared and its status
// can change after setModel.
void ZVWinningRecordCell::didselected(UIButton*) {
  if (prizeRecordModel_ && !isReceived(*prizeRecordModel_) && recordBlock) recordBlock(prizeRecordModel_);
}

void ZVWinningRecordCell::toggleDetail() {
  // Only the shared record's flag turns here; the row changes when heightFor and setModel next
  // read it through shownOf.
  if (prizeRecordModel_) prizeRecordModel_->isSelected = !prizeRecordModel_->isSelected;
}
