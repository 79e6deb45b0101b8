/*
 * Fills the shared record row from an exchange record and adds the price with its coin. The
 * record, not the cell, keeps the expanded state and the note's height, so both survive the cell's
 * reuse for another row. Run heightFor before cellSetModel: it stores the note height that
 * cellSetModel passes on to the layout.
 */
#include "mall/ZVPurchaseRecordCell.h"

#include "common/NSString+Helper.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVRecordModel.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

ZVPurchaseRecordCell::ZVPurchaseRecordCell(const std::string& reuseIdentifier) : ZVRecordCell(reuseIdentifier) {
  priceLabel_ = std::make_shared<UILabel>(CGRectMake(100, 40, 120, 22));
  priceLabel_->setFont(UIFont::systemFontOfSize(16));
  priceLabel_->setTextColor(ZVMallStyle::orange());
  contentView()->addSubview(priceLabel_);
  coinImgView_ = std::make_shared<UIImageView>(CGRectMake(100, 42, 18, 18));
  coinImgView_->setImage(UIImage::imageNamed(ZVMallStyle::kCoinImage));
  contentView()->addSubview(coinImgView_);
}

ZVRecordCell::Shown ZVPurchaseRecordCell::shownOf(const ZVRecordModel& model) {
  return {model.imgsmall, model.title, model.time, model.note, model.address, model.isSelected};
}

CGFloat ZVPurchaseRecordCell::heightFor(ZVRecordModel& model) {
  model.noteStrHight = noteHeight(model.note);
  return ZVRecordCell::heightFor(shownOf(model), model.noteStrHight);
}

void ZVPurchaseRecordCell::cellSetModel(const std::shared_ptr<ZVRecordModel>& model) {
  recordModel_ = model;
  if (!model) return;
  isLaunch_ = model->isSelected;
  show(shownOf(*model), model->noteStrHight);
  priceLabel_->setText(model->zpoint);
  // Width 30 gives a label from 100 to 132 and a coin at 135, so the coin moves with the digits.
  const CGFloat width = NSStringHelper::autoLayoutWidthWithFontSize(model->zpoint, 16);
  priceLabel_->setFrame(CGRectMake(100, 40, width + 2, 22));
  coinImgView_->setFrame(CGRectMake(100 + width + 5, 42, 18, 18));
}

void ZVPurchaseRecordCell::toggleDetail() {
  if (!recordModel_) return;
  // Flips the record's own flag, which the next heightFor and cellSetModel read.
  recordModel_->isSelected = !recordModel_->isSelected;
  isLaunch_ = recordModel_->isSelected;
}
