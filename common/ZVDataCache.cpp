/*
 * Passes values straight to the standard user defaults and holds no copy, so callers share one key
 * space.
 */
#include "common/ZVDataCache.h"

#include "platform/foundation/NSUserDefaults.h"

void ZVDataCache::setKey(const std::string& key, const nlohmann::json& value) {
  NSUserDefaults::standardUserDefaults()->setObject(value, key);
}

nlohmann::json ZVDataCache::valueForKey(const std::string& key) {
  return NSUserDefaults::standardUserDefaults()->objectForKey(key);
}
