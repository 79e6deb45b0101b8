#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/kits/wechat/WXApi.h"

// The WeChat kit's delegate: every URL WeChat opens the app with comes here.
class WXApiManager : public WXApiDelegate {
 public:
  static std::shared_ptr<WXApiManager> sharedManager();

  void onReq(const BaseReq& req) override;
  void onResp(const BaseResp& resp) override;
  const std::optional<BaseResp>& lastResponse() const { return lastResponse_; }

  // Hands a payment request to WeChat: the empty text when WeChat took it,
  // else the message to show.
  static std::string requestPay();

 private:
  std::optional<BaseResp> lastResponse_;
};
