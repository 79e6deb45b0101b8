#include "account/ZVAccountManager.h"

#include "common/ZVHelper.h"
#include "common/ZVLocationManager.h"
#include "common/ZVLog.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"

std::shared_ptr<ZVAccountManager> ZVAccountManager::sharedManager() { return zv::sharedInstance<ZVAccountManager>(); }

const std::vector<std::string>& ZVAccountManager::userValueKeys() {
  static const std::vector<std::string> keys = {
      "zv_uid", "zv_username", "zv_email",
      // the profile as the profile screen and the user centre cache it
      "zv_Realname", "filed2", "zv_gender", "zv_birthday",
      // the level and points the user centre caches from the profile
      "zv_my_level", "zv_ownedIntegral", "zv_all_Integral", "zv_level_title",
      // the points balance the points shop shows
      "ownedZpoint"};
  return keys;
}

const std::vector<std::string>& ZVAccountManager::rightsFlagKeys() {
  static const std::vector<std::string> keys = {"zv_groupid_aftermarket", "zv_groupid_zfans_stick",
                                                "zv_groupid_zfans_manager", "zv_groupid_zfans_forbit",
                                                "zv_groupid_agent"};
  return keys;
}

void ZVAccountManager::logout() {
  auto* defaults = NSUserDefaults::standardUserDefaults();
  for (const auto& key : userValueKeys()) defaults->removeObjectForKey(key);
  // Signing in only ever sets rights: without this one account's would pass to the next.
  for (const auto& flag : rightsFlagKeys()) defaults->setBool(false, flag);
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
