// The outside roads of the login screen: the sharing and outside-login kit
// (WeChat, QQ, Facebook) and the partner's passport (Varnet), answering as a
// test configures them or through their own sheet and the stand-in server's
// outside services; the kit's set-up and the share results.
#include <gtest/gtest.h>

#include "account/ZVAccountManager.h"
#include "platform/foundation/NSBundle.h"
#include "platform/host/DesktopHost.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/kits/outside/AuthorizationSheet.h"
#include "platform/kits/social/ShareKit.h"
#include "platform/kits/varnet/VqPassport.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "tests/account/LoginTestSupport.h"

namespace {

using zv::sim::ScriptedReply;
using zv::test::hudState;
using zv::test::HUDState;
using Kind = ProgressHUDOverlay::Kind;
using Fields = std::map<std::string, std::string>;

// Each test starts signed out on the login screen that the base fixture builds. The helpers choose
// what the share kit answers, find the button to tap and return to a fresh screen, so a single
// test can run several sign-ins in a row.
class OutsideLogin : public zv::test::LoginScreenTest {
 protected:
  void kitAnswers(SharePlatformType platform, const std::string& uid, const std::string& token) {
    ShareUser user{uid, "A Rider", server.baseAddress() + "files/avatar_sample.png", std::nullopt};
    if (!token.empty()) user.credential = ShareCredential{token};
    zv::ShareKitSimulator::setLoginAnswer(platform, {ShareResponseState::Success, user, {}});
  }
  // Maps a platform number of the login screen to its button. Varnet has no case of its own, so
  // any number other than the three listed ones also gives the Varnet button.
  std::shared_ptr<UIButton> buttonOf(uint64_t platform) {
    switch (platform) {
      case ZVLoginVC::kPlatformWechat: return login->WXLogin();
      case ZVLoginVC::kPlatformQQ: return login->QQLogin();
      case ZVLoginVC::kPlatformFacebook: return login->fbLogin();
      default: return login->VNLogin();
    }
  }
  // Back to a fresh login screen for the next case.
  void signOut() {
    // A sign-in replaces the root screen, so after the logout the login pointer must be read again
    // from the navigation stack; the old one is no longer the screen on show.
    ZVAccountManager::sharedManager()->logout();
    Clock::advance(0.5);
    login = std::dynamic_pointer_cast<ZVLoginVC>(nav()->topViewController());
    ASSERT_TRUE(login);
    ProgressHUDOverlay::dismiss();
    // settle() asks whether a request for the action has arrived at all, so requests left from the
    // last case could end its wait too early.
    server.clearReceivedRequests();
  }
};

}  // namespace

// SetUp stores each key as "test-" followed by its own name and then runs the social set-up. The
// expected values below therefore show which setting ended up in which platform's slot.
TEST_F(OutsideLogin, KitSetUpRegistersItsPlatformsInOrderWithTheirKeys) {
  using P = SharePlatformType;
  // The vector comparison also checks the order, so registering the same platforms in another
  // sequence fails here.
  EXPECT_EQ(zv::ShareKitSimulator::activePlatforms(),
            (std::vector<P>{P::Wechat, P::QQ, P::SinaWeibo, P::Facebook, P::WechatTimeline}));
  EXPECT_EQ(zv::ShareKitSimulator::appKey(), "test-ZV_SHARE_APP_KEY");
  EXPECT_EQ(zv::ShareKitSimulator::connectedInterfaces(P::SinaWeibo), std::vector<std::string>{"WeiboSDK"});
  EXPECT_EQ(zv::ShareKitSimulator::connectedInterfaces(P::Facebook), std::vector<std::string>{"FBSDKMessengerSharer"});
  EXPECT_EQ(zv::ShareKitSimulator::connectedInterfaces(P::Wechat), std::vector<std::string>{"WXApi"});
  EXPECT_EQ(zv::ShareKitSimulator::connectedInterfaces(P::QQ),
            (std::vector<std::string>{"QQApiInterface", "TencentOAuth"}));
  // Moments have no connected interface of their own, yet they count as configured further down,
  // because they share WeChat's registration.
  EXPECT_TRUE(zv::ShareKitSimulator::connectedInterfaces(P::WechatTimeline).empty());
  EXPECT_EQ(zv::ShareKitSimulator::appInfo(P::Wechat)->appKey, "test-ZV_WECHAT_APP_ID");
  EXPECT_EQ(zv::ShareKitSimulator::appInfo(P::QQ)->appSecret, "test-ZV_QQ_APP_KEY");
  EXPECT_EQ(zv::ShareKitSimulator::appInfo(P::Facebook)->appSecret, "test-ZV_FACEBOOK_APP_SECRET");
  EXPECT_TRUE(ShareKit::isPlatformConfigured(P::WechatTimeline)) << "moments follow WeChat's keys";

  // Weibo: the store build's pair for the store build's bundle id, else the second pair.
  auto* defaults = NSUserDefaults::standardUserDefaults();
  // SetUp leaves the Weibo settings out, so both pairs are stored here, with values that differ
  // and so show which pair was chosen.
  defaults->setObject("store-key", "ZV_WEIBO_APP_KEY");
  defaults->setObject("store-secret", "ZV_WEIBO_APP_SECRET");
  defaults->setObject("other-key", "ZV_WEIBO_OTHER_APP_KEY");
  defaults->setObject("other-secret", "ZV_WEIBO_OTHER_APP_SECRET");
  defaults->setObject("https://zelvane.example/weibo", "ZV_WEIBO_REDIRECT_URL");
  const std::string bundle = NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleIdentifier");
  // The first case stores the running bundle's own id as the store id, so the two match and the
  // store pair is expected. The second stores a different id, so the other pair is expected.
  struct Case {
    std::string store;
    std::string key, secret;
  } cases[] = {{bundle, "store-key", "store-secret"}, {"com.zelvane.store", "other-key", "other-secret"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.store);
    defaults->setObject(c.store, "ZV_STORE_BUNDLE_ID");
    // The set-up runs again for each case because the keys are read while it runs; changing the
    // store id alone would leave the earlier registration in place.
    ZVSocialManager::setupSocialData();
    auto weibo = zv::ShareKitSimulator::appInfo(P::SinaWeibo);
    ASSERT_TRUE(weibo);
    EXPECT_EQ(weibo->appKey, c.key);
    EXPECT_EQ(weibo->appSecret, c.secret);
    EXPECT_EQ(weibo->redirectUri, "https://zelvane.example/weibo");
    EXPECT_EQ(weibo->authType, ShareAuthType::Both);
  }
}

// Walks the four services through a whole sign-in, one after the other in the same app, signing
// out in between. Each round checks the exact fields sent, the screen reached and the stored uid,
// and the log of all rounds is searched at the end.
TEST_F(OutsideLogin, EachServiceSendsItsTypeAndFieldsAndSignsIn) {
  // One service's path: the platform number picks the button, service and openid are what the
  // token is issued for, and idField is the form field in which the login sends the id.
  struct Road {
    uint64_t platform;
    const char* service;
    const char* openid;
    const char* action;
    const char* idField;
  };
  const Road roads[] = {
      {ZVLoginVC::kPlatformWechat, "wechat", "wx-sample-rider", "Wechat/login", "openid"},
      {ZVLoginVC::kPlatformQQ, "qq", "qq-road", "QQ/login", "openid"},
      {ZVLoginVC::kPlatformFacebook, "facebook", "fb-road", "Facebook/login", "userid"},
      {ZVLoginVC::kPlatformVarnet, "varnet", "vn-newcomer", "VarnetLogin/login", "userid"},
  };
  std::vector<std::string> tokens;
  // Capturing starts before the first login and ends after the last, so the log holds the
  // exchanges of all four services.
  testing::internal::CaptureStderr();
  for (const auto& road : roads) {
    SCOPED_TRACE(road.action);
    const std::string token = zv::test::issueOutsideToken(server, road.service, road.openid);
    tokens.push_back(token);
    if (road.platform == ZVLoginVC::kPlatformVarnet) {
      // The partner's answer carries a token but no user id. The id has to come from the profile
      // request that is checked further down.
      zv::VqPassportSimulator::setLoginAnswer({zv::OutsideAuthorization::granted, token, {}});
    } else {
      kitAnswers(static_cast<SharePlatformType>(road.platform), road.openid, token);
    }
    tap(buttonOf(road.platform));
    ASSERT_TRUE(settle(road.action));
    // The whole field map is compared, so an extra field fails the test just as a missing one
    // does. For QQ it must be exactly openid "qq-road" and the token.
    EXPECT_EQ(server.lastRequest(road.action)->fields(), (Fields{{road.idField, road.openid}, {"token", token}}));
    if (road.platform == ZVLoginVC::kPlatformVarnet) {
      auto profile = server.lastRequest("/outside/varnet/user/profile");
      ASSERT_TRUE(profile);
      EXPECT_EQ(profile->method, "GET");
      EXPECT_EQ(profile->field("clientId"), "test-ZV_VARNET_APP_ID");
    }
    EXPECT_TRUE(onSearchRoot());
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid").empty());
    if (road.platform == ZVLoginVC::kPlatformWechat) {
      EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid"), "10001");
    } else {
      // A new account: the service's picture is copied to the server.
      EXPECT_TRUE(zv::test::waitFor([&] { return server.lastRequest("Avatar/avatar").has_value(); }));
    }
    // Waits until no network work is showing before signing out, so that a late request of this
    // service is not counted among those of the next one.
    ASSERT_TRUE(zv::test::waitFor([] { return !UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible(); }));
    signOut();
  }
  // The services' tokens are credentials: no log line carries one.
  const std::string log = testing::internal::GetCapturedStderr();
  // Proves that the capture really holds the exchanges. With an empty log, the search for tokens
  // below would pass without showing anything.
  EXPECT_NE(log.find("Wechat/login"), std::string::npos) << "the exchanges are logged";
  for (const auto& token : tokens) EXPECT_EQ(log.find(token), std::string::npos) << token;
}

// An answer can be a success and still lack what the login needs. The screen then has to stay as
// it was, without a request, a HUD message or a change of screen.
TEST_F(OutsideLogin, AUserWithoutIdOrNeededTokenSendsNothing) {
  // Each case leaves out one value: WeChat has a token but no id, while QQ and Facebook have an id
  // but no token.
  struct Case {
    uint64_t platform;
    const char* uid;
    const char* token;
  } cases[] = {{ZVLoginVC::kPlatformWechat, "", "a-token"},
               {ZVLoginVC::kPlatformQQ, "qq-1", ""},
               {ZVLoginVC::kPlatformFacebook, "fb-1", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platform);
    kitAnswers(static_cast<SharePlatformType>(c.platform), c.uid, c.token);
    tap(buttonOf(c.platform));
    // There is no event to wait for when nothing should happen, so the clock is moved on and the
    // queue flushed to give a wrongly sent request the chance to show up.
    Clock::advance(0.5);
    Clock::flush();
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(hudState(), HUDState{});
    EXPECT_EQ(nav()->topViewController(), login);
  }
}

// One kit answer serves every tap of this test; only the server's reply changes. Codes 2 and 3 are
// scripted first, then the server judges the token itself, and last a scripted code 1 signs the
// rider in.
TEST_F(OutsideLogin, ServerCodesOfAnOutsideLogin) {
  auto* defaults = NSUserDefaults::standardUserDefaults();
  kitAnswers(SharePlatformType::QQ, "qq-codes", "tok-codes");
  struct Case {
    const char* code;
    Kind hud;
    const char* text;
  } cases[] = {{"02", Kind::error, "lUserLoginAgain"}, {"03", Kind::error, "s_parameter_nil"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The script covers one reply only, so it is set again before each tap. That is also why the
    // tap after the loop reaches the server's own token check.
    server.scriptNextReply("QQ/login", server.replyForCode("QQ/login", c.code));
    tap(login->QQLogin());
    ASSERT_TRUE(settle("QQ/login"));
    EXPECT_EQ(hudState(), (HUDState{c.hud, NSLocalizedString(c.text)}));
    EXPECT_EQ(nav()->topViewController(), login);
    // Both the HUD and the request list are reset, since settle() looks at the two of them and
    // would otherwise see the state of the previous code.
    ProgressHUDOverlay::dismiss();
    server.clearReceivedRequests();
  }
  // A token the service never issued: the server asks for a new sign-in.
  tap(login->QQLogin());
  ASSERT_TRUE(settle("QQ/login"));
  EXPECT_EQ(hudState(), (HUDState{Kind::error, NSLocalizedString("lUserLoginAgain")}));
  ProgressHUDOverlay::dismiss();

  // Code 1: the keys, the group's rights, and the avatar only when the server has none.
  for (const auto& key : ZVAccountManager::rightsFlagKeys()) defaults->setBool(false, key);
  // Group 2 has to switch on the stick, manager and aftermarket flags and leave the forbit flag
  // off. An avatarstatus of "1" means that the server already has a picture.
  nlohmann::json user = {{"uid", "20077"},      {"username", "qq_rider"}, {"email", "qq@example.com"},
                         {"avatar", "x"},       {"avatarstatus", "1"},    {"groupid", "2"}};
  server.scriptNextReply("QQ/login", ScriptedReply::withCode("01", "", user));
  tap(login->QQLogin());
  ASSERT_TRUE(settle("QQ/login"));
  EXPECT_EQ(defaults->stringForKey("zv_uid"), "20077");
  EXPECT_EQ(defaults->stringForKey("zv_username"), "qq_rider");
  EXPECT_EQ(defaults->stringForKey("zv_email"), "qq@example.com");
  EXPECT_TRUE(defaults->boolForKey("zv_groupid_zfans_stick"));
  EXPECT_TRUE(defaults->boolForKey("zv_groupid_zfans_manager"));
  EXPECT_TRUE(defaults->boolForKey("zv_groupid_aftermarket"));
  EXPECT_FALSE(defaults->boolForKey("zv_groupid_zfans_forbit"));
  EXPECT_TRUE(onSearchRoot());
  // Gives a copy of the avatar a second to start before its absence is checked.
  Clock::advance(1);
  EXPECT_FALSE(server.lastRequest("Avatar/avatar")) << "avatarstatus 1: nothing copied";
}

// None of these answers may sign the rider in. A failure shows the general network text instead of
// the kit's own "refused", and a cancel is shown as information, not as an error.
TEST_F(OutsideLogin, FailuresAndCancelsOfTheKitsAreTold) {
  const NSError kitError("ShareKitErrorDomain", 200, {{NSLocalizedDescriptionKey, "refused"}});
  const std::string networkText = NSLocalizedString("s_network_error");
  // The configure step runs just before the tap, so that each case replaces the answer left by the
  // one before it.
  struct Case {
    const char* name;
    std::function<void()> configure;
    uint64_t platform;
    HUDState hud;
  };
  const Case cases[] = {
      {"kit failure",
       [&] { zv::ShareKitSimulator::setLoginAnswer(SharePlatformType::Wechat, {ShareResponseState::Fail, {}, kitError}); },
       ZVLoginVC::kPlatformWechat, {Kind::error, networkText}},
      {"kit cancel",
       [&] { zv::ShareKitSimulator::setLoginAnswer(SharePlatformType::Facebook, {ShareResponseState::Cancel, {}, {}}); },
       ZVLoginVC::kPlatformFacebook, {Kind::info, NSLocalizedString("l_login_cancel")}},
      {"partner failure",
       [&] { zv::VqPassportSimulator::setLoginAnswer({zv::OutsideAuthorization::failed, "", kitError}); },
       ZVLoginVC::kPlatformVarnet, {Kind::error, networkText}},
      {"partner cancel",
       [&] { zv::VqPassportSimulator::setLoginAnswer({zv::OutsideAuthorization::cancelled, "", {}}); },
       ZVLoginVC::kPlatformVarnet, {Kind::info, NSLocalizedString("l_login_cancel")}},
      {"partner profile refused",
       [&] { zv::VqPassportSimulator::setLoginAnswer({zv::OutsideAuthorization::granted, "never-issued", {}}); },
       ZVLoginVC::kPlatformVarnet, {Kind::error, NSLocalizedString("l_varnet_login_fail")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.configure();
    tap(buttonOf(c.platform));
    // Waiting for the spinner to go is not enough, because no HUD at all would pass as well. The
    // wait ends only when a message is up.
    EXPECT_TRUE(zv::test::waitFor([&] {
      return ProgressHUDOverlay::kind() != Kind::none && ProgressHUDOverlay::kind() != Kind::spinner;
    }));
    EXPECT_EQ(hudState(), c.hud);
    EXPECT_EQ(nav()->topViewController(), login);
    EXPECT_FALSE(server.lastRequest("VarnetLogin/login"));
    // A message left standing would end the next case's wait at once, with the wrong text.
    ProgressHUDOverlay::dismiss();
  }
}

// Without a configured answer the kits ask the rider on their own sheet, for
// the account the service knows on this phone, and the service issues the token.
TEST_F(OutsideLogin, TheKitsOwnSheetAsksForTheServicesAccount) {
  // The nickname is the name that the sheet must show for the account known to the service. WeChat
  // stands for the share kit and Varnet for the partner's passport.
  struct Case {
    uint64_t platform;
    const char* nickname;
    const char* action;
  } cases[] = {{ZVLoginVC::kPlatformWechat, "Sam Rider", "Wechat/login"},
               {ZVLoginVC::kPlatformVarnet, "Vera on Varnet", "VarnetLogin/login"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // Cancel first: nothing is sent, the rider is told.
    tap(buttonOf(c.platform));
    ASSERT_TRUE(zv::test::waitFor([] { return zv::AuthorizationSheet::visibleSheet() != nullptr; }));
    Clock::advance(0.5);
    auto sheet = zv::AuthorizationSheet::visibleSheet();
    EXPECT_EQ(sheet->accountLabel()->text(), c.nickname);
    // The first letter of the action names the picture, giving "authorisation-W" for WeChat and
    // "authorisation-V" for Varnet.
    zv::saveScreenshot(std::string("authorisation-") + c.action[0], window);
    tap(sheet->cancelButton());
    Clock::advance(0.5);
    EXPECT_FALSE(zv::AuthorizationSheet::visibleSheet());
    EXPECT_EQ(hudState(), (HUDState{Kind::info, NSLocalizedString("l_login_cancel")}));
    EXPECT_FALSE(server.lastRequest(c.action));
    ProgressHUDOverlay::dismiss();

    // Allow: the token goes with the login, and the rider is in.
    tap(buttonOf(c.platform));
    ASSERT_TRUE(zv::test::waitFor([] { return zv::AuthorizationSheet::visibleSheet() != nullptr; }));
    Clock::advance(0.5);
    tap(zv::AuthorizationSheet::visibleSheet()->allowButton());
    Clock::advance(0.5);
    ASSERT_TRUE(zv::test::waitFor([&] { return onSearchRoot(); }));
    // The service made this token up during the test, so its value is not known here and only its
    // presence can be checked.
    EXPECT_FALSE(server.lastRequest(c.action)->field("token").value_or("").empty());
    ASSERT_TRUE(zv::test::waitFor([] { return !UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible(); }));
    signOut();
  }
}

// Success and failure each raise one alert, and a cancel raises none.
TEST_F(OutsideLogin, ShareResultsShowAsTheirAlerts) {
  zv::ShareKitSimulator::setInstalled(SharePlatformType::WechatSession, true);
  auto picture = window->screenImage();
  struct Case {
    ShareResponseState answer;
    std::string title;
    bool alert;
  } cases[] = {{ShareResponseState::Success, NSLocalizedString("s_Succcess"), true},
               {ShareResponseState::Fail, NSLocalizedString("s_Fail"), true},
               {ShareResponseState::Cancel, "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    zv::ShareKitSimulator::setShareAnswer(SharePlatformType::WechatSession, c.answer);
    // The answer above is set for WechatSession, so the number 22 has to lead to that platform for
    // the expected alert to appear.
    ZVSocialManager::shareWithSocialType(22, picture, nullptr);
    Clock::advance(0.5);
    const auto alerts = UIAlertView::visibleAlerts();
    // This must stop the test on a mismatch, since the lines below read the first alert without
    // checking that there is one.
    ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
    if (!c.alert) continue;
    EXPECT_EQ(alerts[0]->title(), c.title);
    if (c.answer == ShareResponseState::Fail) {
      EXPECT_EQ(alerts[0]->message(), "the share was refused");
    }
    // Closes the alert before the next round; otherwise it would be counted among that round's
    // alerts.
    alerts[0]->tapButtonAtIndex(0);
    Clock::advance(0.5);
  }
}
