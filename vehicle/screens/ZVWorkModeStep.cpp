#include "vehicle/screens/ZVWorkModeStep.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimer.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {
constexpr int kWorkModeRegister = 0x75;
}

void ZVWorkModeStep::begin() {
  std::weak_ptr<ZVWorkModeStep> weak = weak_from_this();
  ZVUIAlertView::initWithTitle(
      "", NSLocalizedString("s_workmode_lockTip"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [weak] {
        auto me = weak.lock();
        if (!me) return;
        ZVRobotAdaptor::lock();
        me->startTimer();
      },
      nullptr);
}

void ZVWorkModeStep::startTimer() {
  stopTimer();
  waited_ = 0;
  std::weak_ptr<ZVWorkModeStep> weak = weak_from_this();
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kLockPollInterval, true, [weak](NSTimer*) {
    if (auto me = weak.lock()) me->lockState();
  });
}

void ZVWorkModeStep::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void ZVWorkModeStep::abandon() {
  if (!timer_) return;
  stopTimer();
  ZVRobotAdaptor::unlock();
}

void ZVWorkModeStep::lockState() {
  if (ZVRobotAdaptor::isLock()) {
    stopTimer();
    offerStep();
    return;
  }
  waited_ += kLockPollInterval;
  if (waited_ >= kLockWait) {
    stopTimer();
    ZVRobotAdaptor::unlock();
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_workmode_lockFail"));
    return;
  }
  ZVRobotAdaptor::readCmd();
}

void ZVWorkModeStep::offerStep() {
  ZVUIAlertView::initWithTitle(
      "", NSLocalizedString("s_workmode_changeTip"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [] {
        ZVRobotAdaptor::robotSendWriteSingleCmd(kWorkModeRegister, 1);
        // The vehicle stays locked while it changes mode; the unlock comes
        // even when the page is gone by then.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(kUnlockDelay * NSEC_PER_SEC)),
                       dispatch_get_main_queue(), [] { ZVRobotAdaptor::unlock(); });
      },
      [] { ZVRobotAdaptor::unlock(); });
}
