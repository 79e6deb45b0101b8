/*
 * Runs a prize wheel whose outcome the server decides before the wheel moves. A tap leads through
 * prepareLottery, drawWithKey and drawAnswered to _turnTableStartWith, and the end of the spin
 * opens the result popup. drawing_ is set at the tap and must be cleared by drawFailed on every
 * way out, good or bad, or no further draw can start. lastResult_ carries the outcome from the
 * answer to the popup and its receive button, while prizeModel_ keeps the record of the latest
 * win.
 */
#include "mall/ZVLotteryVC.h"

#include <cmath>
#include <numbers>

#include "api/ZVHttpRequest.h"
#include "common/NSString+Helper.h"
#include "common/ZVHelper.h"
#include "mall/ZVConfirmOrderVC.h"
#include "mall/ZVDrawHomePageModel.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVPrizeModel.h"
#include "mall/ZVWinningRecordVC.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/network/UIImageView+WebImage.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAMediaTimingFunction.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/NSMutableAttributedString+colourSetting.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"

using ZVMallStyle::grey;
using ZVMallStyle::u;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The back's picture: the ring in its upper square, the stand below it.
constexpr double kBackHeightRatio = 1.12;
// The face inside the ring.
constexpr double kFaceRatio = 0.84;

// The corner radius of 20 is half the height of 40 that popLotteryResult gives these buttons, so
// their ends are half circles. The frame is left to that method.
std::shared_ptr<UIButton> roundButton(const std::string& title, const std::shared_ptr<UIColor>& fill,
                                      const std::shared_ptr<UIColor>& text) {
  auto button = std::make_shared<UIButton>();
  button->setTitle(title, UIControlStateNormal);
  button->setTitleColor(text, UIControlStateNormal);
  button->setBackgroundColor(fill);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  button->layer()->setCornerRadius(20);
  return button;
}

}  // namespace

ZVLotteryVC::ZVLotteryVC() = default;
ZVLotteryVC::~ZVLotteryVC() = default;

// Gives a typed shared pointer to this screen, from which the callbacks take their weak pointers.
std::shared_ptr<ZVLotteryVC> ZVLotteryVC::me() { return std::static_pointer_cast<ZVLotteryVC>(self()); }

// The digit and length checks come before stoi, so it can neither throw on bad text nor overflow.
// "3" and "03" give 3; "8", "12", "-1" and an empty id give 0. Slot 0 is also where drawAnswered
// sends a miss.
int ZVLotteryVC::slotForPrize(const std::string& prizeId) {
  if (prizeId.empty() || prizeId.size() > 2 || prizeId.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int slot = std::stoi(prizeId);
  return slot < kSlots ? slot : 0;
}

// Slot 2 gives (8 - 2) % 8 = 6 steps of 45 degrees, so 270 degrees. The outer remainder turns the
// 8 steps of slot 0 into 0, keeping results for valid slots from 0 up to but not including a full
// turn.
double ZVLotteryVC::restAngleForSlot(int slot) {
  // Slot k is centred k slots clockwise from the top: turning the face back
  // by as much brings it under the pointer.
  return static_cast<double>((kSlots - slot % kSlots) % kSlots) * kTwoPi / kSlots;
}

void ZVLotteryVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("m_lottery"));
  view()->setBackgroundColor(UIColor::whiteColor());
  // This request object is a member used for the draw itself; the key and home page calls each
  // make a temporary one.
  httpRequest_ = ZVHttpRequest::init();
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();

  totalScrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 64, W, H - 64));
  totalScrollView_->setBackgroundColor(ZVStyle::brandTeal());
  totalScrollView_->setAlwaysBounceVertical(true);
  view()->addSubview(totalScrollView_);

  recordsButton_ = std::make_shared<UIButton>();
  recordsButton_->setTitle(NSLocalizedString("m_my_prizes"), UIControlStateNormal);
  recordsButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  recordsButton_->titleLabel()->setFont(UIFont::systemFontOfSize(14));
  // Measured at the title's own font size, with 24 added for space at the sides. The balance label
  // below takes what is left of the row, so a longer translation narrows it.
  const CGFloat recordsWidth = NSStringHelper::autoLayoutWidthWithFontSize(NSLocalizedString("m_my_prizes"), 14) + 24;
  recordsButton_->setFrame(CGRectMake(W - recordsWidth - u(10), u(18), recordsWidth, 30));
  recordsButton_->layer()->setCornerRadius(15);
  recordsButton_->layer()->setBorderWidth(1);
  recordsButton_->layer()->setBorderColor(UIColor::colorWithWhite(1, 0.7)->CGColor());
  recordsButton_->setTag(kRecordsTag);
  recordsButton_->addTarget(this, [this](UIControl* s) { didselected(static_cast<UIButton*>(s)); },
                            UIControlEventTouchUpInside);
  totalScrollView_->addSubview(recordsButton_);

  myZpoint_ = std::make_shared<UILabel>(CGRectMake(u(20), u(18), W - recordsWidth - u(40), 30));
  myZpoint_->setTextColor(UIColor::whiteColor());
  myZpoint_->setFont(UIFont::systemFontOfSize(15));
  // A long balance text shrinks to fit, down to 0.7 of size 15, which is 10.5.
  myZpoint_->setAdjustsFontSizeToFitWidth(true);
  myZpoint_->setMinimumScaleFactor(0.7);
  totalScrollView_->addSubview(myZpoint_);

  const CGFloat side = W - u(80);
  const CGFloat top = u(18) + 30 + u(30);
  turnTableBackImage_ = std::make_shared<UIImageView>(CGRectMake((W - side) / 2, top, side, side * kBackHeightRatio));
  turnTableBackImage_->setImage(UIImage::imageNamed("turntable_back"));
  totalScrollView_->addSubview(turnTableBackImage_);
  const CGFloat face = side * kFaceRatio;
  // The centre is half of side below the top, not half of the picture's height, because the stand
  // makes the picture taller than the ring. With side 300 the picture is 336 high, the face 252
  // wide, and the centre 150 down.
  const CGPoint centre = CGPointMake(W / 2, top + side / 2);
  turnTableImageView_ = std::make_shared<UIImageView>(CGRectMake(0, 0, face, face));
  turnTableImageView_->setCenter(centre);
  totalScrollView_->addSubview(turnTableImageView_);
  // The address saved by homeArrived on an earlier visit lets the face load before the new reply.
  // On a first visit nothing is stored and the face waits for the reply.
  const std::string storedFace = NSUserDefaults::standardUserDefaults()->stringForKey(kTurnTableImageKey);
  if (!storedFace.empty()) UIImageViewWebImage::setImageWithURL(turnTableImageView_, storedFace, nullptr);

  // The pointer: an arrow whose circle sits on the face's centre.
  const CGFloat p = side * 0.28;
  // With side 300, p is 84: the button is 84 wide and 109.2 high and begins 67.2 above the centre.
  // It is added after the face, so it stays on top and does not turn with it.
  PointerBtn_ = std::make_shared<UIButton>(CGRectMake(centre.x - p / 2, centre.y - p * 0.8, p, p * 1.3));
  PointerBtn_->setBackgroundImage(UIImage::imageNamed("turntable_pointer"), UIControlStateNormal);
  PointerBtn_->setTitle(NSLocalizedString("m_draw"), UIControlStateNormal);
  PointerBtn_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  PointerBtn_->titleLabel()->setFont(UIFont::fontWithName("Helvetica-Bold", std::round(p * 0.2)));
  // The top inset leaves the title the space from 0.3 to 1.3 of p, whose middle, 0.8 of p, is
  // exactly the face's centre. Changing the frame's factors means changing this one too.
  PointerBtn_->setTitleEdgeInsets({p * 0.3, 0, 0, 0});
  PointerBtn_->setTag(kPointerTag);
  PointerBtn_->addTarget(this, [this](UIControl* s) { didselected(static_cast<UIButton*>(s)); },
                         UIControlEventTouchUpInside);
  totalScrollView_->addSubview(PointerBtn_);

  lotteryRuleBackgroundView_ = std::make_shared<UIView>();
  lotteryRuleBackgroundView_->setBackgroundColor(UIColor::whiteColor());
  totalScrollView_->addSubview(lotteryRuleBackgroundView_);
  lotteryTitleLabel_ = std::make_shared<UILabel>(CGRectMake(u(20), u(20), W - u(40), 24));
  lotteryTitleLabel_->setText(NSLocalizedString("m_lottery_rules"));
  lotteryTitleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
  lotteryTitleLabel_->setTextColor(grey(51));
  lotteryRuleBackgroundView_->addSubview(lotteryTitleLabel_);
  lotteryDetailedLabel_ = std::make_shared<UILabel>();
  lotteryDetailedLabel_->setNumberOfLines(0);
  lotteryDetailedLabel_->setFont(UIFont::systemFontOfSize(14));
  lotteryDetailedLabel_->setTextColor(grey(102));
  lotteryRuleBackgroundView_->addSubview(lotteryDetailedLabel_);
  // Gives the rules panel a frame and the page a content size before any reply. It reads the
  // frames of the back picture and the title label, so it has to follow their creation.
  reloadLotteryRuleWithStr("");
  // Builds the popup without showing it; popLotteryResult attaches it to the view.
  initPopLottery();
}

// Creates the popup once, for reuse by every draw. The two buttons get no frame here, because
// their layout depends on whether the draw was won.
void ZVLotteryVC::initPopLottery() {
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  backGroundImageView_ = std::make_shared<UIImageView>(CGRectMake(0, 0, W, H));
  backGroundImageView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
  // Image views ignore touches by default, so both the backdrop and the card must switch
  // interaction on for the tap and the buttons to work.
  backGroundImageView_->setUserInteractionEnabled(true);
  auto tap = std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer* recognizer) {
    // Only a tap beside the card closes it.
    const CGPoint at = recognizer->locationInView(grayBackGroundImageView_);
    if (!CGRectContainsPoint(grayBackGroundImageView_->bounds(), at)) backGroundTap(nullptr);
  });
  backGroundImageView_->addGestureRecognizer(tap);

  // Keeps at least 30 free on each side: a screen 320 wide gets a card of 260, one 375 wide gets
  // the full 300.
  const CGFloat cardWidth = std::min<CGFloat>(300, W - 60);
  const CGFloat cardHeight = 330;
  grayBackGroundImageView_ = std::make_shared<UIImageView>(
      CGRectMake((W - cardWidth) / 2, (H - cardHeight) / 2 - 20, cardWidth, cardHeight));
  grayBackGroundImageView_->setBackgroundColor(UIColor::whiteColor());
  grayBackGroundImageView_->layer()->setCornerRadius(12);
  grayBackGroundImageView_->setUserInteractionEnabled(true);
  backGroundImageView_->addSubview(grayBackGroundImageView_);

  prizeImageView_ = std::make_shared<UIImageView>(CGRectMake((cardWidth - 130) / 2, 28, 130, 130));
  grayBackGroundImageView_->addSubview(prizeImageView_);
  prizeNameLabel_ = std::make_shared<UILabel>(CGRectMake(20, 172, cardWidth - 40, 72));
  prizeNameLabel_->setNumberOfLines(3);
  prizeNameLabel_->setTextAlignment(NSTextAlignment::Center);
  grayBackGroundImageView_->addSubview(prizeNameLabel_);

  againBtn_ = roundButton(NSLocalizedString("m_draw_again"), UIColor::whiteColor(), ZVMallStyle::orange());
  againBtn_->layer()->setBorderWidth(1);
  againBtn_->layer()->setBorderColor(ZVMallStyle::orange()->CGColor());
  // The button passes itself as sender, which is how backGroundTap tells "draw again" from a tap
  // beside the card, where the sender is null.
  againBtn_->addTarget(this, [this](UIControl* s) { backGroundTap(static_cast<UIButton*>(s)); },
                       UIControlEventTouchUpInside);
  grayBackGroundImageView_->addSubview(againBtn_);
  receiveBtn_ = roundButton(NSLocalizedString("m_receive"), ZVMallStyle::orange(), UIColor::whiteColor());
  receiveBtn_->setTag(kReceiveTag);
  receiveBtn_->addTarget(this, [this](UIControl* s) { didselected(static_cast<UIButton*>(s)); },
                         UIControlEventTouchUpInside);
  grayBackGroundImageView_->addSubview(receiveBtn_);
}

// Asks for the home page at every appearance, so the balance is also renewed on coming back from
// the records or confirm screen.
void ZVLotteryVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  ZVProgressHUD::show();
  std::weak_ptr<ZVLotteryVC> weak = me();
  ZVHttpRequest().drawHomePagesuccess(
      [weak](const std::shared_ptr<ZVDrawHomePageModel>& page) {
        if (auto screen = weak.lock()) screen->homeArrived(page);
      },
      [](const NSError&) { ZVProgressHUD::dismiss(); });
}

void ZVLotteryVC::homeArrived(const std::shared_ptr<ZVDrawHomePageModel>& page) {
  ZVProgressHUD::dismiss();
  reloadLotteryRuleWithStr(page->rules);
  // Despite its name, pointerimg goes onto the turning face; PointerBtn_ keeps its built-in
  // picture.
  UIImageViewWebImage::setImageWithURL(turnTableImageView_, page->pointerimg, nullptr);
  NSUserDefaults::standardUserDefaults()->setObject(page->pointerimg, kTurnTableImageKey);
  // Kept because drawAnswered takes only the new balance from the draw's answer and needs the cost
  // again to rewrite the label.
  everyTimeNeedPoint_ = page->need_point;
  reloadPointWithHavePoint(page->my_zpoint, page->need_point);
}

void ZVLotteryVC::reloadLotteryRuleWithStr(const std::string& rules) {
  const CGFloat W = ZVMallStyle::screenWidth();
  // Font size and width must match the label's own, or the measured height would cut the text off
  // or leave a gap.
  const double h = NSStringHelper::autoLayoutHeightWithFontSize(rules, 14, static_cast<int>(W - u(40)));
  lotteryDetailedLabel_->setText(rules);
  lotteryDetailedLabel_->setFrame(CGRectMake(u(20), CGRectGetMaxY(lotteryTitleLabel_->frame()) + u(20), W - u(40), h));
  lotteryRuleBackgroundView_->setFrame(CGRectMake(0, CGRectGetMaxY(turnTableBackImage_->frame()), W,
                                                  CGRectGetMaxY(lotteryDetailedLabel_->frame()) + u(30)));
  // The page reaches at least to the bottom of the screen, in white.
  const CGFloat bottom = std::max(CGRectGetMaxY(lotteryRuleBackgroundView_->frame()), totalScrollView_->bounds().size.height);
  // Stretches the panel downwards only. If it starts at 500 and its text ends at 560 in a scroll
  // view 603 high, it becomes 103 high and the content size 603; longer rules keep their own
  // height and make the page scroll.
  CGRect area = lotteryRuleBackgroundView_->frame();
  area.size.height = bottom - area.origin.y;
  lotteryRuleBackgroundView_->setFrame(area);
  totalScrollView_->setContentSize(CGSizeMake(W, CGRectGetMaxY(lotteryRuleBackgroundView_->frame())));
}

// Empty figures are shown as "0". The translated format receives the balance first and the cost of
// a draw second.
void ZVLotteryVC::reloadPointWithHavePoint(const std::string& have, const std::string& andNeedPoint) {
  myZpoint_->setText(NSString::stringWithFormat(NSLocalizedString("m_lottery_points"), have.empty() ? "0" : have,
                                                andNeedPoint.empty() ? "0" : andNeedPoint));
}

void ZVLotteryVC::didselected(UIButton* sender) {
  if (!sender) return;
  switch (sender->tag()) {
    case kPointerTag:
      prepareLottery();
      break;
    case kRecordsTag:
      if (navigationController()) navigationController()->pushViewController(std::make_shared<ZVWinningRecordVC>(), true);
      break;
    // prizeModel_ is not cleared by a later miss, so having one is not proof of a current win. The
    // tag in lastResult_, replaced at each spin, decides.
    case kReceiveTag: {
      // Only the win this popup shows is received here.
      if (lastResult_.value("tag", "") != kWinTag || !prizeModel_ || !navigationController()) return;
      // Closed before the push, so the popup is not still lying over the wheel when the user comes
      // back.
      closePopup();
      auto confirm = std::make_shared<ZVConfirmOrderVC>();
      confirm->setRecordType(1);
      confirm->setProductId(prizeModel_->product_id);
      confirm->setRecordId(prizeModel_->record_id);
      confirm->setIsFromPrizeVC(true);
      navigationController()->pushViewController(confirm, true);
      break;
    }
    default:
      break;
  }
}

// Closes in either case and draws again only for the again button. By the time that button can be
// tapped spinEnded has cleared drawing_, so prepareLottery does not turn the new draw away.
void ZVLotteryVC::backGroundTap(UIView* sender) {
  closePopup();
  if (sender && sender == againBtn_.get()) prepareLottery();
}

// Only detaches the popup; the member still owns it, ready for the next result.
void ZVLotteryVC::closePopup() { backGroundImageView_->removeFromSuperview(); }

void ZVLotteryVC::prepareLottery() {
  if (drawing_) return;  // one draw at a time, however quick the taps
  // The flag is the real guard. Disabling PointerBtn_ alone would not stop the popup's again
  // button, which calls prepareLottery without it.
  drawing_ = true;
  PointerBtn_->setUserInteractionEnabled(false);
  ZVProgressHUD::show();
  std::weak_ptr<ZVLotteryVC> weak = me();
  ZVHttpRequest().getServerKeySuccess(
      [weak](const nlohmann::json& key) {
        auto screen = weak.lock();
        if (!screen) return;
        // A reply that is not a non-empty string ends the draw here, before anything is signed or
        // sent.
        if (!key.is_string() || key.get<std::string>().empty()) {
          ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_network_error"));
          screen->drawFailed();
          return;
        }
        screen->drawWithKey(key.get<std::string>());
      },
      [weak](const NSError& error) {
        // A refusal shows its desc; don't take it away.
        if (error.domain() != ZVHttpRequestErrorDomain) ZVProgressHUD::dismiss();
        if (auto screen = weak.lock()) screen->drawFailed();
      });
}

// Second step of a draw: signs the key and sends it. No signed key is treated as not being logged
// in, and the draw ends without a request.
void ZVLotteryVC::drawWithKey(const std::string& serverKey) {
  const auto signedKey = ZVHelper::lotteryWithServerKey(serverKey);
  if (!signedKey) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("t_not_login"));
    drawFailed();
    return;
  }
  std::weak_ptr<ZVLotteryVC> weak = me();
  httpRequest_->lotteryActivityWithKey(
      *signedKey,
      [weak](const std::shared_ptr<ZVPrizeModel>& prize) {
        if (auto screen = weak.lock()) screen->drawAnswered(prize);
      },
      [weak](const NSError& error) {
        // Follows the same rule as the key request: an error from the request layer's own domain
        // leaves its message up, any other just removes the progress display.
        if (error.domain() != ZVHttpRequestErrorDomain) ZVProgressHUD::dismiss();
        if (auto screen = weak.lock()) screen->drawFailed();
      });
}

void ZVLotteryVC::drawAnswered(const std::shared_ptr<ZVPrizeModel>& prize) {
  ZVProgressHUD::dismiss();
  // These two codes show the server's text and end the draw with no spin, leaving the balance
  // label and prizeModel_ as they were.
  if (prize->code == 4 || prize->code == 5) {
    ZVProgressHUD::showErrorWithStatus(prize->desc);
    drawFailed();
    return;
  }
  reloadPointWithHavePoint(prize->my_zpoint, everyTimeNeedPoint_);
  // The shop shows the balance the draw left.
  if (!prize->my_zpoint.empty()) {
    // An empty balance is not written, so the stored figure stays.
    NSUserDefaults::standardUserDefaults()->setObject(prize->my_zpoint, ZVHttpRequest::kOwnedZpointKey);
  }
  // Only code 1 is a win, stopping at the slot named by pointer_id. Every other code that gets
  // this far still spins, but as a miss that stops at slot 0.
  if (prize->code == 1) {
    prizeModel_ = prize;
    _turnTableStartWith({{"prizeId", prize->pointer_id}, {"desc", prize->desc}, {"tag", kWinTag}, {"img", prize->pointerimg}});
  } else {
    _turnTableStartWith({{"prizeId", "0"}, {"desc", prize->desc}, {"tag", kMissTag}, {"img", prize->pointerimg}});
  }
}

// Ends a draw whatever its outcome: spinEnded calls it after a completed spin too. It undoes
// exactly the two locks prepareLottery sets.
void ZVLotteryVC::drawFailed() {
  drawing_ = false;
  PointerBtn_->setUserInteractionEnabled(true);
}

// Turns the face clockwise by five full turns plus the distance to the new slot. From slot 2 at
// 270 degrees to slot 3 at 225, forward is -45, raised to 315, so the spin runs from 270 to 2385,
// which is 225 after whole turns. Landing on the same slot again makes forward 0 and gives exactly
// five turns.
void ZVLotteryVC::_turnTableStartWith(const nlohmann::json& result) {
  lastResult_ = result.is_object() ? result : nlohmann::json::object();
  const double rest = restAngleForSlot(slotForPrize(lastResult_.value("prizeId", "0")));
  double forward = std::fmod(rest - faceAngle_, kTwoPi);
  // fmod keeps the sign of its first argument, so a smaller target angle gives a negative
  // distance; without this the wheel would make less than its five turns.
  if (forward < 0) forward += kTwoPi;
  const double from = faceAngle_;
  const double to = faceAngle_ + kTurns * kTwoPi + forward;
  // Stores the reduced angle instead of to, so the value does not grow from draw to draw. Both
  // ends of the spin are computed above, while the old angle is still there.
  faceAngle_ = rest;

  animation_ = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  animation_->setFromValue(from);
  animation_->setToValue(to);
  animation_->setDuration(kSpinDuration);
  animation_->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
  std::weak_ptr<ZVLotteryVC> weak = me();
  // The screen holds animation_, so a strong capture here would make the two keep each other
  // alive. The flag passed in is ignored: spinEnded runs whatever it says.
  animation_->completion = [weak](bool) {
    if (auto screen = weak.lock()) screen->spinEnded();
  };
  // The face rests where the spin ends.
  turnTableImageView_->setTransform(CGAffineTransformMakeRotation(rest));
  // The animation only covers the layer's own transform while it runs. With that already set to
  // the resting angle, the face does not jump back when the animation is removed.
  turnTableImageView_->layer()->addAnimation(animation_, "spin");
}

void ZVLotteryVC::spinEnded() {
  popLotteryResult();
  drawFailed();  // the pointer is free again
}

// Fills the popup from lastResult_ and shows it. A win puts the prize text into a translated
// sentence and has that part picked out in orange; a miss shows the server's text alone in grey.
void ZVLotteryVC::popLotteryResult() {
  const bool win = lastResult_.value("tag", "") == kWinTag;
  const std::string desc = lastResult_.value("desc", "");
  const std::string img = lastResult_.value("img", "");
  UIImageViewWebImage::setImageWithURL(prizeImageView_, img, UIImage::imageNamed(win ? ZVMallStyle::kGoodsPlaceholder : "lottery_miss"));
  if (win) {
    const std::string text = NSString::stringWithFormat(NSLocalizedString("m_lottery_win"), desc);
    wholeAttributedStr_ =
        NSMutableAttributedStringColourSetting::onceChangeColourString(text, desc, ZVMallStyle::orange(), 18, false);
  } else {
    wholeAttributedStr_ = std::make_shared<NSMutableAttributedString>(
        desc, NSAttributes{{NSFontAttributeName, UIFont::systemFontOfSize(18)}, {NSForegroundColorAttributeName, grey(51)}});
  }
  prizeNameLabel_->setAttributedText(wholeAttributedStr_);
  const CGFloat cardWidth = grayBackGroundImageView_->bounds().size.width;
  // The buttons end at 302 in a card 330 high, leaving the same 28 below them as above the
  // picture.
  const CGFloat y = 262, h = 40;
  receiveBtn_->setHidden(!win);
  if (win) {
    // Three gaps of 20 are taken off before halving: a card of 300 gives two buttons of 120, at 20
    // and at 160.
    const CGFloat w = (cardWidth - 60) / 2;
    againBtn_->setFrame(CGRectMake(20, y, w, h));
    receiveBtn_->setFrame(CGRectMake(40 + w, y, w, h));
  } else {
    // With no prize to receive, the single button is centred with 40 on each side, 220 wide in a
    // card of 300.
    againBtn_->setFrame(CGRectMake(40, y, cardWidth - 80, h));
  }
  // Added last and to the screen's view, not the scroll view, so it covers the page and does not
  // scroll with it.
  view()->addSubview(backGroundImageView_);
}
