#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"
#include "platform/kits/outside/OutsideAccountService.h"

// The partner firm Varnet's account kit. A passport signs the phone's Varnet
// user in (the partner's own sheet asks the rider: the "varnet" service of
// zv::OutsideAccountService) and then asks the partner's API for that user,
// sending its access token; the API lives at the service's address
// ("<ZV_OUTSIDE_SERVICES_URL>varnet/"). Delegates are held weakly and hear
// everything on the main queue.
class VqPassport;
class VqRequest;

class VPSessionDelegate {
 public:
  virtual ~VPSessionDelegate() = default;
  virtual void passportDidLogin(VqPassport* passport) { (void)passport; }
  virtual void passportFailedWithError(VqPassport* passport, const NSError& error) { (void)passport, (void)error; }
  virtual void passportDidCancel(VqPassport* passport) { (void)passport; }
  virtual void passportDidLogout(VqPassport* passport) { (void)passport; }
  virtual void passportDidGetCode(VqPassport* passport, const std::string& code) { (void)passport, (void)code; }
  virtual void passportAccessTokenInvalidOrExpired(VqPassport* passport, const NSError& error) {
    (void)passport, (void)error;
  }
};

class VPRequestDelegate {
 public:
  virtual ~VPRequestDelegate() = default;
  virtual void requestLoading(VqRequest* request) { (void)request; }
  virtual void requestDidReceiveResponse(VqRequest* request, int statusCode) { (void)request, (void)statusCode; }
  virtual void requestDidFailWithError(VqRequest* request, const NSError& error) { (void)request, (void)error; }
  // The reply read as JSON.
  virtual void requestDidLoad(VqRequest* request, const nlohmann::json& result) { (void)request, (void)result; }
  virtual void requestDidLoadRawResponse(VqRequest* request, const NSData& data) { (void)request, (void)data; }
};

// One call of the partner's API; it keeps itself alive until it has answered.
class VqRequest : public std::enable_shared_from_this<VqRequest> {
 public:
  const std::string& url() const { return url_; }
  const std::string& httpMethod() const { return method_; }
  void cancel();

 private:
  friend class VqPassport;
  void start(const nlohmann::json& params, const std::string& token);
  std::string url_;
  std::string method_;
  std::weak_ptr<VPRequestDelegate> delegate_;
  bool cancelled_ = false;
};

class VqPassport : public std::enable_shared_from_this<VqPassport> {
 public:
  VqPassport(std::string appId, std::string redirectURI, std::weak_ptr<VPSessionDelegate> delegate);

  const std::string& appId() const { return appId_; }
  const std::string& redirectURI() const { return redirectURI_; }
  // The signed-in user's access token ("" before a login).
  const std::string& accessToken() const { return accessToken_; }
  bool isLoggedIn() const { return !accessToken_.empty(); }

  // Signs the user in; the delegate hears passportDidLogin, passportDidCancel
  // or passportFailedWithError. Without an app id it fails.
  void login();
  void logout();
  // Calls the API: the path below the partner's address, the parameters (in
  // the query for "GET", as a form otherwise) and the access token. A call
  // made without a login fails with passportAccessTokenInvalidOrExpired.
  std::shared_ptr<VqRequest> requestWithURL(const std::string& path, const nlohmann::json& params,
                                            const std::string& httpMethod, std::weak_ptr<VPRequestDelegate> delegate);

  static constexpr const char* kErrorDomain = "VqPassportErrorDomain";

 private:
  std::string appId_;
  std::string redirectURI_;
  std::weak_ptr<VPSessionDelegate> delegate_;
  std::string accessToken_;
};

namespace zv {

// What the next logins answer, instead of the partner's sheet (tests).
struct VqPassportSimulator {
  struct LoginAnswer {
    OutsideAuthorization result = OutsideAuthorization::granted;
    std::string token;
    NSError error;
  };
  static void setLoginAnswer(LoginAnswer answer);
};

}  // namespace zv
