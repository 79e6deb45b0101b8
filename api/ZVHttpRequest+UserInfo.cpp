// The account requests: logins and the login state they write, registration,
// password recovery, ranks, owner certification, the problem report and the
// image uploads.
#include <initializer_list>

#include "account/ZVAccountManager.h"
#include "account/ZVLoginModel.h"
#include "account/ZVRegisterModel.h"
#include "account/ZVThirdLoginModel.h"
#include "api/ZVAccountCodeTables.h"
#include "api/ZVHttpRequest.h"
#include "api/ZVLoginState.h"
#include "api/ZVRequestReplies.h"
#include "common/ZVLog.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/network/NSURLError.h"
#include "platform/network/WebImageManager.h"
#include "ui/ZVProgressHUD.h"

using zv::api::checkedReply;
using zv::api::forwardFailure;

namespace {

// Only an argument without a value counts as missing; an empty text passes and is sent. The
// callers return at once on false, before any spinner is shown, and then call neither block.
bool given(std::initializer_list<const ZVHttpRequest::Text*> arguments) {
  for (const auto* argument : arguments) {
    if (!argument->has_value()) return false;
  }
  return true;
}

void storeText(const char* key, const std::optional<std::string>& text) {
  auto* defaults = NSUserDefaults::standardUserDefaults();
  // An empty text removes the key, so a reader finds either a real value or nothing, and no value
  // of an earlier account stays behind.
  if (text && !text->empty()) defaults->setObject(*text, key);
  else defaults->removeObjectForKey(key);
}

// After a login or a registration: the user, the rights of the group, and a
// new run of the login-state alert (a later end of this session is told
// again). The phone login knows no e-mail: the previous account's goes.
void writeLoginState(const std::string& uid, const std::string& username, const std::optional<std::string>& email,
                     int64_t groupid) {
  // Callers test the uid first. With an empty one, storeText would remove zv_uid although the
  // rights of the group had just been written. They also run their success block after this, so it
  // finds the new user in the defaults.
  ZVProgressHUD::dismiss();
  ZVHttpRequest::setupGroupId(groupid);
  storeText("zv_uid", uid);
  storeText("zv_username", username);
  storeText("zv_email", email);
  g_loginAlertShown = false;
}

// An accepted login reply without a user cannot log anyone in.
void unusableLogin() { zv::api::showUnusableReply(); }

std::string textOf(const nlohmann::json& value) {
  // A value that gives no text becomes "", so one empty() test covers both a missing and an empty
  // text.
  return zv::model_detail::asString(value).value_or("");
}

}  // namespace

// This list decides what setupGroupId clears. A flag that is set there but absent from this list
// would survive the next login.
const std::vector<std::string>& ZVHttpRequest::groupFlagKeys() { return ZVAccountManager::rightsFlagKeys(); }

void ZVHttpRequest::setupGroupId(int64_t groupId) {
  auto* defaults = NSUserDefaults::standardUserDefaults();
  // The rights follow the user who logs in: none of an earlier login stays.
  for (const auto& key : groupFlagKeys()) defaults->removeObjectForKey(key);
  std::vector<const char*> flags;
  // Group 27, for example, first loses every listed flag and then gets zv_groupid_aftermarket
  // alone. A group without a case, such as the 0 used when a phone login names none, ends with no
  // flag.
  switch (groupId) {
    case 1:
    case 2: flags = {"zv_groupid_aftermarket", "zv_groupid_zfans_stick", "zv_groupid_zfans_manager"}; break;
    case 3: flags = {"zv_groupid_zfans_manager"}; break;
    case 4: flags = {"zv_groupid_zfans_forbit"}; break;
    case 27:
    case 29: flags = {"zv_groupid_aftermarket"}; break;
    case 28: flags = {"zv_groupid_agent"}; break;
    default: break;
  }
  // Only true is written; a right that is not granted is a missing key, not a stored false.
  for (const char* flag : flags) defaults->setBool(true, flag);
}

// ---- logins and registration ----------------------------------------------

void ZVHttpRequest::loginWithUsername(const Text& username, const Text& password,
                                      std::function<void(const std::shared_ptr<ZVLoginModel>&)> success,
                                      Failure failure) {
  if (!given({&username, &password})) return;
  ZVProgressHUD::show();
  adaptor_->ZVPOST(URLForPath("Member/login"), {{"username", *username}, {"password", *password}},
                   checkedReply(ZVAccountCodeTables::login(), true,
                                [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                                  // This reply carries the user's keys at its top level, so the
                                  // whole reply is mapped; the outside logins keep them inside
                                  // data.
                                  auto login = zv::ModelMapper::objectWithKeyValues<ZVLoginModel>(reply);
                                  if (!login || login->uid.empty()) return unusableLogin();
                                  // The state is written before the block runs, so the block can
                                  // already read the new account from the defaults.
                                  writeLoginState(login->uid, login->username, login->email, login->groupid);
                                  if (success) success(login);
                                }),
                   forwardFailure(std::move(failure), true));
}

// The switch picks the address and the fields of the service, the checks after it decide whether
// the account can be sent, and one shared post follows. The uid and the token are filled in with
// empty text at first, which is harmless only because the later checks run before anything is
// sent.
void ZVHttpRequest::loginWithType(ZVThirdLoginType type, const Text& token, const Text& openUid,
                                  std::function<void(const std::shared_ptr<ZVThirdLoginModel>&)> success,
                                  Failure failure) {
  // A kit's empty text stands for nothing: an account without an id or a
  // credential is not sent.
  const bool hasUid = openUid && !openUid->empty();
  const bool hasToken = token && !token->empty();
  const char* path = nullptr;
  nlohmann::json fields;
  switch (type) {
    case ZVThirdLoginTypeWechat:
      path = "Wechat/login";
      // The token is not among the fields yet; it is added after the checks, and only when there
      // is one.
      fields = {{"openid", openUid.value_or("")}};
      break;
    case ZVThirdLoginTypeQQ:
      path = "QQ/login";
      fields = {{"openid", openUid.value_or("")}, {"token", token.value_or("")}};
      break;
    case ZVThirdLoginTypeFacebook:
      path = "Facebook/login";
      fields = {{"userid", openUid.value_or("")}, {"token", token.value_or("")}};
      break;
    case ZVThirdLoginTypeVarnet:
      path = "VarnetLogin/login";
      fields = {{"userid", openUid.value_or("")}};
      break;
    // The failure is queued, not called from inside this method, so the caller gets it the way it
    // gets the answer of a real request.
    default:
      // No service: the failure path, as a transport failure would take it.
      dispatch_async(dispatch_get_main_queue(), [failure, type] {
        // This method has shown no spinner yet at this point; the dismiss is for one that the
        // caller may have put up.
        ZVProgressHUD::dismiss();
        if (failure) {
          failure(NSError(NSURLErrorDomain, NSURLErrorUnsupportedURL,
                          {{NSLocalizedDescriptionKey, "No login service of type " + std::to_string(type)}}));
        }
      });
      return;
  }
  // For these two services the token is already in the fields, so a missing one would go out as
  // empty text. QQ with a uid and an empty token therefore sends nothing, while WeChat with a uid
  // and no token is sent without the field.
  const bool needsToken = type == ZVThirdLoginTypeQQ || type == ZVThirdLoginTypeFacebook;
  // Ending here calls neither block, unlike the unknown type above, which reports a failure.
  if (!hasUid || (needsToken && !hasToken)) return;  // nothing sent, no spinner
  // WeChat and the partner also send the service's token: the server takes
  // an outside login only with a token the service issued for that account.
  if (!needsToken && hasToken) fields["token"] = *token;
  ZVProgressHUD::show();
  adaptor_->ZVPOST(
      URLForPath(path), fields,
      checkedReply(ZVAccountCodeTables::thirdLogin(), true,
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                     auto login = zv::ModelMapper::objectWithKeyValues<ZVThirdLoginModel>(reply);
                     // The user sits inside data, so the model, its data and the uid are tested in
                     // turn before the reference below is taken.
                     if (!login || !login->data || login->data->uid.empty()) return unusableLogin();
                     const ZVThirdLogin& user = *login->data;
                     writeLoginState(user.uid, user.username, user.email, user.groupid);
                     // Status 0 starts copying the service's picture to the account. It runs on
                     // its own: success does not wait for it, and its errors do not reach the
                     // caller.
                     if (user.avatarstatus == 0) downloadAndUploadAvatarWithUrl(user.avatar);
                     if (success) success(login);
                   }),
      forwardFailure(std::move(failure), true));
}

void ZVHttpRequest::registerWithUsername(const Text& username, const Text& email, const Text& passWord,
                                         const Text& repeatPassWord,
                                         std::function<void(const std::shared_ptr<ZVRegisterModel>&)> success,
                                         Failure failure) {
  // Both password entries are required, but they are not compared here; they go out as password
  // and password2.
  if (!given({&username, &email, &passWord, &repeatPassWord})) return;
  ZVProgressHUD::show();
  const nlohmann::json fields = {
      {"username", *username}, {"email", *email}, {"password", *passWord}, {"password2", *repeatPassWord}};
  adaptor_->ZVPOST(URLForPath("Member/register"), fields,
                   checkedReply(ZVAccountCodeTables::registration(), true,
                                [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                                  auto made = zv::ModelMapper::objectWithKeyValues<ZVRegisterModel>(reply);
                                  if (!made || made->uid.empty()) return unusableLogin();
                                  // A registration also logs the user in: it writes the same state
                                  // as a login, including the rights of the group.
                                  writeLoginState(made->uid, made->username, made->email, made->groupid);
                                  if (success) success(made);
                                }),
                   forwardFailure(std::move(failure), true));
}

void ZVHttpRequest::phoneSendCodeWithTelphone(const Text& telphone, const Text& code, DataSuccess success,
                                              Failure failure) {
  if (!given({&telphone, &code})) return;
  ZVProgressHUD::show();
  // Sending the code and logging in with it use the same address. The field tells them apart:
  // send_code here, code in phoneLoginWithTelphone.
  adaptor_->ZVPOST(URLForPath("TelLogin/login"), {{"tel", *telphone}, {"send_code", *code}},
                   checkedReply(ZVAccountCodeTables::phoneSendCode(), true,
                                [success](const NSData& data, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json&) {
                                  // This block gets the raw bytes of the reply, not the parsed
                                  // JSON.
                                  if (success) success(data);
                                }),
                   forwardFailure(std::move(failure), true));
}

void ZVHttpRequest::phoneLoginWithTelphone(const Text& telphone, const Text& code, DataSuccess success,
                                           Failure failure) {
  if (!given({&telphone, &code})) return;
  ZVProgressHUD::show();
  adaptor_->ZVPOST(URLForPath("TelLogin/login"), {{"tel", *telphone}, {"code", *code}},
                   checkedReply(ZVAccountCodeTables::phoneLogin(), true,
                                [success](const NSData& data, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                                  // The user's keys at the reply's top level, else inside "data".
                                  nlohmann::json user = reply;
                                  // Both {"uid": "7"} and {"data": {"uid": "7"}} give the user 7.
                                  // The is_object() tests are needed because value() throws on any
                                  // other JSON type.
                                  if (!user.is_object() || textOf(user.value("uid", nlohmann::json())).empty()) {
                                    user = reply.is_object() ? reply.value("data", nlohmann::json()) : nlohmann::json();
                                  }
                                  // Tested again, since data may be missing, null or a bare text;
                                  // each of these ends as an unusable login and leaves the stored
                                  // state alone.
                                  const std::string uid = user.is_object() ? textOf(user.value("uid", nlohmann::json())) : "";
                                  if (uid.empty()) return unusableLogin();
                                  // Without a readable groupid the group is 0, for which
                                  // setupGroupId grants no right.
                                  const int64_t groupid =
                                      zv::model_detail::asInteger(user.value("groupid", nlohmann::json())).value_or(0);
                                  writeLoginState(uid, textOf(user.value("username", nlohmann::json())), std::nullopt,
                                                  groupid);
                                  // The caller gets the raw bytes and has to find the user in them
                                  // again, or read the defaults written just above.
                                  if (success) success(data);
                                }),
                   forwardFailure(std::move(failure), true));
}

// ---- password recovery -----------------------------------------------------

void ZVHttpRequest::forgetPassWordSendCodeWithTelphone(const Text& telphone, JSONSuccess success, Failure failure) {
  if (!given({&telphone})) return;
  ZVProgressHUD::show();
  // The phone number is sent as username, the field that the later recovery requests also use to
  // name the account.
  adaptor_->ZVPOST(URLForPath("Findpwd/send"), {{"username", *telphone}},
                   checkedReply(ZVAccountCodeTables::forgetPassWordSendCode(), true,
                                [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                                  if (success) success(reply);
                                }),
                   forwardFailure(std::move(failure), true));
}

void ZVHttpRequest::findPassWordWithUserName(const Text& userName, const Text& code, DataSuccess success,
                                             Failure failure) {
  if (!given({&userName, &code})) return;
  ZVProgressHUD::show();
  // This request carries only the account and the code, not a new password. Nothing of its answer
  // is kept in this object, so the caller must hold on to both values for
  // resetPassWordWithUserName.
  adaptor_->ZVPOST(URLForPath("Findpwd/jiaoyan"), {{"username", *userName}, {"code", *code}},
                   checkedReply(ZVAccountCodeTables::findPwdCode(), true,
                                [success](const NSData& data, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json&) {
                                  // Dismissing first lets the block put up its own HUD or move on
                                  // to the next step.
                                  ZVProgressHUD::dismiss();
                                  if (success) success(data);
                                }),
                   forwardFailure(std::move(failure), true));
}

void ZVHttpRequest::resetPassWordWithUserName(const Text& userName, const Text& passWord, const Text& repeatPassWord,
                                              const Text& code, DataSuccess success, Failure failure) {
  if (!given({&userName, &passWord, &repeatPassWord, &code})) return;
  ZVProgressHUD::show();
  // The code is sent again along with the new password. The two password entries are passed on as
  // given, without a comparison here.
  const nlohmann::json fields = {
      {"username", *userName}, {"password", *passWord}, {"repassword", *repeatPassWord}, {"code", *code}};
  adaptor_->ZVPOST(URLForPath("Findpwd/findpwdCode"), fields,
                   checkedReply(ZVAccountCodeTables::findPassWord(), true,
                                [success](const NSData& data, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json&) {
                                  if (success) success(data);
                                }),
                   forwardFailure(std::move(failure), true));
}

// ---- ranks -----------------------------------------------------------------

void ZVHttpRequest::rankWithWnumber(const std::string& wnumber, const std::string& language, uint64_t type,
                                    const std::string& longitude, const std::string& latitude, bool isTotalRank,
                                    bool isLocal, DataSuccess success, Failure failure) {
  ZVProgressHUD::show();
  // The country is taken from the stored countryCode and not from the caller, so it is empty until
  // a place has been stored.
  nlohmann::json fields = {{"wnumber", wnumber},
                           {"nationality", NSUserDefaults::standardUserDefaults()->stringForKey("countryCode")},
                           {"language", language},
                           {"is_small", type}};
  // The position is sent only for a local rank; otherwise the longitude and latitude arguments are
  // ignored.
  if (isLocal) {
    fields["longitude"] = longitude;
    fields["latitude"] = latitude;
  }
  // isTotalRank picks only the address and isLocal only the position fields, so all four
  // combinations can be sent.
  adaptor_->ZVPOST(URLForPath(isTotalRank ? "Index/newrank" : "Week/arealst"), fields,
                   [success](const NSData& data, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json&) {
                     ZVProgressHUD::dismiss();
                     // The spinner is already gone here. A rank that the check refuses calls
                     // neither success nor failure.
                     if (checkRankModel(model) && success) success(data);
                   },
                   forwardFailure(std::move(failure), true));
}

// ---- owner certification ---------------------------------------------------

void ZVHttpRequest::getAttestationCodeWithWnumber(const Text& wnumber, const Text& action, JSONSuccess success,
                                                  Failure failure) {
  if (!given({&wnumber, &action})) return;
  ZVProgressHUD::show();
  // deauthenticationWithWnumber posts to this same address, adding a code and a language; the
  // caller's action goes along in both.
  adaptor_->ZVPOST(URLForPath("Delauth/delauth"), {{"wnumber", *wnumber}, {"action", *action}},
                   checkedReply(ZVAccountCodeTables::attestationCode(), true,
                                [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                                  if (success) success(reply);
                                }),
                   forwardFailure(std::move(failure), true));
}

void ZVHttpRequest::deauthenticationWithWnumber(const Text& wnumber, const Text& code, const Text& action,
                                                const Text& language, JSONSuccess success, Failure failure) {
  // All four texts must have a value, though an empty one passes. A missing one ends the call with
  // nothing sent.
  if (!given({&wnumber, &code, &action, &language})) return;
  ZVProgressHUD::show();
  const nlohmann::json fields = {{"wnumber", *wnumber}, {"code", *code}, {"action", *action}, {"language", *language}};
  adaptor_->ZVPOST(URLForPath("Delauth/delauth"), fields,
                   checkedReply(ZVAccountCodeTables::deauthentication(), true,
                                [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                                  if (success) success(reply);
                                }),
                   forwardFailure(std::move(failure), true));
}

void ZVHttpRequest::userAttestationWithWnumber(const Text& wnumber, const Text& phone, const Text& email,
                                               const Text& language, JSONSuccess success, Failure failure) {
  // The language argument is required although its value is not used: a call without it sends
  // nothing. The class name in front of language() below is needed because the parameter hides the
  // method.
  if (!given({&wnumber, &phone, &email, &language})) return;
  ZVProgressHUD::show();
  // The server's texts follow the phone's language, whatever the caller names.
  const nlohmann::json fields = {
      {"wnumber", *wnumber}, {"tel", *phone}, {"email", *email}, {"language", ZVHttpRequest::language()}};
  adaptor_->ZVPOST(URLForPath("Index/auth"), fields,
                   checkedReply(ZVAccountCodeTables::userAttestation(), true,
                                [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                                  if (success) success(reply);
                                }),
                   forwardFailure(std::move(failure), true));
}

void ZVHttpRequest::attestationCountSuccess(JSONSuccess success, Failure failure) {
  ZVProgressHUD::show();
  const std::string path = std::string("Index/") + "authcount";
  adaptor_->ZVPOST(URLForPath(path), nullptr,
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
                     // This request does without checkedReply, so it tests the shape of the reply
                     // itself.
                     if (!zv::api::isEnvelope(reply)) return zv::api::showUnusableReply();
                     // Every reply ends the request: another code calls no block,
                     // but leaves nothing turning either.
                     ZVProgressHUD::dismiss();
                     if (model && model->code == 1 && success) success(reply);
                   },
                   forwardFailure(std::move(failure), true));
}

// ---- the problem report with the black-box file ----------------------------

void ZVHttpRequest::blackBoxWithUid(const Text& uid, const Text& username, const Text& wnumber, const Text& problem,
                                    const Text& nationality, const Text& phcity, const Text& cos, const Text& eimi,
                                    const Text& mac, const std::optional<NSData>& fileData, const Text& fileName,
                                    JSONSuccess success, Failure failure) {
  // Every text and the file must have a value before anything is sent. An empty text is accepted;
  // a missing file stops the report without calling either block.
  if (!given({&uid, &username, &wnumber, &problem, &nationality, &phcity, &cos, &eimi, &mac, &fileName}) ||
      !fileData) {
    return;
  }
  ZVProgressHUD::show();
  // A client of its own that reads JSON; the adaptor's log is not used.
  auto manager = AFHTTPRequestOperationManager::manager();
  auto reader = AFJSONResponseSerializer::serializer();
  // The serializer refuses a reply whose content type is not listed. With text/html and text/css
  // in the list, JSON that the server labels so is still parsed.
  reader->setAcceptableContentTypes({"application/json", "text/json", "text/javascript", "text/html", "text/css"});
  manager->setResponseSerializer(reader);
  // The file's name is not a field; it goes with the file part of the form.
  const nlohmann::json fields = {{"uid", *uid},           {"wnumber", *wnumber},   {"problem", *problem},
                                 {"username", *username}, {"nationality", *nationality}, {"phcity", *phcity},
                                 {"cos", *cos},           {"eimi", *eimi},         {"mac", *mac}};
  // The form block keeps its own copies of the file and the name, so it does not depend on the
  // caller's arguments.
  const NSData file = *fileData;
  const std::string name = *fileName;
  manager->POST(
      URLForPath("BlackBox/add_csv"), fields,
      [file, name](AFMultipartFormData& form) { form.appendPartWithFileData(file, "Filedata", name, "FILES"); },
      [success, failure](const std::shared_ptr<AFHTTPRequestOperation>&, const AFResponseObject& object) {
        const nlohmann::json* reply = object.json();
        if (!reply || !reply->is_object()) {
          // No answer of the API (an empty body, an array, a bare text):
          // the caller hears of it, as of any other failed request.
          ZVProgressHUD::dismiss();
          if (failure) failure(ZVHttpAdaptor::notAnObjectError());
          return;
        }
        // An object without a usable code is no answer of the API either, but it is shown as an
        // unusable reply and does not reach the failure block.
        const auto code = zv::api::envelopeCode(*reply);
        if (!code) return zv::api::showUnusableReply();
        if (!blackBoxWithCode(*code)) {
          // Only a code that the table refuses silently clears the spinner here. For other refused
          // codes the HUD stays as blackBoxWithCode leaves it, so a dismiss for all of them could
          // wipe out a message. No refused code runs success or failure.
          if (ZVAccountCodeTables::blackBox().refusesSilently(*code)) ZVProgressHUD::dismiss();
          return;
        }
        ZVProgressHUD::dismiss();
        if (success) success(*reply);
      },
      [failure](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
        ZVProgressHUD::dismiss();
        if (failure) failure(error);
      });
}

// ---- image uploads ---------------------------------------------------------

std::optional<std::string> ZVHttpRequest::urlFromUploadImageType(int64_t type) {
  // Takes a plain integer, so values outside the three types can arrive; they give nullopt, which
  // uploadImages turns into an error text.
  switch (type) {
    case ZVUploadImageTypeAvatar: return URLForPath("Avatar/avatar");
    case ZVUploadImageTypeCircle: return URLForPath("Circle/upload_new");
    case ZVUploadImageTypeFeedback: return URLForPath("Bug/upload");
    default: return std::nullopt;
  }
}

void ZVHttpRequest::uploadImage(const std::shared_ptr<UIImage>& image, ZVUploadImageType type,
                                const nlohmann::json& parameter, UploadCompletion completion, UploadError error) {
  // A single image takes the path of the list, so the address, the reply and the errors are
  // handled in one place.
  uploadImages({image}, type, parameter, std::move(completion), std::move(error));
}

namespace {

// The upload's reply: the avatar's code 4 and the photos' code 1 complete it.
void uploadReply(const nlohmann::json& reply, int64_t type, const ZVHttpRequest::UploadCompletion& completion,
                 const ZVHttpRequest::UploadError& error) {
  // The two kinds are judged differently. Photos compare the code here and report a refusal
  // through error; an avatar goes through the avatarUpload table, and no branch below calls error
  // for it.
  if (type != ZVUploadImageTypeAvatar) {
    // A missing or unreadable code gives an empty optional, which is not equal to 1 and so counts
    // as refused.
    const bool accepted =
        reply.is_object() && zv::model_detail::asInteger(reply.value("code", nlohmann::json())) == 1;
    if (accepted) {
      if (completion) completion();
    } else if (error) {
      const std::string desc = reply.is_object() ? textOf(reply.value("desc", nlohmann::json())) : "";
      // The server's own text is preferred; the localized one fills in when the reply has no
      // usable desc.
      error(desc.empty() ? NSLocalizedString("z_fans_send_fail") : desc);
    }
    return;
  }
  if (!reply.is_object()) return;
  const nlohmann::json codeValue = reply.value("code", nlohmann::json());
  // A text code is taken out with get(), because dump() would log it with its JSON quotes.
  ZVLog("%@============================", codeValue.is_string() ? codeValue.get<std::string>() : codeValue.dump());
  // An unreadable code is checked as 0.
  const int64_t code = zv::model_detail::asInteger(codeValue).value_or(0);
  const ZVReplyCodeTable& table = ZVAccountCodeTables::avatarUpload();
  // The table decides, so a change of the accepted avatar codes belongs there and not in this
  // branch.
  if (table.check(code)) {
    if (completion) completion();
  } else if (!table.refusesSilently(code)) {
    ZVLog("-----------------%zi-----------------", code);
  }
}

}  // namespace

void ZVHttpRequest::uploadImages(const std::vector<std::shared_ptr<UIImage>>& images, ZVUploadImageType type,
                                 const nlohmann::json& parameter, UploadCompletion completion, UploadError error) {
  // The address is looked up before anything is posted, so an unknown type sends no image.
  const auto url = urlFromUploadImageType(type);
  if (!url) {
    // The error is queued on the main queue instead of being called directly, so the caller is not
    // called back from inside its own call.
    dispatch_async(dispatch_get_main_queue(), [error, type] {
      if (error) error("No upload address for image type " + std::to_string(type));
    });
    return;
  }
  // This overload hands over no ZVBaseModel, which is why uploadReply reads the code from the JSON
  // itself.
  adaptor_->ZVPOST(
      *url, parameter, images,
      [type, completion, error](const NSData&, const nlohmann::json& reply) { uploadReply(reply, type, completion, error); },
      [error](const NSError& e) {
        // The caller gets only the readable description; the details of the error go to the log.
        if (error) error(e.localizedDescription());
        ZVLog("%@", e.userInfo().dump());
      });
}

// Fetches the picture from the given address and posts it as the user's avatar. The blocks passed
// on are empty, so the login that started it does not learn how it ended.
void ZVHttpRequest::downloadAndUploadAvatarWithUrl(const std::string& url) {
  WebImageManager::sharedManager()->requestImageWithURL(
      url, WebImageOptionShowNetworkActivity, nullptr, nullptr,
      [](const std::shared_ptr<UIImage>& image, const std::string&, WebImageFromType, const std::optional<NSError>&) {
        // No image, for whatever reason, ends the copy silently; the error argument is not looked
        // at.
        if (!image) return;
        // A fresh request object is used, so the login's object need not live until the download
        // ends. It may itself go before the upload is answered: the handlers in uploadImages
        // capture only the type and the blocks.
        ZVHttpRequest request;
        request.uploadImage(image, ZVUploadImageTypeAvatar, nullptr, [] {}, [](const std::string&) {});
      });
}

// ---- lists and the app version ---------------------------------------------

void ZVHttpRequest::getThanksUsersSuccess(JSONSuccess success, Failure failure) {
  adaptor_->ZVPOST(URLForPath("Thinks/lst"), nullptr,
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
                     if (!model || model->code != 1 || !success) return;
                     // Only the list inside data is handed over, as a JSON null when it is
                     // missing. qqDiscussSuccess below passes the whole reply instead, so the two
                     // blocks must read it differently.
                     success(reply.is_object() ? reply.value("data", nlohmann::json()) : nlohmann::json());
                   },
                   forwardFailure(std::move(failure), false));
}

void ZVHttpRequest::qqDiscussSuccess(JSONSuccess success, Failure failure) {
  adaptor_->ZVPOST(URLForPath("Qqun/lst"), nullptr,
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
                     // Another code is dropped: neither success nor failure hears of it, and no
                     // spinner is waiting, as none was shown.
                     if (model && model->code == 1 && success) success(reply);
                   },
                   forwardFailure(std::move(failure), false));
}

void ZVHttpRequest::upgradeAppWithVersion(const Text& version, JSONSuccess success, Failure failure) {
  if (!given({&version})) return;
  // The false flags match the missing show(): this request runs without a spinner.
  adaptor_->ZVPOST(URLForPath("Upgradeaddpoint/index"), finalParas({{"version", *version}}),
                   checkedReply(ZVAccountCodeTables::upgradeApp(), false,
                                [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                                  if (success) success(reply);
                                }),
                   forwardFailure(std::move(failure), false));
}
