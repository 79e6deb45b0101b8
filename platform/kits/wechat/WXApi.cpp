/*
 * Keeps the app id, the installed flag and a send counter in one locked state, and turns URLs that
 * answer the app into responses. registerApp has to come first: without an app id handleOpenURL
 * matches no URL and sendReq refuses. An accepted request is only counted; its answer arrives
 * separately, as a URL given to handleOpenURL.
 */
#include "platform/kits/wechat/WXApi.h"

#include <mutex>

#include "platform/foundation/NSString.h"
#include "platform/foundation/ResetHooks.h"

namespace {

struct KitState {
  std::mutex mutex;
  std::string appId;
  bool installed = false;
  int sent = 0;
};

KitState& state() {
  static KitState* s = [] {
    auto* made = new KitState;
    zv::ResetHooks::add([made] {
      std::lock_guard lock(made->mutex);
      made->appId.clear();
      made->installed = false;
      made->sent = 0;
    });
    return made;
  }();
  return *s;
}

// "code=a=b&flag&&x=1" gives code "a=b", flag "" and x "1": the first "=" splits a pair and empty
// pieces are skipped. The last of several equal keys wins, and nothing is percent-decoded.
std::map<std::string, std::string> queryItems(const std::string& query) {
  std::map<std::string, std::string> items;
  for (const auto& pair : NSString::componentsSeparatedByString(query, "&")) {
    if (pair.empty()) continue;
    auto eq = pair.find('=');
    if (eq == std::string::npos) {
      items[pair] = "";
    } else {
      items[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
  }
  return items;
}

}  // namespace

bool WXApi::registerApp(const std::string& appId) {
  std::lock_guard lock(state().mutex);
  state().appId = appId;
  return !appId.empty();
}

bool WXApi::handleOpenURL(const std::string& url, WXApiDelegate* delegate) {
  std::string appId;
  {
    // Held only for the copy, so that onResp can call back into WXApi without deadlocking on this
    // non-recursive mutex.
    std::lock_guard lock(state().mutex);
    appId = state().appId;
  }
  if (appId.empty()) return false;
  const std::string prefix = appId + "://";
  if (url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0) return false;

  std::string rest = url.substr(prefix.size());
  std::string query;
  if (auto q = rest.find('?'); q != std::string::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  auto items = queryItems(query);

  BaseResp resp;
  if (rest == "oauth") {
    resp.type = BaseResp::Auth;
    resp.code = items["code"];
    resp.state = items["state"];
    // A missing or empty code counts as cancelled by the user.
    resp.errCode = resp.code.empty() ? -2 : 0;
  } else if (rest == "pay") {
    resp.type = BaseResp::Pay;
    auto ret = items.find("ret");
    // Without a "ret" the payment counts as failed, never as the success that 0 would mean.
    resp.errCode = ret == items.end() ? -1 : NSString::intValue(ret->second);
  } else {
    return false;
  }
  if (delegate) delegate->onResp(resp);
  return true;
}

bool WXApi::isWXAppInstalled() {
  std::lock_guard lock(state().mutex);
  return state().installed;
}

bool WXApi::isWXAppSupportApi() { return isWXAppInstalled(); }

bool WXApi::sendReq(const BaseReq&) {
  std::lock_guard lock(state().mutex);
  if (!state().installed || state().appId.empty()) return false;
  ++state().sent;
  return true;
}

void zv::WXApiSimulator::setInstalled(bool installed) {
  std::lock_guard lock(state().mutex);
  state().installed = installed;
}

int zv::WXApiSimulator::sentRequests() {
  std::lock_guard lock(state().mutex);
  return state().sent;
}
