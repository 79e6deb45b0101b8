/*
 * Provides the three table cells for confirming an exchange: the chosen address, a row for adding
 * one, and the goods. The address and goods cells are filled through setModel, which also resizes
 * or moves the parts that depend on the text. The two address cells pass their button's tap on
 * through a block without arguments, so the owner decides what opens.
 */
#include "mall/ZVConfirmOrderCells.h"

#include "common/NSString+Helper.h"
#include "mall/ZVAddressModel.h"
#include "mall/ZVIntegralAddress.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVProductModel.h"
#include "platform/quartz/CALayer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/network/UIImageView+WebImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

using ZVMallStyle::grey;

ZVConfirmAddressCell::ZVConfirmAddressCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  addressView_ = ZVIntegralAddress::initIsAddress(true);
  // A starting height only; setModel replaces it with the one its text needs.
  addressView_->setFrame(CGRectMake(0, 0, ZVMallStyle::screenWidth(), 91));
  // The block lives in the cell's own subview, so it never outlives the cell.
  addressView_->btnClickBlock = [this](const std::shared_ptr<ZVAddressModel>&) {
    if (addressBlock) addressBlock();
  };
  contentView()->addSubview(addressView_);
}

// Measures the address text at the screen's width, a null address counting as empty text. setModel
// sizes the block with the same method, so a row given this height fits its content.
CGFloat ZVConfirmAddressCell::heightFor(const std::shared_ptr<ZVAddressModel>& model) {
  const std::string text = model ? ZVIntegralAddress::addressText(*model) : "";
  return ZVIntegralAddress::heightForAddress(text, ZVMallStyle::screenWidth(), false);
}

void ZVConfirmAddressCell::setModel(const std::shared_ptr<ZVAddressModel>& model) {
  model_ = model;
  addressView_->setModel(model, false, false);
  addressView_->setFrame(CGRectMake(0, 0, ZVMallStyle::screenWidth(), heightFor(model)));
}

ZVConfirmEidtAddressCell::ZVConfirmEidtAddressCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  editBtn_ = std::make_shared<UIButton>();
  editBtn_->setImage(UIImage::imageNamed("address_add"), UIControlStateNormal);
  editBtn_->addTarget(this, [this](UIControl*) {
    if (block) block();
  }, UIControlEventTouchUpInside);
  contentView()->addSubview(editBtn_);
  editLabel_ = std::make_shared<UILabel>();
  editLabel_->setText(NSLocalizedString("m_add_address"));
  editLabel_->setFont(UIFont::systemFontOfSize(15));
  editLabel_->setTextColor(grey(51));
  contentView()->addSubview(editLabel_);
}

// Frames are set here because they depend on the content view's size, which the constructor does
// not yet know.
void ZVConfirmEidtAddressCell::layoutSubviews() {
  UITableViewCell::layoutSubviews();
  const CGSize size = contentView()->bounds().size;
  // The whole row is the button: the icon and the text sit on it.
  editBtn_->setFrame(CGRectMake(0, 0, size.width, size.height));
  // The right inset leaves the icon the first 56 points, where the label then begins: in a row 320
  // wide, 320 - 56 = 264.
  editBtn_->setImageEdgeInsets({0, 0, 0, size.width - 56});
  editLabel_->setFrame(CGRectMake(56, 0, size.width - 70, size.height));
  // The label lies above the button, so it must let touches through for the whole row to respond.
  editLabel_->setUserInteractionEnabled(false);
}

ZVConfirmOrderCell::ZVConfirmOrderCell(const std::string& reuseIdentifier)
    : UITableViewCell(UITableViewCellStyle::Default, reuseIdentifier) {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  const CGFloat W = ZVMallStyle::screenWidth();
  auto content = contentView();
  imgView_ = std::make_shared<UIImageView>(CGRectMake(15, 15, 70, 70));
  imgView_->layer()->setBorderWidth(1);
  imgView_->layer()->setBorderColor(grey(233)->CGColor());
  content->addSubview(imgView_);
  nameLabel_ = std::make_shared<UILabel>(CGRectMake(100, 18, W - 115, 40));
  nameLabel_->setNumberOfLines(2);
  nameLabel_->setFont(UIFont::systemFontOfSize(15));
  nameLabel_->setTextColor(grey(51));
  content->addSubview(nameLabel_);
  priceLabel_ = std::make_shared<UILabel>(CGRectMake(100, 60, W / 2, 22));
  priceLabel_->setFont(UIFont::systemFontOfSize(16));
  priceLabel_->setTextColor(ZVMallStyle::orange());
  content->addSubview(priceLabel_);
  // A first position only, over the start of the price; setModel moves the coin behind the text.
  coinImgView_ = std::make_shared<UIImageView>(CGRectMake(100, 61, 18, 18));
  coinImgView_->setImage(UIImage::imageNamed(ZVMallStyle::kCoinImage));
  content->addSubview(coinImgView_);
  remarkLabel_ = std::make_shared<UILabel>(CGRectMake(W - 75, 60, 60, 22));
  remarkLabel_->setTextAlignment(NSTextAlignment::Right);
  remarkLabel_->setFont(UIFont::systemFontOfSize(14));
  remarkLabel_->setTextColor(grey(153));
  // The quantity is fixed here; setModel does not touch it.
  remarkLabel_->setText("×1");
  content->addSubview(remarkLabel_);
}

void ZVConfirmOrderCell::setModel(const std::shared_ptr<ZVProductModel>& model) {
  // Clears the picture and texts, so a reused cell does not go on showing earlier goods. The coin
  // keeps its last place.
  if (!model) {
    imgView_->setImage(nullptr);
    nameLabel_->setText("");
    priceLabel_->setText("");
    return;
  }
  UIImageViewWebImage::setImageWithURL(imgView_, model->imgsmall, nullptr);
  nameLabel_->setText(model->title);
  priceLabel_->setText(model->zpoint);
  // The size must stay that of priceLabel_'s font, or the coin would overlap the price or drift
  // away from it.
  const CGFloat width = NSStringHelper::autoLayoutWidthWithFontSize(model->zpoint, 16);
  // The price starts at 100 and the coin follows 5 points after it: a text 45 wide puts the coin
  // at 150.
  coinImgView_->setFrame(CGRectMake(100 + width + 5, 62, 18, 18));
}
