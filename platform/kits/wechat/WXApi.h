#pragma once

#include <map>
#include <memory>
#include <string>

// The WeChat kit. WeChat answers the app by opening a URL whose scheme is the
// app's WeChat id: "<appid>://oauth?code=...&state=..." after a login and
// "<appid>://pay/?returnKey=...&ret=0" after a payment. The kit turns such a
// URL into a response for its delegate and refuses every other URL.

struct BaseResp {
  enum Type { Auth, Pay };
  Type type = Auth;
  int errCode = 0;  // 0 success, -2 cancelled by the user, others failed
  std::string errStr;
  std::string code;   // login: the authorisation code
  std::string state;  // login: the state the request carried
};

struct BaseReq {
  std::string openID;
};

struct PayReq : BaseReq {
  std::string partnerId;
  std::string prepayId;
  std::string nonceStr;
  uint32_t timeStamp = 0;
  std::string package;
  std::string sign;
};

class WXApiDelegate {
 public:
  virtual ~WXApiDelegate() = default;
  virtual void onReq(const BaseReq& req) { (void)req; }
  virtual void onResp(const BaseResp& resp) { (void)resp; }
};

class WXApi {
 public:
  static bool registerApp(const std::string& appId);
  // Answers the URL through the delegate (synchronously) and returns true
  // when it is WeChat's answer to this app; false for any other URL.
  static bool handleOpenURL(const std::string& url, WXApiDelegate* delegate);
  static bool isWXAppInstalled();
  static bool isWXAppSupportApi();
  // Hands a request to WeChat; false when WeChat is missing or the kit is not registered.
  static bool sendReq(const BaseReq& req);
};

namespace zv {

struct WXApiSimulator {
  static void setInstalled(bool installed);
  static int sentRequests();
};

}  // namespace zv
