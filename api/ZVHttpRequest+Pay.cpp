// The WeChat payment.
#include "account/WXApiManager.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVBuildSettings.h"
#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/kits/wechat/WXApi.h"
#include "ui/ZVShowAlert.h"

// Registers the app with WeChat under the app id from the build settings, and starts a payment
// through WXApiManager. wxPay shows an alert only when that request answers with a text.
void ZVHttpRequest::registerWX() { WXApi::registerApp(zv::buildSetting(zv::kSettingWechatPayAppId)); }

void ZVHttpRequest::wxPay() {
  if (!ZVHelper::isWXAppInstalled()) return;  // the rider has been told
  const std::string answer = WXApiManager::requestPay();
  if (answer.empty()) return;  // handed to WeChat
  ZVLog("支付失败!");
  ZVShowAlert("支付失败", answer, NSLocalizedString("Sure"), "", {}, {});
}
