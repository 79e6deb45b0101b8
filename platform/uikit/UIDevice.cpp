/*
 * Works out the device's model and name once, at construction, each with "iPhone" as the last
 * resort, and posts orientation changes on the default notification center while someone has asked
 * for them.
 */
#include "platform/uikit/UIDevice.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"

std::shared_ptr<UIDevice> UIDevice::currentDevice() { return zv::sharedInstance<UIDevice>(); }

UIDevice::UIDevice() {
  if (const char* env = std::getenv("ZV_DEVICE_MODEL"); env && *env) {
    model_ = env;
  } else {
    model_ = NSUserDefaults::standardUserDefaults()->stringForKey("ZVDeviceModel");
  }
  if (model_.empty()) model_ = "iPhone";
  char host[256] = {};
  // The last byte of the zeroed buffer is withheld, so even a cut-off host name ends in a null.
  if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
    name_ = host;
  } else {
    name_ = "iPhone";
  }
}

void UIDevice::setOrientation(UIDeviceOrientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  // The new orientation is stored either way; without an open begin call just the notification is
  // left out.
  if (isGeneratingDeviceOrientationNotifications()) {
    NSNotificationCenter::defaultCenter()->postNotificationName(UIDeviceOrientationDidChangeNotification, this);
  }
}
