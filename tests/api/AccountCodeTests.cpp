// Every reply code of the account requests, end to end: the server answers
// the code with its fixture text, and the table says which block runs and
// what the HUD shows.
#include <gtest/gtest.h>

#include "account/ZVLoginModel.h"
#include "account/ZVRegisterModel.h"
#include "account/ZVThirdLoginModel.h"
#include "api/ZVHttpRequest.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/api/ApiTestSupport.h"
#include "ui/ZVProgressHUD.h"

using nlohmann::json;
using zv::sim::ScriptedReply;
using zv::test::hudState;
using zv::test::HUDState;
using zv::test::waitFor;

namespace {

using Kind = ProgressHUDOverlay::Kind;

// A code's outcome: whether the success block runs and what the HUD shows
// afterwards ("" key: no text).
struct Outcome {
  // Kept as a number here and sent as text with at least two digits, so 4 goes out as "04".
  int64_t code;
  // True means that the success block runs exactly once, false that it does not run at all.
  bool called;
  Kind hud;
  // A key of the localised texts, looked up when the HUD is compared, so that the table does not
  // depend on the language.
  const char* key;
};

// One request: how to call it, and the outcome of each code.
struct Check {
  const char* name;
  // Used both to script the reply and to find the request on the server, so it must match the path
  // that the call really sends.
  const char* action;
  // Makes the request and runs the given callback from its success block. The blocks take
  // different argument types, and each row's lambda hides that difference from the loop.
  std::function<void(ZVHttpRequest&, std::function<void()> called)> call;
  std::vector<Outcome> outcomes;
  // Waiting for the request's adaptor does not cover such a call, so the loop also watches the
  // callback and the HUD.
  bool ownClient = false;  // not through the request's adaptor
};

constexpr Kind none = Kind::none;
constexpr Kind spinner = Kind::spinner;
constexpr Kind error = Kind::error;
constexpr Kind success = Kind::success;

// The meaning of a code belongs to its request: 1 is a success for some and a missing parameter
// for others. A new request needs its own row with its own codes, including one it does not know,
// to fix what happens then.
std::vector<Check> checks() {
  return {
      {"checkLoginModel", "Member/login",
       [](ZVHttpRequest& r, auto called) {
         // Code 4 is the accepted one here. Codes 2 and 3 show the same text, so the rider cannot
         // tell which of the two came back.
         r.loginWithUsername("sample_rider", "x", [called](const auto&) { called(); }, nullptr);
       },
       {{4, true, none, ""},
        {1, false, error, "s_parameter_nil"},
        {2, false, error, "user_nameorpwd"},
        {3, false, error, "user_nameorpwd"},
        {5, false, none, ""},
        {0, false, none, ""}}},
      {"checkThirdLoginModel", "QQ/login",
       [](ZVHttpRequest& r, auto called) {
         // The QQ login stands for the outside logins. Here 1 is accepted, while the same number
         // means a missing parameter in the member login above.
         r.loginWithType(ZVThirdLoginTypeQQ, "t", "o", [called](const auto&) { called(); }, nullptr);
       },
       {{1, true, none, ""}, {2, false, error, "lUserLoginAgain"}, {3, false, error, "s_parameter_nil"},
        {4, false, none, ""}}},
      {"checkRegisterModel", "Member/register",
       [](ZVHttpRequest& r, auto called) {
         // Only 9 is a success. Code 11 has no text, so it takes the HUD down without running the
         // block.
         r.registerWithUsername("u", "e", "p", "p", [called](const auto&) { called(); }, nullptr);
       },
       {{1, false, error, "s_parameter_nil"},
        {2, false, error, "pwdLength"},
        {3, false, error, "lNoEqulPwd"},
        {4, false, error, "s_userName_no"},
        {5, false, error, "s_userName_len"},
        {6, false, error, "user_nameRegister"},
        {7, false, error, "lEmailExit"},
        {8, false, error, "s_j6"},
        {9, true, none, ""},
        {10, false, error, "s_registerFail"},
        {11, false, none, ""}}},
      {"phoneSendCode", "TelLogin/login",
       [](ZVHttpRequest& r, auto called) {
         // Shares its path with the next row, but reads the codes its own way: 1 means that the
         // code was sent, and 2 that the limit was reached.
         r.phoneSendCodeWithTelphone("139", "1", [called](const NSData&) { called(); }, nullptr);
       },
       {{1, true, success, "r_verification_success"},
        {0, false, error, "lGetAuthCodeFail"},
        {2, false, error, "lGetAuthCodelimit"},
        {3, false, none, ""}}},
      {"phoneLoginCode", "TelLogin/login",
       [](ZVHttpRequest& r, auto called) {
         // On the same path, 2 now means signed in and 1 a wrong code. The two rows must not be
         // merged, although their requests look alike.
         r.phoneLoginWithTelphone("139", "1", [called](const NSData&) { called(); }, nullptr);
       },
       {{2, true, none, ""},
        {0, false, error, "lPutRightPhoneCode"},
        {1, false, error, "lAuthCodeFail"},
        {3, false, error, "lAuthFail"},
        {4, false, none, ""}}},
      {"forgetPassWordSendCode", "Findpwd/send",
       [](ZVHttpRequest& r, auto called) {
         // Codes 0 and 6 both end in the general failure text, unlike the rows where an unlisted
         // code just clears the HUD.
         r.forgetPassWordSendCodeWithTelphone("139", [called](const json&) { called(); }, nullptr);
       },
       {{1, true, success, "r_verification_success"},
        {2, false, error, "lGetAuthCodeFail"},
        {3, false, error, "s_parameter_nil"},
        {4, false, error, "s_user_notFound"},
        {5, false, error, "lGetAuthCodelimit"},
        {0, false, error, "s_code_fail"},
        {6, false, error, "s_code_fail"}}},
      {"findPwdCode", "Findpwd/jiaoyan",
       [](ZVHttpRequest& r, auto called) {
         // Success shows no text here; the block alone carries the flow on.
         r.findPassWordWithUserName("u", "1", [called](const NSData&) { called(); }, nullptr);
       },
       {{1, true, none, ""},
        {2, false, error, "lAuthCodeFail"},
        {3, false, error, "lAuthFail"},
        {4, false, error, "s_user_notFound"},
        {5, false, none, ""}}},
      {"checkFindPassWord", "Findpwd/findpwdCode",
       [](ZVHttpRequest& r, auto called) {
         // Unlike the check of the code before it, the reset itself confirms its success on the
         // HUD.
         r.resetPassWordWithUserName("u", "p", "p", "1", [called](const NSData&) { called(); }, nullptr);
       },
       {{1, true, success, "s_pwd_reset_success"},
        {2, false, error, "s_chenge_fail"},
        {3, false, error, "s_code_fail"},
        {4, false, error, "pwdLength"},
        {5, false, error, "lNoEqulPwd"},
        {6, false, error, "lAuthCodeFail"},
        {7, false, none, ""}}},
      {"attestationCode", "Delauth/delauth",
       [](ZVHttpRequest& r, auto called) {
         // Shares path and success code 7 with the next row, but with another text. Here code 6
         // shows the general failure, while there it shows nothing.
         r.getAttestationCodeWithWnumber("w", "send", [called](const json&) { called(); }, nullptr);
       },
       {{7, true, success, "r_verification_success"},
        {1, false, error, "s_parameter_nil"},
        {3, false, error, "lGetAuthCodelimit"},
        {8, false, error, "lGetAuthCodeFail"},
        {0, false, error, "s_code_fail"},
        {6, false, error, "s_code_fail"}}},
      {"deauthenticationCode", "Delauth/delauth",
       [](ZVHttpRequest& r, auto called) {
         // Code 8 means a failed release here, whereas in the row above it means that the code
         // could not be sent.
         r.deauthenticationWithWnumber("w", "1", "del", "en", [called](const json&) { called(); }, nullptr);
       },
       {{7, true, success, "certification_prompt_release_success"},
        {1, false, error, "s_parameter_nil"},
        {8, false, error, "certification_error_release_failed"},
        {9, false, error, "lAuthCodeFail"},
        {6, false, none, ""}}},
      {"userAttestationCode", "Index/auth",
       [](ZVHttpRequest& r, auto called) {
         // Code 2 is the success. A parameter error is 1, so the order of the numbers says nothing
         // about the outcome.
         r.userAttestationWithWnumber("w", "p", "e", "en", [called](const json&) { called(); }, nullptr);
       },
       {{2, true, success, "lVerSucesess"},
        {1, false, error, "s_parameter_nil"},
        {3, false, error, "lVerFail"},
        {4, false, error, "lVerAlready"},
        {5, false, error, "s_j6"},
        {6, false, error, "s_j5"},
        {7, false, none, ""}}},
      {"blackBoxWithCode", "BlackBox/add_csv",
       [](ZVHttpRequest& r, auto called) {
         // Three bytes are enough for the upload, as the reply is scripted and does not depend on
         // the content. The true at the end of this row marks it as going past the request's
         // adaptor.
         r.blackBoxWithUid("1", "u", "w", "p", "n", "c", "iOS", "iPhone", "m", NSData{1, 2, 3}, "box.csv",
                           [called](const json&) { called(); }, nullptr);
       },
       {{1, true, none, ""},
        {2, false, error, "z_fans_send_fail"},
        {3, false, error, "s_canshu"},
        {4, false, error, "s_fail_profile_upload"},
        {5, false, error, "s_q_error"},
        {6, false, none, ""}},
       true},
      {"userInfoWithCode", "Index/newprofile",
       [](ZVHttpRequest& r, auto called) {
         // The listed codes have gaps: 2, 4, 8 and 9 are failures with their own texts, and 1
         // alone runs the block.
         r.userInfoWithUserModifyPassWord("old", "new", "u", [called](const json&) { called(); }, nullptr);
       },
       {{1, true, none, ""},
        {2, false, error, "s_parameter_nil"},
        {4, false, error, "pwdLength"},
        {8, false, error, "s_oldPwd_wrong"},
        {9, false, error, "s_chenge_fail"}}},
      {"isUpgrageAppVersion", "Upgradeaddpoint/index",
       [](ZVHttpRequest& r, auto called) { r.upgradeAppWithVersion("2.0", [called](const json&) { called(); }, nullptr); },
       {{1, true, none, ""}, {2, false, none, ""}, {3, false, none, ""}}},
  };
}

// The reply for a code: the fixture's text, and a user wherever a login
// reads one.
std::string codeText(int64_t code) {
  // The longest 64-bit number takes 20 characters with its sign, so it fits with its end mark. The
  // width pads but does not cut: 4 becomes "04" and 10 stays "10".
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(code));
  return text;
}

// Builds the reply by hand, so that one shape suits all the requests of the table. The user's
// fields stand both at the top level and under "data", and the description is the server's own
// text for this action and code.
ScriptedReply replyFor(const zv::sim::ApiServer& server, const std::string& action, int64_t code) {
  const std::string text = codeText(code);
  json user = {{"uid", "10001"}, {"username", "sample_rider"}, {"email", "rider@example.com"}, {"groupid", "10"}};
  json envelope = user;
  envelope["code"] = text;
  envelope["desc"] = server.replyForCode(action, text).desc;
  envelope["data"] = user;
  // Sent as a raw body, so the envelope reaches the client exactly as it was put together here.
  return ScriptedReply::rawBody(envelope.dump(), "application/json");
}

class ReplyCodes : public zv::test::ServerTest {};

// Runs every row of the table against the server, code by code. The steps keep a fixed order:
// clear the HUD, script the reply, send, wait until the reply has been handled, then compare the
// block count and the HUD.
TEST_F(ReplyCodes, EachCodeCallsWhatItShouldAndShowsItsText) {
  for (const auto& check : checks()) {
    for (const auto& outcome : check.outcomes) {
      SCOPED_TRACE(std::string(check.name) + " code " + std::to_string(outcome.code));
      // Many outcomes expect an empty HUD, and a text left from the code before would make them
      // fail.
      ZVProgressHUD::dismiss();
      server.scriptNextReply(check.action, replyFor(server, check.action, outcome.code));
      ZVHttpRequest request;
      int called = 0;
      check.call(request, [&] { ++called; });
      // Waits for the request to arrive before asking for idleness, because an adaptor that has
      // not started yet could look idle too.
      ASSERT_TRUE(waitFor([&] { return server.lastRequest(check.action).has_value(); }));
      ASSERT_TRUE(waitIdle(request.adaptor()));
      if (check.ownClient) {
        // Its reply is in once the spinner changes or the block ran; a code
        // that leaves the spinner gets a moment of real time.
        waitFor([&] { return called > 0 || hudState().kind != spinner; }, outcome.hud == spinner ? 0.5 : 20.0);
      }
      // Runs what is still queued, so that a second call of the block would be counted before the
      // comparison.
      Clock::flush();
      EXPECT_EQ(called, outcome.called ? 1 : 0);
      const HUDState expected{outcome.hud, *outcome.key ? NSLocalizedString(outcome.key)
                                           : outcome.hud == spinner ? NSLocalizedString("Loading")
                                                                    : ""};
      EXPECT_EQ(hudState(), expected);
      // The wait for the request's arrival accepts any earlier request of this action, so the list
      // must be empty before the next code.
      server.clearReceivedRequests();
    }
  }
}

// The two flags choose the path: total goes to the overall list and local to the list of the area,
// which also gets the position. Both are run through the same codes.
TEST_F(ReplyCodes, RankListsTakeTwoPathsAndCodeTwoEndsTheRefresh) {
  // The call takes no country, so the nationality field expected below has to come from this
  // setting.
  NSUserDefaults::standardUserDefaults()->setObject("DE", "countryCode");
  int ended = 0;
  // Adds one only for notifications without user info, so one that carries any is not counted and
  // fails the comparison for code 2.
  NSNotificationCenter::defaultCenter()->addObserver(this, ZVHttpRequest::kRefreshHeaderEndNotification,
                                                     [&](const NSNotification& n) { ended += n.userInfo.is_null(); });
  struct Rank {
    bool total;
    bool local;
    const char* action;
    std::map<std::string, std::string> fields;
  };
  // Both calls pass the position, but only the area list may send it. The exact map comparison
  // would show a longitude in the first one.
  const Rank ranks[] = {
      {true, false, "Index/newrank",
       {{"wnumber", "ZV2A0000000001"}, {"nationality", "DE"}, {"language", "fr"}, {"is_small", "3"}}},
      {false, true, "Week/arealst",
       {{"wnumber", "ZV2A0000000001"}, {"nationality", "DE"}, {"language", "fr"}, {"is_small", "3"},
        {"longitude", "13.4"}, {"latitude", "52.5"}}},
  };
  for (const auto& rank : ranks) {
    SCOPED_TRACE(rank.action);
    for (const int64_t code : {1, 2, 3, 5, 4}) {
      server.scriptNextReply(rank.action, replyFor(server, rank.action, code));
      ZVHttpRequest request;
      NSData got;
      int calls = 0;
      // The counter runs on through both lists, so each round compares the difference and not the
      // total.
      const int endedBefore = ended;
      request.rankWithWnumber("ZV2A0000000001", "fr", 3, "13.4", "52.5", rank.total, rank.local,
                              [&](const NSData& data) {
                                ++calls;
                                got = data;
                              },
                              nullptr);
      // The spinner must be up as soon as the call returns, before any reply has been handled.
      EXPECT_EQ(hudState().kind, spinner);
      ASSERT_TRUE(waitIdle(request.adaptor()));
      EXPECT_EQ(server.lastRequest(rank.action)->fields(), rank.fields);
      // Codes 1, 3 and 5 hand the reply over. Code 2 only ends the refresh, and 4 does neither.
      const bool accepted = code == 1 || code == 3 || code == 5;
      EXPECT_EQ(calls, accepted ? 1 : 0) << code;
      if (accepted) {
        // The block gets the unparsed bytes, so the test parses them itself; for code 3 it must
        // find "03".
        EXPECT_EQ(json::parse(stringFromData(got))["code"], codeText(code)) << "the raw reply";
      }
      EXPECT_EQ(ended - endedBefore, code == 2 ? 1 : 0) << code;
      EXPECT_EQ(hudState(), HUDState{}) << "dismissed on every reply";
    }
  }
  // The observer holds a reference to the local counter, so it has to go before the test returns.
  NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// The first and last exchanges are answered by the server's own logic, and only the count's codes
// in between are scripted. The final count therefore depends on the certification made at the
// start.
TEST_F(ReplyCodes, CertificationSendsThePhonesLanguageAndCountsWithItsOwnSpinner) {
  ASSERT_TRUE(signIn());
  NSUserDefaults::standardUserDefaults()->setObject(json{"zh-Hans-CN"}, "AppleLanguages");
  ZVHttpRequest request;
  json reply;
  request.userAttestationWithWnumber("ZV3C0000000011", "13800000001", "rider@example.com", "en",
                                     [&](const json& r) { reply = r; }, nullptr);
  ASSERT_TRUE(waitIdle(request.adaptor()));
  EXPECT_EQ(reply["code"], "02");
  // The call passes "en", but the language sent is the one from the phone's settings.
  EXPECT_EQ(server.lastRequest("Index/auth")->field("language"), "zh-Hans-CN");
  EXPECT_EQ(hudState(), (HUDState{success, NSLocalizedString("lVerSucesess")}));

  // The count's reply ends its spinner whatever the code; code 1 alone reaches the block.
  for (const auto& [code, hud] : std::vector<std::pair<int64_t, Kind>>{{1, none}, {2, none}}) {
    server.scriptNextReply("Index/authcount", replyFor(server, "Index/authcount", code));
    int calls = 0;
    request.attestationCountSuccess([&](const json&) { ++calls; }, nullptr);
    ASSERT_TRUE(waitIdle(request.adaptor()));
    EXPECT_EQ(calls, code == 1 ? 1 : 0);
    EXPECT_EQ(hudState().kind, hud) << code;
  }
  // With the scripted replies used up, this call gets the server's real count. It is sent as the
  // text "2", and the list beside it must have the same length.
  request.attestationCountSuccess([&](const json& r) { reply = r; }, nullptr);
  ASSERT_TRUE(waitIdle(request.adaptor()));
  EXPECT_EQ(reply["count"], "2") << "the seeded vehicle and the one just certified";
  EXPECT_EQ(reply["data"].size(), 2u);
}

// Both requests go out on one adaptor before the wait, so each reply has to reach its own block.
TEST_F(ReplyCodes, ListsHandOverTheirReplies) {
  ZVHttpRequest request;
  json thanks;
  json groups;
  request.getThanksUsersSuccess([&](const json& r) { thanks = r; }, nullptr);
  request.qqDiscussSuccess([&](const json& r) { groups = r; }, nullptr);
  ASSERT_TRUE(waitIdle(request.adaptor()));
  // The thanks list is a bare array, while the groups lie under "data". The type is checked first,
  // because the next line reads an element by its index.
  ASSERT_TRUE(thanks.is_array());
  EXPECT_EQ(thanks[0]["username"], "early_rider");
  EXPECT_EQ(groups["data"][0]["number"], "100000001");
}

}  // namespace
