/*
 * Builds the goods screen once, when the view loads, and fills it again from the server each time
 * it appears. createUI makes the views with provisional frames and the exchange button off;
 * viewWillAppear requests the goods and, on success, stores the model and the balance and calls
 * reloadUI. That derives the button's state, the price row and the texts from these two, then has
 * layoutTexts stack the texts anew. createUI has to run before either of them, since both work on
 * its views.
 */
#include "mall/ZVGoodsDetailedVC.h"

#include <algorithm>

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
#include "ui/ZVStyle.h"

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

namespace {

// A heading's line: 20 units, but never less than its 18-point text needs.
CGFloat headingHeight() { return std::max<CGFloat>(u(20), 22); }

}  // namespace

// The y of 0 is provisional: layoutTexts gives the heading its place. The scroll view must already
// exist, as the label is added to it here.
std::shared_ptr<UILabel> ZVGoodsDetailedVC::heading(const std::string& key) {
  auto label = plainLabel(CGRectMake(u(15), 0, ZVMallStyle::screenWidth() - u(30), headingHeight()), grey(51), 18);
  label->setText(NSLocalizedString(key));
  totalScrollView_->addSubview(label);
  return label;
}

// Zero lines means no limit, so the text wraps as far as it needs. The 14-point size must stay the
// same as the one layoutTexts measures with, or texts would be cut or leave gaps.
std::shared_ptr<UILabel> ZVGoodsDetailedVC::body() {
  auto label = plainLabel(CGRectMake(u(15), 0, ZVMallStyle::screenWidth() - u(30), u(18)), grey(112), 14);
  label->setNumberOfLines(0);
  totalScrollView_->addSubview(label);
  return label;
}

// The order of adding is also the drawing order: the shade lies over the picture, and the stock
// count over the shade.
void ZVGoodsDetailedVC::createUI() {
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  // The height gives up the 64 points by which the top is moved down, so the lower edge still
  // meets the screen's.
  totalScrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 64, W, H - 64));
  totalScrollView_->setContentSize(CGSizeMake(W, H));
  view()->addSubview(totalScrollView_);

  goodsImage_ = std::make_shared<UIImageView>(CGRectMake(0, 0, W, u(273)));
  goodsImage_->setBackgroundColor(ZVStyle::pageBackground());
  goodsImage_->setContentMode(UIViewContentMode::ScaleAspectFit);  // the placeholder keeps its shape
  goodsImage_->setImage(UIImage::imageNamed("zv_medal_bg"));
  totalScrollView_->addSubview(goodsImage_);
  // Covers the lower part of the picture and ends at its edge: 158 + 115 = 273 units.
  auto shade = std::make_shared<UIImageView>(CGRectMake(0, u(158), W, u(115)));
  shade->setImage(UIImage::imageNamed("goods_background"));
  totalScrollView_->addSubview(shade);
  // At least a line of 14 points high, about the same middle on narrow screens.
  const CGFloat stockHeight = std::max<CGFloat>(u(15), 18);
  // Subtracting half the height keeps the middle at 252.5 units whichever height won. With one
  // point to the unit, the height is 18 and the label runs from 243.5 to 261.5.
  surplusNum_ = plainLabel(CGRectMake(u(15), u(252.5) - stockHeight / 2, W * 0.5, stockHeight), UIColor::whiteColor(), 14);
  totalScrollView_->addSubview(surplusNum_);

  PriceBackView_ = std::make_shared<UIView>(CGRectMake(0, u(273), W, u(75)));
  PriceBackView_->setBackgroundColor(UIColor::whiteColor());
  totalScrollView_->addSubview(PriceBackView_);
  zMoney_ = plainLabel(CGRectMake(u(15), u(25), W * 0.5, u(30)), ZVMallStyle::orange(), 21);
  PriceBackView_->addSubview(zMoney_);
  // The coin's x and the market price's frame depend on how wide the price text is, so they stay
  // provisional until reloadUI measures it.
  ZMoneyView_ = std::make_shared<UIImageView>(CGRectMake(0, u(30), u(25), u(25)));
  ZMoneyView_->setImage(UIImage::imageNamed(ZVMallStyle::kCoinImage));
  PriceBackView_->addSubview(ZMoneyView_);
  marketPrice_ = plainLabel(CGRectMake(0, 0, W * 0.5, u(17)), grey(153), 14);
  PriceBackView_->addSubview(marketPrice_);
  horizontalLine_ = std::make_shared<UIView>(CGRectMake(0, 0, 0, 1));
  horizontalLine_->setBackgroundColor(grey(153));
  // As a child of the label, the strike line takes its frame in the label's coordinates and moves
  // along with it.
  marketPrice_->addSubview(horizontalLine_);
  immediateExchange_ = std::make_shared<UIButton>(CGRectMake(W - u(165), u(15), u(150), u(45)));
  immediateExchange_->setTitle(NSLocalizedString("m_immediateExchange"), UIControlStateNormal);
  immediateExchange_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  immediateExchange_->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  // Longer titles ("Not enough points") shrink to the button rather than lose letters.
  immediateExchange_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  immediateExchange_->titleLabel()->setMinimumScaleFactor(0.6);
  immediateExchange_->setContentEdgeInsets({0, 4, 0, 4});
  immediateExchange_->setBackgroundColor(ZVMallStyle::orange());
  immediateExchange_->layer()->setCornerRadius(u(5));
  immediateExchange_->setTag(kExchangeTag);
  // The block holds a plain pointer: a shared one would make the controller and its own button
  // keep each other alive. The cast holds because this button is the sender.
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
  // With the texts still empty, this gives the headings their places before the first answer
  // arrives.
  layoutTexts();
}

// Walks down the page with y as the top of the next heading, so a longer text pushes down what
// follows it. It must run again whenever one of the texts changes.
void ZVGoodsDetailedVC::layoutTexts() {
  // Each heading stands 30 units below the text above it, each text 10
  // below its heading, as high as it needs at its width.
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat textWidth = W - u(30);
  // Starts 21 units below the price panel. With one point to the unit, the first heading runs from
  // 369 to 391 and its text starts at 401; a text 18 high ends at 419, which puts the next heading
  // at 449.
  CGFloat y = u(273) + u(75) + u(21);
  // The first pair is spelt out so that the element type of the list can be deduced; the braces
  // after it are converted to that type.
  for (const auto& [head, text] : {std::pair{goodsName_, goodsNameDescribe_}, {goodsAbout_, goodsAboutDescrib_},
                                   {exchangeProcess_, exchangeProcessDescribe_},
                                   {attentionMatter_, attentionMatterDescribe_}}) {
    head->setFrame(CGRectMake(u(15), y, textWidth, headingHeight()));
    // The cast drops the fraction of the width, so the text is measured no wider than its label.
    // The minimum keeps a line's room for an empty text.
    const double height =
        std::max<double>(u(18), NSStringHelper::autoLayoutHeightWithFontSize(text->text(), 14, static_cast<int>(textWidth)));
    text->setFrame(CGRectMake(u(15), CGRectGetMaxY(head->frame()) + u(10), textWidth, height));
    y = CGRectGetMaxY(text->frame()) + u(30);
  }
  // The content is at least as high as the screen; longer texts extend it to 10 units below the
  // last one.
  totalScrollView_->setContentSize(
      CGSizeMake(W, std::max<CGFloat>(ZVMallStyle::screenHeight(), CGRectGetMaxY(attentionMatterDescribe_->frame()) + u(10))));
}

// Also runs when the rider comes back from the confirm screen, so stock and balance are fetched
// again after an exchange.
void ZVGoodsDetailedVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  if (!productID_) {
    // Nothing to load: say so rather than spin until the rider leaves.
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("m_goods_missing"));
    return;
  }
  // Both callbacks below must dismiss this. A failed request does nothing more, and the screen
  // keeps what it showed before.
  ZVProgressHUD::show();
  // The answer may arrive after the screen is gone; a weak pointer lets the callback notice that
  // without keeping the controller alive.
  std::weak_ptr<ZVGoodsDetailedVC> weak = std::static_pointer_cast<ZVGoodsDetailedVC>(self());
  ZVHttpRequest().integralGoodsDetailedWithproductID(
      productID_,
      [weak](const std::shared_ptr<ZVTotleDetailGoodsModel>& model) {
        // Comes before the lock, so the spinner goes away even when the controller no longer
        // exists.
        ZVProgressHUD::dismiss();
        auto me = weak.lock();
        if (!me) return;
        // A code other than 1 counts as a refusal: the server's own text is shown, and the model
        // and balance stay as they were.
        if (model->code != 1) {
          ZVProgressHUD::showErrorWithStatus(model->desc);
          return;
        }
        me->goodsDetailedModel_ = zv::ModelMapper::objectWithKeyValues<ZVGoodsDetailedModel>(model->productdata);
        // An empty model stands in when the mapping yields none, so reloadUI still runs and clears
        // the previous texts.
        if (!me->goodsDetailedModel_) me->goodsDetailedModel_ = std::make_shared<ZVGoodsDetailedModel>();
        // The balance comes from the answer itself, not from the goods' my_zpoint, and must be set
        // before reloadUI compares it with the price.
        me->zPoint_ = model->my_zpoint;
        me->reloadUI();
      },
      [](const NSError&) { ZVProgressHUD::dismiss(); });
}

// Changes touch, colour and title together, so the button's look can't disagree with what it does.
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
  // Six pieces or more show in white, five or fewer in red.
  surplusNum_->setTextColor(stock > 5 ? UIColor::whiteColor() : ZVMallStyle::rgb(255, 24, 24));
  // Starts from usable; the stock check below and the balance check further down can only take
  // that back.
  setButtonUsable(true, "m_immediateExchange");
  if (stock < 1) {
    setButtonUsable(false, "m_Goods_not_Enough");
    surplusNum_->setText(NSLocalizedString("m_Goods_not_Enough"));
  }

  zMoney_->setText(goods.zpoint);
  // Measured at the 21 points of zMoney_'s font. That label starts at 15 units, so the coin at
  // width + 20 stands 5 units after the text.
  const CGFloat priceWidth = NSStringHelper::autoLayoutWidthWithFontSize(goods.zpoint, 21);
  ZMoneyView_->setFrame(CGRectMake(priceWidth + u(20), u(30), u(25), u(25)));

  const std::string market = NSString::stringWithFormat("%@:%@%@", NSLocalizedString("m_marketPrice"), goods.price,
                                                        NSLocalizedString("m_unitary"));
  marketPrice_->setText(market);
  // It ends before the button (a long price is cut at its end).
  const CGFloat marketX = priceWidth + u(55);
  // Takes half the screen or the room left before the button, whichever is less, and never a
  // negative width. With one point to the unit on a 375-point screen the button starts at 210: a
  // price 50 wide gives marketX 105 and a width of 101, while one 160 wide leaves nothing and
  // gives 0.
  const CGFloat marketWidth =
      std::max<CGFloat>(0, std::min<CGFloat>(W * 0.5, immediateExchange_->frame().origin.x - 4 - marketX));
  marketPrice_->setFrame(CGRectMake(marketX, u(33), marketWidth, u(17)));
  // The strike line crosses the text from one point before to one point after.
  const CGFloat marketTextWidth = std::min<CGFloat>(NSStringHelper::autoLayoutWidthWithFontSize(market, 14), marketWidth);
  horizontalLine_->setFrame(CGRectMake(-1, u(17) / 2, marketTextWidth + 2, 1));

  // A balance equal to the price is enough. With 80 points against a price of 100 the title tells
  // of missing points, but with no stock either, the stock message stays.
  if (NSString::integerValue(zPoint_) < NSString::integerValue(goods.zpoint)) {
    setButtonUsable(false, stock < 1 ? "m_Goods_not_Enough" : "m_Z_Notenough");
  }

  goodsNameDescribe_->setText(goods.title);
  goodsAboutDescrib_->setText(goods.desc);
  exchangeProcessDescribe_->setText(goods.process);
  attentionMatterDescribe_->setText(goods.notice);
  // Comes last, since the heights are measured from the texts just set.
  layoutTexts();
}

// Stock and balance have been weighed by reloadUI, which decides whether the button takes touches.
// Outside a navigation controller there is nowhere to push, so the tap is just logged.
void ZVGoodsDetailedVC::buttonDidSelect(UIButton*) {
  ZVLog("exchange of goods %@", productID_.value_or(""));
  if (!navigationController()) return;
  auto confirm = std::make_shared<ZVConfirmOrderVC>();
  confirm->setProductId(productID_);
  confirm->setRecordType(0);
  navigationController()->pushViewController(confirm, true);
}
