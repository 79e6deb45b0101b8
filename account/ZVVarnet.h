#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "account/ZVVqModel.h"
#include "platform/kits/varnet/VqPassport.h"

// The wrapper of the partner firm Varnet's account kit: signs the rider in
// with the partner's account and fetches its profile ("user/profile" with
// "clientId"), which reaches the success block. A failed or cancelled login
// or profile is told to the rider (HUD) and reaches the failure block.
class ZVVarnet : public VPSessionDelegate, public VPRequestDelegate, public std::enable_shared_from_this<ZVVarnet> {
 public:
  using Success = std::function<void(const std::shared_ptr<ZVVqModel>& model)>;
  using Failure = std::function<void()>;

  // Made on first use with the partner's app id and redirect address (build settings).
  std::shared_ptr<VqPassport> passport();
  const Success& successBlock() const { return successBlock_; }
  const Failure& failureBlock() const { return failureBlock_; }
  // The partner's access token of the signed-in user ("" before).
  std::string accessToken() const { return passport_ ? passport_->accessToken() : ""; }

  // Starts the login; the blocks replace those of an earlier call.
  void loginSuccess(Success success, Failure failure);

  // VPSessionDelegate.
  void passportDidLogin(VqPassport* passport) override;
  void passportFailedWithError(VqPassport* passport, const NSError& error) override;
  void passportDidCancel(VqPassport* passport) override;
  void passportDidLogout(VqPassport* passport) override;
  void passportAccessTokenInvalidOrExpired(VqPassport* passport, const NSError& error) override;
  // VPRequestDelegate.
  void requestDidFailWithError(VqRequest* request, const NSError& error) override;
  void requestDidLoad(VqRequest* request, const nlohmann::json& result) override;

  // A profile reply the login can use: code 1 with the user's id.
  static bool checkCode(const nlohmann::json& reply);

 private:
  void fail();

  std::shared_ptr<VqPassport> passport_;
  Success successBlock_;
  Failure failureBlock_;
};
