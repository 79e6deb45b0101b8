// The reply codes of the account requests and what the rider is told.
#include "api/ZVAccountCodeTables.h"
#include "api/ZVHttpRequest.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "ui/ZVProgressHUD.h"

namespace {

// Judges the reply codes of the account requests. Each table function builds a list of rows, and a
// row ties one code to passed or failed, a kind of message and a text key; one more row, given
// separately, covers the codes that are not listed. The ZVHttpRequest checkers further down pick a
// table and return what its check gives for the code, except checkRankModel, which compares codes
// itself. A number has meaning only inside its own table: 1 passes in thirdLogin but is an error
// in login.
constexpr ZVReplyCodeRow pass(int64_t code, ZVReplyMessage message = ZVReplyMessage::none, const char* key = "") {
  return {code, true, message, key};
}
constexpr ZVReplyCodeRow error(int64_t code, const char* key) { return {code, false, ZVReplyMessage::error, key}; }
// The closing row for tables that say nothing about an unlisted code: the check fails and no
// message is named. Its 0 is only a filler, since phoneSendCode lists a speaking row for code 0
// and still closes with this one.
constexpr ZVReplyCodeRow silent() { return {0, false, ZVReplyMessage::none, ""}; }
constexpr ZVReplyMessage success = ZVReplyMessage::success;

}  // namespace

namespace ZVAccountCodeTables {

// Codes 2 and 3 share one key, so the rider cannot tell which of them came back. The table is a
// local static, as in the functions below: built once on the first call, even when threads race
// for it, and the returned reference stays good until the program exits.
const ZVReplyCodeTable& login() {
  static const ZVReplyCodeTable table(
      {pass(4), error(1, "s_parameter_nil"), error(2, "user_nameorpwd"), error(3, "user_nameorpwd")}, silent());
  return table;
}

const ZVReplyCodeTable& thirdLogin() {
  static const ZVReplyCodeTable table({pass(1), error(2, "lUserLoginAgain"), error(3, "s_parameter_nil")}, silent());
  return table;
}

// The pass sits at 9 among nine errors, so a shortcut such as testing for 1 would take a failed
// registration for a good one.
const ZVReplyCodeTable& registration() {
  static const ZVReplyCodeTable table(
      {error(1, "s_parameter_nil"), error(2, "pwdLength"), error(3, "lNoEqulPwd"), error(4, "s_userName_no"),
       error(5, "s_userName_len"), error(6, "user_nameRegister"), error(7, "lEmailExit"), error(8, "s_j6"), pass(9),
       error(10, "s_registerFail")},
      silent());
  return table;
}

const ZVReplyCodeTable& phoneSendCode() {
  static const ZVReplyCodeTable table(
      {pass(1, success, "r_verification_success"), error(0, "lGetAuthCodeFail"), error(2, "lGetAuthCodelimit")},
      silent());
  return table;
}

const ZVReplyCodeTable& phoneLogin() {
  static const ZVReplyCodeTable table(
      {pass(2), error(0, "lPutRightPhoneCode"), error(1, "lAuthCodeFail"), error(3, "lAuthFail")}, silent());
  return table;
}

// The closing row speaks here: code 0, or an unlisted one such as 6, fails with s_code_fail
// instead of failing quietly.
const ZVReplyCodeTable& forgetPassWordSendCode() {
  static const ZVReplyCodeTable table({pass(1, success, "r_verification_success"), error(2, "lGetAuthCodeFail"),
                                       error(3, "s_parameter_nil"), error(4, "s_user_notFound"),
                                       error(5, "lGetAuthCodelimit")},
                                      error(0, "s_code_fail"));
  return table;
}

const ZVReplyCodeTable& findPwdCode() {
  static const ZVReplyCodeTable table(
      {pass(1), error(2, "lAuthCodeFail"), error(3, "lAuthFail"), error(4, "s_user_notFound")}, silent());
  return table;
}

// Not interchangeable with findPwdCode, although both use lAuthCodeFail: it is code 6 here and
// code 2 there, where 6 has no row.
const ZVReplyCodeTable& findPassWord() {
  static const ZVReplyCodeTable table({pass(1, success, "s_pwd_reset_success"), error(2, "s_chenge_fail"),
                                       error(3, "s_code_fail"), error(4, "pwdLength"), error(5, "lNoEqulPwd"),
                                       error(6, "lAuthCodeFail")},
                                      silent());
  return table;
}

const ZVReplyCodeTable& attestationCode() {
  static const ZVReplyCodeTable table({pass(7, success, "r_verification_success"), error(1, "s_parameter_nil"),
                                       error(3, "lGetAuthCodelimit"), error(8, "lGetAuthCodeFail")},
                                      error(0, "s_code_fail"));
  return table;
}

// Passes on 7 like attestationCode but closes silently, so code 2 shows nothing here and
// s_code_fail there.
const ZVReplyCodeTable& deauthentication() {
  static const ZVReplyCodeTable table(
      {pass(7, success, "certification_prompt_release_success"), error(1, "s_parameter_nil"),
       error(8, "certification_error_release_failed"), error(9, "lAuthCodeFail")},
      silent());
  return table;
}

// Code 4, lVerAlready, counts as a fail, so a caller that looks only at the bool handles it like
// the other errors.
const ZVReplyCodeTable& userAttestation() {
  static const ZVReplyCodeTable table({pass(2, success, "lVerSucesess"), error(1, "s_parameter_nil"),
                                       error(3, "lVerFail"), error(4, "lVerAlready"), error(5, "s_j6"),
                                       error(6, "s_j5")},
                                      silent());
  return table;
}

const ZVReplyCodeTable& blackBox() {
  static const ZVReplyCodeTable table({pass(1), error(2, "z_fans_send_fail"), error(3, "s_canshu"),
                                       error(4, "s_fail_profile_upload"), error(5, "s_q_error")},
                                      silent());
  return table;
}

// Only 1 passes, and every other code fails without a message, so the rider is not disturbed by
// this check.
const ZVReplyCodeTable& upgradeApp() {
  static const ZVReplyCodeTable table({pass(1)}, silent());
  return table;
}

const ZVReplyCodeTable& userInfo() {
  static const ZVReplyCodeTable table(
      {pass(1), error(2, "s_parameter_nil"), error(3, "user_nameRegister"),
       error(4, "pwdLength"), error(5, "lNoEqulPwd"), error(6, "s_j6"), error(7, "lEmailExit"),
       error(8, "s_oldPwd_wrong")},
      error(0, "s_chenge_fail"));
  return table;
}

const ZVReplyCodeTable& forceUpdate() {
  static const ZVReplyCodeTable table({pass(1)}, silent());
  return table;
}

// The four error codes share one message; 0 and other unlisted codes fail without one.
const ZVReplyCodeTable& avatarUpload() {
  static const ZVReplyCodeTable table(
      {pass(4), error(1, "l_user_headerImgView_fail"), error(2, "l_user_headerImgView_fail"),
       error(3, "l_user_headerImgView_fail"), error(5, "l_user_headerImgView_fail")},
      silent());
  return table;
}

}  // namespace ZVAccountCodeTables

namespace {
// A missing model counts as code 0. None of the three tables checked through a model lists 0, so
// it ends in their silent row and the check returns false.
int64_t codeOf(const std::shared_ptr<ZVBaseModel>& model) { return model ? model->code : 0; }
}  // namespace

bool ZVHttpRequest::checkLoginModel(const std::shared_ptr<ZVBaseModel>& model) {
  return ZVAccountCodeTables::login().check(codeOf(model));
}
bool ZVHttpRequest::checkThirdLoginModel(const std::shared_ptr<ZVBaseModel>& model) {
  return ZVAccountCodeTables::thirdLogin().check(codeOf(model));
}
bool ZVHttpRequest::checkRegisterModel(const std::shared_ptr<ZVBaseModel>& model) {
  return ZVAccountCodeTables::registration().check(codeOf(model));
}
// The namespace prefix is needed: inside this member the bare name would find the member itself,
// not the table function.
bool ZVHttpRequest::phoneSendCode(int64_t code) { return ZVAccountCodeTables::phoneSendCode().check(code); }
bool ZVHttpRequest::phoneLoginCode(int64_t code) { return ZVAccountCodeTables::phoneLogin().check(code); }
bool ZVHttpRequest::forgetPassWordSendCode(int64_t code) {
  return ZVAccountCodeTables::forgetPassWordSendCode().check(code);
}
bool ZVHttpRequest::findPwdCode(int64_t code) { return ZVAccountCodeTables::findPwdCode().check(code); }
bool ZVHttpRequest::checkFindPassWord(int64_t code) { return ZVAccountCodeTables::findPassWord().check(code); }
bool ZVHttpRequest::attestationCode(int64_t code) { return ZVAccountCodeTables::attestationCode().check(code); }
bool ZVHttpRequest::deauthenticationCode(int64_t code) { return ZVAccountCodeTables::deauthentication().check(code); }
bool ZVHttpRequest::userAttestationCode(int64_t code) { return ZVAccountCodeTables::userAttestation().check(code); }
bool ZVHttpRequest::blackBoxWithCode(int64_t code) { return ZVAccountCodeTables::blackBox().check(code); }
bool ZVHttpRequest::isUpgrageAppVersion(int64_t code) { return ZVAccountCodeTables::upgradeApp().check(code); }
bool ZVHttpRequest::userInfoWithCode(int64_t code) { return ZVAccountCodeTables::userInfo().check(code); }
bool ZVHttpRequest::checkForceUpdateCode(uint64_t code) {
  // The range test must come before the cast. A code of 2^63 would otherwise turn into a negative
  // number; here it is refused without asking the table.
  return code <= INT64_MAX && ZVAccountCodeTables::forceUpdate().check(static_cast<int64_t>(code));
}

// Three codes pass: 1, 3 and 5. Code 2 also ends the waiting state on screen, while the rest,
// including 0 from a missing model, return false and touch nothing.
bool ZVHttpRequest::checkRankModel(const std::shared_ptr<ZVBaseModel>& model) {
  const int64_t code = codeOf(model);
  if (code == 1 || code == 3 || code == 5) return true;
  if (code == 2) {
    // Takes down the progress display and tells listeners that the header refresh is over, since
    // the caller gets only false and cannot tell code 2 from other failures.
    ZVProgressHUD::dismiss();
    NSNotificationCenter::defaultCenter()->postNotificationName(kRefreshHeaderEndNotification, nullptr);
  }
  return false;
}
