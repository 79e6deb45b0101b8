// Registration, the password reset and the typed account forms, reached from
// the login screen at the root as a rider reaches them, against the stand-in
// server on the virtual clock.
#include <gtest/gtest.h>

#include "account/ZVRegisterUserVC.h"
#include "account/ZVRestPwdVC.h"
#include "account/ZVTextFieldCollectionVC.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimer.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "tests/account/LoginTestSupport.h"
#include "ui/ZVProgressHUD.h"

namespace {

using zv::sim::ScriptedReply;
using zv::test::hudState;
using zv::test::HUDState;
using Kind = ProgressHUDOverlay::Kind;

// Expected texts come from the lookup the app itself uses, so the checks do not depend on the
// language in force.
std::string L(const char* key) { return NSLocalizedString(key); }

// The search screen as the sign-in leaves it, noting whether "zv_uid" was
// stored by the time it was made.
struct SearchAfterSignIn : zv::test::SearchScreen {
  // Reads the stored value during construction. A read made later by the test could not tell
  // whether the sign-in was stored before or after the screen was made.
  SearchAfterSignIn() : uidWhenMade(NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid")) {}
  std::string uidWhenMade;
};

// Carries the steps the form tests share: from the login screen, its helpers tap through to a
// pushed form and hand it back typed, so a test starts where its own subject begins.
class AccountForms : public zv::test::LoginScreenTest {
 protected:
  template <class Screen>
  std::shared_ptr<Screen> top() {
    // Gives null when the top screen is of another type, so a caller's null check also proves that
    // the right screen opened.
    return std::dynamic_pointer_cast<Screen>(nav()->topViewController());
  }
  // Taps a button of the login screen and lets the pushed screen appear.
  template <class Screen>
  std::shared_ptr<Screen> open(const std::shared_ptr<UIButton>& button) {
    EXPECT_FALSE(button->isHidden());
    tap(button);
    Clock::advance(0.6);
    return top<Screen>();
  }
  std::shared_ptr<ZVTextFieldCollectionVC> openRetrieval() { return open<ZVTextFieldCollectionVC>(login->findPwd()); }

  // Retrieval for the sample rider up to the reset screen, with the code the
  // server texted to the account's phone.
  std::shared_ptr<ZVRestPwdVC> reachReset() {
    // The checks in here are EXPECTs because gtest's ASSERT macros cannot be used in a function
    // that returns a value. A failure is recorded, and callers stop on a null result.
    auto form = openRetrieval();
    EXPECT_TRUE(form);
    if (!form) return nullptr;
    type(form->phoneFild(), "sample_rider");
    tap(form->btnCode());
    EXPECT_TRUE(settle("Findpwd/send"));
    Clock::advance(3);  // the notice goes
    // The rider is named by user name, but the code is looked up by the phone number it was texted
    // to.
    const auto code = server.lastTextCode("13800000001");
    EXPECT_TRUE(code);
    // A missing code becomes empty text, so the empty optional is not read and the failure shows
    // in the checks.
    type(form->passwordFild(), code.value_or(""));
    tap(form->login());
    EXPECT_TRUE(settle("Findpwd/jiaoyan"));
    Clock::advance(0.6);
    return top<ZVRestPwdVC>();
  }

  // The two passwords match, so the form's own comparison lets the request go out. Tests that want
  // a refusal on the form change one field afterwards.
  void fillRegistration(const std::shared_ptr<ZVRegisterUserVC>& screen) {
    type(screen->userNameFild(), "new_rider_7");
    type(screen->emailFiled(), "new7@example.com");
    type(screen->passwordFild(), "secret-77");
    type(screen->passwordFild2(), "secret-77");
  }
};

}  // namespace

// Each round scripts one refusal, sends the form, and checks the message, that the same screen is
// still on top, that all four fields kept their text and that nobody was signed in.
TEST_F(AccountForms, RegistrationRefusalsSayWhyAndKeepWhatWasTyped) {
  auto screen = open<ZVRegisterUserVC>(login->Register());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), L("lUserRegister"));
  EXPECT_FALSE(screen->login()->isUserInteractionEnabled());
  fillRegistration(screen);
  EXPECT_EQ(screen->login()->alpha(), 1.0);
  // Pairs of reply code and message key. A null key means no HUD is expected: "03" must show the
  // text of "lNoEqulPwd", while "11" must leave hudState() empty.
  const std::pair<const char*, const char*> refusals[] = {
      {"01", "s_parameter_nil"}, {"02", "pwdLength"},         {"03", "lNoEqulPwd"}, {"04", "s_userName_no"},
      {"05", "s_userName_len"},  {"06", "user_nameRegister"}, {"07", "lEmailExit"}, {"08", "s_j6"},
      {"10", "s_registerFail"},  {"11", nullptr}};
  for (const auto& [code, key] : refusals) {
    SCOPED_TRACE(code);
    // The script covers one reply only, so each round sets its own before the tap.
    server.scriptNextReply("Member/register", server.replyForCode("Member/register", code));
    tap(screen->login());
    ASSERT_TRUE(settle("Member/register"));
    EXPECT_EQ(hudState(), key ? (HUDState{Kind::error, L(key)}) : HUDState{});
    EXPECT_EQ(top<ZVRegisterUserVC>(), screen);
    EXPECT_EQ(screen->userNameFild()->text(), "new_rider_7");
    EXPECT_EQ(screen->emailFiled()->text(), "new7@example.com");
    EXPECT_EQ(screen->passwordFild()->text(), "secret-77");
    EXPECT_EQ(screen->passwordFild2()->text(), "secret-77");
    EXPECT_FALSE(signedIn());
    // Lets the notice go, so the next round cannot mistake this round's HUD for its own.
    Clock::advance(3);
  }
  // What the rider can mend is told before anything is sent.
  server.clearReceivedRequests();
  // Only the repeated password changes, to "secret-78" against "secret-77", so the mismatch is the
  // one thing left to refuse.
  screen->passwordFild2()->setText("secret-78");
  tap(screen->login());
  // Checked straight after the tap with no settle between, since the form refuses without waiting
  // for the server.
  EXPECT_EQ(hudState(), (HUDState{Kind::error, L("lNoEqulPwd")}));
  EXPECT_FALSE(server.lastRequest("Member/register"));
  // The clear button of a field dims the button.
  EXPECT_TRUE(screen->textFieldShouldClear(screen->emailFiled().get()));
  EXPECT_EQ(screen->login()->alpha(), 0.5);
  EXPECT_FALSE(screen->login()->isUserInteractionEnabled());
}

TEST_F(AccountForms, ARegistrationTakenSignsInBeforeTheSearchScreenIsMade) {
  // Must come before the registration is sent, because the search screen is made when the sign-in
  // succeeds and is then taken from this maker.
  ZVScreenMakers::registerScreen<SearchAfterSignIn>(ZVScreenKind::Search);
  auto screen = open<ZVRegisterUserVC>(login->Register());
  ASSERT_TRUE(screen);
  fillRegistration(screen);
  tap(screen->login());
  ASSERT_TRUE(settle("Member/register"));
  // A single controller means the search screen replaced the stack: neither the login screen nor
  // the form is left beneath it.
  ASSERT_EQ(nav()->viewControllers().size(), 1u);
  auto search = std::dynamic_pointer_cast<SearchAfterSignIn>(nav()->viewControllers().front());
  ASSERT_TRUE(search);
  // A filled value shows that "zv_uid" was stored first; the other order would have left it empty.
  EXPECT_FALSE(search->uidWhenMade.empty());
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("zv_username"), "new_rider_7");
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("zv_email"), "new7@example.com");
}

TEST_F(AccountForms, ResetRefusalsAreToldAndTheFormStays) {
  auto reset = reachReset();
  ASSERT_TRUE(reset);
  // The retrieval form hands the reset screen both the name and the code, and the reset needs no
  // second entry of either.
  EXPECT_EQ(reset->strName(), "sample_rider");
  EXPECT_EQ(reset->strCode(), server.lastTextCode("13800000001").value_or("?"));
  type(reset->passwordFild(), "fresh-pass-1");
  type(reset->passwordTFild(), "fresh-pass-1");
  // As in the registration test, a null key stands for a code that shows no HUD, here "07".
  const std::pair<const char*, const char*> refusals[] = {{"02", "s_chenge_fail"}, {"03", "s_code_fail"},
                                                          {"04", "pwdLength"},     {"05", "lNoEqulPwd"},
                                                          {"06", "lAuthCodeFail"}, {"07", nullptr}};
  for (const auto& [code, key] : refusals) {
    SCOPED_TRACE(code);
    server.scriptNextReply("Findpwd/findpwdCode", server.replyForCode("Findpwd/findpwdCode", code));
    tap(reset->login());
    ASSERT_TRUE(settle("Findpwd/findpwdCode"));
    EXPECT_EQ(hudState(), key ? (HUDState{Kind::error, L(key)}) : HUDState{});
    // Longer than the one-second pause that follows a successful reset, so a return started by a
    // refusal would already have taken the screen away by the next check.
    Clock::advance(1.5);
    EXPECT_EQ(top<ZVRestPwdVC>(), reset);
    Clock::advance(2);
  }
}

TEST_F(AccountForms, AResetTakenReturnsToTheLoginScreenASecondLaterAndTheNewPasswordSignsIn) {
  auto reset = reachReset();
  ASSERT_TRUE(reset);
  // Records the depth before the reset; the later size of 1 then shows that the retrieval form was
  // popped along with the reset screen.
  ASSERT_EQ(nav()->viewControllers().size(), 3u);  // login, retrieval, reset
  type(reset->passwordFild(), "fresh-pass-1");
  type(reset->passwordTFild(), "fresh-pass-1");
  tap(reset->login());
  ASSERT_TRUE(zv::test::waitFor([&] { return hudState().kind == Kind::success; }));
  EXPECT_EQ(hudState().status, L("s_pwd_reset_success"));
  // The two advances bracket the return: the screen is still there after 0.8 seconds and gone
  // after 0.8 + 0.8 = 1.6.
  Clock::advance(0.8);
  EXPECT_EQ(top<ZVRestPwdVC>(), reset);
  Clock::advance(0.8);
  ASSERT_EQ(nav()->viewControllers().size(), 1u);
  EXPECT_EQ(nav()->topViewController(), login);
  EXPECT_EQ(hudState(), HUDState{}) << "leaving takes the HUD along";

  // Signing in afresh proves that the server took the new password, which the success notice alone
  // would not show.
  type(login->userNameFild(), "sample_rider");
  type(login->passwordFild(), "fresh-pass-1");
  tap(login->login());
  ASSERT_TRUE(settle("Member/login"));
  EXPECT_TRUE(onSearchRoot());
}

TEST_F(AccountForms, BackOnTheResetScreenSkipsTheRetrievalAndTheLateReturnDoesNothing) {
  auto reset = reachReset();
  ASSERT_TRUE(reset);
  ZVProgressHUD::show();  // a HUD still up when the rider leaves
  // One step back leads from three screens to one, past the retrieval form whose code has been
  // used.
  reset->goBackAction();
  Clock::advance(0.6);
  EXPECT_EQ(nav()->viewControllers().size(), 1u);
  EXPECT_EQ(hudState(), HUDState{});

  // A reset taken, then back at once: the delayed return finds the screen gone.
  reset = reachReset();
  ASSERT_TRUE(reset);
  type(reset->passwordFild(), "fresh-pass-2");
  type(reset->passwordTFild(), "fresh-pass-2");
  tap(reset->login());
  ASSERT_TRUE(zv::test::waitFor([&] { return hudState().kind == Kind::success; }));
  // Only a weak pointer is kept and the strong one is dropped below; otherwise the test itself
  // would hold the screen and the check on its release could not pass.
  std::weak_ptr<ZVRestPwdVC> gone = reset;
  reset->goBackAction();
  reset.reset();
  // Short of the one-second pause, so the return is still pending when the registration screen
  // opens. That opening takes another 0.6 seconds, and the 2 seconds after it carry the clock well
  // past the due time.
  Clock::advance(0.45);
  auto registration = open<ZVRegisterUserVC>(login->Register());
  ASSERT_TRUE(registration);
  Clock::advance(2);
  EXPECT_FALSE(gone.lock());
  // A return that still ran would go back to the login screen and take the registration screen off
  // the stack.
  EXPECT_EQ(top<ZVRegisterUserVC>(), registration) << "the late return finds its screen gone and does nothing";
}

TEST_F(AccountForms, PhoneLoginEndsOnTheSearchScreen) {
  auto form = open<ZVTextFieldCollectionVC>(login->fastLogin());
  ASSERT_TRUE(form);
  // Retrieval, phone login and the other typed forms share one class, so the cast alone does not
  // prove which form opened; the type does.
  EXPECT_EQ(form->type(), ZVTextFieldCollectionVC::kTypePhoneLogin);
  const std::string tel = "13900000077";
  type(form->phoneFild(), tel);
  tap(form->btnCode());
  ASSERT_TRUE(settle("TelLogin/login"));
  // Asking for a code and signing in use the same endpoint; "send_code" set to "1" marks this
  // request as the one for a code.
  EXPECT_EQ(server.lastRequest("TelLogin/login")->field("send_code").value_or(""), "1");
  ASSERT_TRUE(form->timer());
  // While the countdown runs the button stays disabled, so a rider cannot ask for code after code.
  EXPECT_FALSE(form->btnCode()->isEnabled());
  const auto code = server.lastTextCode(tel);
  ASSERT_TRUE(code);
  Clock::advance(3);  // the notice goes
  type(form->passwordFild(), *code);
  // Empties the log between the two steps, so what it holds afterwards belongs to the sign-in.
  server.clearReceivedRequests();
  tap(form->login());
  ASSERT_TRUE(settle("TelLogin/login"));
  EXPECT_TRUE(signedIn());
  EXPECT_TRUE(onSearchRoot());
}

// The answer after a code was sent says where it went, masked.
TEST_F(AccountForms, RetrievalAnswerTextMasksWhereTheCodeWent) {
  auto form = openRetrieval();
  ASSERT_TRUE(form);
  type(form->phoneFild(), "sample_rider");
  struct Case {
    nlohmann::json data;
    std::string text;
  };
  const Case cases[] = {
      {{{"email", "alice@x.com"}, {"tel", "13812345678"}},
       L("s_code_find") + "138****5678" + L("s_email_and_iphone") + "a***@x.com" + L("s_email_find")},
      {{{"tel", "13812345678"}}, L("s_code_find") + "138****5678" + L("s_phone_find")},
      {{{"email", "alice@x.com"}, {"tel", ""}}, L("s_code_find") + "a***@x.com" + L("s_email_find")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.dump());
    // Ends the countdown left by the round before, which would otherwise still be running when the
    // button is tapped again.
    form->stopTimer();
    server.scriptNextReply("Findpwd/send", ScriptedReply::withCode("01", "", c.data));
    tap(form->btnCode());
    ASSERT_TRUE(settle("Findpwd/send"));
    EXPECT_EQ(form->lab()->text(), c.text);
  }
}

// A second code request restarts the one countdown; none runs once the form
// is gone.
TEST_F(AccountForms, OneCountdownAtATimeAndNoneAfterTheForm) {
  auto form = openRetrieval();
  ASSERT_TRUE(form);
  type(form->phoneFild(), "sample_rider");
  tap(form->btnCode());
  ASSERT_TRUE(settle("Findpwd/send"));
  EXPECT_EQ(form->lab()->text(), L("s_code_find") + "138****0001" + L("s_email_and_iphone") + "r***@example.com" +
                                     L("s_email_find"));
  auto first = form->timer();
  ASSERT_TRUE(first && first->isValid());
  // After 61 seconds the first countdown has run out: the form has dropped its timer and the
  // button can be used again.
  Clock::advance(61);
  EXPECT_FALSE(form->timer());
  EXPECT_TRUE(form->btnCode()->isEnabled());
  tap(form->btnCode());
  ASSERT_TRUE(settle("Findpwd/send"));
  // Ten seconds into the second countdown, the remaining time is clearly below the start, which
  // lets the check further down tell a restart from a countdown that merely went on.
  Clock::advance(10);
  auto second = form->timer();
  // A code asked again while one runs (the button is out of reach then; the
  // request answers anyway) replaces the countdown.
  server.scriptNextReply("Findpwd/send", ScriptedReply::withCode("01", "", {{"tel", "1"}}));
  // Forced on, because the running countdown has disabled the button and the tap would have no
  // effect.
  form->btnCode()->setEnabled(true);
  tap(form->btnCode());
  ASSERT_TRUE(settle("Findpwd/send"));
  ASSERT_TRUE(form->timer());
  EXPECT_NE(form->timer(), second);
  // A new timer is not enough: the old one must be stopped too, or both would count the same
  // seconds down.
  EXPECT_FALSE(second->isValid());
  // The second countdown had lost ten seconds already, so only a fresh one can be within three of
  // the start.
  EXPECT_GT(form->timerSecond(), ZVTextFieldCollectionVC::kCodeCountdown - 3);

  std::weak_ptr<ZVTextFieldCollectionVC> weak = form;
  // The timer is held here on purpose, so that its validity can still be asked once the form is
  // gone.
  auto timer = form->timer();
  // The test's reference and the stack's must both go. After that, only a reference held by the
  // countdown could keep the form alive.
  form.reset();
  nav()->popViewControllerAnimated(false);
  Clock::advance(1);
  EXPECT_FALSE(weak.lock()) << "the countdown keeps no form alive";
  EXPECT_FALSE(timer->isValid());
}

namespace {

// The profile as the forms find it on the stack.
struct ProfileStandIn : zv::test::MenuScreen {};

// Starts each test signed in, with the search screen at the root and the profile above it, so a
// form that finishes has a profile to return to.
class SignedInForms : public AccountForms {
 protected:
  // The base sets up the login screen and so runs first. A failed ASSERT here makes gtest skip the
  // test body, so no test runs without a signed-in rider.
  void SetUp() override {
    AccountForms::SetUp();
    ZVScreenMakers::registerScreen<ProfileStandIn>(ZVScreenKind::Profile);
    type(login->userNameFild(), "sample_rider");
    type(login->passwordFild(), "ride-along-1");
    tap(login->login());
    ASSERT_TRUE(settle("Member/login"));
    ASSERT_TRUE(onSearchRoot());
    profile = std::make_shared<ProfileStandIn>();
    nav()->pushViewController(profile, false);
    Clock::advance(0.6);
  }
  // Makes the form through the registered maker for its kind, as the app's navigation does, and
  // waits for the push to end.
  std::shared_ptr<ZVTextFieldCollectionVC> push(ZVScreenKind kind) {
    auto form = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(ZVScreenMakers::make(kind));
    EXPECT_TRUE(form);
    nav()->pushViewController(form, true);
    Clock::advance(0.6);
    return form;
  }
  std::shared_ptr<ProfileStandIn> profile;
};

}  // namespace

// The password change: checked on the form, then the server's answer; done,
// the form returns to the profile a second later, and the new password signs in.
TEST_F(SignedInForms, APasswordChangeReturnsToTheProfileASecondLater) {
  auto form = push(ZVScreenKind::PasswordForm);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->title(), L("s_modify_pwd"));
  EXPECT_FALSE(form->btnSave()->isUserInteractionEnabled());
  // Two mistakes at once: a wrong old password and a confirmation that differs. The form can see
  // only the second, so it reports that and sends nothing.
  type(form->modifyPassWordOriginal(), "not-the-one");
  type(form->modifyPassWordNew(), "ride-along-2");
  type(form->modifyPassWordConfirm(), "ride-along-3");
  server.clearReceivedRequests();
  tap(form->btnSave());
  EXPECT_EQ(hudState(), (HUDState{Kind::error, L("lNoEqulPwd")}));
  EXPECT_FALSE(server.lastRequest("Index/newprofile"));
  Clock::advance(3);
  // With the confirmation mended, the request goes out and the server finds the wrong old
  // password; the form stays for another try.
  form->modifyPassWordConfirm()->setText("ride-along-2");
  tap(form->btnSave());
  ASSERT_TRUE(settle("Index/newprofile"));
  EXPECT_EQ(hudState(), (HUDState{Kind::error, L("s_oldPwd_wrong")}));
  EXPECT_EQ(nav()->topViewController(), form);
  Clock::advance(3);
  // The password SetUp signed in with, so this attempt succeeds.
  form->modifyPassWordOriginal()->setText("ride-along-1");
  server.clearReceivedRequests();
  tap(form->btnSave());
  ASSERT_TRUE(settle("Index/newprofile"));
  EXPECT_EQ(server.lastRequest("Index/newprofile")->field("action").value_or(""), "password");
  // Still on top right after the answer; the return comes within the 1.2 seconds that follow.
  EXPECT_EQ(nav()->topViewController(), form);
  Clock::advance(1.2);
  EXPECT_EQ(nav()->topViewController(), profile) << "a second later";
  // Cleared, the fields dim the button.
  auto again = push(ZVScreenKind::PasswordForm);
  // Single letters are enough here: the button goes by whether the fields are filled, and length
  // is not judged until sending.
  type(again->modifyPassWordOriginal(), "x");
  type(again->modifyPassWordNew(), "y");
  type(again->modifyPassWordConfirm(), "z");
  EXPECT_EQ(again->btnSave()->alpha(), 1.0);
  EXPECT_TRUE(again->textFieldShouldClear(again->modifyPassWordNew().get()));
  EXPECT_EQ(again->btnSave()->alpha(), 0.5);
  EXPECT_FALSE(again->btnSave()->isUserInteractionEnabled());
}

// The release: the code goes to the owner's phone (where, masked), the
// released certification leaves the form for the profile a second later.
TEST_F(SignedInForms, ACertificationReleaseTellsWhereTheCodeWentAndReturnsToTheProfile) {
  auto form = ZVTextFieldCollectionVC::initWithType(ZVTextFieldCollectionVC::kTypeDeauthentication);
  form->setScroll(nullptr);
  // Given before the push; the request for the code carries it as "wnumber".
  form->setStrSN("ZV1A0000000007");
  nav()->pushViewController(form, true);
  Clock::advance(0.6);
  tap(form->btnCode());
  ASSERT_TRUE(settle("Delauth/delauth"));
  // Compares the whole set of fields, so an extra field fails the test just as a missing one does.
  EXPECT_EQ(server.lastRequest("Delauth/delauth")->fields(),
            (std::map<std::string, std::string>{{"wnumber", "ZV1A0000000007"}, {"action", "sendcode"}}));
  EXPECT_EQ(form->lab()->text(), L("s_code_find") + "138****0001" + L("s_email_and_iphone") + "r***@example.com" +
                                     L("s_email_find"));
  Clock::advance(3);
  type(form->passwordFild(), server.lastTextCode("13800000001").value_or(""));
  server.clearReceivedRequests();
  tap(form->login());
  ASSERT_TRUE(settle("Delauth/delauth"));
  // Both steps post to the same endpoint, and "action" alone separates them: "sendcode" before,
  // "delauth" now.
  EXPECT_EQ(server.lastRequest("Delauth/delauth")->field("action").value_or(""), "delauth");
  Clock::advance(1.2);
  EXPECT_EQ(nav()->topViewController(), profile);
  // Looks into the server's own records, since returning to the profile does not by itself prove
  // that the certification was removed.
  server.withState([](zv::sim::ServerState& state) { EXPECT_FALSE(state.certifications.find("ZV1A0000000007")); });
}
