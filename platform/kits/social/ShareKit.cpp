#include "platform/kits/social/ShareKit.h"

#include <mutex>
#include <set>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ResetHooks.h"

namespace {

struct KitState {
  std::mutex mutex;
  bool registered = false;
  std::set<SharePlatformType> configured;
  std::set<SharePlatformType> installed;
  std::map<SharePlatformType, int> shared;
};

KitState& state() {
  static KitState* s = [] {
    auto* made = new KitState;
    zv::ResetHooks::add([made] {
      std::lock_guard lock(made->mutex);
      made->registered = false;
      made->configured.clear();
      made->installed.clear();
      made->shared.clear();
    });
    return made;
  }();
  return *s;
}

}  // namespace

void ShareKit::registerApp(const std::string& appKey) {
  std::lock_guard lock(state().mutex);
  state().registered = !appKey.empty();
}

void ShareKit::setPlatform(SharePlatformType platform, const std::string& appKey, const std::string&,
                           const std::string&) {
  std::lock_guard lock(state().mutex);
  if (appKey.empty()) {
    state().configured.erase(platform);
  } else {
    state().configured.insert(platform);
  }
}

bool ShareKit::isRegistered() {
  std::lock_guard lock(state().mutex);
  return state().registered;
}

bool ShareKit::isPlatformConfigured(SharePlatformType platform) {
  std::lock_guard lock(state().mutex);
  return state().configured.count(platform) > 0;
}

void ShareKit::shareImage(SharePlatformType platform, const NSData& png, ShareCallback callback) {
  ShareResponseState result = ShareResponseState::Fail;
  std::string error;
  {
    std::lock_guard lock(state().mutex);
    if (!state().registered || !state().configured.count(platform)) {
      error = "platform not configured";
    } else if (!state().installed.count(platform)) {
      error = "app not installed";
    } else if (png.empty()) {
      error = "nothing to share";
    } else {
      ++state().shared[platform];
      result = ShareResponseState::Success;
    }
  }
  if (!callback) return;
  dispatch_async(dispatch_get_main_queue(), [callback, result, error] { callback(result, error); });
}

void zv::ShareKitSimulator::setInstalled(SharePlatformType platform, bool installed) {
  std::lock_guard lock(state().mutex);
  if (installed) {
    state().installed.insert(platform);
  } else {
    state().installed.erase(platform);
  }
}

int zv::ShareKitSimulator::sharedCount(SharePlatformType platform) {
  std::lock_guard lock(state().mutex);
  auto it = state().shared.find(platform);
  return it == state().shared.end() ? 0 : it->second;
}
