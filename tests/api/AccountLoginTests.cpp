// The logins against the stand-in server: what each sends, the login state
// and rights it writes, the outside services, and what never reaches the log.
#include <gtest/gtest.h>

#include <algorithm>

#include "account/ZVAccountManager.h"
#include "account/ZVLoginModel.h"
#include "account/ZVRegisterModel.h"
#include "account/ZVThirdLoginModel.h"
#include "api/ZVHttpRequest.h"
#include "api/ZVLoginState.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/network/NSURLError.h"
#include "platform/network/WebImageManager.h"
#include "platform/uikit/UIApplication.h"
#include "tests/api/ApiTestSupport.h"

using nlohmann::json;
using zv::test::hudState;
using zv::test::HUDState;
using zv::test::waitFor;

namespace {

using Fields = std::map<std::string, std::string>;
using Kind = ProgressHUDOverlay::Kind;

NSUserDefaults* defaults() { return NSUserDefaults::standardUserDefaults(); }

// The five rights flags that are set.
std::vector<std::string> flagsSet() {
  // The result follows the order of groupFlagKeys() and is compared as a vector, so an expected
  // list must name its flags in that same order, not just hold the same ones.
  std::vector<std::string> out;
  for (const auto& key : ZVHttpRequest::groupFlagKeys()) {
    if (defaults()->boolForKey(key)) out.push_back(key);
  }
  return out;
}

// Fixture for the login tests. Every member is public because the table rows hold a plain Logins&
// and call into it from lambdas. GoogleTest builds a new fixture for each test, so the counters
// and the request object never carry over between tests.
class Logins : public zv::test::ServerTest {
 public:  // the path table's lambdas drive the fixture
  void SetUp() override {
    // The base set-up goes first, so nothing it does can undo the leftovers written by
    // earlierUser().
    ServerTest::SetUp();
    earlierUser();
  }
  // What an earlier user left: every flag, an e-mail, a shown alert.
  static void earlierUser() {
    // All flags start as true, so a login that only added its own rights and left the others alone
    // would fail the comparison with flagsSet().
    for (const auto& key : ZVHttpRequest::groupFlagKeys()) defaults()->setBool(true, key);
    defaults()->setObject("earlier@example.com", "zv_email");
    // This is a global, not a fixture member, so it outlives a test. A login is expected to turn
    // it back to false.
    g_loginAlertShown = true;
  }

  // The lambdas reach the inherited server through this accessor, since they have only the fixture
  // reference to work with.
  zv::sim::ApiServer& sim() { return server; }
  // Waits for the adaptor of this fixture's own request object. ASSERT_TRUE returns only from
  // finish() itself: a wait that times out marks the test as failed, but the caller still goes on
  // to its next line.
  void finish() { ASSERT_TRUE(waitIdle(request.adaptor())); }

  ZVHttpRequest request;
  int successes = 0;
  int failures = 0;
  // Holds the latest error only, and is empty until a block from countFailure() has run. Read it
  // after failures has been seen to rise.
  std::optional<NSError> error;
  // The block captures the fixture by pointer, so it must not run after the test has ended. That
  // is one reason why tests wait for their requests before they return.
  ZVHttpRequest::Failure countFailure() {
    return [this](const NSError& e) {
      ++failures;
      error = e;
    };
  }
};

// Runs four ways of signing in through the same checks: exact fields sent, stored identity,
// rights, alert flag and spinner. To add a way, add a row; the loop below needs no change.
TEST_F(Logins, EachPathSendsItsFieldsAndWritesTheLoginState) {
  struct Path {
    const char* name;
    std::function<void(Logins&)> run;  // makes the request(s) and waits
    const char* action;
    Fields fields;                      // "*" values: any text
    const char* uid;                    // "*": any new id
    const char* username;
    const char* email;                  // "" removed
    std::vector<std::string> flags;
    // How often the row's success blocks must count. The phone login needs 2, one for the text
    // message and one for the login itself; the other rows need 1.
    int successes;
  };
  // Must be declared before the table and outlive it: the phone row keeps tel.c_str() as its
  // expected user name, a bare pointer into this string.
  const std::string tel = "13912345678";
  const std::vector<Path> paths = {
      {"password login",
       [](Logins& t) {
         // The comparison is added as 0 or 1, so a success block that is handed a model with
         // another uid leaves the count at 0 and the row fails.
         t.request.loginWithUsername("sample_admin", "admin-rides-1",
                                     [&t](const std::shared_ptr<ZVLoginModel>& m) { t.successes += m->uid == "10004"; },
                                     t.countFailure());
       },
       "Member/login", {{"username", "sample_admin"}, {"password", "admin-rides-1"}}, "10004", "sample_admin",
       "admin@example.com", {"zv_groupid_aftermarket", "zv_groupid_zfans_stick", "zv_groupid_zfans_manager"}, 1},
      {"registration",
       [](Logins& t) {
         // Counts only when the model's code is 9. The new uid is not known beforehand, so the row
         // marks it with a star and the loop merely checks that one was stored.
         t.request.registerWithUsername("fresh_rider", "fresh@example.com", "secret-9", "secret-9",
                                        [&t](const std::shared_ptr<ZVRegisterModel>& m) { t.successes += m->code == 9; },
                                        t.countFailure());
       },
       "Member/register",
       {{"username", "fresh_rider"}, {"email", "fresh@example.com"}, {"password", "secret-9"}, {"password2", "secret-9"}},
       "*", "fresh_rider", "fresh@example.com", {}, 1},
      {"phone login",
       [tel](Logins& t) {
         // The code passed here, 4711, is not the one used to log in. The login below takes the
         // code that the server has recorded for this number.
         t.request.phoneSendCodeWithTelphone(tel, "4711", [&t](const NSData&) { ++t.successes; }, t.countFailure());
         // The first request has to be over before the code is read, or the server may not have
         // one for this number yet.
         t.finish();
         const auto code = t.sim().lastTextCode(tel);
         ASSERT_TRUE(code);
         // The server picks this code, so the row cannot know it and expects a star for that
         // field.
         t.request.phoneLoginWithTelphone(tel, *code, [&t](const NSData& data) { t.successes += !data.empty(); },
                                          t.countFailure());
       },
       "TelLogin/login", {{"tel", tel}, {"code", "*"}}, "*", tel.c_str(), "", {}, 2},
      {"moderator",
       [](Logins& t) {
         // Uses the same action as the first row but belongs to another group. Of the flags that
         // earlierUser() sets again before this row, only the manager one may remain.
         t.request.loginWithUsername("sample_moderator", "moderate-it-1",
                                     [&t](const std::shared_ptr<ZVLoginModel>&) { ++t.successes; }, t.countFailure());
       },
       "Member/login", {{"username", "sample_moderator"}, {"password", "moderate-it-1"}}, "10003", "sample_moderator",
       "moderator@example.com", {"zv_groupid_zfans_manager"}, 1},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.name);
    // Repeated for each row, because the row before has already cleared the flags, changed the
    // e-mail and reset the alert flag. Without it the later rows would start clean and prove
    // nothing about clearing.
    earlierUser();
    successes = failures = 0;
    path.run(*this);
    finish();
    EXPECT_EQ(successes, path.successes);
    EXPECT_EQ(failures, 0);
    Fields sent = lastFields(path.action);
    for (auto& [key, value] : sent) {
      // Only a field that was really sent can be masked. The phone row's code, whatever its
      // digits, becomes a star and matches, while a login that leaves the code out still differs
      // from the expected map.
      if (path.fields.count(key) && path.fields.at(key) == "*") value = "*";
    }
    // Whole maps are compared, so an extra field fails the row just as a missing one does.
    EXPECT_EQ(sent, path.fields);
    const std::string uid = defaults()->stringForKey("zv_uid");
    if (std::string(path.uid) == "*") {
      EXPECT_FALSE(uid.empty());
    } else {
      EXPECT_EQ(uid, path.uid);
    }
    EXPECT_EQ(defaults()->stringForKey("zv_username"), path.username);
    // For the phone login the expected text is empty: the earlier user's address must be gone, not
    // kept beside the new user name.
    EXPECT_EQ(defaults()->stringForKey("zv_email"), path.email);
    EXPECT_EQ(flagsSet(), path.flags);
    EXPECT_FALSE(g_loginAlertShown) << "a new login is told of its session's end again";
    EXPECT_EQ(hudState(), HUDState{}) << "the spinner is down";
  }
}

TEST_F(Logins, OutsideServicesByType) {
  // Every service sends its user id and the token its service issued.
  struct Service {
    ZVThirdLoginType type;
    const char* service;
    const char* action;
    const char* idField;
  };
  // The services differ in the name of their id field: the first two send openid, the last two
  // userid. The value is the same open-1 for all four.
  const Service services[] = {
      {ZVThirdLoginTypeWechat, "wechat", "Wechat/login", "openid"},
      {ZVThirdLoginTypeQQ, "qq", "QQ/login", "openid"},
      {ZVThirdLoginTypeFacebook, "facebook", "Facebook/login", "userid"},
      {ZVThirdLoginTypeVarnet, "varnet", "VarnetLogin/login", "userid"},
  };
  // Collects the accounts for which a background picture upload is expected, so that the wait
  // after the loop knows how many to look for.
  std::vector<std::string> uids;
  for (const auto& service : services) {
    SCOPED_TRACE(service.action);
    const std::string token = zv::test::issueOutsideToken(server, service.service, "open-1");
    std::shared_ptr<ZVThirdLoginModel> model;
    request.loginWithType(service.type, token, "open-1",
                          [&](const std::shared_ptr<ZVThirdLoginModel>& m) { model = m; }, countFailure());
    // Checked before finish(), so the spinner must already be up when the call returns, not only
    // once the request is under way.
    EXPECT_EQ(hudState().kind, Kind::spinner);
    finish();
    ASSERT_TRUE(model && model->data);
    EXPECT_EQ(lastFields(service.action), (Fields{{service.idField, "open-1"}, {"token", token}}));
    EXPECT_EQ(defaults()->stringForKey("zv_uid"), model->data->uid);
    EXPECT_EQ(defaults()->stringForKey("zv_username"), model->data->username);
    EXPECT_EQ(hudState(), HUDState{});
    // An upload is expected when the reply names a picture and the status is still 0. If either
    // condition fails, the account adds nothing to the number of uploads awaited.
    if (!model->data->avatar.empty() && model->data->avatarstatus == 0) uids.push_back(model->data->uid);
  }
  // Each new account gets the service's picture copied in the background;
  // let those uploads end so they are not counted below.
  ASSERT_TRUE(waitFor([&] {
    // Kept in a local so that begin() and end() belong to the same list; calling the getter twice
    // could give iterators from two different ones.
    const auto received = server.receivedRequests();
    return static_cast<size_t>(std::count_if(received.begin(), received.end(), [](const auto& r) {
             return r.action == "Avatar/avatar";
           })) == uids.size();
  }));
  // The upload requests have arrived by now, but their replies may still be on the way. The list
  // of requests is cleared only after the activity indicator has gone out.
  ASSERT_TRUE(waitFor([] { return !UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible(); }));

  // A type without a service fails cleanly: no request, the failure block, no spinner.
  server.clearReceivedRequests();
  // The number 1004 is cast to the enum to get a type that is none of the four in the table. The
  // failure is waited for, as there is no server exchange to wait on.
  request.loginWithType(static_cast<ZVThirdLoginType>(1004), "tok", "open", nullptr, countFailure());
  ASSERT_TRUE(waitFor([&] { return failures == 1; }));
  EXPECT_EQ(error->code(), NSURLErrorUnsupportedURL);
  EXPECT_EQ(hudState(), HUDState{});

  // A missing argument (also an empty one, as a kit hands it) sends nothing and shows no spinner.
  request.loginWithType(ZVThirdLoginTypeQQ, std::nullopt, "open-1", nullptr, countFailure());
  EXPECT_EQ(hudState(), HUDState{});
  request.loginWithType(ZVThirdLoginTypeFacebook, "", "open-1", nullptr, countFailure());
  request.loginWithType(ZVThirdLoginTypeWechat, "tok", std::nullopt, nullptr, countFailure());
  request.loginWithType(ZVThirdLoginTypeVarnet, "tok", "", nullptr, countFailure());
  Clock::flush();
  EXPECT_EQ(hudState(), HUDState{});
  // Counts from the clearing above, so it covers the unknown type as well as the four calls with a
  // missing or empty argument.
  EXPECT_EQ(server.requestCount(), 0u);
  // Still the 1 from the unknown type. A missing argument is dropped silently: it does not even
  // call the failure block.
  EXPECT_EQ(failures, 1);
}

TEST_F(Logins, AnOutsideAccountWithoutAvatarGetsTheServicesPictureCopied) {
  // Reads the server's own record, not the model the app received. An unknown uid gives an empty
  // text and 0, so waiting for a status of 1 cannot succeed by mistake.
  auto avatarOf = [&](const std::string& uid) {
    std::pair<std::string, int64_t> out;
    server.withState([&](zv::sim::ServerState& state) {
      if (auto account = state.accounts.byUid(uid)) out = {account->avatar, account->avatarstatus};
    });
    return out;
  };
  std::shared_ptr<ZVThirdLoginModel> model;
  const std::string token = zv::test::issueOutsideToken(server, "wechat", "wx-new-rider");
  request.loginWithType(ZVThirdLoginTypeWechat, token, "wx-new-rider",
                        [&](const std::shared_ptr<ZVThirdLoginModel>& m) { model = m; }, nullptr);
  // This covers the login only. The picture is fetched and uploaded afterwards in the background,
  // which is why the later steps use waitFor.
  finish();
  ASSERT_TRUE(model && model->data);
  EXPECT_EQ(model->data->avatarstatus, 0);
  // The picture comes from the service's address, then goes up as the avatar.
  ASSERT_TRUE(waitFor([&] { return server.lastRequest("Avatar/avatar").has_value(); }));
  EXPECT_TRUE(server.lastRequest("/files/avatar_sample.png"));
  // The upload being received does not yet mean that the server has stored it, so the account's
  // status is waited for separately.
  ASSERT_TRUE(waitFor([&] { return avatarOf(model->data->uid).second == 1; }));
  EXPECT_EQ(server.lastRequest("Avatar/avatar")->fileParts().size(), 1u);
  ASSERT_TRUE(waitFor([] { return !UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible(); }));

  // The next login finds the avatar on the server: nothing is copied.
  server.clearReceivedRequests();
  // The same token and id lead back to the same account, whose status is now 1. Copying the
  // picture again would show up as further requests beyond the single login counted below.
  request.loginWithType(ZVThirdLoginTypeWechat, token, "wx-new-rider", nullptr, nullptr);
  finish();
  Clock::flush();
  EXPECT_EQ(server.requestCount(), 1u);
}

// Each call leaves out at least one argument and fills in the rest, so a guard that tested only
// some of its arguments would let a request through.
TEST_F(Logins, GuardedLoginsSendNothingWithoutTheirArguments) {
  request.loginWithUsername("sample_rider", std::nullopt, nullptr, countFailure());
  request.loginWithUsername(std::nullopt, "x", nullptr, countFailure());
  request.registerWithUsername("a", "b", "c", std::nullopt, nullptr, countFailure());
  request.phoneSendCodeWithTelphone(std::nullopt, "1", nullptr, countFailure());
  request.phoneLoginWithTelphone("1", std::nullopt, nullptr, countFailure());
  request.forgetPassWordSendCodeWithTelphone(std::nullopt, nullptr, countFailure());
  request.findPassWordWithUserName("a", std::nullopt, nullptr, countFailure());
  request.resetPassWordWithUserName("a", "b", "c", std::nullopt, nullptr, countFailure());
  request.getAttestationCodeWithWnumber(std::nullopt, "send", nullptr, countFailure());
  request.deauthenticationWithWnumber("w", "c", "a", std::nullopt, nullptr, countFailure());
  request.userAttestationWithWnumber("w", "p", "e", std::nullopt, nullptr, countFailure());
  request.upgradeAppWithVersion(std::nullopt, nullptr, countFailure());
  Clock::flush();
  EXPECT_EQ(hudState(), HUDState{});
  EXPECT_EQ(server.requestCount(), 0u);
  // The guards return without calling the failure block, so a caller cannot rely on a block to
  // learn that an argument was missing.
  EXPECT_EQ(failures, 0);
}

// Calls setupGroupId directly and reads the flags back, with no login and no server, so it is a
// plain TEST without the fixture.
TEST(Rights, FollowTheGroupOfTheUserWhoLogsIn) {
  // Groups 5 and 10 expect an empty list: for them the call must still clear what was there
  // before.
  const std::vector<std::pair<int64_t, std::vector<std::string>>> groups = {
      {1, {"zv_groupid_aftermarket", "zv_groupid_zfans_stick", "zv_groupid_zfans_manager"}},
      {2, {"zv_groupid_aftermarket", "zv_groupid_zfans_stick", "zv_groupid_zfans_manager"}},
      {3, {"zv_groupid_zfans_manager"}},
      {4, {"zv_groupid_zfans_forbit"}},
      {5, {}},
      {10, {}},
      {27, {"zv_groupid_aftermarket"}},
      {28, {"zv_groupid_agent"}},
      {29, {"zv_groupid_aftermarket"}},
  };
  for (const auto& [group, flags] : groups) {
    // Whatever an earlier login set is gone.
    for (const auto& key : ZVHttpRequest::groupFlagKeys()) defaults()->setBool(true, key);
    ZVHttpRequest::setupGroupId(group);
    EXPECT_EQ(flagsSet(), flags) << group;
  }
  // The last group in the table leaves just one flag, so group 1 is set again to give logout three
  // flags to remove.
  ZVHttpRequest::setupGroupId(1);
  defaults()->setObject("10004", "zv_uid");
  ZVAccountManager::sharedManager()->logout();
  EXPECT_TRUE(flagsSet().empty());
  // The uid must be removed altogether; an empty text stored under the key would not be null and
  // would fail here.
  EXPECT_TRUE(defaults()->objectForKey("zv_uid").is_null());
}

// No password, code, token or key reaches a log line, over every request that
// carries one.
TEST_F(Logins, SecretsNeverReachTheLog) {
  const std::string tel = "13800000001";
  // Everything written to stderr from here on is collected until GetCapturedStderr() below.
  // GoogleTest allows one such capture at a time, so the two calls must stay paired.
  testing::internal::CaptureStderr();
  request.registerWithUsername("log_rider_1", "log1@example.com", "Reg-Secret-1", "Reg-Secret-1", nullptr, nullptr);
  finish();
  request.loginWithUsername("sample_rider", "ride-along-1", nullptr, nullptr);
  finish();
  // Gives the password that the login just above used as the old one, so the two requests belong
  // together in this order.
  request.userInfoWithUserModifyPassWord("ride-along-1", "Next-Secret-2", "sample_rider", nullptr, nullptr);
  finish();
  request.phoneSendCodeWithTelphone(tel, "Client-Code-3", nullptr, nullptr);
  finish();
  const std::string loginCode = server.lastTextCode(tel).value_or("?");
  request.phoneLoginWithTelphone(tel, loginCode, nullptr, nullptr);
  finish();
  // The recovery text goes to the number that was texted a moment ago, so the clock is moved on by
  // 61 seconds between the two.
  Clock::advance(61);
  request.forgetPassWordSendCodeWithTelphone(tel, nullptr, nullptr);
  finish();
  // Read after the second text has been sent, so it is the recovery code and not the login code
  // from before.
  const std::string recoveryCode = server.lastTextCode(tel).value_or("?");
  request.findPassWordWithUserName(tel, recoveryCode, nullptr, nullptr);
  finish();
  request.resetPassWordWithUserName(tel, "Reset-Secret-4", "Reset-Secret-4", recoveryCode, nullptr, nullptr);
  finish();
  // No service issued this token in this test. It still has to stay out of the log, whatever the
  // server answers.
  request.loginWithType(ZVThirdLoginTypeQQ, "Token-Secret-5", "qq-open-5", nullptr, nullptr);
  finish();
  const std::string log = testing::internal::GetCapturedStderr();

  // Without this check an empty log would pass all the searches below. The stars show in the same
  // way that values were masked, not that the requests went unlogged.
  EXPECT_NE(log.find("Member/register"), std::string::npos) << "the exchanges are logged";
  EXPECT_NE(log.find("******"), std::string::npos);
  for (const std::string& secret : {std::string("Reg-Secret-1"), std::string("ride-along-1"), std::string("Next-Secret-2"),
                                    std::string("Client-Code-3"), loginCode, recoveryCode, std::string("Reset-Secret-4"),
                                    std::string("Token-Secret-5")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

TEST_F(Logins, ProfileRequestsSendTheirFields) {
  ASSERT_TRUE(signIn());
  // The preference is a list, here with a single language. Most rows expect it as their language
  // field, but the attendance information and the exchange record expect "en" regardless.
  defaults()->setObject(json{"de-DE"}, "AppleLanguages");
  struct Edit {
    std::function<void(ZVHttpRequest&, ZVHttpRequest::JSONSuccess)> run;
    const char* action;
    Fields fields;
  };
  // Several rows share Index/newprofile and differ in their action field. The user name row passes
  // its password once and expects it twice, as password and as repassword.
  const std::vector<Edit> edits = {
      {[](ZVHttpRequest& r, auto s) { r.getUserInfoWithSuccess(s, nullptr); }, "Index/newprofile",
       {{"action", "getinfo"}, {"language", "de-DE"}}},
      {[](ZVHttpRequest& r, auto s) { r.attendInfoWithSuccess(s, nullptr); }, "Attend/attend",
       {{"action", "getinfo"}, {"language", "en"}}},
      {[](ZVHttpRequest& r, auto s) { r.getUserAttendStatusSuccess(s, nullptr); }, "Attend/attend_status",
       {{"action", "getinfo"}, {"language", "de-DE"}}},
      {[](ZVHttpRequest& r, auto s) { r.getUserGradeInfoWithSuccess(s, nullptr); }, "Points/my_level",
       {{"language", "de-DE"}}},
      {[](ZVHttpRequest& r, auto s) { r.getUserMoneyExchangeRecordSuccess(s, nullptr); }, "Points/my_points_record",
       {{"language", "en"}}},
      {[](ZVHttpRequest& r, auto s) { r.userInfoWithUserGender("2", s, nullptr); }, "Index/newprofile",
       {{"action", "gender"}, {"gender", "2"}, {"language", "de-DE"}}},
      {[](ZVHttpRequest& r, auto s) { r.userInfoWithUserNickName("Sam", s, nullptr); }, "Index/newprofile",
       {{"action", "realname"}, {"realname", "Sam"}, {"language", "de-DE"}}},
      {[](ZVHttpRequest& r, auto s) { r.userInfoWithUserSignature("Hi", s, nullptr); }, "Index/newprofile",
       {{"action", "field2"}, {"field2", "Hi"}, {"language", "de-DE"}}},
      {[](ZVHttpRequest& r, auto s) { r.userInfoWithUserBirthdayYear("1991", "2", "3", s, nullptr); },
       "Index/newprofile",
       {{"action", "birth"}, {"birthyear", "1991"}, {"birthmonth", "2"}, {"birthday", "3"}, {"language", "de-DE"}}},
      {[](ZVHttpRequest& r, auto s) { r.userInfoWithUserName("sample_rider", "ride-along-1", "r@example.com", s, nullptr); },
       "Index/newprofile",
       {{"action", "username"}, {"username", "sample_rider"}, {"password", "ride-along-1"},
        {"repassword", "ride-along-1"}, {"email", "r@example.com"}, {"language", "de-DE"}}},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.action);
    // Starts as null in each round, so finding an object afterwards proves that the success block
    // ran for this very request.
    json reply;
    edit.run(request, [&](const json& r) { reply = r; });
    // Needed before the fields are read: lastFields() looks at the latest request for the action,
    // which could otherwise be that of the row before.
    finish();
    EXPECT_EQ(lastFields(edit.action), edit.fields);
    EXPECT_TRUE(reply.is_object());
    EXPECT_EQ(hudState(), HUDState{});
  }

  // The force-update question: its block runs only when an update is required.
  int required = 0;
  request.checkForceUpdateWithVersion("0.9.1", [&] { ++required; }, nullptr);
  finish();
  request.checkForceUpdateWithVersion("1.2.0", [&] { ++required; }, nullptr);
  finish();
  // Two questions with one shared counter: the block may run for one of the versions and must stay
  // silent for the other.
  EXPECT_EQ(required, 1);
  EXPECT_EQ(lastFields("Upgrade/force"), (Fields{{"version", "1.2.0"}, {"language", "de-DE"}}));
}

}  // namespace
