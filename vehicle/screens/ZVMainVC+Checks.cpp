// The dashboard's work after a new connection: the information check, the
// server's texts, the mileage upload, the firmware offer, the tutorial offer
// on a first use and the pairing-code invitation.
#include <memory>

#include "api/ZVHttpRequest.h"
#include "common/ZVLog.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVFirmwareCheckModel.h"
#include "vehicle/screens/ZVFirmwareUpdateVC.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVMainVC+Rules.h"
#include "vehicle/screens/ZVNewHandTessarVC.h"
#include "vehicle/screens/ZVNewHandVC.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"

namespace {

std::string text(const char* key) { return NSLocalizedString(key); }

}  // namespace

// ---------------------------------------------------------------- information check

// Once per dashboard, at its set-up: the app pushes the dashboard once the
// vehicle is connected. Without a link there is nothing to check.
void ZVMainVC::startRobotInfoCheckOnce() {
  if (infoCheckStarted_ || !BLEComunicationManager::sharedManager()->isConnect()) return;
  infoCheckStarted_ = true;
  std::weak_ptr<ZVMainVC> weak = std::static_pointer_cast<ZVMainVC>(self());
  ZVRobotAdaptor::checkRobotInfoSuccess(
      [weak] {
        if (auto me = weak.lock()) me->robotInfoChecked();
      },
      [weak] {
        if (auto me = weak.lock()) me->robotInfoCheckFailed();
      });
}

void ZVMainVC::robotInfoChecked() {
  ZVLog("数据信息检查正常：固件版本号:%x BLE版本号:%x BMS版本号:%x\n", ZVCmdMap[26], ZVCmdMap[104], ZVCmdMap[103]);
  requestErrorAndWarningChart();
  if (ZVRobotAdaptor::robotSerialNumber() == zv::dashboard::kPlaceholderSerial) {
    showPrompt([] { return ZVUIAlertView::initWithTitle(text("s_tip"), text("s_snError"), text("Sure"), "", nullptr, nullptr); });
    return;
  }
  prevBatteryStatus_ = ZVRobotAdaptor::isDoubleBatteryDefault();
  progressView_->setIsDouble(prevBatteryStatus_);
  progressView_->setNeedsLayout();
  auto defaults = NSUserDefaults::standardUserDefaults();
  defaults->setObject(ZVRobotAdaptor::robotSerialNumber(), zv::dashboard::kSerialNumberKey);
  defaults->synchronize();
  infoChecked_ = true;
  if (isViewLoaded() && view()->window()) invitePairCodeChangeOnce();
  if (ZVRobotAdaptor::isReadNewFirstState()) {
    NewGuide();
  } else {
    ZVHttpRequest().checkTotalMileage();
    checkFirmUpdate();
  }
}

// Not silent: the rider learns that the vehicle's details are missing (no
// serial, no firmware offer), and the dashboard goes on working.
void ZVMainVC::robotInfoCheckFailed() {
  ZVLog("序列号读取失败...");
  ZVProgressHUD::showErrorWithStatus(text("s_infoReadFail"));
}

// ---------------------------------------------------------------- server requests

void ZVMainVC::requestErrorAndWarningChart() {
  const auto type = static_cast<uint64_t>(gRobotType.load());
  ZVHttpRequest().errorCodeWithType(type, nullptr, nullptr);
  ZVHttpRequest().warningCodeWithType(type, nullptr, nullptr);
}

void ZVMainVC::requestBexaDashbordTip() {
  if (gRobotType.load() != 2) return;
  ZVHttpRequest().dashboardHelpWithType(2, nullptr, nullptr);
}

// The request carries the boards' versions as the vehicle reports them, so
// they are read from it first.
void ZVMainVC::checkFirmUpdate() {
  std::weak_ptr<ZVMainVC> weak = std::static_pointer_cast<ZVMainVC>(self());
  ZVRobotAdaptor::readBoardVersions([weak] {
    if (!weak.lock()) return;
    ZVHttpRequest().checkFirmwareWithType<ZVFirmwareCheckModel>(
        static_cast<uint64_t>(gRobotType.load()), false, false,
        [weak](const std::shared_ptr<ZVFirmwareCheckModel>& model) {
          if (auto me = weak.lock()) me->firmwareChecked(model);
        },
        [](const NSError&) {});
  });
}

// A reply that comes after the dashboard has left its stack is dropped: the
// rider is back at the search, which clears the mark before the next
// dashboard, and an offer there would belong to no screen.
void ZVMainVC::firmwareChecked(const std::shared_ptr<ZVFirmwareCheckModel>& model) {
  if (!navigationController() || !model || !model->isNeedToUpdate()) return;
  NSUserDefaults::standardUserDefaults()->setBool(true, zv::dashboard::kFirmNewVersion);
  NSNotificationCenter::defaultCenter()->postNotificationName(zv::dashboard::kFirmNewVersion, nullptr);
  const std::string message = text(ZVRobotAdaptor::isLock() ? "s_is_up2" : "s_is_up");
  std::weak_ptr<ZVMainVC> weak = std::static_pointer_cast<ZVMainVC>(self());
  showPrompt([weak, message] {
    return ZVUIAlertView::initWithTitle(
        "", message, text("Cancel"), text("Sure"),
        [weak] {
          auto me = weak.lock();
          if (!me || !me->navigationController()) return;
          me->navigationController()->pushViewController(std::make_shared<ZVFirmwareUpdateVC>(), true);
        },
        [weak] {
          auto me = weak.lock();
          if (!me || !zv::dashboard::mustLeaveWithoutUpdate(gRobotType.load(), ZVCmdMap[26])) return;
          if (auto nav = me->navigationController()) nav->popViewControllerAnimated(true);
        });
  });
}

// ---------------------------------------------------------------- one alert at a time

void ZVMainVC::showPrompt(Prompt prompt) {
  if (!prompt) return;
  if (alertView_ && alertView_->isVisible()) {
    waitingPrompts_.push_back(std::move(prompt));
    return;
  }
  alertView_ = prompt();
}

void ZVMainVC::showWaitingPrompt() {
  if (waitingPrompts_.empty() || (alertView_ && alertView_->isVisible())) return;
  Prompt next = std::move(waitingPrompts_.front());
  waitingPrompts_.pop_front();
  alertView_ = next();
}


// ---------------------------------------------------------------- tutorial offer

void ZVMainVC::ZVNewHandTeachIsFromSpeedSet(bool fromSpeedSet) {
  std::weak_ptr<ZVMainVC> weak = std::static_pointer_cast<ZVMainVC>(self());
  showPrompt([weak, fromSpeedSet] {
    return ZVUIAlertView::initWithTitle(
        "", text(fromSpeedSet ? "m_TeachTip_speed" : "s_teach"), text("Cancel"), text("Sure"),
        [weak] {
          auto me = weak.lock();
          if (!me || !me->navigationController()) return;
          std::shared_ptr<UIViewController> tutorial;
          if (gRobotType.load() == 2) tutorial = std::make_shared<ZVNewHandVC>();
          if (gRobotType.load() == 3) tutorial = std::make_shared<ZVNewHandTessarVC>();
          if (tutorial) me->navigationController()->pushViewController(tutorial, true);
        },
        nullptr);
  });
}

void ZVMainVC::NewGuide() {
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  dispatch_async(dispatch_get_main_queue(), [me] { me->ZVNewHandTeachIsFromSpeedSet(false); });
}

// ---------------------------------------------------------------- pairing code

void ZVMainVC::settingBlePairCode() {
  std::weak_ptr<ZVMainVC> weak = std::static_pointer_cast<ZVMainVC>(self());
  showPrompt([weak] {
    return ZVUIAlertView::initWithTitle(
        "", text("s_conn_tip"), text("Cancel"), text("Sure"),
        [weak] {
          auto me = weak.lock();
          if (!me || !me->navigationController()) return;
          auto form = ZVScreenMakers::make(ZVScreenKind::PairCodeForm);
          if (!form) return;
          form->navigationItem()->setTitle(text("s_changeBLE_name"));
          me->navigationController()->pushViewController(form, true);
        },
        nullptr);
  });
}

// Asked at the first appearance only, as the app pushes the dashboard once
// the vehicle is connected and paired; without a link nothing is asked.
void ZVMainVC::invitePairCodeChangeOnce() {
  // Only once the vehicle's information was read: a failed check says so
  // instead, and the code read with it is not to be trusted.
  if (pairCodeInvited_ || !infoChecked_) return;
  pairCodeInvited_ = true;
  if (!BLEComunicationManager::sharedManager()->isConnect()) return;
  if (zv::dashboard::shouldInviteToChangePairCode(gRobotType.load(), ZVRobotAdaptor::blePairingCode()))
    settingBlePairCode();
}

// ---------------------------------------------------------------- buttons

void ZVMainVC::buildSearchAgainButton() {
  // Opposite the ring's help button, at the ring's top left, and part of the
  // ring as the help button is: it fades and tips back with the ring when the
  // table slides up, and comes back with it.
  progressView_->layoutIfNeeded();
  const CGFloat side = progressView_->bounds().size.width;
  const CGRect help = progressView_->btnTip()->frame();
  const CGRect frame = CGRectMake(side - CGRectGetMaxX(help), help.origin.y, help.size.width, help.size.height);
  btnRsearch_ = std::make_shared<UIButton>(frame);
  btnRsearch_->setImage(UIImage::imageNamed("ic_rsearch"), UIControlStateNormal);
  std::weak_ptr<ZVMainVC> weak = std::static_pointer_cast<ZVMainVC>(self());
  btnRsearch_->addTarget(this, [weak](UIControl*) {
    if (auto me = weak.lock()) me->btnRSearch();
  }, UIControlEventTouchUpInside);
  progressView_->addSubview(btnRsearch_);
}

void ZVMainVC::controlAction() { ZVRobotAdaptor::settingRobot_CtolVC(navigationController()); }

void ZVMainVC::btnRSearch() {
  RemoveTip();
  // The rider goes to choose a vehicle: the search lists them rather than
  // reconnecting this one by itself.
  BLEComunicationManager::sharedManager()->removelastPeripheralIdentifier();
  // Leaving on purpose: a drop of the link from here on is no loss to report.
  g_inUserCenter = true;
  setIsUserIndterfaceShow(true);
  auto nav = navigationController();
  if (!nav) return;
  nav->popToRootViewControllerAnimated(true);
  if (auto search = std::dynamic_pointer_cast<ZVSearchDeviceVC>(nav->topViewController())) search->ZVRearchDevice(true);
}
