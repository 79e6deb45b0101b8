/*
 * Clears the stored mark of newer firmware, then posts the notification, so observers that read
 * the mark find it gone.
 */
#include "vehicle/screens/ZVMainVC.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"

void ZVMainVC::RemoveTip() {
  constexpr const char* kFirmNewVersion = "Notification_FirmNewVersion";
  NSUserDefaults::standardUserDefaults()->removeObjectForKey(kFirmNewVersion);
  NSNotificationCenter::defaultCenter()->postNotificationName(kFirmNewVersion);
}
