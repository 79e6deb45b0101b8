#include "account/ZVAccountManager.h"

#include <mutex>

#include "common/ZVHelper.h"
#include "common/ZVLocationManager.h"
#include "common/ZVLog.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"

std::shared_ptr<ZVAccountManager> ZVAccountManager::sharedManager() { return zv::sharedInstance<ZVAccountManager>(); }

void ZVAccountManager::logout() {
  auto* defaults = NSUserDefaults::standardUserDefaults();
  for (const char* key : {"zv_uid", "zv_username", "zv_email", "zv_gender", "zv_groupid_zfans_stick",
                          "zv_groupid_zfans_manager", "zv_groupid_zfans_forbit", "zv_groupid_aftermarket",
                          "zv_groupid_agent"}) {
    defaults->removeObjectForKey(key);
  }
  ZVHelper::setRootVC(ZVScreenMakers::make(ZVScreenKind::Login));
}

void ZVAccountManager::getLocation() {
  ZVLocationManager::sharedManager()->getLocationSuccess(
      [](const std::string& region, const std::string& countryCode, double latitude, double longitude) {
        auto* defaults = NSUserDefaults::standardUserDefaults();
        defaults->setObject(NSString::stringWithFormat("%f", longitude), "longitude");
        defaults->setObject(NSString::stringWithFormat("%f", latitude), "latitude");
        defaults->setObject(countryCode, "countryCode");
        defaults->setObject(region, "locality");
      },
      [](const NSError& error) { ZVLog("location failed: %@", error.description()); });
}
