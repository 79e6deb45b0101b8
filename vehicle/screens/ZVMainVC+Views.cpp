// The dashboard's views and where they sit.
#include <algorithm>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UITableView.h"
#include "ui/ZVSimpleGauge.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVBackgroundCameraView.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVSettingChoices.h"

namespace {

using ZVStyle::rgb;

// Many callers pass CGRectZero here and leave the place to layoutLabels.
std::shared_ptr<UILabel> label(CGRect frame, CGFloat size, const std::shared_ptr<UIColor>& colour,
                               NSTextAlignment alignment = NSTextAlignmentCenter, bool bold = false) {
  auto l = std::make_shared<UILabel>(frame);
  l->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
  l->setTextColor(colour);
  l->setTextAlignment(alignment);
  return l;
}

// Without a selected image the button gets just its normal one; the speed-limit button passes
// both, so its selected state can be seen.
std::shared_ptr<UIButton> iconButton(CGRect frame, const char* image, const char* selected = nullptr) {
  auto b = std::make_shared<UIButton>(frame);
  b->setImage(UIImage::imageNamed(image), UIControlStateNormal);
  if (selected) b->setImage(UIImage::imageNamed(selected), UIControlStateSelected);
  return b;
}

// Where the bar under the navigation bar starts; the ring's size keeps clear of it too.
constexpr CGFloat kBarBottom = 64;
// The speed digits: two large ones, the point and a smaller tenths digit.
constexpr CGFloat kDigitW = 46, kDigitH = 74, kTenthW = 28, kTenthH = 45;
// Between the tenths digit and the unit beside it.
constexpr CGFloat kUnitGap = 0;

}  // namespace

// The order sets what covers what, since a later subview lies above an earlier one: background,
// camera, ring, digits, labels and buttons, then the table. The layout steps come last because
// they read the ring's frame and the digit and label views, which must exist by then.
void ZVMainVC::buildViews() {
  auto root = view();
  const CGRect b = root->bounds();
  backgroundImg_ = std::make_shared<UIImageView>(b);
  backgroundImg_->setImage(UIImage::imageNamed("background_img"));
  backgroundImg_->setContentMode(UIViewContentModeScaleAspectFill);
  root->addSubview(backgroundImg_);
  backgroundCamera_ = std::make_shared<ZVBackgroundCameraView>(b, ZVBackgroundCameraView::kPositionBack, true);
  // The camera view lies over the background image, so it stays hidden until it is wanted.
  backgroundCamera_->setHidden(true);
  root->addSubview(backgroundCamera_);
  showGaugeView();
  buildDigits();
  buildLabels();
  buildTable();
  buildTip();
  layoutDigits();
  layoutLabels();
}

void ZVMainVC::showGaugeView() {
  const CGRect b = view()->bounds();
  // The ring fills the width but leaves room above and below it.
  const CGFloat side = std::min(b.size.width - 70, (b.size.height / 2 - kBarBottom - 50) * 2);
  // The ring is centred, so its side is twice the free height above the middle, or the width less
  // 70 if that is smaller. In a view of 375 by 667 that is min(305, 439) = 305; in one of 375 by
  // 480 the height decides, with min(305, 252) = 252.
  progressView_ = std::make_shared<::ZVProgressView>(CGRectMake(0, 0, side, side));
  progressView_->setCenter(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)));
  progressView_->setDelegate(std::static_pointer_cast<ZVMainVC>(self()));
  view()->addSubview(progressView_);
}

void ZVMainVC::buildDigits() {
  // The width is 92 + 12 + 28 + 4 = 136: large digits at 0 to 46 and 48 to 94, the point at 94 to
  // 106, the tenths at 106 to 134.
  ShowZVProgressViewNumber_ = std::make_shared<UIView>(CGRectMake(0, 0, 2 * kDigitW + 12 + kTenthW + 4, kDigitH));
  currentSpeed_l_ = std::make_shared<UIImageView>(CGRectMake(0, 0, kDigitW, kDigitH));
  currentSpeed_r_ = std::make_shared<UIImageView>(CGRectMake(kDigitW + 2, 0, kDigitW, kDigitH));
  currentSpeedlabPoint_ = label(CGRectMake(2 * kDigitW + 2, kDigitH - 30, 12, 28), 30, rgb(1, 220, 242));
  currentSpeedlabPoint_->setText(".");
  // Starting at 74 - 45 = 29 puts the smaller digit's foot level with that of the large ones.
  currentSpeedPoint_ =
      std::make_shared<UIImageView>(CGRectMake(2 * kDigitW + 14, kDigitH - kTenthH, kTenthW, kTenthH));
  // A zero image stands in each place, so the display reads 00.0 until a speed is set.
  for (const auto& d : {currentSpeed_l_, currentSpeed_r_, currentSpeedPoint_}) {
    d->setContentMode(UIViewContentModeScaleAspectFit);
    d->setImage(UIImage::imageNamed("digit_0"));
    ShowZVProgressViewNumber_->addSubview(d);
  }
  ShowZVProgressViewNumber_->addSubview(currentSpeedlabPoint_);
  // Just the size matters here; layoutUnitLabel sets the position.
  labUnit_ = label(CGRectMake(0, 0, 80, 18), 12, rgb(88, 113, 132));
  labUnit_->setText(ZVSpeedText::unit(ZVRobotAdaptor::isMile()));
  ShowZVProgressViewNumber_->addSubview(labUnit_);
  view()->addSubview(ShowZVProgressViewNumber_);
  // The handler holds the controller weakly: the controller owns the recogniser and its view, so a
  // strong capture would keep them all alive in a cycle.
  std::weak_ptr<UIViewController> weak = self();
  tap_ = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto me = std::dynamic_pointer_cast<ZVMainVC>(weak.lock())) me->tapActionOpenVideo();
  });
  ShowZVProgressViewNumber_->addGestureRecognizer(tap_);
}

// The same centre that TapDown returns the digits to, so the resting place has to be changed in
// both.
void ZVMainVC::layoutDigits() {
  ShowZVProgressViewNumber_->setCenter(view()->center());
  layoutUnitLabel();
}

// Beside: left-aligned just right of the tenths digit, its text low by the
// digits' foot. Under: centred below the digits. Both are set in the digits'
// own frame, so the label moves and scales with them.
CGPoint ZVMainVC::unitLabelCentre(bool beside) const {
  // The tenths digit's centre is (120, 51.5). Beside gives 134 + 0 + 40 = 174 across and 61.5
  // down; under gives 68 across and 91.5 down, so the 18-point label starts at 82.5, below the
  // digits' foot at 74. Both places reach outside the 136 by 74 container, which must therefore
  // not clip its subviews.
  const CGPoint tenths = currentSpeedPoint_->center();
  if (beside)
    return CGPointMake(CGRectGetMaxX(currentSpeedPoint_->frame()) + kUnitGap + labUnit_->bounds().size.width * 0.5,
                       tenths.y + 10);
  return CGPointMake(ShowZVProgressViewNumber_->bounds().size.width * 0.5, tenths.y + 40);
}

// Slid up there is no room under the digits (the table is there), so the
// unit goes beside them; a newer controller's layout has it there always.
void ZVMainVC::layoutUnitLabel() {
  const bool beside = is_MoveUp_ || usesNewLabelLayout();
  // Records the side in use. moveUnitLabel compares it with the side wanted and fades the label
  // across only when they differ, so it must change together with the position.
  unitBeside_ = beside;
  // The label is 80 points wide, wider than a short unit: centred text beside the digits would
  // stand away from them.
  labUnit_->setTextAlignment(beside ? NSTextAlignmentLeft : NSTextAlignmentCenter);
  labUnit_->setCenter(unitLabelCentre(beside));
}

// Creates the views and their handlers; those made with CGRectZero stay invisible until
// layoutLabels gives them a frame.
void ZVMainVC::buildLabels() {
  auto root = view();
  const CGFloat w = root->bounds().size.width;
  std::weak_ptr<UIViewController> weak = self();
  // Turns a member function into a button handler. The locked pointer keeps the controller alive
  // through the call, and get() is needed because shared_ptr has no ->* operator.
  auto action = [weak](void (ZVMainVC::*f)()) {
    return [weak, f](UIControl*) {
      if (auto me = std::dynamic_pointer_cast<ZVMainVC>(weak.lock())) (me.get()->*f)();
    };
  };

  // Under the bar: the vehicle's name and serial, the compass and the place.
  upView_ = std::make_shared<UIView>(CGRectMake(0, kBarBottom, w, 40));
  serialNumber_ = label(CGRectMake(16, 0, w / 2 - 16, 40), 12, UIColor::lightGrayColor(), NSTextAlignmentLeft);
  serialNumber_->setText(ZVRobotAdaptor::nameFromSerial(ZVRobotAdaptor::robotSerialNumber()));
  triangeView_ = std::make_shared<UIImageView>(CGRectMake(w - 38, 9, 22, 22));
  triangeView_->setImage(UIImage::imageNamed("ic_compass"));
  // It ends at w - 44, 6 points short of the compass, which starts at w - 38.
  locationName_ = label(CGRectMake(w / 2, 0, w / 2 - 44, 40), 12, UIColor::lightGrayColor(), NSTextAlignmentRight);
  // The casts give the list one element type, without which the loop's braces would not compile.
  for (const auto& v : {std::static_pointer_cast<UIView>(serialNumber_), std::static_pointer_cast<UIView>(triangeView_),
                        std::static_pointer_cast<UIView>(locationName_)})
    upView_->addSubview(v);
  root->addSubview(upView_);

  // Under the ring: the range on the left, the speed limit on the right.
  labremain_ = label(CGRectZero, 26, rgb(1, 220, 242), NSTextAlignmentCenter, true);
  // The range text carries its unit.
  labKm_ = label(CGRectZero, 12, rgb(88, 113, 132));
  // Both names hold the same label, so a change through either one shows in the other.
  labunit_ = labKm_;
  labtxtremain_ = label(CGRectZero, 12, rgb(141, 145, 147, 0.5));
  labtxtremain_->setText(NSLocalizedString("s_remainMileage"));
  lablimitSpeed_ = label(CGRectZero, 26, rgb(0, 240, 255), NSTextAlignmentCenter, true);
  lablimitMode_ = label(CGRectZero, 12, UIColor::redColor());
  zvview_ = std::make_shared<UIView>(CGRectZero);
  zvview_->setBackgroundColor(rgb(141, 145, 147, 0.3));
  bottomLine_ = std::make_shared<UIView>(CGRectZero);
  bottomLine_->setBackgroundColor(rgb(23, 30, 37));
  // TapUp shows this line and TapDown hides it again.
  bottomLine_->setHidden(true);
  for (const auto& v : {std::static_pointer_cast<UIView>(labremain_), std::static_pointer_cast<UIView>(labKm_),
                        std::static_pointer_cast<UIView>(labtxtremain_), std::static_pointer_cast<UIView>(lablimitSpeed_),
                        std::static_pointer_cast<UIView>(lablimitMode_), zvview_, bottomLine_})
    root->addSubview(v);

  // The bottom row: speed limit, the table's handle, remote control.
  btnLimitSpeed_ = iconButton(CGRectZero, "ic_limit_off", "ic_limit_on");
  btnLimitSpeed_->addTarget(this, action(&ZVMainVC::limitAction), UIControlEventTouchUpInside);
  btnUp_ = iconButton(CGRectZero, "ic_arrow_up");
  btnUp_->addTarget(this, action(&ZVMainVC::upAnddownAction), UIControlEventTouchUpInside);
  btnRemoteControl_ = iconButton(CGRectZero, "ic_remote");
  btnRemoteControl_->addTarget(this, action(&ZVMainVC::controlAction), UIControlEventTouchUpInside);
  for (const auto& btn : {btnLimitSpeed_, btnUp_, btnRemoteControl_}) root->addSubview(btn);

  std::weak_ptr<UIViewController> weakSwipe = self();
  // Shared by both recognisers below. The static cast holds because the handler is given to swipe
  // recognisers alone.
  auto swipe = [weakSwipe](UIGestureRecognizer* r) {
    if (auto me = std::dynamic_pointer_cast<ZVMainVC>(weakSwipe.lock()))
      me->handleSwipeFrom(static_cast<UISwipeGestureRecognizer*>(r));
  };
  // Two recognisers, as handleSwipeFrom reads the direction a recogniser is set to, not the way
  // the finger went: one set to both would match the up test on a downward swipe as well.
  recognizer_ = std::make_shared<UISwipeGestureRecognizer>(swipe);
  recognizer_->setDirection(UISwipeGestureRecognizerDirectionUp);
  root->addGestureRecognizer(recognizer_);
  auto down = std::make_shared<UISwipeGestureRecognizer>(swipe);
  down->setDirection(UISwipeGestureRecognizerDirectionDown);
  root->addGestureRecognizer(down);
}

// Sets frames and one hidden flag, so it can be run again. It has to be when the limit text turns
// from empty to set or back, since the split of the row depends on it.
void ZVMainVC::layoutLabels() {
  const CGRect b = view()->bounds();
  const CGFloat w = b.size.width;
  const CGRect ring = progressView_->frame();
  const CGFloat bottom = b.size.height;
  // The blocks sit between the ring and the button row.
  const CGFloat buttons = bottom - 56;
  // In a view of 320 by 480 the ring ends at 365 and the buttons start at 424, so min(371, 360) =
  // 360: the block may overlap the ring a little, but its 48 points end at 408, clear of the
  // buttons.
  const CGFloat top = std::min(CGRectGetMaxY(ring) + 6, buttons - 64);
  // Without a speed limit the range stands alone in the middle.
  const bool limit = !lablimitSpeed_->text().empty();
  const CGFloat rangeWidth = limit ? w / 2 : w;
  zvview_->setHidden(!limit);
  labremain_->setFrame(CGRectMake(0, top, rangeWidth, 32));
  // Set off from the middle of the range's own part, so it follows the number when the limit
  // appears. At width 375 it starts at 247.5 alone, and at 153.75 beside a limit, ending at
  // 183.75, just short of the divider.
  labKm_->setFrame(CGRectMake(rangeWidth / 2 + 60, top + 12, 30, 16));
  labtxtremain_->setFrame(CGRectMake(0, top + 32, rangeWidth, 16));
  lablimitSpeed_->setFrame(CGRectMake(w / 2, top, w / 2, 32));
  lablimitMode_->setFrame(CGRectMake(w / 2, top + 32, w / 2, 16));
  zvview_->setFrame(CGRectMake(w / 2 - 0.5, top + 6, 1, 40));
  bottomLine_->setFrame(CGRectMake(0, buttons - 6, w, 1));
  btnLimitSpeed_->setFrame(CGRectMake(28, buttons + 2, 44, 44));
  btnUp_->setFrame(CGRectMake(w / 2 - 22, buttons + 2, 44, 44));
  // 72 is the 44-point button plus the same 28-point margin as on the left.
  btnRemoteControl_->setFrame(CGRectMake(w - 72, buttons + 2, 44, 44));
}

// Makes the tip's views but does not add them to the dashboard; their frames are measured from the
// whole screen, not from view().
void ZVMainVC::buildTip() {
  tipVC_ = std::make_shared<ZVTipVC>();
  const CGFloat w = UIScreen::mainScreen()->bounds().size.width;
  const CGFloat h = UIScreen::mainScreen()->bounds().size.height;
  // The parts are placed from the screen's middle: the title ends 82 points above it, the line
  // lies at 76 above, the text runs from 66 above to 44 below, and the button starts 60 below.
  labStrTitle_ = label(CGRectMake(30, h / 2 - 110, w - 60, 28), 18, UIColor::whiteColor(), NSTextAlignmentCenter, true);
  tipLineView_ = std::make_shared<UIView>(CGRectMake(30, h / 2 - 76, w - 60, 1));
  tipLineView_->setBackgroundColor(rgb(1, 220, 242, 0.6));
  labStrContent_ = label(CGRectMake(30, h / 2 - 66, w - 60, 110), 15, UIColor::whiteColor());
  // Zero means no limit on lines, so a long text wraps within the label's 110 points.
  labStrContent_->setNumberOfLines(0);
  btnAction_ = std::make_shared<UIButton>(CGRectMake(w / 2 - 80, h / 2 + 60, 160, 44));
  btnAction_->setBackgroundColor(rgb(62, 194, 52));
  // Half the button's height of 44, which makes its ends round.
  btnAction_->layer()->setCornerRadius(22);
  btnAction_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  std::weak_ptr<UIViewController> weak = self();
  btnAction_->addTarget(
      this,
      [weak](UIControl*) {
        if (auto me = std::dynamic_pointer_cast<ZVMainVC>(weak.lock())) me->btnActionShow();
      },
      UIControlEventTouchUpInside);
}
