#include "mall/ZVGoodsDetailedVC.h"

#include "api/ZVHttpRequest.h"
#include "common/NSString+Helper.h"
#include "common/ZVLog.h"
#include "mall/ZVConfirmOrderVC.h"
#include "mall/ZVGoodsDetailedModel.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVTotleDetailGoodsModel.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/network/UIImageView+WebImage.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/ZVProgressHUD.h"

using ZVMallStyle::grey;
using ZVMallStyle::u;

namespace {

std::shared_ptr<UILabel> plainLabel(CGRect frame, const std::shared_ptr<UIColor>& colour, CGFloat size) {
  auto label = std::make_shared<UILabel>(frame);
  label->setTextColor(colour);
  label->setFont(UIFont::systemFontOfSize(size));
  return label;
}

}  // namespace

void ZVGoodsDetailedVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("m_GoodsDetailed"));
  view()->setBackgroundColor(UIColor::whiteColor());
  createUI();
}

std::shared_ptr<UILabel> ZVGoodsDetailedVC::heading(const std::string& key) {
  auto label = plainLabel(CGRectMake(u(15), 0, ZVMallStyle::screenWidth() - u(30), u(20)), grey(51), 18);
  label->setText(NSLocalizedString(key));
  totalScrollView_->addSubview(label);
  return label;
}

std::shared_ptr<UILabel> ZVGoodsDetailedVC::body() {
  auto label = plainLabel(CGRectMake(u(15), 0, ZVMallStyle::screenWidth() - u(30), u(18)), grey(112), 14);
  label->setNumberOfLines(0);
  totalScrollView_->addSubview(label);
  return label;
}

void ZVGoodsDetailedVC::createUI() {
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  totalScrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 64, W, H - 64));
  totalScrollView_->setContentSize(CGSizeMake(W, H));
  view()->addSubview(totalScrollView_);

  goodsImage_ = std::make_shared<UIImageView>(CGRectMake(0, 0, W, u(273)));
  goodsImage_->setImage(UIImage::imageNamed("zv_medal_bg"));
  totalScrollView_->addSubview(goodsImage_);
  auto shade = std::make_shared<UIImageView>(CGRectMake(0, u(158), W, u(115)));
  shade->setImage(UIImage::imageNamed("goods_background"));
  totalScrollView_->addSubview(shade);
  surplusNum_ = plainLabel(CGRectMake(u(15), u(245), W * 0.5, u(15)), UIColor::whiteColor(), 14);
  totalScrollView_->addSubview(surplusNum_);

  PriceBackView_ = std::make_shared<UIView>(CGRectMake(0, u(273), W, u(75)));
  PriceBackView_->setBackgroundColor(UIColor::whiteColor());
  totalScrollView_->addSubview(PriceBackView_);
  zMoney_ = plainLabel(CGRectMake(u(15), u(25), W * 0.5, u(30)), ZVMallStyle::orange(), 21);
  PriceBackView_->addSubview(zMoney_);
  ZMoneyView_ = std::make_shared<UIImageView>(CGRectMake(0, u(30), u(25), u(25)));
  ZMoneyView_->setImage(UIImage::imageNamed(ZVMallStyle::kCoinImage));
  PriceBackView_->addSubview(ZMoneyView_);
  marketPrice_ = plainLabel(CGRectMake(0, 0, W * 0.5, u(17)), grey(153), 14);
  PriceBackView_->addSubview(marketPrice_);
  horizontalLine_ = std::make_shared<UIView>(CGRectMake(0, 0, 0, 1));
  horizontalLine_->setBackgroundColor(grey(153));
  marketPrice_->addSubview(horizontalLine_);
  immediateExchange_ = std::make_shared<UIButton>(CGRectMake(W - u(165), u(15), u(150), u(45)));
  immediateExchange_->setTitle(NSLocalizedString("m_immediateExchange"), UIControlStateNormal);
  immediateExchange_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  immediateExchange_->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  immediateExchange_->setBackgroundColor(ZVMallStyle::orange());
  immediateExchange_->layer()->setCornerRadius(u(5));
  immediateExchange_->setTag(kExchangeTag);
  immediateExchange_->addTarget(this, [this](UIControl* sender) { buttonDidSelect(static_cast<UIButton*>(sender)); },
                                UIControlEventTouchUpInside);
  immediateExchange_->setUserInteractionEnabled(false);  // until the goods is loaded
  PriceBackView_->addSubview(immediateExchange_);

  auto separator = std::make_shared<UIView>(CGRectMake(0, u(348), W, 1));
  separator->setBackgroundColor(grey(195));
  totalScrollView_->addSubview(separator);

  goodsName_ = heading("m_goodsNmae");
  goodsNameDescribe_ = body();
  goodsAbout_ = heading("m_goodsAbout");
  goodsAboutDescrib_ = body();
  exchangeProcess_ = heading("m_exchangeProcess");
  exchangeProcessDescribe_ = body();
  attentionMatter_ = heading("m_attentionMatter");
  attentionMatterDescribe_ = body();
  // Before the goods comes: each heading over an empty text.
  CGFloat y = u(273) + u(75) + u(21);
  for (const auto& [head, text] : {std::pair{goodsName_, goodsNameDescribe_}, {goodsAbout_, goodsAboutDescrib_},
                                   {exchangeProcess_, exchangeProcessDescribe_},
                                   {attentionMatter_, attentionMatterDescribe_}}) {
    head->setFrame(CGRectMake(u(15), y, W - u(30), u(20)));
    text->setFrame(CGRectMake(u(15), y + u(30), W - u(30), u(18)));
    y += u(30) + u(18) + u(30);
  }
}

void ZVGoodsDetailedVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  if (!productID_) {
    // Nothing to load: say so rather than spin until the rider leaves.
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("m_goods_missing"));
    return;
  }
  ZVProgressHUD::show();
  std::weak_ptr<ZVGoodsDetailedVC> weak = std::static_pointer_cast<ZVGoodsDetailedVC>(self());
  ZVHttpRequest().integralGoodsDetailedWithproductID(
      productID_,
      [weak](const std::shared_ptr<ZVTotleDetailGoodsModel>& model) {
        ZVProgressHUD::dismiss();
        auto me = weak.lock();
        if (!me) return;
        if (model->code != 1) {
          ZVProgressHUD::showErrorWithStatus(model->desc);
          return;
        }
        me->goodsDetailedModel_ = zv::ModelMapper::objectWithKeyValues<ZVGoodsDetailedModel>(model->productdata);
        if (!me->goodsDetailedModel_) me->goodsDetailedModel_ = std::make_shared<ZVGoodsDetailedModel>();
        me->zPoint_ = model->my_zpoint;
        me->reloadUI();
      },
      [](const NSError&) { ZVProgressHUD::dismiss(); });
}

void ZVGoodsDetailedVC::setButtonUsable(bool usable, const std::string& titleKey) {
  immediateExchange_->setUserInteractionEnabled(usable);
  immediateExchange_->setBackgroundColor(usable ? ZVMallStyle::orange() : ZVMallStyle::unusable());
  immediateExchange_->setTitle(NSLocalizedString(titleKey), UIControlStateNormal);
}

void ZVGoodsDetailedVC::reloadUI() {
  if (!goodsDetailedModel_) return;
  const ZVGoodsDetailedModel& goods = *goodsDetailedModel_;
  const CGFloat W = ZVMallStyle::screenWidth();
  UIImageViewWebImage::setImageWithURL(goodsImage_, goods.imgbig, UIImage::imageNamed(ZVMallStyle::kGoodsPlaceholder));

  // Every state is set again on each load: a goods back in stock, or a
  // balance that grew, makes the button usable again.
  const int64_t stock = NSString::integerValue(goods.inventory);
  surplusNum_->setText(NSString::stringWithFormat("%@%@%@", NSLocalizedString("m_surplus"), goods.inventory,
                                                  NSLocalizedString("m_Piece")));
  surplusNum_->setTextColor(stock > 5 ? UIColor::whiteColor() : ZVMallStyle::rgb(255, 24, 24));
  setButtonUsable(true, "m_immediateExchange");
  if (stock < 1) {
    setButtonUsable(false, "m_Goods_not_Enough");
    surplusNum_->setText(NSLocalizedString("m_Goods_not_Enough"));
  }

  zMoney_->setText(goods.zpoint);
  const CGFloat priceWidth = NSStringHelper::autoLayoutWidthWithFontSize(goods.zpoint, 21);
  ZMoneyView_->setFrame(CGRectMake(priceWidth + u(20), u(30), u(25), u(25)));

  const std::string market = NSString::stringWithFormat("%@:%@%@", NSLocalizedString("m_marketPrice"), goods.price,
                                                        NSLocalizedString("m_unitary"));
  marketPrice_->setText(market);
  marketPrice_->setFrame(CGRectMake(priceWidth + u(55), u(33), W * 0.5, u(17)));
  // The strike line crosses the text from one point before to one point after.
  horizontalLine_->setFrame(CGRectMake(-1, u(17) / 2, NSStringHelper::autoLayoutWidthWithFontSize(market, 14) + 2, 1));

  if (NSString::integerValue(zPoint_) < NSString::integerValue(goods.zpoint)) {
    setButtonUsable(false, stock < 1 ? "m_Goods_not_Enough" : "m_Z_Notenough");
  }

  goodsNameDescribe_->setText(goods.title);
  goodsAboutDescrib_->setText(goods.desc);
  exchangeProcessDescribe_->setText(goods.process);
  attentionMatterDescribe_->setText(goods.notice);
  const CGFloat textWidth = W - u(30);
  CGFloat y = u(273) + u(75) + u(21);
  goodsName_->setFrame(CGRectMake(u(15), y, textWidth, u(20)));
  goodsNameDescribe_->setFrame(CGRectMake(u(15), y + u(30), textWidth, u(18)));
  y = CGRectGetMaxY(goodsNameDescribe_->frame()) + u(30);
  for (const auto& [head, text] : {std::pair{goodsAbout_, goodsAboutDescrib_}, {exchangeProcess_, exchangeProcessDescribe_},
                                   {attentionMatter_, attentionMatterDescribe_}}) {
    head->setFrame(CGRectMake(u(15), y, textWidth, u(20)));
    const double height = NSStringHelper::autoLayoutHeightWithFontSize(text->text(), 14, static_cast<int>(textWidth));
    text->setFrame(CGRectMake(u(15), y + u(30), textWidth, height));
    y = CGRectGetMaxY(text->frame()) + u(30);
  }
  totalScrollView_->setContentSize(CGSizeMake(W, CGRectGetMaxY(attentionMatterDescribe_->frame()) + u(10)));
}

void ZVGoodsDetailedVC::buttonDidSelect(UIButton*) {
  ZVLog("exchange of goods %@", productID_.value_or(""));
  if (!navigationController()) return;
  auto confirm = std::make_shared<ZVConfirmOrderVC>();
  confirm->setProductId(productID_);
  confirm->setRecordType(0);
  navigationController()->pushViewController(confirm, true);
}
