/*
 * Forwards typed reads and writes to the shared standard user defaults and keeps no state of its
 * own.
 */
#include "common/ZVUserDefault.h"

#include "platform/foundation/NSUserDefaults.h"

namespace {
NSUserDefaults* defaults() { return NSUserDefaults::standardUserDefaults(); }
}  // namespace

void ZVUserDefault::setBool(bool value, const std::string& key) { defaults()->setBool(value, key); }

void ZVUserDefault::setInteger(int64_t value, const std::string& key) { defaults()->setInteger(value, key); }

void ZVUserDefault::setFloat(double value, const std::string& key) {
  // The narrowing loses digits: 0.1 is read back through floatForKey as about 0.100000001.
  defaults()->setFloat(static_cast<float>(value), key);
}

void ZVUserDefault::setString(const std::string& value, const std::string& key) { defaults()->setObject(value, key); }

bool ZVUserDefault::boolForKey(const std::string& key) { return defaults()->boolForKey(key); }

int64_t ZVUserDefault::integerForKey(const std::string& key) { return defaults()->integerForKey(key); }

double ZVUserDefault::floatForKey(const std::string& key) { return static_cast<double>(defaults()->floatForKey(key)); }

std::optional<std::string> ZVUserDefault::stringForKey(const std::string& key) {
  // The object is looked up first because this check is what separates a missing key from a stored
  // string, including a stored empty one.
  if (defaults()->objectForKey(key).is_null()) return std::nullopt;
  return defaults()->stringForKey(key);
}
