#include "account/WXApiManager.h"

#include <mutex>

#include "common/ZVLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ResetHooks.h"

std::shared_ptr<WXApiManager> WXApiManager::sharedManager() { return zv::sharedInstance<WXApiManager>(); }

void WXApiManager::onReq(const BaseReq&) {}

void WXApiManager::onResp(const BaseResp& resp) {
  lastResponse_ = resp;
  // The authorisation code is a credential: only its outcome is logged.
  ZVLog("WeChat answer type %d, errCode %d", static_cast<int>(resp.type), resp.errCode);
}

std::string WXApiManager::requestPay() {
  if (!WXApi::isWXAppInstalled() || !WXApi::isWXAppSupportApi()) return NSLocalizedString("s_app_intro");
  // The order's prepay fields come from the payment endpoint with the request layer.
  PayReq request;
  if (!WXApi::sendReq(request)) return NSLocalizedString("s_app_intro");
  return "";
}
