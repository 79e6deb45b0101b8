/*
 * Sends a lock request and follows it with a repeating timer, whose presence marks a wait in
 * progress. A cancel and both outcomes of a tick go through stop, which ends that state.
 */
#include "vehicle/screens/ZVLockWait.h"

#include "platform/foundation/NSTimer.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {
constexpr int kStatus = 178;  // bit 0: locked
}

ZVLockWait::ZVLockWait(double interval, double timeout) : interval_(interval), timeout_(timeout) {}

ZVLockWait::~ZVLockWait() {
  if (timer_) timer_->invalidate();
}

void ZVLockWait::start(Done done) {
  cancel();
  // Read before the lock bit is cleared below, which would hide an existing lock.
  wasLocked_ = ZVRobotAdaptor::isLock();
  ZVCmdMap.set(kStatus, static_cast<int16_t>(ZVCmdMap[kStatus] & ~1));
  ZVRobotAdaptor::lock();
  done_ = std::move(done);
  waited_ = 0;
  std::weak_ptr<ZVLockWait> weak = weak_from_this();
  timer_ = NSTimer::scheduledTimerWithTimeInterval(interval_, true, [weak](NSTimer*) {
    if (auto me = weak.lock()) me->tick();
  });
}

void ZVLockWait::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void ZVLockWait::cancel() {
  if (!timer_) return;
  stop();
  done_ = nullptr;
  if (!wasLocked_) ZVRobotAdaptor::unlock();
}

void ZVLockWait::tick() {
  if (!timer_) return;
  if (ZVRobotAdaptor::isLock()) {
    stop();
    // Moved to a local first, so a callback that starts a new wait does not replace the function
    // being run.
    if (auto done = std::move(done_)) done(true);
    return;
  }
  waited_ += interval_;
  // The margin absorbs rounding: ten steps of 0.1 add up to just under 1.
  if (waited_ >= timeout_ - 1e-9 || !BLEComunicationManager::sharedManager()->isConnect()) {
    stop();
    if (!wasLocked_) ZVRobotAdaptor::unlock();  // a late lock must not stay behind
    if (auto done = std::move(done_)) done(false);
    return;
  }
  ZVRobotAdaptor::readCmd();
}
