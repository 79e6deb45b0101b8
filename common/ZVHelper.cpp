#include "common/ZVHelper.h"

#include "platform/foundation/NSNotificationCenter.h"

void ZVHelper::disconnectAlertShow() {
  NSNotificationCenter::defaultCenter()->postNotificationName(kDisconnectAlertShowNotification);
}
