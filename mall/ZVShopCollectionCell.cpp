/*
 * Builds the views of a goods cell once and refills them for each goods shown. Frames scale with
 * the screen's width through u, while font sizes stay fixed. The constructor creates the views, so
 * initGoodsWithModel can rely on them; it replaces the texts and picture and moves the coin to fit
 * the new price.
 */
#include "mall/ZVShopCollectionCell.h"

#include "common/NSString+Helper.h"
#include "mall/ZVGoodsModel.h"
#include "mall/ZVMallStyle.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/network/UIImageView+WebImage.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

using ZVMallStyle::grey;
using ZVMallStyle::u;

namespace {

std::shared_ptr<UILabel> label(CGRect frame, const std::shared_ptr<UIColor>& colour, CGFloat size) {
  auto made = std::make_shared<UILabel>(frame);
  made->setTextColor(colour);
  made->setFont(UIFont::systemFontOfSize(size));
  return made;
}

}  // namespace

ZVShopCollectionCell::ZVShopCollectionCell(CGRect frame) : UICollectionViewCell(frame) { customGoods(); }

void ZVShopCollectionCell::customGoods() {
  const CGFloat W = ZVMallStyle::screenWidth();
  // Half a point less than half the screen, so two cells side by side leave one point between
  // them: 269.5 each at width 540.
  const CGFloat cellWidth = W * 0.5 - 0.5;
  auto content = contentView();
  goodsName_ = label(CGRectMake(u(10), u(20), cellWidth - u(10), u(26)), grey(51), 15);
  goodsName_->setNumberOfLines(1);
  goodsName_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
  content->addSubview(goodsName_);
  needMoney_ = label(CGRectMake(u(10), u(59), W * 0.5 - u(10), u(20)), ZVMallStyle::orange(), 15);
  content->addSubview(needMoney_);
  // Only a starting place: initGoodsWithModel moves the centre once the price is known.
  ZMoneyView_ = std::make_shared<UIImageView>(CGRectMake(u(10), u(76), u(20), u(20)));
  ZMoneyView_->setImage(UIImage::imageNamed(ZVMallStyle::kCoinImage));
  content->addSubview(ZMoneyView_);
  // Centred in the half screen: at width 540, 80 + 110 / 2 = 135, half of 270.
  goodsImage_ = std::make_shared<UIImageView>(CGRectMake(u(80), u(96), u(110), u(110)));
  goodsImage_->setUserInteractionEnabled(false);
  goodsImage_->setImage(UIImage::imageNamed(ZVMallStyle::kGoodsPlaceholder));
  content->addSubview(goodsImage_);
  goodsNum_ = label(CGRectMake(0, u(216), W * 0.5 - u(10), u(18)), grey(153), 13);
  goodsNum_->setTextAlignment(NSTextAlignment::Right);
  content->addSubview(goodsNum_);
}

void ZVShopCollectionCell::initGoodsWithModel(const ZVGoodsModel& model) {
  goodsName_->setText(model.title);
  needMoney_->setText(model.zpoint);
  // The coin follows the price.
  const CGFloat priceWidth = NSStringHelper::autoLayoutWidthWithFontSize(model.zpoint, 15);
  const CGRect price = needMoney_->frame();
  // At width 540, a price 40 wide puts the centre at 40 + 10 + 15 = 65. The coin is 20 wide, so it
  // starts at 55, five units after the text.
  ZMoneyView_->setCenter(CGPointMake(priceWidth + price.origin.x + u(15), CGRectGetMidY(price) + u(1)));
  UIImageViewWebImage::setImageWithURL(goodsImage_, model.imgsmall, UIImage::imageNamed(ZVMallStyle::kGoodsPlaceholder));
  goodsNum_->setText(NSString::stringWithFormat("%@%@%@", NSLocalizedString("m_surplus"), model.inventory,
                                                NSLocalizedString("m_Piece")));
}
