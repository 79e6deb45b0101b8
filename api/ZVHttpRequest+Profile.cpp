// The request object's own account requests: the profile and its edits,
// sign-in, level and points, and the force-update question.
#include "api/ZVAccountCodeTables.h"
#include "api/ZVHttpRequest.h"
#include "api/ZVRequestReplies.h"
#include "common/ZVHelper.h"
#include "ui/ZVProgressHUD.h"

using zv::api::forwardFailure;

namespace {

// The parsed reply, whatever its code (null when it is not JSON).
ZVHttpAdaptor::Success handParsed(ZVHttpRequest::JSONSuccess success, bool dismissSpinner = false) {
  // The reply arrives after this call has returned, so success is captured by value. The code is
  // not looked at here: a refusal by the server reaches the caller like any other reply, and the
  // caller has to read the code itself.
  return [success, dismissSpinner](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
    // The spinner goes before the caller's block runs, so a HUD which that block puts up is not
    // taken away again.
    if (dismissSpinner) ZVProgressHUD::dismiss();
    if (success) success(reply);
  };
}

}  // namespace

void ZVHttpRequest::getUserInfoWithSuccess(JSONSuccess success, Failure failure) {
  // Reading and editing the profile share the address Index/newprofile; the action field tells the
  // requests apart, here getinfo.
  adaptor_->ZVPOST(URLForPath("Index/newprofile"), {{"action", "getinfo"}, {"language", language()}},
                   handParsed(std::move(success)), forwardFailure(std::move(failure), false));
}

void ZVHttpRequest::attendInfoWithSuccess(JSONSuccess success, Failure failure) {
  // The language comes from getPreferredPushTag here, while the status request below sends
  // language().
  adaptor_->ZVPOST(URLForPath("Attend/attend"), {{"action", "getinfo"}, {"language", ZVHelper::getPreferredPushTag()}},
                   handParsed(std::move(success)), forwardFailure(std::move(failure), false));
}

void ZVHttpRequest::getUserAttendStatusSuccess(JSONSuccess success, Failure failure) {
  adaptor_->ZVPOST(URLForPath("Attend/attend_status"), {{"action", "getinfo"}, {"language", language()}},
                   handParsed(std::move(success)), forwardFailure(std::move(failure), false));
}

void ZVHttpRequest::getUserGradeInfoWithSuccess(JSONSuccess success, Failure failure) {
  // This show() pairs with the two true arguments below. The reply handler and the failure handler
  // each need the flag, because either one may end the request.
  ZVProgressHUD::show();
  adaptor_->ZVPOST(URLForPath("Points/my_level"), {{"language", language()}}, handParsed(std::move(success), true),
                   forwardFailure(std::move(failure), true));
}

void ZVHttpRequest::getUserMoneyExchangeRecordSuccess(JSONSuccess success, Failure failure) {
  ZVProgressHUD::show();
  adaptor_->ZVPOST(URLForPath("Points/my_points_record"), {{"language", ZVHelper::getPreferredPushTag()}},
                   handParsed(std::move(success), true), forwardFailure(std::move(failure), true));
}

void ZVHttpRequest::userInfoWithUserName(const std::string& userName, const std::string& password,
                                         const std::string& email, JSONSuccess success, Failure failure) {
  // The one password argument fills both password and repassword, so the server cannot notice a
  // typing error. Comparing two typed entries is up to the caller.
  const nlohmann::json fields = {{"action", "username"}, {"username", userName}, {"password", password},
                                 {"repassword", password}, {"email", email},     {"language", language()}};
  // This edit goes through checkedReply with the userInfo table. The gender, nickname, signature
  // and birthday edits below use handParsed instead, so their success block also sees replies with
  // a refusing code.
  adaptor_->ZVPOST(URLForPath("Index/newprofile"), fields,
                   zv::api::checkedReply(ZVAccountCodeTables::userInfo(), false,
                                         [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                                           if (success) success(reply);
                                         }),
                   forwardFailure(std::move(failure), false));
}

void ZVHttpRequest::userInfoWithUserGender(const std::string& gender, JSONSuccess success, Failure failure) {
  adaptor_->ZVPOST(URLForPath("Index/newprofile"), {{"action", "gender"}, {"gender", gender}, {"language", language()}},
                   handParsed(std::move(success)), forwardFailure(std::move(failure), false));
}

void ZVHttpRequest::userInfoWithUserNickName(const std::string& nickName, JSONSuccess success, Failure failure) {
  // The nickname travels as realname, which is both the action and the name of the field carrying
  // the value.
  adaptor_->ZVPOST(URLForPath("Index/newprofile"),
                   {{"action", "realname"}, {"realname", nickName}, {"language", language()}},
                   handParsed(std::move(success)), forwardFailure(std::move(failure), false));
}

void ZVHttpRequest::userInfoWithUserSignature(const std::string& signature, JSONSuccess success, Failure failure) {
  // Here too the action repeats the field's name: the signature is field2 in both places.
  adaptor_->ZVPOST(URLForPath("Index/newprofile"), {{"action", "field2"}, {"field2", signature}, {"language", language()}},
                   handParsed(std::move(success)), forwardFailure(std::move(failure), false));
}

void ZVHttpRequest::userInfoWithUserBirthdayYear(const std::string& year, const std::string& birthdayMonth,
                                                 const std::string& birthdayDay, JSONSuccess success,
                                                 Failure failure) {
  // The birthday field holds only the day: year "1990", month "5" and day "17" go out as birthyear
  // 1990, birthmonth 5 and birthday 17.
  const nlohmann::json fields = {{"action", "birth"},         {"birthyear", year},    {"birthmonth", birthdayMonth},
                                 {"birthday", birthdayDay}, {"language", language()}};
  adaptor_->ZVPOST(URLForPath("Index/newprofile"), fields, handParsed(std::move(success)),
                   forwardFailure(std::move(failure), false));
}

void ZVHttpRequest::userInfoWithUserModifyPassWord(const std::string& oldPassWord, const std::string& newPassWord,
                                                   const std::string& userName, JSONSuccess success,
                                                   Failure failure) {
  ZVProgressHUD::show();
  // In this action password means the old password, and newPassWord fills both newpassword and
  // renewpassword.
  const nlohmann::json fields = {{"action", "password"},        {"username", userName},
                                 {"password", oldPassWord},     {"newpassword", newPassWord},
                                 {"renewpassword", newPassWord}, {"language", language()}};
  adaptor_->ZVPOST(URLForPath("Index/newprofile"), fields,
                   zv::api::checkedReply(ZVAccountCodeTables::userInfo(), true,
                                         [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                                           // The spinner is dismissed first, so the block can show
                                           // a message of its own.
                                           ZVProgressHUD::dismiss();
                                           if (success) success(reply);
                                         }),
                   forwardFailure(std::move(failure), true));
}

void ZVHttpRequest::checkForceUpdateWithVersion(const std::string& version, Success success, Failure failure) {
  adaptor_->ZVPOST(URLForPath("Upgrade/force"), {{"version", version}, {"language", language()}},
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json&) {
                     const int64_t code = model ? model->code : 0;
                     // The check takes an unsigned code. Without the sign test a code of -1 would
                     // be cast to 18446744073709551615. A code that fails the test or the check
                     // ends silently, with neither block called; a reply without a model is
                     // checked as code 0.
                     if (code >= 0 && checkForceUpdateCode(static_cast<uint64_t>(code)) && success) success();
                   },
                   forwardFailure(std::move(failure), false));
}
