#include "vehicle/screens/ZVControlVC.h"

#include <algorithm>
#include <cmath>

#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UISlider.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

constexpr const char* kBLEInformation = "Notification_BLEInformation";
constexpr int kTopSpeedRegister = 125;
constexpr int kStatusRegister = 0xB2;
constexpr double kKnobRing = 1.6;  // the knob runs on a circle of r / 1.6
constexpr CGFloat kKnobSide = 40;
constexpr CGFloat kKnobPressedSide = 50;
constexpr CGFloat kDigitWidth = 40, kDigitHeight = 64;
// Battery and temperature are read every this many control ticks.
constexpr int kSlowReadTicks = 10;

std::shared_ptr<UIColor> ground() { return ZVStyle::rgb(14, 33, 46); }
std::shared_ptr<UIColor> cyan() { return ZVStyle::rgb(1, 220, 242); }
std::shared_ptr<UIColor> muted() { return ZVStyle::rgb(141, 145, 147); }

std::shared_ptr<UILabel> label(CGFloat size, const std::shared_ptr<UIColor>& colour) {
  auto l = std::make_shared<UILabel>();
  l->setFont(UIFont::systemFontOfSize(size));
  l->setTextColor(colour);
  l->setTextAlignment(NSTextAlignment::Center);
  return l;
}

bool linkUp() {
  auto manager = BLEComunicationManager::sharedManager();
  return manager && manager->isConnect();
}

}  // namespace

ZVControlVC::ZVControlVC() = default;

ZVControlVC::~ZVControlVC() {
  if (detectTimer_) detectTimer_->invalidate();
  if (remoteControlTimer_) remoteControlTimer_->invalidate();
  if (readTimer_) readTimer_->invalidate();
  NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// ---- building --------------------------------------------------------------

void ZVControlVC::viewDidLoad() {
  ZVBaseVC::viewDidLoad();
  view()->setBackgroundColor(ground());
  // A pushed screen: the bar carries its title and the back chevron only.
  navigationItem()->setTitleView(nullptr);
  setTitle(NSLocalizedString("s_remoteControl"));
  std::weak_ptr<UIViewController> weak = self();
  navigationItem()->setLeftBarButtonItem(ZVHelper::sharedManager()->UIBarLeft(UIImage::imageNamed("back"), [weak] {
    if (auto me = std::dynamic_pointer_cast<ZVControlVC>(weak.lock())) me->goBackAction();
  }));
  navigationItem()->setRightBarButtonItem(nullptr);

  currentSpeed_l_ = std::make_shared<UIImageView>();
  currentSpeed_r_ = std::make_shared<UIImageView>();
  currentSpeed_point_ = std::make_shared<UIImageView>();
  currentSpeed_labpoint_ = label(40, cyan());
  currentSpeed_labpoint_->setText(".");
  currentSpeed_labpoint_->setFont(UIFont::boldSystemFontOfSize(40));
  zv_labunit_ = label(15, muted());
  zv_labunit_->setTextAlignment(NSTextAlignment::Left);
  for (const auto& v : {currentSpeed_l_, currentSpeed_r_, currentSpeed_point_}) {
    v->setContentMode(UIViewContentModeScaleAspectFit);
    view()->addSubview(v);
  }
  view()->addSubview(currentSpeed_labpoint_);
  view()->addSubview(zv_labunit_);
  ZVHelper::sharedManager()->CurrentSpeedImage(0, 0, 0, 0, currentSpeed_l_, currentSpeed_r_, currentSpeed_point_,
                                                currentSpeed_labpoint_, false);

  arrTitles_ = {NSLocalizedString("s_remainingBattery"), NSLocalizedString("s_temperature"),
                NSLocalizedString("s_speedLimit")};
  arrValues_ = {"--", "--", "--"};
  zv_labsypower_ = label(12, muted());
  zv_labtemperature_ = label(12, muted());
  zv_lablimteSpeed_ = label(12, muted());
  zv_labsypowerValue_ = label(17, UIColor::whiteColor());
  zv_labtemperatureValue_ = label(17, UIColor::whiteColor());
  zv_labLimteSpeedValue_ = label(17, UIColor::whiteColor());
  const std::shared_ptr<UILabel> captions[] = {zv_labsypower_, zv_labtemperature_, zv_lablimteSpeed_};
  const std::shared_ptr<UILabel> values[] = {zv_labsypowerValue_, zv_labtemperatureValue_, zv_labLimteSpeedValue_};
  for (size_t i = 0; i < 3; ++i) {
    captions[i]->setText(arrTitles_[i]);
    values[i]->setText(arrValues_[i]);
    view()->addSubview(captions[i]);
    view()->addSubview(values[i]);
  }
  zv_lineView_ = std::make_shared<UIView>();
  zv_lineView2_ = std::make_shared<UIView>();
  for (const auto& line : {zv_lineView_, zv_lineView2_}) {
    line->setBackgroundColor(ZVStyle::rgb(23, 30, 37));
    view()->addSubview(line);
  }

  pannelView_ = std::make_shared<UIImageView>(UIImage::imageNamed("remote_control_panel_bg"));
  pannelView_->setUserInteractionEnabled(true);
  view()->addSubview(pannelView_);
  pannelViewImage_ = std::make_shared<UIImageView>(UIImage::imageNamed("remote_control_panel_normal"));
  pannelViewImage_->setAlpha(0.7);
  pannelView_->addSubview(pannelViewImage_);
  controlPoint_ = std::make_shared<UIImageView>(UIImage::imageNamed("ic_remote_control_rocker_normal"));
  controlPoint_->setBounds(CGRectMake(0, 0, kKnobSide, kKnobSide));
  pannelView_->addSubview(controlPoint_);

  maxSpeedLabel_ = label(12, muted());
  sliderMinLabel_ = label(12, muted());
  sliderMaxLabel_ = label(12, muted());
  SliderSpeed_ = std::make_shared<UISlider>();
  SliderSpeed_->setMinimumValue(kSliderMin);
  SliderSpeed_->setMaximumValue(kSliderMax);
  SliderSpeed_->setValue(kSliderMin);
  SliderSpeed_->setMinimumTrackTintColor(cyan());
  SliderSpeed_->setMaximumTrackTintColor(ZVStyle::rgb(10, 55, 80));
  SliderSpeed_->setThumbTintColor(UIColor::whiteColor());
  // Until the vehicle has told its own top speed the slider would only guess.
  SliderSpeed_->setEnabled(false);
  SliderSpeed_->addTarget(
      this,
      [weak](UIControl* sender) {
        if (auto me = std::dynamic_pointer_cast<ZVControlVC>(weak.lock())) {
          me->ControllerValueChanged(static_cast<UISlider*>(sender));
        }
      },
      UIControlEventValueChanged);
  for (const auto& v : {maxSpeedLabel_, sliderMinLabel_, sliderMaxLabel_}) view()->addSubview(v);
  view()->addSubview(SliderSpeed_);
  maxSpeedY_ = kSliderMin;
  maxSpeedX_ = kSliderMin / 2;

  pan_ = std::make_shared<UIPanGestureRecognizer>([weak](UIGestureRecognizer* recognizer) {
    if (auto me = std::dynamic_pointer_cast<ZVControlVC>(weak.lock())) {
      me->ZVhandlePanGesture(static_cast<UIPanGestureRecognizer*>(recognizer));
    }
  });
  pan_->setMaximumNumberOfTouches(1);
  pan_->setDelegate(std::shared_ptr<UIGestureRecognizerDelegate>(self(), static_cast<UIGestureRecognizerDelegate*>(this)));
  view()->addGestureRecognizer(pan_);
  addConstrains();
}

void ZVControlVC::addConstrains() {
  const CGRect b = view()->bounds();
  const CGFloat width = b.size.width, height = b.size.height;
  const CGFloat top = 64;
  // The speed: tens, units, the point and tenths, the unit beside them.
  const CGFloat digitsWidth = kDigitWidth * 3 + 14;
  CGFloat x = (width - digitsWidth) / 2 - 16;
  const CGFloat digitsTop = top + 18;
  currentSpeed_l_->setFrame(CGRectMake(x, digitsTop, kDigitWidth, kDigitHeight));
  currentSpeed_r_->setFrame(CGRectMake(x + kDigitWidth, digitsTop, kDigitWidth, kDigitHeight));
  currentSpeed_labpoint_->setFrame(CGRectMake(x + 2 * kDigitWidth - 2, digitsTop + kDigitHeight - 44, 18, 44));
  currentSpeed_point_->setFrame(CGRectMake(x + 2 * kDigitWidth + 14, digitsTop, kDigitWidth, kDigitHeight));
  zv_labunit_->setFrame(CGRectMake(x + digitsWidth + 6, digitsTop + kDigitHeight - 22, 60, 20));

  // Battery, temperature and limit in three columns between two lines.
  const CGFloat rowTop = digitsTop + kDigitHeight + 18;
  zv_lineView_->setFrame(CGRectMake(20, rowTop, width - 40, 1));
  const CGFloat column = width / 3;
  const std::shared_ptr<UILabel> captions[] = {zv_labsypower_, zv_labtemperature_, zv_lablimteSpeed_};
  const std::shared_ptr<UILabel> values[] = {zv_labsypowerValue_, zv_labtemperatureValue_, zv_labLimteSpeedValue_};
  for (int i = 0; i < 3; ++i) {
    values[i]->setFrame(CGRectMake(column * i, rowTop + 10, column, 22));
    captions[i]->setFrame(CGRectMake(column * i, rowTop + 34, column, 16));
  }
  const CGFloat rowBottom = rowTop + 60;
  zv_lineView2_->setFrame(CGRectMake(20, rowBottom, width - 40, 1));

  // The slider at the foot, the panel as large as fits between.
  const CGFloat sliderTop = height - 64;
  maxSpeedLabel_->setFrame(CGRectMake(20, sliderTop - 22, width - 40, 18));
  sliderMinLabel_->setFrame(CGRectMake(0, sliderTop, 44, 30));
  sliderMaxLabel_->setFrame(CGRectMake(width - 44, sliderTop, 44, 30));
  SliderSpeed_->setFrame(CGRectMake(44, sliderTop, width - 88, 30));
  const CGFloat room = sliderTop - 30 - rowBottom - 20;
  const CGFloat side = std::floor(std::max<CGFloat>(80, std::min<CGFloat>({width - 90, room, 260})));
  radium_ = side / 2;
  const CGFloat panelTop = rowBottom + 10 + std::max<CGFloat>(0, (room - side) / 2);
  pannelView_->setFrame(CGRectMake((width - side) / 2, panelTop, side, side));
  pannelViewImage_->setBounds(CGRectMake(0, 0, side, side));
  pannelViewImage_->setCenter(CGPointMake(radium_, radium_));
  pt_ = CGPointMake(radium_, radium_);
  controlPoint_->setCenter(pt_);
  setMaxSpeedText();
}

void ZVControlVC::viewDidLayoutSubviews() {
  ZVBaseVC::viewDidLayoutSubviews();
  // Lay out again only when the size changed (not while a finger is on it).
  if (pannelView_ && std::abs(pannelView_->frame().size.width - 2 * radium_) > 0.5) addConstrains();
}

// ---- appearing and leaving -------------------------------------------------

void ZVControlVC::viewDidAppear(bool animated) {
  ZVBaseVC::viewDidAppear(animated);
  if (left_) return;  // a screen that has been left starts nothing again
  std::weak_ptr<UIViewController> weak = self();
  NSNotificationCenter::defaultCenter()->addObserver(this, kBLEInformation, [weak](const NSNotification&) {
    if (auto me = std::dynamic_pointer_cast<ZVControlVC>(weak.lock())) me->ZVControlReadInfor();
  });
  startDetectTimer();
  const bool mile = ZVRobotAdaptor::isMile();
  zv_labLimteSpeedValue_->setText(mile ? "0 Mph" : "0 Km/h");
  zv_labunit_->setText(mile ? "Mph" : "Km/h");
  setMaxSpeedText();
}

void ZVControlVC::viewWillDisappear(bool animated) {
  ZVBaseVC::viewWillDisappear(animated);
  stopDetectTimer();
  stopRemoteControlTimer();
  ZVRobotAdaptor::sendRemoteCmd(0);
  NSNotificationCenter::defaultCenter()->removeObserver(this);
  left_ = true;
  if (alertView_) alertView_->dismissAlertView();
}

void ZVControlVC::goBackAction() {
  stopDetectTimer();
  stopRemoteControlTimer();
  ZVRobotAdaptor::sendRemoteCmd(0);
  // The check holds nothing of the screen: it goes on after the pop.
  dispatch_async(dispatch_get_global_queue(0, 0), [] { exitCheck(); });
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ZVControlVC::exitCheck() {
  int b = kExitBudget;
  bool passed = false;
  while (ZVRobotAdaptor::remoteStatus()) {
    passed = true;
    ZVRobotAdaptor::sendRemoteCmd(0);
    NSThread::sleepForTimeInterval(0.1);
    ZVRobotAdaptor::robotSendReadCmd(kStatusRegister, 2);
    NSThread::sleepForTimeInterval(0.1);
    if (b <= 200 || !ZVRobotAdaptor::remoteStatus()) break;
    b -= 200;
  }
  ZVLog("timeout ==> %zi", static_cast<ssize_t>(passed ? b - 200 : b));
  if (ZVRobotAdaptor::remoteStatus()) {
    // Out of budget and still driving by remote: the rider must know.
    dispatch_async(dispatch_get_main_queue(),
                   [] { ZVProgressHUD::showWarningWithStatus(NSLocalizedString("s_remote_stillOn")); });
  }
}

// ---- detection -------------------------------------------------------------

void ZVControlVC::startDetectTimer() {
  bMaxRemoteSpeedDetected_ = false;
  // A top speed left in the mirror from before must not pass for the answer.
  ZVCmdMap.set(kTopSpeedRegister, 0);
  if (detectTimer_) detectTimer_->invalidate();
  std::weak_ptr<UIViewController> weak = self();
  detectTimer_ = NSTimer::scheduledTimerWithTimeInterval(kDetectInterval, true, [weak](NSTimer* timer) {
    auto me = std::dynamic_pointer_cast<ZVControlVC>(weak.lock());
    if (!me) return timer->invalidate();
    me->detectTimerPro();
  });
}

void ZVControlVC::stopDetectTimer() {
  if (detectTimer_) detectTimer_->invalidate();
  detectTimer_.reset();
}

void ZVControlVC::detectTimerPro() {
  if (!linkUp()) {
    stopDetectTimer();
    showBlocker(Blocker::link);
    return;
  }
  // Ask for remote mode first: the status read behind it then tells the answer.
  const bool allowed = CheckRemoteMode();
  ZVRobotAdaptor::maxSpeedCmd();
  ZVRobotAdaptor::readCmd();
  if (!allowed) return;
  if (bMaxRemoteSpeedDetected_ && ZVRobotAdaptor::remoteStatus()) {
    stopDetectTimer();
    startRemoteControlTimer();
  }
}

bool ZVControlVC::CheckRemoteMode() {
  if (ZVRobotAdaptor::remoteStatus()) return true;
  Blocker blocker = Blocker::none;
  if (ZVRobotAdaptor::isLock()) {
    blocker = Blocker::lock;
  } else if (ZVRobotAdaptor::isBothFeetOn()) {
    blocker = Blocker::rider;
  } else if (ZVRobotAdaptor::isHandlebar()) {
    blocker = Blocker::handlebar;
  }
  if (blocker == Blocker::none) {
    ZVRobotAdaptor::sendRemoteCmd(1);
    return true;
  }
  stopDetectTimer();
  showBlocker(blocker);
  return false;
}

// ---- control ---------------------------------------------------------------

void ZVControlVC::startRemoteControlTimer() {
  if (remoteControlTimer_) remoteControlTimer_->invalidate();
  s = 0;
  SliderSpeed_->setEnabled(true);
  std::weak_ptr<UIViewController> weak = self();
  remoteControlTimer_ = NSTimer::scheduledTimerWithTimeInterval(kControlInterval, true, [weak](NSTimer* timer) {
    auto me = std::dynamic_pointer_cast<ZVControlVC>(weak.lock());
    if (!me) return timer->invalidate();
    me->remoteControlTimerPro();
  });
}

void ZVControlVC::stopRemoteControlTimer() {
  if (remoteControlTimer_) remoteControlTimer_->invalidate();
  remoteControlTimer_.reset();
}

ZVControlVC::Blocker ZVControlVC::controlBlocker() const {
  if (!linkUp()) return Blocker::link;
  if (bHoldRemoteCtrol_) return Blocker::call;
  if (ZVRobotAdaptor::isLock()) return Blocker::lock;
  if (ZVRobotAdaptor::isTessarlifted()) return Blocker::lifted;
  if (ZVRobotAdaptor::isStand()) return Blocker::stand;
  if (!ZVRobotAdaptor::remoteStatus()) return Blocker::remoteOff;
  return Blocker::none;
}

void ZVControlVC::remoteControlTimerPro() {
  const Blocker blocker = controlBlocker();
  showBlocker(blocker);
  if (blocker == Blocker::none) {
    const auto command = remoteCommand(pt_, radium_, maxSpeedX_, maxSpeedY_);
    ZVRobotAdaptor::sendRemotrolCmdAndReadSpeed(command.data());
  } else if (blocker == Blocker::remoteOff) {
    // Ask again; the vehicle answers in the status word.
    ZVRobotAdaptor::sendRemoteCmd(1);
  }
  if (blocker != Blocker::link) {
    ZVRobotAdaptor::readCmd();
    if (s % kSlowReadTicks == 0) {
      ZVRobotAdaptor::robotSendReadCmd(34, 1);  // remaining battery
      ZVRobotAdaptor::robotSendReadCmd(62, 1);  // body temperature
    }
  }
  ++s;
}

void ZVControlVC::showBlocker(Blocker blocker) {
  if (blocker == shownBlocker_) return;
  if (alertView_) alertView_->dismissAlertView();
  alertView_.reset();
  shownBlocker_ = blocker;
  const char* key = nullptr;
  switch (blocker) {
    case Blocker::none: return;
    case Blocker::link: key = "s_remote_noLink"; break;
    case Blocker::call: key = "s_remote_call"; break;
    case Blocker::lock: key = "s_remote_locked"; break;
    case Blocker::lifted: key = "s_remote_lifted"; break;
    case Blocker::stand: key = "s_remote_stand"; break;
    case Blocker::remoteOff: key = "s_remote_off"; break;
    case Blocker::rider: key = "s_remote_rider"; break;
    case Blocker::handlebar: key = "s_remote_handlebar"; break;
  }
  std::weak_ptr<UIViewController> weak = self();
  alertView_ = ZVUIAlertView::initWithTitle(
      "", NSLocalizedString(key), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [weak] {
        auto me = weak.lock();
        if (me && me->navigationController()) me->navigationController()->popViewControllerAnimated(true);
      },
      nullptr);
}

std::vector<char> ZVControlVC::remoteCommand(CGPoint pt, double radius, double maxSpeedX, double maxSpeedY) {
  double forward = 0, turn = 0;
  if (radius > 0 && std::isfinite(pt.x) && std::isfinite(pt.y)) {
    forward = -(pt.y - radius) / radius * maxSpeedY / 100;
    turn = (pt.x - radius) / radius * maxSpeedX / 100;
  }
  auto byte = [](double v) {
    if (!std::isfinite(v)) return static_cast<char>(0);
    return static_cast<char>(static_cast<int8_t>(std::clamp(std::lround(v), -127L, 127L)));
  };
  return {1, 0, byte(forward), byte(turn)};
}

// ---- values from the vehicle -----------------------------------------------

void ZVControlVC::ZVControlReadInfor() {
  if (!bMaxRemoteSpeedDetected_) {
    const short top = ZVRobotAdaptor::maxSpeedRemote();
    if (top >= kSliderMin && top <= kSliderMax) {
      bMaxRemoteSpeedDetected_ = true;
      maxSpeedY_ = top;
      maxSpeedX_ = top / 2.0;
      lastWrittenTop_ = top;
      SliderSpeed_->setValue(top);
      setMaxSpeedText();
    }
  }
  const double shown = ZVRobotAdaptor::speedValue();
  Speed(static_cast<short>(std::clamp(std::lround(shown * 10), 0L, 999L)));
  zv_labsypowerValue_->setText(NSString::stringWithFormat("%d%%", static_cast<int>(ZVRobotAdaptor::batterCount())));
  zv_labtemperatureValue_->setText(ZVRobotAdaptor::bodyTemp());
  if (bMaxRemoteSpeedDetected_) zv_labLimteSpeedValue_->setText(speedText(maxSpeedY_));
}

void ZVControlVC::Speed(short speed) {
  const int64_t tenths = speed;
  ZVHelper::sharedManager()->CurrentSpeedImage(tenths / 10, tenths / 100, tenths / 10 % 10, tenths % 10,
                                                currentSpeed_l_, currentSpeed_r_, currentSpeed_point_,
                                                currentSpeed_labpoint_, false);
  // Standing still the digits dim; moving they come up bright.
  const bool moving = speed > 0;
  if (lastSpeed_ < 0 || (lastSpeed_ > 0) != moving) {
    const CGFloat alpha = moving ? 1.0 : 0.5;
    auto l = currentSpeed_l_, r = currentSpeed_r_, p = currentSpeed_point_;
    auto dot = currentSpeed_labpoint_;
    UIView::animateWithDuration(0.25, [=] {
      for (const auto& v : {std::static_pointer_cast<UIView>(l), std::static_pointer_cast<UIView>(r),
                            std::static_pointer_cast<UIView>(p), std::static_pointer_cast<UIView>(dot)}) {
        v->setAlpha(alpha);
      }
    });
  }
  lastSpeed_ = speed;
}

std::string ZVControlVC::speedText(double metresPerHour) const {
  if (ZVRobotAdaptor::isMile()) return NSString::stringWithFormat("%.1f Mph", metresPerHour / 1000 * 0.621);
  return NSString::stringWithFormat("%.1f Km/h", metresPerHour / 1000);
}

void ZVControlVC::setMaxSpeedText() {
  if (!maxSpeedLabel_) return;
  max_SpeedText_ = speedText(maxSpeedY_);
  maxSpeedLabel_->setText(NSString::stringWithFormat(NSLocalizedString("s_remoteSpeed"), max_SpeedText_.c_str()));
  sliderMinLabel_->setText(NSString::stringWithFormat("%.0f", ZVRobotAdaptor::isMile() ? kSliderMin / 1000 * 0.621 : kSliderMin / 1000));
  sliderMaxLabel_->setText(NSString::stringWithFormat("%.0f", ZVRobotAdaptor::isMile() ? kSliderMax / 1000 * 0.621 : kSliderMax / 1000));
}

void ZVControlVC::ControllerValueChanged(UISlider* slider) {
  if (!slider) return;
  // Steps of 100 m/h, as the movement command counts them.
  const int top = static_cast<int>(std::clamp(std::lround(slider->value() / 100.0) * 100, static_cast<long>(kSliderMin),
                                              static_cast<long>(kSliderMax)));
  maxSpeedY_ = top;
  maxSpeedX_ = top / 2.0;
  setMaxSpeedText();
  if (bMaxRemoteSpeedDetected_) zv_labLimteSpeedValue_->setText(speedText(maxSpeedY_));
  if (top != lastWrittenTop_) {
    lastWrittenTop_ = top;
    ZVRobotAdaptor::robotSendWriteSingleCmd(kTopSpeedRegister, static_cast<short>(top));
  }
}

// ---- the panel -------------------------------------------------------------

bool ZVControlVC::gestureRecognizer(UIGestureRecognizer*, const std::shared_ptr<UITouch>& shouldReceiveTouch) {
  if (!shouldReceiveTouch || !pannelView_) return false;
  const CGPoint at = shouldReceiveTouch->locationInView(pannelView_);
  return std::hypot(at.x - radium_, at.y - radium_) <= radium_;
}

void ZVControlVC::ZVhandlePanGesture(UIPanGestureRecognizer* recognizer) {
  if (!recognizer) return;
  const CGPoint at = recognizer->locationInView(pannelView_);
  const CGPoint offset = CGPointMake(at.x - radium_, at.y - radium_);
  switch (recognizer->state()) {
    case UIGestureRecognizerState::Began:
      press();
      move(offset);
      break;
    case UIGestureRecognizerState::Changed:
      move(offset);
      break;
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled:
    case UIGestureRecognizerState::Failed:
      release();
      break;
    default:
      break;
  }
}

void ZVControlVC::press() {
  const double r = radium_;
  controlPoint_->setImage(UIImage::imageNamed("ic_remote_control_rocker_pressed"));
  pannelViewImage_->setImage(nullptr);
  auto knob = controlPoint_;
  const CGPoint centre = pt_;
  UIView::animateWithDuration(0.1, [knob, centre] {
    knob->setBounds(CGRectMake(0, 0, kKnobPressedSide, kKnobPressedSide));
    knob->setCenter(centre);
  });
  pt_ = CGPointMake(r, r);
}

void ZVControlVC::move(CGPoint offset) {
  const double r = radium_;
  const double l = std::hypot(offset.x, offset.y);
  auto knob = controlPoint_;
  auto glow = pannelViewImage_;
  if (!(l > kDeadZone * r)) {
    // Too near the centre for a direction: nothing steers.
    pt_ = CGPointMake(r, r);
    UIView::animateWithDuration(0.05, [knob, r] { knob->setCenter(CGPointMake(r, r)); });
    glow->setImage(nullptr);
    return;
  }
  const float fx = static_cast<float>(offset.x) / static_cast<float>(l);
  const float fy = static_cast<float>(offset.y) / static_cast<float>(l);
  ZVLog("%.f ?????" "--<<<< %.f", r * fx, r * fy);  // split: "??-" would read as a trigraph
  const CGPoint knobAt = CGPointMake(r + r * fx / kKnobRing, r + r * fy / kKnobRing);
  pt_ = CGPointMake(r + r * fx, r + r * fy);
  // The glow turns to the finger's direction (its picture points up).
  glow->setImage(UIImage::imageNamed("remote_control_panel_pressed"));
  glow->setAlpha(1);
  const CGAffineTransform turn = CGAffineTransformMakeRotation(std::atan2(fx, -fy));
  UIView::animateWithDuration(0.05, [knob, glow, knobAt, turn] {
    knob->setCenter(knobAt);
    glow->setTransform(turn);
  });
}

void ZVControlVC::release() {
  const double r = radium_;
  ZVLog("%.2f", r);
  pt_ = CGPointMake(r, r);
  auto knob = controlPoint_;
  auto glow = pannelViewImage_;
  knob->setImage(UIImage::imageNamed("ic_remote_control_rocker_normal"));
  glow->setImage(UIImage::imageNamed("remote_control_panel_normal"));
  UIView::animateWithDuration(0.2, [knob, glow, r] {
    knob->setBounds(CGRectMake(0, 0, kKnobSide, kKnobSide));
    knob->setCenter(CGPointMake(r, r));
    glow->setAlpha(0.7);
    glow->setTransform(CGAffineTransformIdentity);
  });
}
