/*
 * Remembers one serial in a shared instance: owe() stores it and has the main queue listen for
 * vehicle information, and heard() checks it on each notification, clears it and sends the unlock.
 * The mutex guards the serial alone, and a newer debt replaces an older one.
 */
#include "vehicle/screens/ZVFirmwareUnlockDebt.h"

#include "common/ZVLog.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ResetHooks.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {
std::shared_ptr<ZVFirmwareUnlockDebt> debt() { return zv::sharedInstance<ZVFirmwareUnlockDebt>(); }
}  // namespace

void ZVFirmwareUnlockDebt::owe(const std::string& serial) {
  if (serial.empty()) return;
  auto self = debt();
  {
    std::lock_guard lock(self->mutex_);
    self->serial_ = serial;
  }
  std::weak_ptr<ZVFirmwareUnlockDebt> weak = self;
  dispatch_async(dispatch_get_main_queue(), [weak] {
    auto me = weak.lock();
    if (!me) return;
    // The old observer goes first; a second debt would otherwise have heard() run twice for one
    // notification.
    NSNotificationCenter::defaultCenter()->removeObserver(me.get());
    NSNotificationCenter::defaultCenter()->addObserver(me.get(), kNotification_BLEInformation,
                                                      [weak](const NSNotification&) {
                                                        if (auto d = weak.lock()) d->heard();
                                                      });
  });
}

std::string ZVFirmwareUnlockDebt::owedTo() {
  auto self = debt();
  std::lock_guard lock(self->mutex_);
  return self->serial_;
}

ZVFirmwareUnlockDebt::~ZVFirmwareUnlockDebt() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void ZVFirmwareUnlockDebt::heard() {
  {
    std::lock_guard lock(mutex_);
    if (serial_.empty() || ZVRobotAdaptor::robotSerialNumber() != serial_) return;
    if (!BLEComunicationManager::sharedManager()->isConnect()) return;
    // Cleared before the unlock is sent, so the next notification finds an empty serial and
    // returns: one debt gives one unlock.
    serial_.clear();
  }
  NSNotificationCenter::defaultCenter()->removeObserver(this);
  ZVLog("固件升级: unlocking the vehicle the update had locked");
  ZVRobotAdaptor::unlock();
}
