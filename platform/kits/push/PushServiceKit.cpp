/*
 * Keeps what the app hands to the push kit in one mutex-guarded state that a reset hook empties.
 * Each call locks, changes its fields and adds its name to the call list, so the order of calls
 * can be read back; record() returns a copy. Only setTags calls back, and its result depends on an
 * earlier setupWithAppKey with a non-empty key.
 */
#include "platform/kits/push/PushServiceKit.h"

#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ResetHooks.h"

namespace {

// Error code of a kit that was never set up with a key.
constexpr int kNotSetUp = 6001;

struct KitState {
  std::mutex mutex;
  PushServiceKit::Record record;
};

KitState& state() {
  static KitState* s = [] {
    auto* made = new KitState;
    zv::ResetHooks::add([made] {
      std::lock_guard lock(made->mutex);
      made->record = {};
    });
    return made;
  }();
  return *s;
}

}  // namespace

void PushServiceKit::setupWithAppKey(const std::string& appKey, const std::string&, bool) {
  std::lock_guard lock(state().mutex);
  auto& r = state().record;
  r.setUp = true;
  // An empty key still counts as set up, but setTags then answers 6001.
  r.hasAppKey = !appKey.empty();
  r.calls.push_back("setup");
}

void PushServiceKit::registerForRemoteNotifications() {
  std::lock_guard lock(state().mutex);
  state().record.registeredForRemoteNotifications = true;
  state().record.calls.push_back("registerForRemoteNotifications");
}

void PushServiceKit::registerDeviceToken(const NSData& deviceToken) {
  std::lock_guard lock(state().mutex);
  state().record.deviceToken = deviceToken;
  state().record.calls.push_back("registerDeviceToken");
}

void PushServiceKit::handleRemoteNotification(const nlohmann::json& userInfo) {
  std::lock_guard lock(state().mutex);
  state().record.handledNotifications.push_back(userInfo);
  state().record.calls.push_back("handleRemoteNotification");
}

void PushServiceKit::resetBadge() {
  std::lock_guard lock(state().mutex);
  ++state().record.badgeResets;
  state().record.calls.push_back("resetBadge");
}

void PushServiceKit::setTags(const std::set<std::string>& tags, const std::string& alias, TagsCallback callback) {
  int code = 0;
  {
    std::lock_guard lock(state().mutex);
    auto& r = state().record;
    r.calls.push_back("setTags");
    if (r.setUp && r.hasAppKey) {
      r.tags = tags;
      r.alias = alias;
    } else {
      // The tags and alias of the last accepted call stay as they were.
      code = kNotSetUp;
    }
  }
  if (!callback) return;
  // Queued after the lock is released. The callback gets the requested tags and alias even when
  // they were refused.
  dispatch_async(dispatch_get_main_queue(), [callback, code, tags, alias] { callback(code, tags, alias); });
}

PushServiceKit::Record PushServiceKit::record() {
  std::lock_guard lock(state().mutex);
  return state().record;
}
