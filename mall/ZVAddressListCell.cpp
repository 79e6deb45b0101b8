/*
 * Shows one address above a band that carries its default mark, and passes the user's taps on to
 * the list. setModel fills the cell and redraws the mark from the address's isSelected; a tap on
 * the band sets that flag, runs setModel again and then calls defaultBlock. The cell knows only
 * its own address, so clearing the mark on the others is left to whoever sets that block.
 */
#include "mall/ZVAddressListCell.h"

#include "mall/ZVAddressModel.h"
#include "mall/ZVIntegralAddress.h"
#include "mall/ZVMallStyle.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "ui/ZVStyle.h"

ZVAddressListCell::ZVAddressListCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  auto content = contentView();
  addressView_ = ZVIntegralAddress::initIsAddress(true);
  // The block's button reports the row's address: the list's edit block.
  addressView_->btnClickBlock = [this](const std::shared_ptr<ZVAddressModel>& model) {
    if (addressBlock) addressBlock(model);
  };
  content->addSubview(addressView_);
  topHorizontalLine_ = std::make_shared<UIView>();
  topHorizontalLine_->setBackgroundColor(ZVStyle::separator());
  content->addSubview(topHorizontalLine_);
  setDefaultView_ = std::make_shared<UIView>();
  setDefaultView_->addGestureRecognizer(
      std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer*) { TapGestureRecognizer(); }));
  content->addSubview(setDefaultView_);
  // Centred in the band: (40 - 20) / 2 puts the 20-point icon 10 points down.
  didSelectedImageView_ = std::make_shared<UIImageView>(CGRectMake(15, (kDefaultBandHeight - 20) / 2, 20, 20));
  setDefaultView_->addSubview(didSelectedImageView_);
  setDefaultLabel_ = std::make_shared<UILabel>(CGRectMake(43, 0, 200, kDefaultBandHeight));
  setDefaultLabel_->setFont(UIFont::systemFontOfSize(14));
  setDefaultView_->addSubview(setDefaultLabel_);
  bottomHorizontalLine_ = std::make_shared<UIView>();
  bottomHorizontalLine_->setBackgroundColor(ZVStyle::separator());
  content->addSubview(bottomHorizontalLine_);
}

void ZVAddressListCell::setModel(const std::shared_ptr<ZVAddressModel>& model) {
  model_ = model;
  addressView_->setModel(model, true, false);
  // A null address counts as not selected, so a reused cell does not keep the last row's mark.
  isSelected_ = model && model->isSelected;
  defaultFlag_ = isSelected_ ? 1 : 0;
  didSelectedImageView_->setImage(UIImage::imageNamed(isSelected_ ? "address_default_on" : "address_default_off"));
  setDefaultLabel_->setText(NSLocalizedString(isSelected_ ? "m_default_address" : "m_set_default"));
  setDefaultLabel_->setTextColor(isSelected_ ? ZVMallStyle::orange() : ZVMallStyle::grey(102));
  setNeedsLayout();
}

void ZVAddressListCell::layoutSubviews() {
  UITableViewCell::layoutSubviews();
  const CGSize size = contentView()->bounds().size;
  const CGFloat band = kDefaultBandHeight;
  // Measured up from the bottom: in a content view 131 points high the address gets 90, the line
  // sits at 90 and the band runs from 91 to 131.
  addressView_->setFrame(CGRectMake(0, 0, size.width, size.height - band - 1));
  topHorizontalLine_->setFrame(CGRectMake(15, size.height - band - 1, size.width - 15, 1));
  // Only the left 60% of the band takes the default tap.
  setDefaultView_->setFrame(CGRectMake(0, size.height - band, size.width * 0.6, band));
  bottomHorizontalLine_->setFrame(CGRectMake(0, size.height - 1, size.width, 1));
}

void ZVAddressListCell::TapGestureRecognizer() {
  // A copy: the block reloads the table, which may give this cell another address.
  const auto model = model_;
  if (!model) return;
  // Marked before the block runs, so the list finds this address already selected when it clears
  // the rest.
  model->isSelected = true;
  setModel(model);
  if (defaultBlock) defaultBlock(model);
}
