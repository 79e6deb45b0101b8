/*
 * Signs the rider in through the partner kit in two steps: loginSuccess stores the blocks and
 * opens the login, then passportDidLogin asks for the profile. Only a profile that passes
 * checkCode reaches the success block. Login errors, refused tokens and failed or unusable
 * profiles show a message and go through fail().
 */
#include "account/ZVVarnet.h"

#include "api/ZVBaseModel.h"
#include "common/ZVBuildSettings.h"
#include "common/ZVLog.h"
#include "platform/foundation/NSBundle.h"
#include "ui/ZVProgressHUD.h"

std::shared_ptr<VqPassport> ZVVarnet::passport() {
  if (!passport_) {
    // The object must already be owned by a shared_ptr, or shared_from_this throws. The kit gets a
    // weak delegate because this object owns the passport, and a strong one would form a cycle.
    passport_ = std::make_shared<VqPassport>(zv::buildSetting(zv::kSettingVarnetAppId),
                                             zv::buildSetting(zv::kSettingVarnetRedirectURL),
                                             std::weak_ptr<VPSessionDelegate>(shared_from_this()));
  }
  return passport_;
}

void ZVVarnet::loginSuccess(Success success, Failure failure) {
  // Stored before login() so that a callback finds the new blocks, whichever step it comes from.
  successBlock_ = std::move(success);
  failureBlock_ = std::move(failure);
  passport()->login();
}

void ZVVarnet::passportDidLogin(VqPassport* passport) {
  // This HUD stays up during the profile request; requestDidLoad dismisses it or an error message
  // takes its place.
  ZVProgressHUD::show();
  const nlohmann::json params = {{"clientId", passport->appId()}};
  passport->requestWithURL("user/profile", params, "GET", std::weak_ptr<VPRequestDelegate>(shared_from_this()));
}

void ZVVarnet::passportFailedWithError(VqPassport*, const NSError& error) {
  ZVLog("passport login failed: %@", error.description());
  ZVProgressHUD::showErrorWithNetwork(error);
  fail();
}

void ZVVarnet::passportDidCancel(VqPassport*) {
  ZVLog("passport login did cancel");
  ZVProgressHUD::showWarningWithStatus(NSLocalizedString("l_login_cancel"));
}

void ZVVarnet::passportDidLogout(VqPassport*) { ZVLog("passport did log out"); }

void ZVVarnet::passportAccessTokenInvalidOrExpired(VqPassport*, const NSError& error) {
  ZVLog("passport token refused: %@", error.description());
  ZVProgressHUD::showErrorWithStatus(NSLocalizedString("lUserLoginAgain"));
  fail();
}

void ZVVarnet::requestDidFailWithError(VqRequest*, const NSError& error) {
  ZVLog("passport profile failed: %@", error.description());
  ZVProgressHUD::showErrorWithNetwork(error);
  fail();
}

bool ZVVarnet::checkCode(const nlohmann::json& reply) {
  auto model = zv::ModelMapper::objectWithKeyValues<ZVVqModel>(reply);
  // The tests run left to right, so data is not touched when the reply did not map or carries
  // none. Code 1 with an empty userId is still refused.
  return model && model->code == 1 && model->data && !model->data->userId.empty();
}

void ZVVarnet::requestDidLoad(VqRequest*, const nlohmann::json& result) {
  if (!checkCode(result)) {
    ZVLog("passport profile refused");
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("l_varnet_login_fail"));
    fail();
    return;
  }
  ZVProgressHUD::dismiss();
  // checkCode keeps no model, so the reply is mapped a second time here. The block can rely on
  // data and a non-empty userId.
  if (successBlock_) successBlock_(zv::ModelMapper::objectWithKeyValues<ZVVqModel>(result));
}

void ZVVarnet::fail() {
  if (failureBlock_) failureBlock_();
}
