/*
 * Answers logins and image shares from one mutex-guarded state that registration fills with app
 * keys per platform. getUserInfo takes a scripted answer if there is one and otherwise sends a
 * configured platform to the outside account service; shareImage checks its conditions in turn and
 * counts what was shared. The simulator's calls script answers and read the state back, and a
 * reset hook empties it. The app's handlers and callbacks run without the lock, which is not
 * recursive, so they may call the kit again.
 */
#include "platform/kits/social/ShareKit.h"

#include <mutex>
#include <set>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/kits/outside/OutsideAccountService.h"

namespace {

// The maps are read in different ways: the configuration check and the login go through serviceOf,
// while installed, shared and the scripted answers go by the exact platform.
struct KitState {
  std::mutex mutex;
  bool registered = false;
  std::string appKey;
  std::vector<SharePlatformType> active;
  std::map<SharePlatformType, ShareAppInfo> configured;
  std::map<SharePlatformType, std::vector<std::string>> connected;
  std::set<SharePlatformType> installed;
  std::map<SharePlatformType, int> shared;
  std::map<SharePlatformType, zv::ShareKitSimulator::LoginAnswer> loginAnswers;
  std::map<SharePlatformType, ShareResponseState> shareAnswers;
};

KitState& state() {
  static KitState* s = [] {
    auto* made = new KitState;
    // Clears field by field because a struct with a mutex cannot be assigned, so a new field needs
    // its own line here.
    zv::ResetHooks::add([made] {
      std::lock_guard lock(made->mutex);
      made->registered = false;
      made->appKey.clear();
      made->active.clear();
      made->configured.clear();
      made->connected.clear();
      made->installed.clear();
      made->shared.clear();
      made->loginAnswers.clear();
      made->shareAnswers.clear();
    });
    return made;
  }();
  return *s;
}

// The service a platform belongs to: sub-platforms share their service's keys.
SharePlatformType serviceOf(SharePlatformType platform) {
  switch (platform) {
    case SharePlatformType::WechatSession:
    case SharePlatformType::WechatTimeline: return SharePlatformType::Wechat;
    case SharePlatformType::QQFriend: return SharePlatformType::QQ;
    default: return platform;
  }
}

// The outside service's name and title as its account service knows them.
std::pair<const char*, const char*> serviceName(SharePlatformType platform) {
  switch (serviceOf(platform)) {
    case SharePlatformType::Wechat: return {"wechat", "WeChat"};
    case SharePlatformType::QQ: return {"qq", "QQ"};
    case SharePlatformType::Facebook: return {"facebook", "Facebook"};
    case SharePlatformType::SinaWeibo: return {"weibo", "Weibo"};
    default: return {"", ""};
  }
}

// Whether the registration configured the platform (caller holds the lock).
bool configuredLocked(SharePlatformType platform) {
  // One entry for Wechat thus covers WechatSession and WechatTimeline. Locking here would
  // deadlock, as the callers hold the same mutex.
  auto& s = state();
  if (!s.registered) return false;
  auto it = s.configured.find(serviceOf(platform));
  return it != s.configured.end() && !it->second.appKey.empty();
}

void answerUser(const ShareKit::UserCallback& callback, ShareResponseState state, ShareUser user, NSError error) {
  // Queued rather than called in place, so getUserInfo can use it while it holds the lock.
  dispatch_async(dispatch_get_main_queue(), [callback, state, user, error] { callback(state, user, error); });
}

NSError kitError(const std::string& text) {
  return NSError("ShareKitErrorDomain", 200, {{NSLocalizedDescriptionKey, text}});
}

}  // namespace

void ShareAppInfo::setupSinaWeibo(const std::string& key, const std::string& secret, const std::string& redirect,
                                  ShareAuthType type) {
  appKey = key;
  appSecret = secret;
  redirectUri = redirect;
  authType = type;
}

void ShareAppInfo::setupFacebook(const std::string& apiKey, const std::string& secret, ShareAuthType type) {
  appKey = apiKey;
  appSecret = secret;
  authType = type;
}

// Takes no auth type, so authType keeps its former value.
void ShareAppInfo::setupWeChat(const std::string& appId, const std::string& secret) {
  appKey = appId;
  appSecret = secret;
}

void ShareAppInfo::setupQQ(const std::string& appId, const std::string& key, ShareAuthType type) {
  appKey = appId;
  appSecret = key;
  authType = type;
}

void ShareKit::registerApp(const std::string& appKey, const std::vector<SharePlatformType>& activePlatforms,
                           ImportHandler onImport, ConfigurationHandler onConfiguration) {
  {
    std::lock_guard lock(state().mutex);
    // An empty key leaves the kit unregistered: the handlers below still run and their infos are
    // stored, but configuredLocked is false for every platform.
    state().registered = !appKey.empty();
    state().appKey = appKey;
    state().active = activePlatforms;
    // Registering again starts the configuration over; connected interfaces, installed apps and
    // scripted answers stay.
    state().configured.clear();
  }
  // The steps run without the lock: they call back into the kit.
  for (SharePlatformType platform : activePlatforms) {
    if (onImport) onImport(platform);
    ShareAppInfo info;
    if (onConfiguration) onConfiguration(platform, info);
    // Locked anew for each platform, once its handlers have returned. Without a key the platform
    // is left out of configured.
    std::lock_guard lock(state().mutex);
    if (!info.appKey.empty()) state().configured[platform] = info;
  }
}

void ShareKit::connect(SharePlatformType platform, const std::string& interfaceName) {
  std::lock_guard lock(state().mutex);
  state().connected[platform].push_back(interfaceName);
}

bool ShareKit::isRegistered() {
  std::lock_guard lock(state().mutex);
  return state().registered;
}

bool ShareKit::isPlatformConfigured(SharePlatformType platform) {
  std::lock_guard lock(state().mutex);
  return configuredLocked(platform);
}

void ShareKit::getUserInfo(SharePlatformType platform, UserCallback stateChanged) {
  if (!stateChanged) return;
  std::string clientId;
  {
    std::lock_guard lock(state().mutex);
    // Looked up first, so a scripted login answers without any registration. It holds for this
    // exact platform: an answer for Wechat does not serve WechatSession.
    auto scripted = state().loginAnswers.find(platform);
    if (scripted != state().loginAnswers.end()) {
      const auto answer = scripted->second;
      answerUser(stateChanged, answer.state, answer.user, answer.error);
      return;
    }
    if (!configuredLocked(platform)) {
      answerUser(stateChanged, ShareResponseState::Fail, {}, kitError("platform not configured"));
      return;
    }
    // Copied so that the lock can be released before authorize. The entry exists, since
    // configuredLocked has just found it.
    clientId = state().configured[serviceOf(platform)].appKey;
  }
  const auto [name, title] = serviceName(platform);
  zv::OutsideAccountService::authorize(
      name, title, clientId,
      [stateChanged](zv::OutsideAuthorization result, const zv::OutsideAccount& account, const NSError& error) {
        // Calls stateChanged directly, not through answerUser, so it runs wherever the account
        // service calls back.
        switch (result) {
          case zv::OutsideAuthorization::granted: {
            ShareUser user{account.openid, account.nickname, account.icon, ShareCredential{account.token}};
            stateChanged(ShareResponseState::Success, user, {});
            break;
          }
          case zv::OutsideAuthorization::cancelled: stateChanged(ShareResponseState::Cancel, {}, {}); break;
          case zv::OutsideAuthorization::failed: stateChanged(ShareResponseState::Fail, {}, error); break;
        }
      });
}

// The first failing check names the error, and a scripted answer comes after them: unlike a login,
// it needs a configured and installed platform and a non-empty image. Only Success adds to the
// shared count.
void ShareKit::shareImage(SharePlatformType platform, const NSData& png, ShareCallback callback) {
  ShareResponseState result = ShareResponseState::Fail;
  std::string error;
  {
    std::lock_guard lock(state().mutex);
    auto scripted = state().shareAnswers.find(platform);
    if (!configuredLocked(platform)) {
      error = "platform not configured";
    } else if (!state().installed.count(platform)) {
      error = "app not installed";
    } else if (png.empty()) {
      error = "nothing to share";
    } else if (scripted != state().shareAnswers.end()) {
      result = scripted->second;
      // A scripted cancel keeps the error text empty.
      if (result == ShareResponseState::Fail) error = "the share was refused";
      if (result == ShareResponseState::Success) ++state().shared[platform];
    } else {
      ++state().shared[platform];
      result = ShareResponseState::Success;
    }
  }
  // The count is updated by now, so a share without a callback still counts.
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
  // Uses find rather than [], so that reading adds no entry.
  auto it = state().shared.find(platform);
  return it == state().shared.end() ? 0 : it->second;
}

void zv::ShareKitSimulator::setLoginAnswer(SharePlatformType platform, LoginAnswer answer) {
  std::lock_guard lock(state().mutex);
  // Holds for each later login on this platform until replaced or reset.
  state().loginAnswers[platform] = std::move(answer);
}

void zv::ShareKitSimulator::setShareAnswer(SharePlatformType platform, ShareResponseState answer) {
  std::lock_guard lock(state().mutex);
  state().shareAnswers[platform] = answer;
}

std::vector<SharePlatformType> zv::ShareKitSimulator::activePlatforms() {
  std::lock_guard lock(state().mutex);
  return state().active;
}

std::vector<std::string> zv::ShareKitSimulator::connectedInterfaces(SharePlatformType platform) {
  std::lock_guard lock(state().mutex);
  auto it = state().connected.find(platform);
  return it == state().connected.end() ? std::vector<std::string>{} : it->second;
}

// Looks up the exact platform: with only Wechat registered, WechatSession gives nullopt here
// although isPlatformConfigured says true.
std::optional<ShareAppInfo> zv::ShareKitSimulator::appInfo(SharePlatformType platform) {
  std::lock_guard lock(state().mutex);
  auto it = state().configured.find(platform);
  if (it == state().configured.end()) return std::nullopt;
  return it->second;
}

std::string zv::ShareKitSimulator::appKey() {
  std::lock_guard lock(state().mutex);
  return state().appKey;
}
