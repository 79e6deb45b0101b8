/*
 * Settles which server addresses the app talks to. Each call looks the sources up afresh and takes
 * the first that is set, so a changed user default takes effect at the next call. Only the
 * override is shared state, guarded by gMutex.
 */
#include "platform/network/APIBaseAddress.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"

namespace zv {

namespace {

std::mutex gMutex;
std::optional<std::string> gOverride;

// An empty address stays empty instead of becoming "/".
std::string withSlash(std::string address) {
  if (!address.empty() && address.back() != '/') address.push_back('/');
  return address;
}

}  // namespace

std::string apiBaseAddress() {
  {
    std::lock_guard lock(gMutex);
    if (gOverride) return *gOverride;
  }
  const char* value = std::getenv("ZV_API_BASE_URL");
  // A variable that is set but empty counts as not set.
  if (value && *value) return withSlash(value);
  const std::string stored = NSUserDefaults::standardUserDefaults()->stringForKey(kAPIBaseAddressDefaultsKey);
  return withSlash(stored.empty() ? kDefaultAPIBaseAddress : stored);
}

std::string userCentreAddress() {
  const char* value = std::getenv("ZV_UCENTER_BASE_URL");
  if (value && *value) return withSlash(value);
  const std::string stored = NSUserDefaults::standardUserDefaults()->stringForKey(kUserCentreAddressDefaultsKey);
  // Falling back through apiBaseAddress() means its override applies here too, but only when
  // neither user-centre source is set.
  return stored.empty() ? apiBaseAddress() : withSlash(stored);
}

void setAPIBaseAddress(const std::string& address) {
  static std::once_flag once;
  // However often the address is set, only one reset hook is added.
  std::call_once(once, [] {
    ResetHooks::add([] {
      std::lock_guard lock(gMutex);
      gOverride.reset();
    });
  });
  std::lock_guard lock(gMutex);
  gOverride = withSlash(address);
}

}  // namespace zv
