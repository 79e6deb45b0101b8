#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"
#include "api/ZVHttpAdaptor.h"
#include "community/ZVMessageUnreadModel.h"
#include "platform/foundation/NSError.h"

// Built from the firmware check's reply by the firmware screens; see
// checkFirmwareWithType.
class ZVFirmwareCheckModel;
// Reply models of the account requests (account/ZVLoginModel.h,
// account/ZVRegisterModel.h, account/ZVThirdLoginModel.h).
class ZVLoginModel;
class ZVRegisterModel;
class ZVThirdLoginModel;
class UIImage;
// Reply models of the points mall (mall/) and the community (community/).
class ZVTotleGoodsModel;
class ZVTotleDetailGoodsModel;
class ZVRecordTotleModel;
class ZVTotleAddressModel;
class ZVAreaModel;
class ZVConfirmModel;
class ZVPrizeModel;
class ZVTotlePrizeRecordModel;
class ZVDrawHomePageModel;
class ZVZfansMessageModel;
class ZVLanguageModel;
class ZVForbitTotleModel;
class ZVSearchModel;
class ZVMessageContactModel;
class ZVMessageDataModel;
class ZVPublicNumberTotalModel;
class ZVPushModel;

// Errors the request object makes itself, before anything is sent.
inline constexpr const char* ZVHttpRequestErrorDomain = "ZVHttpRequestErrorDomain";
enum ZVHttpRequestError : int64_t {
  // The order's protected content could not be made: nothing was sent.
  ZVHttpRequestErrorContentNotProtected = 1,
  // The server refused the request; its desc was shown and is the error's
  // description.
  ZVHttpRequestErrorRefused = 2,
};

// The outside services a rider may log in with; 1003 to 1005 are not used.
enum ZVThirdLoginType : int64_t {
  ZVThirdLoginTypeWechat = 1000,
  ZVThirdLoginTypeQQ = 1001,
  ZVThirdLoginTypeFacebook = 1002,
  ZVThirdLoginTypeVarnet = 1006,  // the partner firm's account
};

// What an image upload is for: it picks the upload's address.
enum ZVUploadImageType : int64_t {
  ZVUploadImageTypeAvatar = 0,
  ZVUploadImageTypeCircle = 1,    // a community post's photo
  ZVUploadImageTypeFeedback = 2,  // a problem report's photo
};

// The request object of the server API. A caller makes one, calls a request
// method with a success and a failure block, and may drop the object at once:
// the pending reply blocks hold what they need (the adaptor and the caller's
// blocks). Copies share the adaptor. Reply blocks run on the main queue; an
// empty block is never called.
//
// Each request posts form fields to kServerPath + "Controller/action" below
// the API base address through the gated POST of the adaptor, tests the
// reply's code and hands the caller what the endpoint gives. A reply whose
// code the test refuses calls neither block; one that is no JSON object (or
// no reply at all) calls the failure block.
//
// The server areas are declared here and defined in files named after them
// (ZVHttpRequest+Robot.cpp for the vehicle).
class ZVHttpRequest {
 public:
  using Failure = std::function<void(const NSError& error)>;
  using Success = std::function<void()>;
  using JSONSuccess = std::function<void(const nlohmann::json& object)>;
  using DataSuccess = std::function<void(const NSData& data)>;
  template <class Model>
  using ModelSuccess = std::function<void(const std::shared_ptr<Model>& model)>;
  using EnvelopeSuccess = ModelSuccess<ZVBaseModel>;
  // An argument the request needs; std::nullopt stands for nil.
  using Text = std::optional<std::string>;

  static constexpr const char* kServerPath = "newapp/index.php/Home/";

  ZVHttpRequest();
  static std::shared_ptr<ZVHttpRequest> init() { return std::make_shared<ZVHttpRequest>(); }

  const std::shared_ptr<ZVHttpAdaptor>& adaptor() const { return adaptor_; }
  void setAdaptor(std::shared_ptr<ZVHttpAdaptor> adaptor) { adaptor_ = std::move(adaptor); }

  // The API base address + kServerPath + the endpoint path, joined as they stand.
  static std::string URLForPath(const std::string& path);
  // The phone's first preferred language ("language" of most requests).
  static std::string language();

  // The common network-failure handler: dismisses the HUD and shows a system
  // alert with the rider's text for the error and the single button "Sure".
  static void showError(const NSError& error);
  // The fields of the mileage upload, the firmware check and the app-version
  // report as they are posted: unchanged (the server takes them as they are).
  static nlohmann::json finalParas(const nlohmann::json& paras) { return paras; }
  // Stops the requests of this object's adaptor still running; their failure
  // blocks get NSURLErrorCancelled.
  void cancel();

  // ---- the request object's own endpoints ---------------------------------

  // "News/unread": the unread counts of the community, when checkUnreadCode
  // accepts the reply.
  void loadUnreadWithSuccess(std::function<void(const std::shared_ptr<ZVMessageUnreadModel>&)> success,
                             Failure failure);
  // Code 1.
  static bool checkUnreadCode(const std::shared_ptr<ZVBaseModel>& model);

  // The profile, sign-in, level and points (ZVHttpRequest+Profile.cpp). The
  // success block gets the parsed reply (null when it is not JSON).
  // "Index/newprofile", "getinfo".
  void getUserInfoWithSuccess(JSONSuccess success, Failure failure);
  // "Attend/attend": the daily sign-in ("language": the push tag).
  void attendInfoWithSuccess(JSONSuccess success, Failure failure);
  // "Attend/attend_status".
  void getUserAttendStatusSuccess(JSONSuccess success, Failure failure);
  // "Points/my_level" and "Points/my_points_record" ("language": the push
  // tag): with the spinner, dismissed on every reply and on failure.
  void getUserGradeInfoWithSuccess(JSONSuccess success, Failure failure);
  void getUserMoneyExchangeRecordSuccess(JSONSuccess success, Failure failure);
  // Completes an account made by a phone code or an outside service: user
  // name, password (twice) and e-mail; userInfoWithCode tells the outcome.
  void userInfoWithUserName(const std::string& userName, const std::string& password, const std::string& email,
                            JSONSuccess success, Failure failure);
  // The profile edits: "action" names the edited field, which goes along.
  void userInfoWithUserGender(const std::string& gender, JSONSuccess success, Failure failure);
  void userInfoWithUserNickName(const std::string& nickName, JSONSuccess success, Failure failure);
  void userInfoWithUserSignature(const std::string& signature, JSONSuccess success, Failure failure);
  void userInfoWithUserBirthdayYear(const std::string& year, const std::string& birthdayMonth,
                                    const std::string& birthdayDay, JSONSuccess success, Failure failure);
  // The password change, with the spinner; userInfoWithCode tells the outcome.
  void userInfoWithUserModifyPassWord(const std::string& oldPassWord, const std::string& newPassWord,
                                      const std::string& userName, JSONSuccess success, Failure failure);
  // "Upgrade/force": the success block runs when this app version must be
  // updated (checkForceUpdateCode).
  void checkForceUpdateWithVersion(const std::string& version, Success success, Failure failure);

  // The outcome of the account completion and the password change: code 1
  // is a success; every code shows its message.
  static bool userInfoWithCode(int64_t code);
  // Code 1: an update is required.
  static bool checkForceUpdateCode(uint64_t code);

  // ---- UserInfo: logins, registration, recovery, ranks, certification,
  // problem report, uploads (ZVHttpRequest+UserInfo.cpp) --------------------
  //
  // A request whose needed argument is nil sends nothing and calls no block.
  // A reply refused with a message shows it in the HUD; one refused without
  // a message, and a transport failure, take down the spinner the request
  // put up. Neither caller block runs for a refused reply.

  // "Member/login" (code 4): the login state is written, then the success
  // block gets the model.
  void loginWithUsername(const Text& username, const Text& password,
                         std::function<void(const std::shared_ptr<ZVLoginModel>&)> success, Failure failure);
  // The outside services' logins (code 1): WeChat and the partner account
  // need the open id, QQ and Facebook also the token. The spinner shows
  // first. An account without an avatar on the server gets the service's
  // picture copied (downloadAndUploadAvatarWithUrl). Another type fails at
  // once: spinner down, failure block with NSURLErrorUnsupportedURL.
  void loginWithType(ZVThirdLoginType type, const Text& token, const Text& openUid,
                     std::function<void(const std::shared_ptr<ZVThirdLoginModel>&)> success, Failure failure);
  // "Member/register" (code 9).
  void registerWithUsername(const Text& username, const Text& email, const Text& passWord, const Text& repeatPassWord,
                            std::function<void(const std::shared_ptr<ZVRegisterModel>&)> success, Failure failure);
  // "TelLogin/login": asks the server to text a code to the number (code 1;
  // "send_code" goes as given, the server makes the code), then logs in
  // with the code received (code 2; the login state without an e-mail).
  void phoneSendCodeWithTelphone(const Text& telphone, const Text& code, DataSuccess success, Failure failure);
  void phoneLoginWithTelphone(const Text& telphone, const Text& code, DataSuccess success, Failure failure);
  // Password recovery: the code to the phone, its check, the new password.
  void forgetPassWordSendCodeWithTelphone(const Text& telphone, JSONSuccess success, Failure failure);
  void findPassWordWithUserName(const Text& userName, const Text& code, DataSuccess success, Failure failure);
  void resetPassWordWithUserName(const Text& userName, const Text& passWord, const Text& repeatPassWord,
                                 const Text& code, DataSuccess success, Failure failure);
  // The mileage ranks: "Index/newrank" (all time) or "Week/arealst"; codes
  // 1, 3 and 5 hand over the raw reply; code 2 ends the pull-to-refresh.
  void rankWithWnumber(const std::string& wnumber, const std::string& language, uint64_t type,
                       const std::string& longitude, const std::string& latitude, bool isTotalRank, bool isLocal,
                       DataSuccess success, Failure failure);
  // Owner certification: a release code to the owner's phone, the release
  // with it (both "Delauth/delauth", code 7), the certification itself
  // ("Index/auth", code 2; "language" is always the phone's) and the count.
  void getAttestationCodeWithWnumber(const Text& wnumber, const Text& action, JSONSuccess success, Failure failure);
  void deauthenticationWithWnumber(const Text& wnumber, const Text& code, const Text& action, const Text& language,
                                   JSONSuccess success, Failure failure);
  void userAttestationWithWnumber(const Text& wnumber, const Text& phone, const Text& email, const Text& language,
                                  JSONSuccess success, Failure failure);
  void attestationCountSuccess(JSONSuccess success, Failure failure);
  // "BlackBox/add_csv": the vehicle's black-box file with the rider's report,
  // as a multipart POST through a client of its own (nothing is logged).
  void blackBoxWithUid(const Text& uid, const Text& username, const Text& wnumber, const Text& problem,
                       const Text& nationality, const Text& phcity, const Text& cos, const Text& eimi, const Text& mac,
                       const std::optional<NSData>& fileData, const Text& fileName, JSONSuccess success,
                       Failure failure);
  // Image uploads by type. The completion runs for an accepted reply (the
  // avatar's code 4, code 1 of the others); the error block gets the text of
  // a transport failure, and of a refused photo of a post or report.
  using UploadCompletion = std::function<void()>;
  using UploadError = std::function<void(const std::string& description)>;
  void uploadImage(const std::shared_ptr<UIImage>& image, ZVUploadImageType type, const nlohmann::json& parameter,
                   UploadCompletion completion, UploadError error);
  void uploadImages(const std::vector<std::shared_ptr<UIImage>>& images, ZVUploadImageType type,
                    const nlohmann::json& parameter, UploadCompletion completion, UploadError error);
  static std::optional<std::string> urlFromUploadImageType(int64_t type);
  // "Thinks/lst" (the reply's "data") and "Qqun/lst", code 1.
  void getThanksUsersSuccess(JSONSuccess success, Failure failure);
  void qqDiscussSuccess(JSONSuccess success, Failure failure);
  // "Upgradeaddpoint/index": the app's version, once per version (code 1).
  void upgradeAppWithVersion(const Text& version, JSONSuccess success, Failure failure);
  // Loads the picture at the address and uploads it as the avatar.
  static void downloadAndUploadAvatarWithUrl(const std::string& url);
  // The rights of the group id in the user defaults: every flag is cleared,
  // then the group's are set.
  static void setupGroupId(int64_t groupId);
  // The five rights flags.
  static const std::vector<std::string>& groupFlagKeys();
  // Does nothing.
  void upgradeAppVersion() {}

  // Reply-code checks of these requests (each shows its own message).
  static bool checkLoginModel(const std::shared_ptr<ZVBaseModel>& model);
  static bool checkThirdLoginModel(const std::shared_ptr<ZVBaseModel>& model);
  static bool checkRegisterModel(const std::shared_ptr<ZVBaseModel>& model);
  static bool phoneSendCode(int64_t code);
  static bool phoneLoginCode(int64_t code);
  static bool forgetPassWordSendCode(int64_t code);
  static bool findPwdCode(int64_t code);
  static bool checkFindPassWord(int64_t code);
  static bool attestationCode(int64_t code);
  static bool deauthenticationCode(int64_t code);
  static bool userAttestationCode(int64_t code);
  static bool blackBoxWithCode(int64_t code);
  // 1, 3 and 5; code 2 dismisses the HUD and posts kRefreshHeaderEndNotification.
  static bool checkRankModel(const std::shared_ptr<ZVBaseModel>& model);
  static bool isUpgrageAppVersion(int64_t code);
  static constexpr const char* kRefreshHeaderEndNotification = "Notification_KzRefreshHeader";

  // ---- IntegralShop: the points mall (ZVHttpRequest+IntegralShop.cpp) ------
  //
  // Posts to "Zpointstore/<action>" with "language". A request whose needed
  // argument is nil sends nothing and calls no block. A transport failure
  // shows the network-error alert (showError), then calls the failure block.

  // "index": one page of goods and the balance, whatever the code (1: more
  // pages follow, 2: the last page).
  void integralGoodsListWithPage(const std::string& page, ModelSuccess<ZVTotleGoodsModel> success, Failure failure);
  // "productdetail" ("page" = "1").
  void integralGoodsDetailedWithproductID(const Text& productID, ModelSuccess<ZVTotleDetailGoodsModel> success,
                                          Failure failure);
  // "order_record": the exchanges (logged by size only).
  void integralRecordRequestSuccess(ModelSuccess<ZVRecordTotleModel> success, Failure failure);
  // "lst_address": the delivery addresses (logged by size only); code 2: none.
  void integralAddressListRequestSuccess(ModelSuccess<ZVTotleAddressModel> success, Failure failure);
  // "address": the provinces for no id, a province's cities for its id; one
  // model per element of the reply's "data".
  void getAreaInforWithProvinceID(const Text& provinceID,
                                  std::function<void(const std::vector<std::shared_ptr<ZVAreaModel>>&)> success,
                                  Failure failure);
  // "add_address": a new address (empty id) or a change; the envelope goes
  // to the success block whatever its code; a failure is not shown, only
  // handed to the failure block.
  void modifyAddressWithProvince(const Text& province, const Text& city, const Text& address, const Text& name,
                                 const Text& tel, const Text& address_id, const Text& status,
                                 EnvelopeSuccess success, Failure failure);
  // "del_address", "set_defaddress": the envelope, whatever its code.
  void deleteAddressWithAddressId(const Text& addressId, EnvelopeSuccess success, Failure failureBlock);
  void setDefaultAddressWithAddressId(const Text& addressId, EnvelopeSuccess success, Failure failureBlock);
  // "check_inventory": the envelope when checkErrorCode accepts it.
  void checkInventoryWithpPoductID(const std::string& productID, EnvelopeSuccess success, Failure failure);
  // "confirm_order": code 1 gives the preview; any other shows the reply's
  // desc in the error HUD.
  void confirmOrderWithAddressID(const Text& addressID, const Text& product_id, ModelSuccess<ZVConfirmModel> success,
                                 Failure failure);
  // "order": the four order fields travel only as the check-coded "content".
  // Code 1 stores the reply's balance ("my_zpoint" as text) under
  // kOwnedZpointKey, with or without a success block, then hands over the
  // envelope; any other code shows its desc in the error HUD and hands the
  // failure block ZVHttpRequestErrorRefused. When the content cannot be
  // made nothing is sent: the error HUD says so and the failure block gets
  // ZVHttpRequestErrorContentNotProtected.
  void submitConfirmOrderWithAddressId(const Text& addressId, const Text& product_id, const std::string& record_id,
                                       const std::string& note, EnvelopeSuccess success, Failure failureBlock);
  // "lucky_index": codes 1 and 4 give the home page; any other shows its desc.
  void drawHomePagesuccess(ModelSuccess<ZVDrawHomePageModel> success, Failure failureBlock);
  // "lucky_draw" with the signed key (never logged) and the device id it
  // signs ("mac"): codes 1, 2, 4 and 5 give the outcome; any other shows its
  // desc and hands the failure block ZVHttpRequestErrorRefused.
  void lotteryActivityWithKey(const std::string& key, ModelSuccess<ZVPrizeModel> success, Failure failureBlock);
  // "lucky_draw_record", whatever the code (both names ask the same).
  void prizeRecordsuccess(ModelSuccess<ZVTotlePrizeRecordModel> success, Failure failureBlock);
  void drawPrizesuccess(ModelSuccess<ZVTotlePrizeRecordModel> success, Failure failureBlock);
  // Code 1.
  static bool checkErrorCode(uint64_t code);
  // The user default holding the balance as text.
  static constexpr const char* kOwnedZpointKey = "ownedZpoint";

  // ---- ZFans: the community (ZVHttpRequest+ZFans.cpp) ---------------------
  //
  // A request whose needed argument is nil sends nothing and calls no block.
  // Models go to the caller whatever their code unless said otherwise.

  // "News/remindpage": comments (data type 0) or praises (1) addressed to
  // the rider; a nil page goes as the empty text. No "language".
  void requestUnreadMessageDataWithReadType(int readType, int dataType, const Text& page,
                                            ModelSuccess<ZVZfansMessageModel> success, Failure failure);
  // "News/type_del_news": one message, or the whole list for no id.
  void clearUnreadMessageByDataType(int dataType, const Text& messageId, EnvelopeSuccess success, Failure failure);
  // "News/type_view_news": read up to the message; failures are not shown.
  void MessageMarkReadWithDataType(int dataType, const std::string& messageID, EnvelopeSuccess success,
                                   Failure failure);
  // "Circle/view_one": code 1 gives the post ("data") and the envelope; code
  // 4 (the post is gone) shows the reply's desc and gives null and the
  // envelope; other codes reach nobody. Failures reach only the failure block.
  void MessageRequestDetailVCWithPID(
      const Text& pid, std::function<void(const nlohmann::json& post, const std::shared_ptr<ZVBaseModel>& model)> success,
      Failure failure);
  // "Circle/partition": code 1 only. A failure shows the network alert; the
  // error block is never called.
  void ZfansChooseLanguageListSuccessBlock(ModelSuccess<ZVLanguageModel> success, Failure ErrorBlock);
  // "Circle/del_pl".
  void ZfansCommentDeleteWithCommentCid(const Text& cid, EnvelopeSuccess success, Failure failure);
  // "Circle/off_talk": ban (type 1) or lift a ban (0). The envelope goes to
  // the success block first, then its desc shows in the success HUD (code 1)
  // or the error HUD.
  void ZfansForbitWithFuid(const Text& fuid, int forbitType, EnvelopeSuccess success, Failure failure);
  // "Circle/ot_lst": the banned users, page by page.
  void ZFansForbitListPage(const std::string& page, ModelSuccess<ZVForbitTotleModel> success, Failure failure);
  // "Circle/Zsearch": users, posts and banned users at once; a failure reaches
  // only the failure block.
  void ZFansSearchWithSearchText(const Text& searchText, ModelSuccess<ZVSearchModel> success, Failure failuer);
  // "Circle/common_userlist": the users found, page by page.
  void ZFansSearchWithSearchText(const Text& searchText, const Text& page, ModelSuccess<ZVForbitTotleModel> success,
                                 Failure failure);
  // "Circle/common_publish": the posts found, with the parsed reply.
  void ZFansSearchDynamicWithSearchText(
      const Text& searchText, const Text& page,
      std::function<void(const std::shared_ptr<ZVForbitTotleModel>& model, const nlohmann::json& reply)> success,
      Failure failure);
  // "Circle/Newslstpage": a feed page (type not 0); a failure shows the
  // network alert and never reaches the failure block.
  void ZFansDataRequestWithType(
      int64_t type, const Text& page,
      std::function<void(const nlohmann::json& reply, const std::shared_ptr<ZVBaseModel>& model)> success,
      Failure failure);

  // ---- Chat: private letters (ZVHttpRequest+Chat.cpp) ----------------------
  //
  // Only code 1 reaches the success block. A transport failure shows the
  // network alert and reaches the failure block, for callers that gave one.

  // "Letter/pagecontact_lst": the rider's conversations.
  void loadContactsWithPage(int64_t page, ModelSuccess<ZVMessageContactModel> success, Failure failure);
  // "Letter/pagelst": the letters with the other member.
  void loadMsgWithReceiveUid(const Text& receiveUid, int64_t page, ModelSuccess<ZVMessageDataModel> success,
                             Failure failure);
  // "Letter/send_letter" (no "language"). A refused letter is told: its desc
  // (else the text of "z_fans_send_fail") in the error HUD and the failure
  // block with NSURLErrorBadServerResponse, so it never shows as sent.
  void sendMsgWithReceiveUid(const Text& receiveUid, const Text& content, EnvelopeSuccess success, Failure failure);
  // "Letter/del_letter_lst": with an id, that one conversation (type 2 and
  // the id, whatever type was passed); type 2 without an id sends nothing;
  // any other type without an id goes alone (type 1 deletes them all).
  void deleteMsgWithType(uint64_t type, const Text& msgId, EnvelopeSuccess success, Failure failure);
  // "Letter/view_letter": read up to the letter.
  void markReadMsgWithReceiveUid(const Text& receiveUid, const Text& lastMsgId, EnvelopeSuccess success,
                                 Failure failure);
  // Code 1.
  static bool checkCode(const std::shared_ptr<ZVBaseModel>& model);

  // ---- Map, PublicNumber, Push, Pay (ZVHttpRequest+Map.cpp, ...) ------------

  // "Position/position": sent only with both coordinates; nil country, city
  // or serial go as the empty text. Code 1 reaches the success block; 2 and
  // 3 are only logged. A failure shows the network alert, then the error block.
  void uploadRobotLocationWithNationality(const Text& nationality, const Text& City, const Text& Longitude,
                                          const Text& Latitude, const std::string& Language, const Text& Wnumber,
                                          EnvelopeSuccess success, Failure ErrorBlock);
  // "Generalize/index" ("platform" = "iOS"): the banner, whatever its code;
  // failures are ignored.
  void publicNumberReuqestDataSuccess(ModelSuccess<ZVPublicNumberTotalModel> success, Failure failure);
  // "Generalize/read": no fields; reply and failure ignored.
  void publicNumberMarkData();
  // "PushNumber/index": registers the vehicle line for pushes; code 1 gives
  // the model, 2 and 3 are logged, a failure is logged only.
  void pushNotificationWithRobotType(const Text& robotType, ModelSuccess<ZVPushModel> success, Failure failure);
  // Registers the app with the WeChat kit under the payment app id (the
  // build setting zv::kSettingWechatPayAppId).
  static void registerWX();
  // Starts a WeChat payment: without WeChat the user is told (ZVHelper) and
  // nothing happens; a payment request WeChat did not take shows the
  // "支付失败" alert with the answer.
  static void wxPay();

  // ---- Robot: the connected vehicle (ZVHttpRequest+Robot.cpp) --------------

  // "ConnectMedal/areaconnect": the vehicle's total mileage (km text). The
  // success block gets the parsed reply when checkUpdateMileCode accepts it.
  void updateMileage(const std::string& mileage, JSONSuccess success, Failure failure);
  // Reads the total mileage from the vehicle and uploads it when the vehicle
  // is known (name and 14-character serial); a medal in the reply becomes a
  // local notification.
  void checkTotalMileage();
  // "Errorcode/error", "Errorcode/warning": the server's texts of the
  // vehicle's error and warning codes, kept in the user defaults with the
  // reply's time stamp, which goes back as "time" next time.
  void errorCodeWithType(uint64_t type, Success success, Failure failure);
  void warningCodeWithType(uint64_t type, Success success, Failure failure);
  // "Dashboardhelp/dashboardhelp": the dashboard tip and the remaining-range tip.
  void dashboardHelpWithType(uint64_t type, Success success, Failure failure);
  // "App/app": the server key that signs the lottery's draws. A transport
  // failure shows the network-error alert and then calls the failure block;
  // a reply of another code than 1 shows its desc in the error HUD and hands
  // the failure block ZVHttpRequestErrorRefused (the lottery waits for one
  // of the two).
  void getServerKeySuccess(JSONSuccess success, Failure failure);
  // "VersionCheck/check": the firmware catalogue for the board versions in the
  // mirror. The success block gets Model::initWithDic(reply) (a static
  // returning std::shared_ptr<Model>); the firmware screens' model is the
  // default, so this layer needs none of them.
  template <class Model = ZVFirmwareCheckModel>
  void checkFirmwareWithType(uint64_t type, bool rebackToOfficial, bool download,
                             std::type_identity_t<std::function<void(const std::shared_ptr<Model>&)>> success,
                             Failure failure);
  // "Firmware/record": reports a finished update; the success block gets null
  // for every reply that reaches it.
  void firmwareUploadWithNewVersion(const std::string& newVersion, const std::string& oldVersion,
                                    JSONSuccess success, Failure failure);
  // Does nothing.
  void updateFirmwareWithType(uint64_t type, Success success, Failure failure);

  // Code tests of the vehicle endpoints.
  static bool checkUpdateMileCode(const std::shared_ptr<ZVBaseModel>& model);  // 1, 2, 3
  static bool checkServerKeyCode(const std::shared_ptr<ZVBaseModel>& model);   // 1
  static bool checkDashboardCode(int64_t code);                                 // 1
  // 1; otherwise shows the reply's desc in the error HUD.
  static bool checkFirmwareErrorCode(const std::shared_ptr<ZVBaseModel>& model);

  // The fields of the firmware check: serial, line, one version per board of
  // the line (low 12 bits of the mirror word, 65535 when they are 0), and the
  // two choices.
  static nlohmann::json firmwareCheckFields(uint64_t type, bool rebackToOfficial, bool download);

 private:
  void postFirmwareCheck(uint64_t type, bool rebackToOfficial, bool download,
                         std::function<void(const nlohmann::json& reply)> accepted, Failure failure);
  // The error-code and warning-code texts: asked with the time stamp of the
  // texts held, stored by code from a reply of code 1.
  void requestCodeTexts(const std::string& action, const char* itemKey, std::string (*keyOf)(const std::string&),
                        const std::string& timestamp, const std::string& timestampKey, uint64_t type,
                        Success success, Failure failure);

  std::shared_ptr<ZVHttpAdaptor> adaptor_;
};

template <class Model>
void ZVHttpRequest::checkFirmwareWithType(
    uint64_t type, bool rebackToOfficial, bool download,
    std::type_identity_t<std::function<void(const std::shared_ptr<Model>&)>> success, Failure failure) {
  std::function<void(const nlohmann::json&)> accepted;
  if (success) accepted = [success](const nlohmann::json& reply) { success(Model::initWithDic(reply)); };
  postFirmwareCheck(type, rebackToOfficial, download, std::move(accepted), std::move(failure));
}
