/*
 * Chains two questions around a wait for the lock: begin leads to startTimer, a successful wait to
 * offerStep, and its answer to the write or straight to the unlock. ZVLockWait owns the timer, and
 * the timer methods here forward to it.
 */
#include "vehicle/screens/ZVWorkModeStep.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimer.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVLockWait.h"

namespace {
constexpr int kWorkModeRegister = 0x75;
}

ZVWorkModeStep::ZVWorkModeStep() : lock_(std::make_shared<ZVLockWait>(kLockPollInterval, kLockWait)) {}

ZVWorkModeStep::~ZVWorkModeStep() = default;

std::shared_ptr<NSTimer> ZVWorkModeStep::timer() const { return lock_->timer(); }

void ZVWorkModeStep::begin() {
  // The alert may outlive the step, so it holds it weakly. Cancel needs no handler, as nothing has
  // been locked yet.
  std::weak_ptr<ZVWorkModeStep> weak = weak_from_this();
  ZVUIAlertView::initWithTitle(
      "", NSLocalizedString("s_workmode_lockTip"), NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [weak] {
        if (auto me = weak.lock()) me->startTimer();
      },
      nullptr);
}

void ZVWorkModeStep::startTimer() {
  std::weak_ptr<ZVWorkModeStep> weak = weak_from_this();
  lock_->start([weak](bool locked) {
    // The failure message needs no step object, so it appears even if the step is gone.
    if (!locked) {
      ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_workmode_lockFail"));
      return;
    }
    if (auto me = weak.lock()) me->offerStep();
  });
}

void ZVWorkModeStep::stopTimer() { lock_->cancel(); }

void ZVWorkModeStep::lockState() { lock_->tick(); }

void ZVWorkModeStep::abandon() { lock_->cancel(); }

// Both answers end in an unlock, and neither handler captures the step, so they work after it is
// destroyed.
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
