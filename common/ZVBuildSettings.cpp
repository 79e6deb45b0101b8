/*
 * Looks up a setting by name; an environment variable set to empty counts as unset.
 */
#include "common/ZVBuildSettings.h"

#include <cstdlib>

#include "platform/foundation/NSUserDefaults.h"

std::string zv::buildSetting(const std::string& name) {
  if (const char* value = std::getenv(name.c_str()); value && *value) return value;
  return NSUserDefaults::standardUserDefaults()->stringForKey(name);
}
