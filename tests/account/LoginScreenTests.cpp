// The login screen driven as a rider drives it, against the stand-in server
// on the virtual clock: typing, signing in, the refused codes, the cleared
// field and the keyboard.
#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "tests/account/LoginTestSupport.h"

namespace {

using zv::sim::ScriptedReply;
using zv::test::hudState;
using zv::test::HUDState;
using Kind = ProgressHUDOverlay::Kind;

// Runs at the screen size the base fixture gives; SmallLoginScreen further down overrides it.
class LoginScreen : public zv::test::LoginScreenTest {};

}  // namespace

TEST_F(LoginScreen, LooksAsTheRiderFindsIt) {
  EXPECT_EQ(login->title(), NSLocalizedString("lLogin"));
  EXPECT_EQ(login->permissions(), (std::vector<std::string>{"get_user_info", "get_simple_userinfo", "add_t"}));
  EXPECT_TRUE(login->passwordFild()->isSecureTextEntry());
  // Nothing typed yet: sign-in waits for both fields.
  EXPECT_EQ(login->login()->alpha(), 0.5);
  // Dimming alone would not stop a tap, so the half alpha and the disabled interaction are checked
  // as a pair.
  EXPECT_FALSE(login->login()->isUserInteractionEnabled());
  // Registration, retrieval and the phone login are there to open.
  EXPECT_FALSE(login->Register()->isHidden());
  EXPECT_FALSE(login->findPwd()->isHidden());
  EXPECT_FALSE(login->fastLogin()->isHidden());
  for (const auto& button : {login->WXLogin(), login->QQLogin(), login->fbLogin(), login->VNLogin()}) {
    ASSERT_TRUE(button && button->window());
    EXPECT_TRUE(button->currentImage());
  }
  // The show-password toggle.
  type(login->passwordFild(), "ride");
  tap(login->btnShowPwd());
  EXPECT_FALSE(login->passwordFild()->isSecureTextEntry());
  tap(login->btnShowPwd());
  EXPECT_TRUE(login->passwordFild()->isSecureTextEntry());
}

TEST_F(LoginScreen, CodeFourSignsInAndMakesTheSearchScreenTheRootWithNoWayBack) {
  // Watches the screen without keeping it alive, for the check after the root has changed.
  std::weak_ptr<ZVLoginVC> weak = login;
  type(login->userNameFild(), "sample_rider");
  type(login->passwordFild(), "ride-along-1");
  EXPECT_EQ(login->login()->alpha(), 1.0);
  tap(login->login());
  // Checked straight after the tap, before settle() lets the answer arrive and the spinner go.
  EXPECT_EQ(hudState().kind, Kind::spinner);
  ASSERT_TRUE(settle("Member/login"));
  // Compares the complete map, so an extra field in the request fails as much as a missing one.
  EXPECT_EQ(server.lastRequest("Member/login")->fields(),
            (std::map<std::string, std::string>{{"username", "sample_rider"}, {"password", "ride-along-1"}}));
  auto* defaults = NSUserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults->stringForKey("zv_uid"), "10001");
  EXPECT_EQ(defaults->stringForKey("zv_username"), "sample_rider");
  EXPECT_EQ(defaults->stringForKey("zv_email"), "rider@example.com");
  EXPECT_TRUE(onSearchRoot());
  // The fixture's own pointer has to go first, otherwise it would keep the old screen alive and
  // the weak pointer could not expire.
  login.reset();
  EXPECT_TRUE(weak.expired()) << "the login screen goes with the old stack";
  EXPECT_EQ(hudState(), HUDState{});
  // The location was refreshed on the way.
  Clock::advance(2);
  // The sign-in must have started the refresh itself, as this test does not call it; the two
  // seconds above give it time to finish.
  EXPECT_EQ(defaults->stringForKey("countryCode"), "CN");
  EXPECT_FALSE(defaults->stringForKey("longitude").empty());
}

TEST_F(LoginScreen, RefusedCodesAndATransportFailureKeepTheScreenAndItsFields) {
  struct Case {
    const char* name;
    // Empty for the cases where the server's own account check gives the refusal.
    std::function<void(zv::sim::ApiServer&)> script;  // before the tap
    std::string password;
    // Empty means that either of the two network texts is accepted.
    std::string text;
  };
  const Case cases[] = {
      {"code 1", [](zv::sim::ApiServer& s) { s.scriptNextReply("Member/login", s.replyForCode("Member/login", "01")); },
       "ride-along-1", NSLocalizedString("s_parameter_nil")},
      {"code 2 (no such user)", nullptr, "ride-along-1", NSLocalizedString("user_nameorpwd")},
      {"code 3 (wrong password)", nullptr, "not-the-password", NSLocalizedString("user_nameorpwd")},
      {"transport failure", [](zv::sim::ApiServer& s) { s.scriptNextReply("Member/login", ScriptedReply::dropConnection()); },
       "ride-along-1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the previous case's request, so that settle() cannot take it for this one.
    server.clearReceivedRequests();
    login->userNameFild()->setText("");
    login->passwordFild()->setText("");
    // The user name depends on the start of the case's label: only "code 2" gets an unknown user.
    // Renaming that case would change what it tests.
    const std::string name = std::string(c.name).rfind("code 2", 0) == 0 ? "nobody_here" : "sample_rider";
    type(login->userNameFild(), name);
    type(login->passwordFild(), c.password);
    if (c.script) c.script(server);
    tap(login->login());
    ASSERT_TRUE(settle("Member/login"));
    EXPECT_EQ(hudState().kind, Kind::error);
    if (!c.text.empty()) {
      EXPECT_EQ(hudState().status, c.text);
    } else {
      // The network-error text the request's error gives.
      EXPECT_TRUE(hudState().status == NSLocalizedString("no_network") ||
                  hudState().status == NSLocalizedString("s_network_error"))
          << hudState().status;
    }
    EXPECT_EQ(nav()->topViewController(), login);
    EXPECT_EQ(login->userNameFild()->text(), name);
    EXPECT_EQ(login->passwordFild()->text(), c.password);
    // No account may be stored after a refusal.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid").empty());
    // Takes the error notice away, so the next case cannot pass on the old one.
    ProgressHUDOverlay::dismiss();
  }
}

TEST_F(LoginScreen, ClearingAFieldDimsSignInUntilTypingBringsItBack) {
  type(login->userNameFild(), "sample_rider");
  type(login->passwordFild(), "ride-along-1");
  ASSERT_EQ(login->login()->alpha(), 1.0);
  // The clear button of the field being edited.
  auto field = login->passwordFild();
  // The clear button is addressed by its rectangle inside the field, so the touch is sent to the
  // window at the middle of that rectangle.
  const CGRect clear = field->convertRectToView(field->clearButtonRect(), nullptr);
  const CGPoint p = CGPointMake(CGRectGetMidX(clear), CGRectGetMidY(clear));
  window->sendTouch(1, UITouchPhaseBegan, p);
  Clock::advance(0.05);
  window->sendTouch(1, UITouchPhaseEnded, p);
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(login->login()->alpha(), 0.5);
  EXPECT_FALSE(login->login()->isUserInteractionEnabled());
  // The tap is made although the button is dimmed; the request count after a second shows that it
  // had no effect.
  tap(login->login());
  Clock::advance(1);
  EXPECT_EQ(server.requestCount(), 0u) << "a dimmed sign-in sends nothing";
  // One character is enough, because the user name is still filled in.
  field->insertText("r");
  EXPECT_EQ(login->login()->alpha(), 1.0);
  EXPECT_TRUE(login->login()->isUserInteractionEnabled());
  // Deleting the last character dims it again.
  field->deleteBackward();
  EXPECT_EQ(login->login()->alpha(), 0.5);
}

namespace {

// A smaller phone, where the keyboard covers the lower fields.
class SmallLoginScreen : public zv::test::LoginScreenTest {
 protected:
  // At 480 points high the password field ends up behind the keyboard, which the scrolling test
  // below relies on.
  CGSize screenSize() const override { return {320, 480}; }
};

}  // namespace

// The second field is tapped while the keyboard is already up, so the frame must not shrink a
// second time.
TEST_F(LoginScreen, TheKeyboardLeavesAVisibleFieldWhereItIs) {
  for (const auto& field : {login->userNameFild(), login->passwordFild()}) {
    tap(field);
    Clock::advance(1);  // did-show, then the adjustment
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat k = zv::Keyboard::shared().frame().size.height;
    // The form keeps its top edge at 64 and gives up only the keyboard's height.
    EXPECT_EQ(login->scroll()->frame(), CGRectMake(0, 64, screen.width, screen.height - 64 - k));
    EXPECT_EQ(login->scroll()->contentOffset().y, 0);
  }
}

TEST_F(SmallLoginScreen, TheKeyboardScrollsAHiddenFieldIntoViewAndHidingRestoresTheForm) {
  auto field = login->passwordFild();
  tap(field);
  Clock::advance(1);
  const CGFloat k = zv::Keyboard::shared().frame().size.height;
  auto scroll = login->scroll();
  // For a keyboard of 216 points, for example, 480 - 64 - 216 = 200 points stay for the form.
  EXPECT_EQ(scroll->frame(), CGRectMake(0, 64, 320, 480 - 64 - k));
  // Nothing of the field sits behind the keyboard.
  const CGRect onScreen = field->convertRectToView(field->bounds(), nullptr);
  EXPECT_LE(CGRectGetMaxY(onScreen), 480 - k + 0.5);
  // An offset above 0 shows that the form really scrolled and that the field was not simply
  // visible already.
  EXPECT_GT(scroll->contentOffset().y, 0);

  field->resignFirstResponder();
  Clock::advance(0.1);  // part of the keyboard's 0.25 s
  EXPECT_EQ(scroll->frame(), CGRectMake(0, 64, 320, 480)) << "the model value lands at once";
  // The layer's frame holds the final value at once, while the presentation layer gives what is on
  // screen. At 0.1 s of 0.25 s the two must differ; after 0.3 s more they agree.
  EXPECT_NE(scroll->layer()->presentationLayer()->frame(), scroll->frame()) << "the view moves over the duration";
  Clock::advance(0.3);
  EXPECT_EQ(scroll->layer()->presentationLayer()->frame(), CGRectMake(0, 64, 320, 480));
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(SmallLoginScreen, ABackgroundTapHidesTheKeyboard) {
  tap(login->userNameFild());
  Clock::advance(1);
  // Without the focus first, the last check would pass even if the tap did nothing.
  ASSERT_TRUE(login->userNameFild()->isFirstResponder());
  auto heading = login->logintitle();
  // The heading is tapped because it is not a field that would take the focus itself.
  tap(heading);
  Clock::advance(0.5);
  EXPECT_FALSE(login->userNameFild()->isFirstResponder());
}
