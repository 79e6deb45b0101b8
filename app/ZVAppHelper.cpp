#include "app/ZVAppHelper.h"

#include "api/ZVHttpRequest.h"
#include "common/ZVBuildSettings.h"
#include "common/ZVLog.h"
#include "common/ZVUserDefault.h"
#include "platform/foundation/NSBundle.h"
#include "platform/kits/analytics/AnalyticsKit.h"

void ZVAppHelper::track() {
  AnalyticsKit::startWithAppKey(zv::buildSetting(zv::kSettingAnalyticsAppKey), 0, "");
  CrashReportKit::startWithModules({CrashReportKit::kCrashReportModule});
}

std::string ZVAppHelper::currentVersion() {
  return NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString");
}

double ZVAppHelper::lastVersion() { return ZVUserDefault::floatForKey("kAppLastVersion"); }

void ZVAppHelper::forceUpdate() {
  ZVHttpRequest().checkForceUpdateWithVersion(currentVersion(), [] { ZVLog("adf"); }, nullptr);
}
