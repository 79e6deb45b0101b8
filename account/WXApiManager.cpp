#include "account/WXApiManager.h"

#include <mutex>

#include "common/ZVLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/kits/pay/WXPayKit.h"

std::shared_ptr<WXApiManager> WXApiManager::sharedManager() { return zv::sharedInstance<WXApiManager>(); }

void WXApiManager::onReq(const BaseReq&) {}

void WXApiManager::onResp(const BaseResp& resp) {
  lastResponse_ = resp;
  // The authorisation code is a credential: only its outcome is logged.
  ZVLog("WeChat answer type %d, errCode %d", static_cast<int>(resp.type), resp.errCode);
}

std::string WXApiManager::requestPay() {
  if (!WXApi::isWXAppInstalled() || !WXApi::isWXAppSupportApi()) return NSLocalizedString("s_app_intro");
  // WeChat takes only an order the payment service prepared and signed.
  WXPayKit::Prepay prepay = WXPayKit::prepayOrder();
  if (!prepay.order) return prepay.message.empty() ? NSLocalizedString("s_pay_no_order") : prepay.message;
  if (!WXApi::sendReq(*prepay.order)) return NSLocalizedString("s_app_intro");
  return "";
}
