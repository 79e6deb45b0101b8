// The sign-in road of the whole app against the stand-in server: a newcomer
// from the guide through the login screen to the search screen, and an
// account signed in on another phone that ends on the login screen, which
// the next start shows again.
#include <gtest/gtest.h>

#include "account/ZVLoginVC.h"
#include "app/AppDelegate.h"
#include "app/KDTGuideVC.h"
#include "app/ZVNavigationController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/intro/IntroPagesView.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/server/ApiServer.h"
#include "tests/api/ApiTestSupport.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"

namespace {

using zv::test::waitFor;

class SignInRoad : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    zv::setAPIBaseAddress(server.baseAddress());
  }
  void TearDown() override { UIApplication::sharedApplication()->setDelegate(nullptr); }

  // A start of the app: the guide, run to its end.
  void start() {
    app = std::make_shared<AppDelegate>();
    UIApplication::sharedApplication()->setDelegate(app);
    app->applicationDidFinishLaunchingWithOptions(UIApplication::sharedApplication(), nlohmann::json::object());
    auto guide = std::dynamic_pointer_cast<KDTGuideVC>(app->window()->rootViewController());
    ASSERT_TRUE(guide && guide->introView());
    Clock::advance(0.5);
    tap(guide->introView()->skipButton());
    Clock::advance(1.5);
  }
  std::shared_ptr<ZVNavigationController> nav() {
    return std::dynamic_pointer_cast<ZVNavigationController>(app->window()->rootViewController());
  }
  template <class Screen>
  std::shared_ptr<Screen> root() {
    return nav() && nav()->viewControllers().size() == 1
               ? std::dynamic_pointer_cast<Screen>(nav()->viewControllers().front())
               : nullptr;
  }
  void tap(const std::shared_ptr<UIView>& view) {
    ASSERT_TRUE(view && view->window());
    const CGRect r = view->convertRectToView(view->bounds(), nullptr);
    const CGPoint p = CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
    app->window()->sendTouch(1, UITouchPhaseBegan, p);
    Clock::advance(0.05);
    app->window()->sendTouch(1, UITouchPhaseEnded, p);
  }
  void signIn(const std::string& name, const std::string& password) {
    auto login = root<ZVLoginVC>();
    ASSERT_TRUE(login) << "the login screen after the guide";
    tap(login->userNameFild());
    Clock::advance(0.5);
    login->userNameFild()->insertText(name);
    tap(login->passwordFild());
    Clock::advance(0.5);
    login->passwordFild()->insertText(password);
    tap(login->login());
    ASSERT_TRUE(waitFor([&] { return root<ZVSearchDeviceVC>() != nullptr; }));
    Clock::advance(1);
  }

  zv::sim::ApiServer server;
  std::shared_ptr<AppDelegate> app;
};

}  // namespace

TEST_F(SignInRoad, ANewcomerSignsInFromTheGuideAndLandsOnTheSearchScreen) {
  start();
  signIn("sample_rider", "ride-along-1");
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid"), "10001");
  EXPECT_EQ(nav()->viewControllers().size(), 1u) << "no way back to the login screen";
  // The search screen's requests act for the new session.
  ASSERT_TRUE(waitFor([&] { return server.lastRequest("News/unread").has_value(); }));
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty() ||
              UIAlertView::visibleAlerts()[0]->message() != NSLocalizedString("t_not_login"));
}

TEST_F(SignInRoad, SignedInElsewhereEndsOnTheLoginScreenAndTheNextStartShowsIt) {
  start();
  signIn("sample_rider", "ride-along-1");
  // The same rider signs in on another phone: this one's session ends.
  server.withState([](zv::sim::ServerState& state) { state.sessions.open("10001"); });
  server.clearReceivedRequests();
  for (auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
  Clock::advance(61);  // the search screen's unread poll
  ASSERT_TRUE(waitFor([&] {
    for (const auto& alert : UIAlertView::visibleAlerts()) {
      if (alert->message() == NSLocalizedString("s_haslogin")) return true;
    }
    return false;
  }));
  for (const auto& alert : UIAlertView::visibleAlerts()) {
    if (alert->message() == NSLocalizedString("s_haslogin")) alert->tapButtonAtIndex(0);
  }
  Clock::advance(1);
  EXPECT_TRUE(root<ZVLoginVC>()) << "the alert's button ends on the login screen";
  EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid").empty());

  start();
  EXPECT_TRUE(root<ZVLoginVC>()) << "the next start shows the login screen";
}
