/*
 * Walks the user through a two-step measurement made by the vehicle: commands go out to register
 * kCommand, and progress comes back through kState in ZVCmdMap. A repeating timer asks for fresh
 * values, and replies reach a handler that repaints the confirm button or gives up on a refusal.
 * Pressing the button moves from step one to step two, then saves and pops. The abandon command,
 * the success message and the unlock are left to leave(), which runs after the screen has
 * disappeared.
 */
#include "vehicle/screens/ZVTessarHandleCalibrateVC.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVFirmwareUnlockDebt.h"
#include "vehicle/screens/ZVScreenStack.h"
#include "vehicle/screens/ZVTutorialViews.h"
#include "vehicle/screens/ZVVehicleReplies.h"

ZVTessarHandleCalibrateVC::~ZVTessarHandleCalibrateVC() {
  // The run loop keeps a scheduled timer alive by itself, so dropping the pointer alone would
  // leave it firing.
  if (pollTimer_) pollTimer_->invalidate();
}

void ZVTessarHandleCalibrateVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  navigationItem()->setTitle(NSLocalizedString("zv_robot_settings_handler_calibration_tessar"));
  const CGFloat width = view()->bounds().size.width;
  const CGFloat height = view()->bounds().size.height;

  stepImage_ = std::make_shared<UIImageView>(CGRectMake((width - 200) / 2, 94, 200, 200));
  stepImage_->setContentMode(UIViewContentMode::ScaleAspectFit);
  view()->addSubview(stepImage_);

  labTips_ = std::make_shared<UILabel>(CGRectMake(30, 314, width - 60, 110));
  labTips_->setNumberOfLines(0);
  labTips_->setFont(UIFont::systemFontOfSize(15));
  labTips_->setTextColor(UIColor::colorWithRed(88 / 255.0, 113 / 255.0, 132 / 255.0, 1));
  labTips_->setTextAlignment(NSTextAlignmentCenter);
  view()->addSubview(labTips_);

  // The button ends 40 points above the bottom edge: a view 568 high puts its top at 484 and its
  // end at 528.
  btnSure_ = zv::tutorial::primaryButton(CGRectMake(30, height - 44 - 40, width - 60, 44), "");
  // Weak, because the screen owns the button and the button owns this action; a strong pointer
  // would keep both alive.
  std::weak_ptr<ZVTessarHandleCalibrateVC> weak = std::static_pointer_cast<ZVTessarHandleCalibrateVC>(self());
  btnSure_->addTarget(this, [weak](UIControl*) {
    if (auto me = weak.lock()) me->buttonAction();
  }, UIControlEventTouchUpInside);
  view()->addSubview(btnSure_);
  showStep();
}

void ZVTessarHandleCalibrateVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  showStep();
}

void ZVTessarHandleCalibrateVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  std::weak_ptr<ZVTessarHandleCalibrateVC> weak = std::static_pointer_cast<ZVTessarHandleCalibrateVC>(self());
  ZVObserveVehicleReplies(this, &ZVTessarHandleCalibrateVC::ZVCalibrateReadInfor);
  // Later appearances skip this, so a calibration under way is not started afresh.
  if (!started_) {
    started_ = true;
    // Only the vehicle's answer may say a step is measured.
    ZVCmdMap.set(kState, 0);
    ZVRobotAdaptor::robotSendWriteSingleCmd(kCommand, kStart);
  }
  // viewWillDisappear() clears the timer, so a return to the screen makes a new one, never a
  // second beside the first.
  if (!pollTimer_) {
    pollTimer_ = NSTimer::scheduledTimerWithTimeInterval(kPollInterval, true, [weak](NSTimer*) {
      if (weak.lock()) ZVRobotAdaptor::robotSendReadCmd(kCommand, 4);
    });
  }
}

void ZVTessarHandleCalibrateVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  ZVStopObservingVehicleReplies(this);
  stopPolling();
}

void ZVTessarHandleCalibrateVC::viewDidDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewDidDisappear(animated);
  isSecondStep_ = !isSecondStep_;
  if (zv::screens::isLeavingStack(*this)) leave();
}

void ZVTessarHandleCalibrateVC::stopPolling() {
  if (pollTimer_) pollTimer_->invalidate();
  pollTimer_.reset();
}

void ZVTessarHandleCalibrateVC::showStep() {
  if (!labTips_) return;
  labTips_->setText(NSLocalizedString(isSecondStep_ ? "zv_robot_settings_handler_calibration_step2"
                                                    : "zv_robot_settings_handler_calibration_step1"));
  stepImage_->setImage(UIImage::imageNamed(isSecondStep_ ? "zvhandle_calibrate_2" : "zvhandle_calibrate_1"));
  ZVCalibrateReadInfor();
}

void ZVTessarHandleCalibrateVC::ZVCalibrateReadInfor() {
  // Once the save is sent, a late reply must not repaint the button or report a refusal.
  if (!btnSure_ || finished_) return;
  const int16_t state = ZVCmdMap[kState];
  // showStep() also comes here before the start command is sent, when the mirror may still hold a
  // 5 from an earlier run; started_ keeps that from closing the screen.
  if (state == kRefused && started_) {
    stopPolling();
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("zv_robot_settings_handler_lock_failed"));
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    return;
  }
  // Step one needs 2 and step two needs 4, so a 2 read during step two still gives a disabled
  // button with the measuring title.
  const bool ready = state == (isSecondStep_ ? kSecondDone : kFirstDone);
  btnSure_->setEnabled(ready);
  btnSure_->setBackgroundColor(ready ? ZVStyle::primaryButton() : UIColor::colorWithWhite(0.78, 1));
  btnSure_->setTitle(NSLocalizedString(!ready           ? "zv_robot_settings_handler_calibration_measuring"
                                       : isSecondStep_ ? "zv_robot_settings_handler_calibration_finish"
                                                       : "zv_robot_settings_handler_calibration_next"),
                     UIControlStateNormal);
}

void ZVTessarHandleCalibrateVC::buttonAction() {
  if (finished_) return;
  const int16_t state = ZVCmdMap[kState];
  if (!isSecondStep_) {
    if (state != kFirstDone) return;
    // From here the mirror reads 0, so showStep() below greys the button until the vehicle reports
    // 4.
    ZVCmdMap.set(kState, 0);
    ZVRobotAdaptor::robotSendWriteSingleCmd(kCommand, kNext);
    isSecondStep_ = true;
    showStep();
    return;
  }
  if (state != kSecondDone) return;
  ZVRobotAdaptor::robotSendWriteSingleCmd(kCommand, kSave);
  // Must be set before the pop, since leave() would otherwise send kAbandon after the save.
  finished_ = true;
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// The body runs once, guarded by left_. If the start command was never sent, neither an abandon
// nor an unlock goes out; otherwise an abandon precedes the unlock.
void ZVTessarHandleCalibrateVC::leave() {
  if (left_) return;
  left_ = true;
  stopPolling();
  if (!started_) return;
  // Told once the screen has gone, so that the pop does not take it along.
  if (finished_) ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("zv_robot_settings_handler_calibration_done"));
  if (!finished_) ZVRobotAdaptor::robotSendWriteSingleCmd(kCommand, kAbandon);
  if (!unlockWhenLeaving_) return;
  if (!ZVRobotAdaptor::unlock()) {
    // The link is gone: unlock when this vehicle is heard again.
    ZVFirmwareUnlockDebt::owe(ZVRobotAdaptor::robotSerialNumber());
  }
}
