/*
 * Runs the riding dashboard as a loop: a timer sends read commands, each reply raises a
 * notification, and that queues a redraw on the main queue. The redraw takes its values from
 * ZVRobotAdaptor, not from the reply itself, and first chooses between the error look and the
 * normal look. The normal look then splits again, into a live table while is_MoveUp_ is set, or
 * the gauge and battery arcs otherwise. Because redraws come many times a second, flags such as
 * is_showLock_, arcsShown_ and isShowErrorAlert_ make one-time work run on a change of state only.
 * The views must be built before anything animates or redraws them, and writing the tip flag
 * pauses the loop for a moment.
 */
#include "vehicle/screens/ZVMainVC.h"

#include <algorithm>
#include <cmath>

#include "common/ZVHelper.h"
#include "common/ZVLocationManager.h"
#include "common/ZVLog.h"
#include "platform/location/CLGeocoder.h"
#include "platform/location/CLLocation.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "ui/ZVSimpleGauge.h"
#include "ui/ZVStyle.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/VehicleLines.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVBackgroundCameraView.h"
#include "vehicle/screens/ZVMainCell.h"
#include "vehicle/screens/ZVSettingChoices.h"
#include "vehicle/screens/ZVTriangleView.h"

namespace {

using ZVStyle::rgb;

std::shared_ptr<UIColor> speedColour() { return rgb(1, 220, 242); }
std::shared_ptr<UIColor> overRedLineColour() { return rgb(250, 80, 0); }

// A label that does not exist yet is passed over, so callers need not check.
void setText(const std::shared_ptr<UILabel>& l, const std::string& text) {
  if (l) l->setText(text);
}

// The redraw runs on every reply: what did not change is not set again, so
// the window draws nothing anew at rest.
void setAlpha(UIView& v, CGFloat alpha) {
  // The target is narrowed to float first: 0.2 as a double differs from 0.2f, so comparing it
  // unnarrowed with a float opacity would find a change on every reply.
  if (v.alpha() != static_cast<float>(alpha)) v.setAlpha(alpha);
}

// Compares image pointers, not pictures, so the skip works only when imageNamed hands back the
// same object for the same name.
void setImage(UIButton& b, const char* name) {
  auto image = UIImage::imageNamed(name);
  if (b.imageForState(UIControlStateNormal) != image) b.setImage(image, UIControlStateNormal);
}

// Upcasts labels and buttons to UIView, so that the braced list in presentVC has one element type
// and the loop over it compiles.
std::shared_ptr<UIView> asView(const std::shared_ptr<UIView>& v) { return v; }

// Register 211 carries the "tip seen" flag in bit 5.
constexpr int kTipRegister = 211;
constexpr int16_t kTipSeenBit = 0x20;
// How long the tip's fresh read may take, and the pause between its two writes.
constexpr NSTimeInterval kTipReadBudget = 1.0;
constexpr NSTimeInterval kTipDrain = 0.2;
constexpr NSTimeInterval kTipSecondWrite = 0.5;

}  // namespace

ZVMainVC::ZVMainVC() = default;

ZVMainVC::~ZVMainVC() {
  // The timer's block holds the screen weakly, so a running timer does not keep it alive; it would
  // go on firing for nothing unless it is stopped here.
  if (updateTimer_) updateTimer_->invalidate();
  NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// ---------------------------------------------------------------- life cycle

void ZVMainVC::viewDidLoad() {
  ZVBaseVC::viewDidLoad();
  view()->setBackgroundColor(rgb(10, 55, 80));
  buildViews();
  buildSearchAgainButton();
  buildMarks();
  // Needs the ring that buildViews made. The arcs start out shrunk, and the first normal redraw
  // with the vehicle unlocked finds arcsShown_ false and grows them.
  ZVHiddenView();
  startRobotInfoCheckOnce();
  requestBexaDashbordTip();
}

void ZVMainVC::viewWillAppear(bool animated) {
  ZVBaseVC::viewWillAppear(animated);
  // The row names are fetched again at each appearance and must be in place before the reload that
  // shows them.
  itemNameArray_ = ZVRobotAdaptor::mainCellArray();
  tableView_->reloadData();
  startUpdateEngine();
}

void ZVMainVC::viewDidAppear(bool animated) {
  ZVBaseVC::viewDidAppear(animated);
  g_inUserCenter = false;
  invitePairCodeChangeOnce();
  showWaitingPrompt();
  // The compass and the place name; the blocks hold the screen, as the
  // location manager keeps only the latest pair.
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  auto location = ZVLocationManager::sharedManager();
  // Both blocks own the screen, so it stays alive until viewWillDisappear replaces them with an
  // empty pair.
  location->UpdateHeading(
      [me, location] {
        if (auto l = location->locationManager()->location()) {
          me->changeLocationName(l->coordinate().latitude, l->coordinate().longitude);
        }
      },
      [me](CGAffineTransform rotation) {
        if (me->triangeView_) me->triangeView_->setTransform(rotation);
      });
}

void ZVMainVC::viewWillDisappear(bool animated) {
  ZVBaseVC::viewWillDisappear(animated);
  stopUpdateEngine();
  NSNotificationCenter::defaultCenter()->removeObserver(this, kNotification_BLEInformation);
  // Cleared together with the removal, so that the next startUpdateEngine adds the observer again.
  // It also tells a tip write still in progress not to restart the poll.
  observing_ = false;
  // The empty pair takes the place of the blocks from viewDidAppear and so lets go of their strong
  // references to the screen.
  ZVLocationManager::sharedManager()->UpdateHeading({}, {});
  TapDown();
  closeCamera();
}

// ---------------------------------------------------------------- the poll

// The poll and the observer of its replies, each started once (also on the
// way back from the background).
void ZVMainVC::startUpdateEngine() {
  // Observer and timer capture a weak pointer and lock it on each call, so a late notification or
  // tick after the screen is gone does nothing.
  std::weak_ptr<UIViewController> weak = self();
  if (!observing_) {
    observing_ = true;
    NSNotificationCenter::defaultCenter()->addObserver(this, kNotification_BLEInformation, [weak](const auto&) {
      if (auto me = std::dynamic_pointer_cast<ZVMainVC>(weak.lock())) me->ZVGaugeReadInfor();
    });
  }
  if (updateTimer_ && updateTimer_->isValid()) return;
  updateTimer_ = NSTimer::scheduledTimerWithTimeInterval(kUpdateInterval, true, [weak](NSTimer*) {
    if (auto me = std::dynamic_pointer_cast<ZVMainVC>(weak.lock())) me->sendUpdateGaugeCmd();
  });
}

// Stops the sending only. The observer stays, so replies still on their way are drawn, and
// writeTipSeen can pause the poll without losing them.
void ZVMainVC::stopUpdateEngine() {
  if (updateTimer_) updateTimer_->invalidate();
  updateTimer_.reset();
}

// Every tick: the ride values (31-62) and the status block (178-187: state
// word, error and warning codes, total distance, temperature). Once a second
// the slower ones: the second battery board (103) and the speed limit (116).
void ZVMainVC::sendUpdateGaugeCmd() {
  // Without a connection the tick ends before pollCount_ moves, so the once-a-second reads count
  // connected ticks only.
  if (!BLEComunicationManager::sharedManager()->isConnect()) return;
  ZVRobotAdaptor::sendUpdateCmd();
  // The length counts two for each register: 20 covers the ten registers 178 to 187, and the 2
  // used below covers a single one.
  ZVRobotAdaptor::robotSendReadCmd(178, 20);
  // The count is tested before it is raised, so the very first connected tick reads the slow
  // values too, and then every tenth: 10 times 0.1 s is one second.
  if (pollCount_++ % 10 == 0) {
    ZVRobotAdaptor::robotSendReadCmd(103, 2);
    ZVRobotAdaptor::robotSendReadCmd(116, 2);
  }
  // The table's voltage, current and power while it is up.
  if (is_MoveUp_) ZVRobotAdaptor::robotSendReadCmd(71, 20);
}

void ZVMainVC::ZVGaugeReadInfor() { readValueFromZelvane(); }

void ZVMainVC::readValueFromZelvane() {
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  // Moves the work to the main queue whatever thread the notification came on. The block owns the
  // screen, so it cannot be destroyed between queueing and drawing.
  dispatch_async(dispatch_get_main_queue(), [me] { me->redraw(); });
}

// ---------------------------------------------------------------- the redraw

void ZVMainVC::redraw() {
  if (!progressView_) return;
  showWaitingPrompt();
  if (ZVRobotAdaptor::isError() != 0) {
    setAlpha(*progressView_, 0.2);
    backgroundImg_->setImage(UIImage::imageNamed("background_warn"));
    setImage(*progressView_->btnLock(), "ic_error");
    // Called on every reply while the error lasts; its own flag makes the repeats cheap. Once the
    // error is gone, checkLockView takes the lock display away again if the vehicle is unlocked.
    showLockMethod();
    if (!isShowErrorAlert_) {
      // The texts are copied now, because the prompt may wait behind another alert and should
      // still tell of the error that raised it. An empty or short list gives empty strings.
      const auto texts = ZVRobotAdaptor::errorStr();
      showPrompt([texts] {
        return ZVUIAlertView::initWithTitle(texts.size() > 0 ? texts[0] : "", texts.size() > 1 ? texts[1] : "",
                                            NSLocalizedString("Sure"), "", {}, {});
      });
      // Stays set across redraws, so an error repeated in every reply raises one alert and not ten
      // a second.
      isShowErrorAlert_ = true;
    }
  } else {
    // The ring stays faded out while the table is up over it.
    if (!is_MoveUp_) setAlpha(*progressView_, 1);
    backgroundImg_->setImage(UIImage::imageNamed("background_img"));
    ZVRobotAdaptor::bexaAlerm(backgroundImg_);
    const bool twoBatteries = ZVRobotAdaptor::isDoubleBattery();
    // Arcs are swapped only when the battery count changes. Layout is forced at once, before
    // redrawBatteries further down works on the new set.
    if (twoBatteries != prevBatteryStatus_) {
      progressView_->setIsDouble(twoBatteries);
      progressView_->setNeedsLayout();
      progressView_->layoutIfNeeded();
      prevBatteryStatus_ = twoBatteries;
      // The new set of arcs comes with its markers hidden.
      arcsShown_ = false;
    }

    const float s = ZVRobotAdaptor::speedValue();
    // The clamp comes before the cast because converting a float outside the range of short is
    // undefined in C++.
    changeAplhabySpeed(static_cast<short>(std::clamp(s, -32768.0f, 32767.0f)));
    // Splits the speed by truncation: 12.5 gives n 12, tens 1, units 2 and tenths 5. The tens are
    // not cut to one digit, so 123.4 gives tens 12.
    const int64_t n = static_cast<int64_t>(s);
    const int64_t tens = static_cast<int64_t>(s / 10);
    const int64_t units = n % 10;
    const int64_t tenths = static_cast<int64_t>(s * 10) % 10;
    // With the table up and all shown digits at zero (anything from 0 to just under 0.1 counts),
    // the tap that switches the camera is taken off and an open camera is closed. In every other
    // case the tap is put back, but only if it is missing.
    if (tenths == 0 && units == 0 && tens == 0 && is_MoveUp_) {
      ShowZVProgressViewNumber_->removeGestureRecognizer(tap_);
      if (is_openCamera_) closeCamera();
    } else if (std::find(ShowZVProgressViewNumber_->gestureRecognizers().begin(),
                         ShowZVProgressViewNumber_->gestureRecognizers().end(),
                         tap_) == ShowZVProgressViewNumber_->gestureRecognizers().end()) {
      ShowZVProgressViewNumber_->addGestureRecognizer(tap_);
    }
    ZVHelper::sharedManager()->CurrentSpeedImage(n, tens, units, tenths, currentSpeed_l_, currentSpeed_r_,
                                                 currentSpeedPoint_, currentSpeedlabPoint_, is_openCamera_);
    // The rider may have chosen miles since the dashboard was built.
    setText(labUnit_, ZVSpeedText::unit(ZVRobotAdaptor::isMile()));
    if (is_MoveUp_) {
      backgroundImg_->setImage(UIImage::imageNamed("background_guide"));
      // The table's values are live while it is up (the poll reads them then).
      tableView_->reloadData();
    } else {
      redrawGauge(s);
      redrawBatteries();
    }
  }
  setText(labremain_, ZVRobotAdaptor::mileage());
  setText(lablimitMode_, ZVRobotAdaptor::isLimitspeed() ? NSLocalizedString("s_limte_speed") : "");
  setText(lablimitSpeed_, ZVRobotAdaptor::limitSpeedValue(navigationController()));
  setText(serialNumber_, ZVRobotAdaptor::nameFromSerial(ZVRobotAdaptor::robotSerialNumber()));
  // Labels are laid out again only when the hidden state of zvview_ disagrees with whether there
  // is a limit text, for example when the first limit arrives while the view is still hidden.
  if (zvview_->isHidden() != lablimitSpeed_->text().empty()) layoutLabels();
  // The controller's version decides where the unit sits; it may come late.
  if (!unitMoving_ && unitBeside_ != (is_MoveUp_ || usesNewLabelLayout())) layoutUnitLabel();
  ZVRobotAdaptor::warningAndshake();
}

void ZVMainVC::redrawGauge(float s) {
  // Runs before the gauge is filled, since it may switch the lock display on or off, and
  // redrawBatteries later relies on is_showLock_ being current.
  checkLockView();
  auto outer = progressView_->ZVOuterSimpleGaugeView();
  const auto full = static_cast<float>(ZVRobotAdaptor::fullScaleValue());
  outer->setMaxValue(full);
  outer->setValue(s);
  progressView_->setMaxValue(full);
  // Camera mode has the ring's colours cleared, so the return keeps the lines below from painting
  // them again. The outer gauge has already received its scale and value.
  if (is_openCamera_) {
    btnLimitSpeed_->setSelected(false);
    return;
  }
  btnLimitSpeed_->setSelected(ZVRobotAdaptor::isLimitspeed());
  progressView_->setCompleted(s, true);
  // A red line of 0 is none (no limit read yet), as for the digits.
  const double redLine = ZVRobotAdaptor::redDottedLine();
  // Reaching the red line counts as over it: with a red line of 20, a speed of 20.0 is orange and
  // 19.9 is blue. Without the test for 0, a standing vehicle with no limit read would show orange.
  const auto colour = redLine > 0 && static_cast<double>(s) >= redLine ? overRedLineColour() : speedColour();
  outer->setFillArcFillColor(colour);
  progressView_->setCompletedColor(colour);
}

void ZVMainVC::redrawBatteries() {
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  // Asks the ring, not the adaptor, because the arcs touched below must be the ones the ring
  // holds; redraw has brought the two into step beforehand.
  if (progressView_->isDouble()) {
    if (ZVRobotAdaptor::isNeedTip() && !isBatterUpgradeTip_) {
      dispatch_async(dispatch_get_main_queue(), [me] {
        me->presentVC(NSLocalizedString("s_batterUpgradeTip"), NSLocalizedString("s_doubleBatterTip"));
      });
      // One battery and two batteries have separate flags, so each tip can come once, even when
      // the second battery is added during the ride. The flag is set here and not in the queued
      // block, so a further reply cannot queue the tip twice.
      isBatterUpgradeTip_ = true;
    }
    ZVProgressViewDoubleBatter(progressView_, ZVRobotAdaptor::batterFirstCount(),
                               ZVRobotAdaptor::batterSecondCount());
  } else {
    if (ZVRobotAdaptor::isNeedTip() && !isBatterChangeTip_) {
      dispatch_async(dispatch_get_main_queue(), [me] {
        me->presentVC(NSLocalizedString("s_batterChangeTip"), NSLocalizedString("s_oneBatterTip"));
      });
      isBatterChangeTip_ = true;
    }
    ZVProgressView(progressView_, ZVRobotAdaptor::batterCount());
  }
  // Grows the arcs after the start or after a change of battery count. While locked they stay
  // shrunk, and hideLockMethod grows them instead.
  if (!arcsShown_ && !is_showLock_) ZVShowView();
}

// ---------------------------------------------------------------- batteries

namespace {

// A level as the arcs show it: a percentage, held to 0..100.
short percent(short level) { return static_cast<short>(std::clamp<int>(level, 0, 100)); }

void showLevel(WqSimpleGauge& gauge, short level) {
  // The value set is the missing charge: on a gauge with a maximum of 100, level 80 sets 20. That
  // is why the battery colour goes to the background arc.
  const float value = gauge.maxValue() - level;  // the arc is drawn reversed
  if (gauge.value() == value) return;            // an unchanged arc is not drawn again
  gauge.setValue(value);
  gauge.backgroundArcLayer()->setNeedsDisplay();
  gauge.valueArcLayer()->setNeedsDisplay();
}

}  // namespace

// The colour helpers act on progressView_ and not on the gauge passed in, so g has to be
// progressView_, as redrawBatteries passes it.
void ZVMainVC::ZVProgressView(const std::shared_ptr<::ZVProgressView>& g, short level) {
  const short p = percent(level);
  ZVChangeColor(ZVRobotAdaptor::batteryValueChangeColor(p));
  // The cast widens the short to the size that %zi reads, and the percent sign goes in as an
  // argument so that it is not taken for a format.
  setText(g->innerrightelectric(), NSString::stringWithFormat("%zi%@", static_cast<size_t>(p), std::string("%")));
  showLevel(*g->innerelectricityView(), p);
  // The marker's place is a fraction of a full turn, from 126 degrees when empty to 54 when full:
  // level 50 gives 126 - 36 = 90 degrees, or 0.25. The integer division drops parts of a degree.
  g->setPowerTriangleValue(static_cast<float>((126 - p * 72 / 100) / 360.0));
}

void ZVMainVC::ZVProgressViewDoubleBatter(const std::shared_ptr<::ZVProgressView>& g, short first, short second) {
  const short a = percent(first), b = percent(second);
  ZVChangeBatteryFirstColor(ZVRobotAdaptor::batteryValueChangeColor(a));
  showLevel(*g->innerelectricityViewFirst(), a);
  setText(g->innerrightelectricFirst(), NSString::stringWithFormat("%zi%@", static_cast<size_t>(a), std::string("%")));
  ZVChangeBatterySecondColor(ZVRobotAdaptor::batteryValueChangeColor(b));
  showLevel(*g->innerelectricityViewSecond(), b);
  setText(g->innerrightelectricSecond(), NSString::stringWithFormat("%zi%@", static_cast<size_t>(b), std::string("%")));
  // The two arcs share the single arc's span with a gap of 2 degrees between them: the first
  // marker runs from 126 down to 91, the second from 89 down to 54. A first level of 60 gives 126
  // - 21 = 105 degrees.
  g->setPowerFirstTriangleValue(static_cast<float>((126 - a * 35 / 100) / 360.0));
  g->setPowerSecondTriangleValue(static_cast<float>((89 - b * 35 / 100) / 360.0));
}

void ZVMainVC::ZVChangeColor(const std::shared_ptr<UIColor>& color) {
  progressView_->innerelectricityView()->setBackgroundArcFillColor(color);
  progressView_->innerrightelectric()->setTextColor(color);
}

void ZVMainVC::ZVChangeBatteryFirstColor(const std::shared_ptr<UIColor>& color) {
  progressView_->innerelectricityViewFirst()->setBackgroundArcFillColor(color);
  progressView_->innerrightelectricFirst()->setTextColor(color);
}

void ZVMainVC::ZVChangeBatterySecondColor(const std::shared_ptr<UIColor>& color) {
  progressView_->innerelectricityViewSecond()->setBackgroundArcFillColor(color);
  progressView_->innerrightelectricSecond()->setTextColor(color);
}

// Riding, the remote control is no use and fades back, off. The table's
// handle stays as it is: the table slides on the move, by swipe or by handle.
// On the move the remote control is not to be had: its button dims, and a
// tap on it says why (the same rule as the menu's row).
void ZVMainVC::changeAplhabySpeed(short) {
  if (!btnRemoteControl_) return;
  const CGFloat alpha = ZVRobotAdaptor::isTooFastForRemoteControl() ? 0.3 : 1;
  if (btnRemoteControl_->alpha() != alpha) btnRemoteControl_->setAlpha(alpha);
}

// ---------------------------------------------------------------- lock display

void ZVMainVC::showLockMethod() {
  // Called on every reply while locked or in error; without this return the half-second shrinking
  // animation would start anew each time.
  if (is_showLock_) return;
  is_showLock_ = true;
  // The lock display hides the digits that switch camera mode: it ends it.
  if (is_openCamera_) closeCamera();
  ZVHiddenView();
  ShowZVProgressViewNumber_->setAlpha(0);
  labUnit_->setHidden(true);
}

void ZVMainVC::hideLockMethod() {
  // The counterpart of showLockMethod: it undoes the shrunk arcs, the clear digits and the hidden
  // unit, and does nothing unless the lock display is up.
  if (!is_showLock_) return;
  is_showLock_ = false;
  ZVShowView();
  ShowZVProgressViewNumber_->setAlpha(1);
  labUnit_->setHidden(false);
}

void ZVMainVC::checkLockView() {
  const bool locked = ZVRobotAdaptor::isLock();
  // The icon is set on every pass, also when the lock display does not change, since redraw may
  // have put the error icon on the same button.
  setImage(*progressView_->btnLock(), locked ? "ic_lock" : "ic_unlock");
  if (locked)
    showLockMethod();
  else
    hideLockMethod();
}

// ---------------------------------------------------------------- battery arcs

CGPoint ZVMainVC::batteryArcCentre(double d) const {
  const CGRect f = progressView_->frame();
  // Only the ring's size counts, as the arcs lie in its own coordinates: a ring of 300 by 300 with
  // d 18 gives (150, 282).
  return {f.size.width * 0.5, f.size.height - d};
}

void ZVMainVC::electricityView(const std::shared_ptr<WqSimpleGauge>& gauge,
                               const std::shared_ptr<ZVTriangleView>& marker, double thickness, float shadowOpacity,
                               CGPoint centre, double markerAlpha) {
  // Called from inside an animation block, so the centre and the marker's alpha glide to their new
  // values. The arc layers are told to redraw because a new thickness changes what they draw.
  gauge->setCenter(centre);
  gauge->layer()->setShadowOpacity(shadowOpacity);
  gauge->backgroundArcLayer()->setArcThickness(thickness);
  gauge->valueArcLayer()->setArcThickness(thickness);
  gauge->backgroundArcLayer()->setNeedsDisplay();
  gauge->valueArcLayer()->setNeedsDisplay();
  marker->setAlpha(markerAlpha);
}

namespace {
// One set of looks for an arc. d480 is the distance from the ring's bottom on screens 480 points
// high, d the distance on all others.
struct ArcLook {
  double thickness;
  float shadow;
  double d480, d;
  double markerAlpha;
};
// Hidden means shrunk: the arc stays visible as a thin line without shadow, a little higher in the
// ring, and only its marker vanishes.
constexpr ArcLook kHidden{2.5, 0, 10, 18, 0};
constexpr ArcLook kShown{11, 0.8f, 0, 5, 1};
}  // namespace

void ZVMainVC::ZVHiddenView() {
  // Set before the animation, so from here on redrawBatteries knows that the arcs have to be grown
  // again once the lock display is gone.
  arcsShown_ = false;
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  UIView::animateWithDuration(0.5, 0, 0, [me] {
    const bool small = UIScreen::mainScreen()->bounds().size.height == 480;
    const CGPoint c = me->batteryArcCentre(small ? kHidden.d480 : kHidden.d);
    auto g = me->progressView_;
    if (ZVRobotAdaptor::isDoubleBattery()) {
      me->electricityView(g->innerelectricityViewFirst(), g->triangleFirst(), kHidden.thickness, kHidden.shadow, c,
                          kHidden.markerAlpha);
      me->electricityView(g->innerelectricityViewSecond(), g->triangleSecond(), kHidden.thickness, kHidden.shadow,
                          c, kHidden.markerAlpha);
    } else {
      me->electricityView(g->innerelectricityView(), g->triangleSingle(), kHidden.thickness, kHidden.shadow, c,
                          kHidden.markerAlpha);
    }
  });
}

void ZVMainVC::ZVShowView() {
  // Set at once rather than at the animation's end; otherwise each reply during that half second
  // would start the animation again.
  arcsShown_ = true;
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  UIView::animateWithDuration(0.5, 0, 0, [me] {
    const bool small = UIScreen::mainScreen()->bounds().size.height == 480;
    const CGPoint c = me->batteryArcCentre(small ? kShown.d480 : kShown.d);
    auto g = me->progressView_;
    if (ZVRobotAdaptor::isDoubleBattery()) {
      me->electricityView(g->innerelectricityViewFirst(), g->triangleFirst(), kShown.thickness, kShown.shadow, c,
                          kShown.markerAlpha);
      me->electricityView(g->innerelectricityViewSecond(), g->triangleSecond(), kShown.thickness, kShown.shadow, c,
                          kShown.markerAlpha);
    } else {
      me->electricityView(g->innerelectricityView(), g->triangleSingle(), kShown.thickness, kShown.shadow, c,
                          kShown.markerAlpha);
    }
  });
}

// ---------------------------------------------------------------- the table's two frames

CGRect ZVMainVC::tableFrameDown() const {
  const CGSize s = UIScreen::mainScreen()->bounds().size;
  // The top edge lies exactly at the screen's bottom, so the table is out of sight but ready to
  // slide. Screens 480 points high get the shorter table.
  return CGRectMake(0, s.height, s.width, s.height == 480 ? 260 : 370);
}

CGRect ZVMainVC::tableFrameUp() const {
  const CGSize s = UIScreen::mainScreen()->bounds().size;
  // Starts a third of the way down and ends 40 points above the bottom: on a screen 600 high, y is
  // 200 and the height 360.
  return CGRectMake(0, s.height / 3, s.width, s.height - s.height / 3 - 40);
}

// ---------------------------------------------------------------- tip overlay

void ZVMainVC::presentVC(const std::string& title, const std::string& content) {
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  dispatch_async(dispatch_get_main_queue(), [me, title, content] {
    me->labStrTitle_->setText(title);
    me->labStrContent_->setText(content);
    me->btnAction_->setTitle(NSLocalizedString("s_ikonw"), UIControlStateNormal);
    auto v = me->tipVC_->view();
    // The tip's views are reused for each tip; adding a view that is already there only moves it
    // to the front, so none appears twice.
    for (const auto& sub : {asView(me->labStrTitle_), me->tipLineView_, asView(me->labStrContent_),
                            asView(me->btnAction_)})
      v->addSubview(sub);
    v->setBackgroundColor(UIColor::clearColor());
    // Makes this screen the context that OverCurrentContext presents over, so the dashboard stays
    // visible through the black at 80 percent.
    me->setDefinesPresentationContext(true);
    v->setBackgroundColor(UIColor::colorWithWhite(0, 0.8));
    me->tipVC_->setModalPresentationStyle(UIModalPresentationStyle::OverCurrentContext);
    me->presentViewController(me->tipVC_, true, {});
  });
}

void ZVMainVC::btnActionShow() {
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  // The write waits until the overlay is gone, as it pauses the poll and with it the live values.
  tipVC_->dismissViewControllerAnimated(true, [me] { me->writeTipSeen(); });
}

// The flag lives in a word whose other bits belong to the vehicle: the word
// is read fresh (with the poll paused, so that its answer is the next one to
// arrive) and written back with the flag only when the vehicle answered.
void ZVMainVC::writeTipSeen() {
  // A second tap during a running write is dropped; two overlapping runs would each take the
  // other's frames for their own answer.
  if (tipWriteRunning_) return;
  tipWriteRunning_ = true;
  // Remembered so that finish restarts only a poll that was running. It also looks at observing_,
  // because the screen may have been left in the meantime.
  const bool polling = updateTimer_ && updateTimer_->isValid();
  stopUpdateEngine();
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  auto finish = [me, polling] {
    me->tipWriteRunning_ = false;
    if (polling && me->observing_) me->startUpdateEngine();
  };
  // Replies to reads already sent drain first.
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(kTipDrain * NSEC_PER_SEC)),
                 dispatch_get_main_queue(), [me, finish] {
                   auto link = BLEComunicationManager::sharedManager();
                   // The count is taken just before the read is sent. Any frame that raises it
                   // counts as the answer, which holds only because the poll is paused and has
                   // drained.
                   const int before = link->frameCount();
                   ZVRobotAdaptor::robotSendReadCmd(kTipRegister, 2);
                   // Shared between ticks, since the block needs one running total. The answer is
                   // looked for before the time limit, so one that arrives by the last tick is
                   // still used.
                   auto waited = std::make_shared<NSTimeInterval>(0);
                   NSTimer::scheduledTimerWithTimeInterval(0.1, true, [link, before, waited, finish](NSTimer* t) {
                     *waited += 0.1;
                     if (link->frameCount() != before) {
                       t->invalidate();
                       // Only the flag's bit is added to the value just read: 0x0041 becomes
                       // 0x0061, and the vehicle's own bits go back as they came.
                       const auto value = static_cast<int16_t>(ZVCmdMap[kTipRegister] | kTipSeenBit);
                       ZVLog("%d....", value);
                       ZVRobotAdaptor::robotSendWriteSingleCmd(kTipRegister, value);
                       dispatch_after(dispatch_time(DISPATCH_TIME_NOW,
                                                    static_cast<int64_t>(kTipSecondWrite * NSEC_PER_SEC)),
                                      dispatch_get_main_queue(), [value, finish] {
                                        // The same value is sent once more after the pause, and
                                        // the poll resumes only after this second write.
                                        ZVRobotAdaptor::robotSendWriteSingleCmd(kTipRegister, value);
                                        finish();
                                      });
                     } else if (*waited >= kTipReadBudget - 1e-9) {
                       // Ten additions of 0.1 come to slightly less than 1.0 in floating point;
                       // the small tolerance in the test ends the wait on the tenth tick and not
                       // the eleventh.
                       t->invalidate();
                       ZVLog("tip flag not written: register %d unanswered", kTipRegister);
                       finish();
                     }
                   });
                 });
}

// ---------------------------------------------------------------- ring buttons and others

void ZVMainVC::btnClickAction(UIButton* sender) {
  if (sender == progressView_->btnTip().get()) {
    // A missing or empty tip from the adaptor falls back to the built-in help text.
    auto tip = ZVRobotAdaptor::dashboardTip();
    alertView_ = ZVUIAlertView::initWithTitle(NSLocalizedString("s_dashboard_help"),
                                              tip && !tip->empty() ? *tip : NSLocalizedString("s_dashboard_help_text"),
                                              NSLocalizedString("Sure"), "", [] { ZVLog("ok"); },
                                              [] { ZVLog("canel"); });
    return;
  }
  if (sender == progressView_->btnLock().get()) {
    // While the vehicle reports an error, its lock button shows the error icon, so a tap explains
    // the error and does not offer to lock or unlock.
    if (ZVRobotAdaptor::isError() != 0) {
      const auto texts = ZVRobotAdaptor::errorStr();
      alertView_ = ZVUIAlertView::initWithTitle(texts[0], texts[1], NSLocalizedString("Sure"), "",
                                                [] { ZVLog("ok"); }, [] { ZVLog("canel"); });
      return;
    }
    // Taken once and captured, so the action matches the question the rider was asked even if the
    // lock state changes while the alert is open.
    const bool locked = ZVRobotAdaptor::isLock();
    alertView_ = ZVUIAlertView::initWithTitle(
        "", NSLocalizedString(locked ? "s_unlock_ask" : "s_lock_ask"), NSLocalizedString("Cancel"),
        NSLocalizedString("Sure"),
        [locked] {
          ZVLog("ok");
          if (locked)
            ZVRobotAdaptor::unlock();
          else
            ZVRobotAdaptor::lock();
        },
        [] { ZVLog("canel"); });
  }
}

void ZVMainVC::limitAction() {
  // Sends the command only. The button's selected state follows in a later redraw, when
  // isLimitspeed reports the change.
  if (ZVRobotAdaptor::isLimitspeed())
    ZVRobotAdaptor::robotSendWriteSingleCmd(zv::vehicle::kLimitModeRegister, 0);
  else
    ZVRobotAdaptor::limitMode();
}

void ZVMainVC::changeLocationName(double latitude, double longitude) {
  // Heading updates come often; the place changes only when the rider moved.
  if (placeKnown_ && std::fabs(latitude - placeLatitude_) < 1e-3 && std::fabs(longitude - placeLongitude_) < 1e-3)
    return;
  // The place is compared with the last one looked up, so slow movement adds up: from latitude
  // 52.500, a step to 52.5004 is skipped but 52.502 is looked up. Storing it before the request
  // keeps heading updates from starting a second lookup for the same place.
  placeKnown_ = true;
  placeLatitude_ = latitude;
  placeLongitude_ = longitude;
  if (!geocoder_) geocoder_ = std::make_shared<CLGeocoder>();
  // The answer may come long after the request; held weakly, the screen can go away meanwhile and
  // the answer is then dropped.
  std::weak_ptr<UIViewController> weak = self();
  geocoder_->reverseGeocodeLocation(
      std::make_shared<CLLocation>(latitude, longitude),
      [weak](const std::vector<std::shared_ptr<CLPlacemark>>& places, const std::optional<NSError>& error) {
        auto me = std::dynamic_pointer_cast<ZVMainVC>(weak.lock());
        // On an error or an empty result the label keeps the last known name.
        if (!me || error || places.empty() || !places.front()) return;
        const auto& p = *places.front();
        // Places without a locality show their own name instead.
        setText(me->locationName_, !p.locality().empty() ? p.locality() : p.name());
      });
}
