/*
 * Lays out the shop grid's header from top to bottom and turns taps on it into callbacks. The
 * constructor places the balance box, the banner and the caption band at fixed offsets, nearly all
 * scaled by u(), across the screen's width. The tappable parts carry tags and share one handler,
 * TapGestureDidSelecd, which reads the tag of the tapped view to choose the block to call. Text
 * widths are measured first, because icons and dashed lines are placed around the localized
 * captions.
 */
#include "mall/ZVCollectionHeadView.h"

#include <algorithm>

#include "common/NSString+Helper.h"
#include "common/ZVLog.h"
#include "mall/ZVMallStyle.h"
#include "platform/quartz/CALayer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/quartz/CGPath.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

using ZVMallStyle::grey;
using ZVMallStyle::u;

namespace {

std::shared_ptr<UILabel> captionLabel(CGRect frame, const std::string& text, NSTextAlignment alignment, CGFloat size,
                                      int greyLevel) {
  auto label = std::make_shared<UILabel>(frame);
  label->setText(text);
  label->setTextAlignment(alignment);
  label->setFont(UIFont::systemFontOfSize(size));
  label->setTextColor(grey(greyLevel));
  return label;
}

}  // namespace

ZVCollectionHeadView::ZVCollectionHeadView(CGRect) {
  const CGFloat W = ZVMallStyle::screenWidth();
  // The parts add up to this height in units: box 20 to 70, banner 90 to 340, band 360 to 406.
  // Moving one means changing the others and this total.
  setFrame(CGRectMake(0, 0, W, u(406)));
  setBackgroundColor(UIColor::whiteColor());
  buildBalanceBox();

  advertImageView_ = std::make_shared<UIImageView>(CGRectMake(u(20), u(90), W - u(40), u(250)));
  advertImageView_->setBackgroundColor(ZVMallStyle::orange());
  advertImageView_->setImage(UIImage::imageNamed("shop_enter_banner"));
  // Image views ignore touches by default, so without this the recognizer below would get none.
  advertImageView_->setUserInteractionEnabled(true);
  advertImageView_->setTag(kBannerTag);
  advertImageView_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(
      [this](UIGestureRecognizer* tap) { TapGestureDidSelecd(tap); }));
  addSubview(advertImageView_);

  buildCaptionBand();
}

void ZVCollectionHeadView::buildBalanceBox() {
  const CGFloat W = ZVMallStyle::screenWidth();
  topView_ = std::make_shared<UIView>(CGRectMake(u(20), u(20), W - u(40), u(50)));
  topView_->layer()->setCornerRadius(6);
  topView_->layer()->setBorderWidth(1);
  topView_->layer()->setBorderColor(grey(204)->CGColor());
  addSubview(topView_);
  const CGFloat boxWidth = topView_->frame().size.width;
  const CGFloat h = boxWidth / 2;
  // One closure serves both areas; the tag set on each tells them apart.
  auto tapped = [this](UIGestureRecognizer* tap) { TapGestureDidSelecd(tap); };

  // Left half: the coin and "Points" meet the balance in its middle.
  balanceArea_ = std::make_shared<UIView>(CGRectMake(0, 0, h, u(50)));
  balanceArea_->setTag(kBalanceTag);
  balanceArea_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(tapped));
  topView_->addSubview(balanceArea_);
  const std::string caption = NSLocalizedString("m_ZMoney");
  balanceArea_->addSubview(captionLabel(CGRectMake(0, u(10), h * 0.5 - u(10), u(30)), caption, NSTextAlignment::Right, 15, 76));
  const CGFloat captionWidth = NSStringHelper::autoLayoutWidthWithFontSize(caption, 15);
  // Placed from the middle of the half backwards: the caption ends 10 units before it, and the
  // coin ends 5 units before the caption. At one point per unit, with a half 160 wide and a
  // caption 40 wide, the caption spans 30 to 70 and the coin 2 to 25.
  coinView_ = std::make_shared<UIImageView>(CGRectMake(h * 0.5 - u(38) - captionWidth, u(13.5), u(23), u(23)));
  coinView_->setImage(UIImage::imageNamed(ZVMallStyle::kCoinImage));
  balanceArea_->addSubview(coinView_);
  restLabel_ = std::make_shared<UILabel>(CGRectMake(h * 0.5, u(10), h * 0.5, u(30)));
  restLabel_->setTextColor(ZVMallStyle::orange());
  restLabel_->setFont(UIFont::fontWithName("Helvetica-Bold", 15));
  balanceArea_->addSubview(restLabel_);

  // Right half: the record icon and "Exchange records", centred at three
  // quarters of the box.
  const std::string records = NSLocalizedString("m_ConvertReord");
  const CGFloat recordsWidth = NSStringHelper::autoLayoutWidthWithFontSize(records, 15);
  // The icon's 23 units, a gap of 7 and 3 to spare. The area is only as wide as its content, so
  // taps elsewhere in the right half do not reach it.
  const CGFloat areaWidth = recordsWidth + u(33);
  recordArea_ = std::make_shared<UIView>(CGRectMake(boxWidth * 0.75 - areaWidth / 2, 0, areaWidth, u(50)));
  recordArea_->setTag(kRecordTag);
  recordArea_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(tapped));
  topView_->addSubview(recordArea_);
  auto icon = std::make_shared<UIImageView>(CGRectMake(0, u(13.5), u(23), u(23)));
  icon->setImage(UIImage::imageNamed("record"));
  recordArea_->addSubview(icon);
  recordArea_->addSubview(captionLabel(CGRectMake(u(30), u(10), recordsWidth, u(30)), records, NSTextAlignment::Right, 15, 76));

  // Added to the header and not to the box, so it uses the header's coordinates: 20 units down and
  // 50 high, just like the box. The box has equal side margins, so W * 0.5 is its middle too.
  auto divider = std::make_shared<UIView>(CGRectMake(W * 0.5, u(20), 1, u(50)));
  divider->setBackgroundColor(grey(204));
  addSubview(divider);
}

void ZVCollectionHeadView::buildCaptionBand() {
  const CGFloat W = ZVMallStyle::screenWidth();
  auto band = std::make_shared<UIView>(CGRectMake(0, u(360), W, u(46)));
  band->setBackgroundColor(grey(238));
  addSubview(band);
  auto line = std::make_shared<UIView>(CGRectMake(0, u(46) - 1, W, 1));
  line->setBackgroundColor(grey(190));
  band->addSubview(line);

  const std::string caption = NSLocalizedString("m_exchangeArea");
  const CGFloat half = NSStringHelper::autoLayoutWidthWithFontSize(caption, 16) / 2;
  // 20 units high, but never less than the 16-point caption needs.
  const CGFloat captionHeight = std::max<CGFloat>(u(20), 20);
  band->addSubview(captionLabel(CGRectMake(W / 2 - half - u(20), (u(46) - captionHeight) / 2, 2 * half + u(40), captionHeight),
                                caption, NSTextAlignment::Center, 16, 101));
  // What is left on each side after a 20-unit margin, a 20-unit gap and half the caption. At one
  // point per unit, W = 320 and a caption 80 wide give 160 - 40 - 40 = 80: the dashes run from 20
  // to 100 and from 220 to 300, with the caption's label exactly between.
  const CGFloat length = W * 0.5 - u(40) - half;
  band->addSubview(dashedLine(u(20), length));
  band->addSubview(dashedLine(W * 0.5 + half + u(20), length));
}

std::shared_ptr<UIView> ZVCollectionHeadView::dashedLine(CGFloat x, CGFloat length) const {
  // A long caption can make the length negative; it is then drawn as zero. The 23 units down are
  // half of the band's 46.
  auto view = std::make_shared<UIView>(CGRectMake(x, u(23), std::max<CGFloat>(0, length), 1));
  auto dashes = std::make_shared<CAShapeLayer>();
  auto path = CGPathCreateMutable();
  // A stroke spreads evenly about its path, so a 1-point line at 0.5 fills the view's single point
  // of height.
  CGPathMoveToPoint(path, nullptr, 0, 0.5);
  CGPathAddLineToPoint(path, nullptr, std::max<CGFloat>(0, length), 0.5);
  dashes->setPath(path);
  dashes->setStrokeColor(grey(172)->CGColor());
  dashes->setLineWidth(1);
  dashes->setLineDashPattern({4, 2});  // a 4-point dash every 6 points
  view->layer()->addSublayer(dashes);
  return view;
}

// Sends the banner to its own block and both box areas to gestureBlock with their tag. A null
// recognizer, a missing view, an unknown tag or an unset block ends in nothing.
void ZVCollectionHeadView::TapGestureDidSelecd(UIGestureRecognizer* tap) {
  auto view = tap ? tap->view() : nullptr;
  if (!view) return;
  const int64_t tag = view->tag();
  if (tag == kBannerTag) {
    if (advertImageGestureBlock) advertImageGestureBlock();
  } else if (tag == kRecordTag || tag == kBalanceTag) {
    ZVLog("shop header tapped: %ld", static_cast<long>(tag));
    if (gestureBlock) gestureBlock(tag);
  }
}
