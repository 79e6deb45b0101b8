/*
 * Drives the application delegate from launch to termination on a simulated phone and checks what
 * the rider sees and what is stored or sent on. A test launches through LaunchTest, which gives a
 * new delegate to the one shared application, and then plays events to it: touches, notifications,
 * URLs, phone calls, changes between foreground and background. Timers and deferred work move with
 * the simulated Clock, so a test has to advance or flush it before it looks at their results. User
 * defaults, the notification centre and the records of the kits are shared state, which the tests
 * set up or clear themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "account/WXApiManager.h"
#include "account/ZVAccountManager.h"
#include "account/ZVLoginVC.h"
#include "app/AppDelegate.h"
#include "app/KDTGuideVC.h"
#include "app/ZVNavigationController.h"
#include "community/ZVPushManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UILocalNotification.h"
#include "platform/kits/analytics/AnalyticsKit.h"
#include "platform/kits/push/PushServiceKit.h"
#include "platform/location/LocationSimulator.h"
#include "platform/kits/wechat/WXApi.h"
#include "platform/telephony/CTCallCenter.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "sim/vehicle/DefaultVehicles.h"
#include "sim/vehicle/RegisterFile.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/screens/ZVControlVC.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"

namespace {

// Holds the delegate under test and the shared application. The helpers guide() and nav() also
// tell which root the window has, because each returns null when the root is of another class.
struct LaunchTest : testing::Test {
  std::shared_ptr<AppDelegate> app = std::make_shared<AppDelegate>();
  UIApplication* application = UIApplication::sharedApplication();

  // The WeChat id has to be in the environment and the delegate in place before the launch. The
  // URL test relies on this: its scheme wxtest is the id set here.
  void launch() {
    ::setenv("ZV_WECHAT_APP_ID", "wxtest", 1);
    application->setDelegate(app);
    application->finishLaunching();  // launches and becomes active
  }
  // The application launches once per process; later delegates are started by hand.
  void relaunch() {
    // The new delegate gets only the launch call. Unlike launch(), this does not make the
    // application active, so nothing that depends on activation happens again.
    app = std::make_shared<AppDelegate>();
    application->setDelegate(app);
    app->applicationDidFinishLaunchingWithOptions(application, nlohmann::json::object());
  }
  void TearDown() override {
    ::unsetenv("ZV_WECHAT_APP_ID");
    // The application outlives the fixture, so it lets go of this test's delegate before the next
    // test sets its own.
    application->setDelegate(nullptr);
  }
  std::shared_ptr<KDTGuideVC> guide() { return std::dynamic_pointer_cast<KDTGuideVC>(app->window()->rootViewController()); }
  std::shared_ptr<ZVNavigationController> nav() {
    return std::dynamic_pointer_cast<ZVNavigationController>(app->window()->rootViewController());
  }
  // Runs the intro to its end and lets the deferred root switch happen.
  void finishIntro() {
    // A failed ASSERT leaves just this helper, not the test that called it. Callers therefore
    // check nav() afterwards.
    ASSERT_TRUE(guide());
    auto intro = guide()->introView();
    ASSERT_TRUE(intro);
    // One step for each page goes one further than the last page, and that step ends the intro.
    // With three pages, two steps reach the last and the third leaves it.
    for (size_t i = 0; i < intro->pageCount(); ++i) intro->nextPage();
    Clock::advance(1);
  }
};

}  // namespace

TEST_F(LaunchTest, TheGuideChoosesTheFirstScreenByTheStoredUser) {
  struct Case {
    nlohmann::json uid;
    // What counts is whether a user id is stored, not what it says: an empty text and a number
    // lead to the search screen just as "17" does, and only null leads to the login.
    bool search;
  } cases[] = {{nullptr, false}, {"", true}, {"17", true}, {42, true}};
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid.dump());
    NSUserDefaults::standardUserDefaults()->setObject(c.uid, "zv_uid");
    if (first) {
      launch();
    } else {
      relaunch();
    }
    first = false;
    ASSERT_TRUE(app->window()->isKeyWindow());
    ASSERT_TRUE(guide());
    // A weak pointer, so that the test can see at the end whether anything still holds the old
    // guide after the switch.
    std::weak_ptr<UIViewController> oldGuide = guide();
    auto intro = guide()->introView();
    ASSERT_TRUE(intro);
    for (size_t i = 0; i < intro->pageCount(); ++i) intro->nextPage();
    // The test gives up its own hold on the intro, which could otherwise keep it alive past the
    // switch.
    intro.reset();
    Clock::advance(IntroPagesView::kFadeDuration);  // the intro reports it finished...
    EXPECT_TRUE(guide() || nav());
    Clock::advance(1);  // ...and the switch runs later on the main queue
    ASSERT_TRUE(nav());
    // This is the bottom screen of the navigation stack. Inside the loop body it hides the flag of
    // the same name.
    auto first = nav()->viewControllers().front();
    EXPECT_EQ(std::dynamic_pointer_cast<ZVSearchDeviceVC>(first) != nullptr, c.search);
    EXPECT_EQ(std::dynamic_pointer_cast<ZVLoginVC>(first) != nullptr, !c.search);
    EXPECT_TRUE(oldGuide.expired());
  }
}

// From the tap on Skip to the first screen, the window never shows black: the
// pages fade into the bar and ground of the screen that comes, which the
// window keeps showing while that screen is built and drawn.
TEST_F(LaunchTest, SkipFadesIntoTheColoursOfTheFirstScreen) {
  struct Case {
    nlohmann::json uid;
    // The ground colour of the screen to come, as 0xRRGGBB: the search screen for a stored user,
    // the login screen for none. The bar colour is the same for both.
    unsigned ground;
  } cases[] = {{"17", 0x0A3750}, {nullptr, 0xF6F6F6}};
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid.dump());
    NSUserDefaults::standardUserDefaults()->setObject(c.uid, "zv_uid");
    if (first) {
      launch();
    } else {
      relaunch();
    }
    first = false;
    Clock::advance(1);  // the pages faded in
    auto window = app->window();
    // Takes a place in points and reads the pixel there: at a scale of 2, (200, 40) is pixel (400,
    // 80). The shift drops the alpha byte, so 0x007897FF becomes 0x007897 and black is 0 whatever
    // its alpha.
    auto colourAt = [&](CGFloat x, CGFloat y) {
      auto picture = window->screenImage();
      const CGFloat k = picture->scale();
      return picture->pixelRGBA(static_cast<int64_t>(x * k), static_cast<int64_t>(y * k)) >> 8;
    };
    auto skip = guide()->introView()->skipButton();
    // Converting to a null view gives window coordinates, which sendTouch needs. Began and ended
    // at the same point with the same touch id make a tap.
    const CGRect r = skip->convertRectToView(skip->bounds(), nullptr);
    window->sendTouch(1, UITouchPhaseBegan, {CGRectGetMidX(r), CGRectGetMidY(r)});
    window->sendTouch(1, UITouchPhaseEnded, {CGRectGetMidX(r), CGRectGetMidY(r)});
    for (int step = 0; step < 5 && !guide()->introView(); ++step) Clock::advance(0.1);
    // Held weakly, since the loop below ends when the pages are gone and a strong pointer here
    // would keep them.
    std::weak_ptr<IntroPagesView> pages = guide()->introView();
    unsigned bar = 0, ground = 0;  // the last picture with the pages on, nearly faded
    // Looks at the window every 0.02 seconds during the fade. No picture may be black at either
    // place, and the last pair of colours is kept for the comparison after the loop.
    while (pages.lock() && guide()) {
      bar = colourAt(200, 40);
      ground = colourAt(200, 300);
      EXPECT_NE(bar, 0u);
      EXPECT_NE(ground, 0u);
      Clock::advance(0.02);
    }
    auto near = [](unsigned a, unsigned b) {
      // Compares red, green and blue one by one and allows a difference of 16 in each: 0x78
      // against 0x70 passes, 0x78 against 0x60 does not. The last picture is taken shortly before
      // the fade ends, so a trace of the pages may still be in it.
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 16) return false;
      return true;
    };
    EXPECT_TRUE(near(bar, 0x007897)) << std::hex << bar;
    EXPECT_TRUE(near(ground, c.ground)) << std::hex << ground;
    Clock::advance(1);
    ASSERT_TRUE(nav());
  }
}

TEST_F(LaunchTest, GoToRootVCDefersTheSwitch) {
  launch();
  // The call has to return with the guide still in place. The switch waits in the queue until the
  // flush runs it.
  guide()->goToRootVC(nullptr);
  EXPECT_TRUE(guide());
  Clock::flush();
  EXPECT_TRUE(nav());
}

TEST_F(LaunchTest, ApplicationEvents) {
  int animations = 0;
  // The block counts in a local variable, so the observer is removed further down, before the test
  // ends.
  NSNotificationCenter::defaultCenter()->addObserver(this, "Notification_StartAnimations",
                                                     [&](const NSNotification& n) {
                                                       ++animations;
                                                       EXPECT_EQ(n.object, nullptr);
                                                       EXPECT_TRUE(n.userInfo.is_null());
                                                     });
  ::setenv("ZV_ANALYTICS_APP_KEY", "0123456789abcdef01234567", 1);
  launch();
  ::unsetenv("ZV_ANALYTICS_APP_KEY");
  EXPECT_EQ(animations, 1);  // the first launch becomes active too
  const auto analytics = AnalyticsKit::record();
  EXPECT_EQ(analytics.starts, 1);
  // The record keeps the length of the key, not the key; the one set before the launch has 24
  // characters.
  EXPECT_EQ(analytics.appKeyLength, 24u);
  EXPECT_EQ(analytics.reportPolicy, 0);
  EXPECT_EQ(analytics.channelId, "");
  EXPECT_EQ(CrashReportKit::record().modules, std::vector<std::string>{CrashReportKit::kCrashReportModule});
  auto* defaults = NSUserDefaults::standardUserDefaults();
  Clock::advance(2);  // the permission prompt, a fix and the place's name
  EXPECT_EQ(defaults->stringForKey("countryCode"), "CN") << "becoming active stores the location";
  // Moving the phone changes nothing stored by itself. The new place is picked up at the next
  // activation below, where the latitude is written with six decimals.
  zv::LocationSimulator::setCoordinate({47.3769, 8.5417});

  application->setApplicationIconBadgeNumber(7);
  application->resignActive();
  application->enterBackground();
  EXPECT_EQ(application->applicationIconBadgeNumber(), 0);
  application->enterForeground();
  application->becomeActive();
  // One from the launch and one from this return. Going inactive and entering the background or
  // foreground add none.
  EXPECT_EQ(animations, 2);
  Clock::advance(2);
  EXPECT_EQ(defaults->stringForKey("countryCode"), "CH") << "each activation locates again";
  EXPECT_EQ(defaults->stringForKey("latitude"), "47.376900");
  NSNotificationCenter::defaultCenter()->removeObserver(this);

  // Remote notification with a completion handler, app in the foreground.
  nlohmann::json payload = {{"aps", {{"alert", "hi"}}}, {"url", "https://example.org"}};
  // Empty until the handler is called, so a handler that was forgotten cannot look like a result.
  std::optional<UIBackgroundFetchResult> result;
  app->applicationDidReceiveRemoteNotificationFetchCompletionHandler(
      application, payload, [&](UIBackgroundFetchResult r) { result = r; });
  auto calls = PushServiceKit::record().calls;
  // Two calls have to be there before the last two are cut out of the list below. Calls recorded
  // during the launch may come before them. The order counts: the kit handles the message first,
  // then the badge is reset.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"handleRemoteNotification", "resetBadge"}));
  EXPECT_EQ(app->pushManager()->info(), payload);
  EXPECT_EQ(app->pushManager()->lastHandledState(), UIApplicationStateActive);
  EXPECT_EQ(result, UIBackgroundFetchResult::NewData);

  app->applicationDidReceiveRemoteNotification(application, payload);  // only the kit hears it
  EXPECT_EQ(PushServiceKit::record().calls.back(), "handleRemoteNotification");
  EXPECT_EQ(app->pushManager()->handledCount(), 1);

  testing::internal::CaptureStderr();
  app->applicationDidRegisterForRemoteNotificationsWithDeviceToken(application, {0xab, 0x01, 0xcd});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(PushServiceKit::record().deviceToken, (NSData{0xab, 0x01, 0xcd}));
  EXPECT_NE(log.find("Device Token: <3 bytes>"), std::string::npos) << log;
  EXPECT_EQ(log.find("ab01cd"), std::string::npos) << "the token stays out of the log";
}

TEST_F(LaunchTest, OnlyTheWeChatKitAnswersURLs) {
  launch();
  // The scheme is the WeChat id from launch(), so the kit takes the URL and the code in it arrives
  // as the last response. Another scheme, even the similar wxother, is turned down.
  EXPECT_TRUE(application->handleIncomingURL("wxtest://oauth?code=c1&state=s"));
  ASSERT_TRUE(WXApiManager::sharedManager()->lastResponse());
  EXPECT_EQ(WXApiManager::sharedManager()->lastResponse()->code, "c1");
  EXPECT_FALSE(application->handleIncomingURL("zelvane://anything"));
  EXPECT_FALSE(application->handleIncomingURL("wxother://oauth?code=c2"));
  EXPECT_FALSE(app->applicationOpenURL(application, "https://example.org", "com.example", nullptr));
  EXPECT_TRUE(app->applicationOpenURL(application, "wxtest://pay/?ret=0", "", nullptr));
}

TEST_F(LaunchTest, LocalNotificationsShowAlertsWhoseSeenButtonIsRecorded) {
  struct Case {
    const char* name;
    nlohmann::json userInfo;
    std::string body;
    bool fromBackground;
    std::vector<std::string> buttons;
    int64_t seenButton;  // -1: no alert
  } cases[] = {
      {"medal", {{"key", "medalRemind"}}, "A new medal", false, {"Cancel", "OK"}, 1},
      {"medal opened from the background", {{"key", "medalRemind"}}, "A new medal", true, {"Cancel", "OK"}, 1},
      {"opened from the background", nullptr, "Ride on", true, {"OK"}, 0},
      {"while the app is open", {{"key", "other"}}, "Ride on", false, {"Cancel", "OK"}, 1},
      {"nothing to say", nullptr, "", false, {}, -1},
  };
  launch();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Plays the notification once for each button of the alert, so each button's effect is seen
    // alone. A case without buttons skips this loop and is checked after it.
    for (size_t tapped = 0; tapped < c.buttons.size(); ++tapped) {
      // Removes the mark of an earlier round, which would otherwise count as recorded by this one.
      NSUserDefaults::standardUserDefaults()->removeObjectForKey("alreadyClick");
      auto notification = UILocalNotification::make();
      notification->alertBody = c.body;
      notification->userInfo = c.userInfo;
      notification->fireDate = NSDate::dateWithTimeIntervalSinceNow(5);
      application->scheduleLocalNotification(notification);
      // The notification is due after five seconds. For these cases the app spends them in the
      // background and the alert is looked for after it has become active again.
      if (c.fromBackground) application->enterBackground();
      Clock::advance(5);
      if (c.fromBackground) application->becomeActive();
      auto alerts = UIAlertView::visibleAlerts();
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0]->message(), c.body);
      ASSERT_EQ(alerts[0]->numberOfButtons(), static_cast<int64_t>(c.buttons.size()));
      for (size_t i = 0; i < c.buttons.size(); ++i) EXPECT_EQ(alerts[0]->buttonTitleAtIndex(i), c.buttons[i]);
      alerts[0]->tapButtonAtIndex(static_cast<int64_t>(tapped));
      Clock::advance(1);
      EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
      // The mark "00" has to be there exactly when the tapped button is the expected one. For the
      // medal, Cancel at index 0 leaves no mark and OK at index 1 writes it.
      EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey("alreadyClick") == "00",
                static_cast<int64_t>(tapped) == c.seenButton);
    }
    if (c.seenButton < 0) {
      // Neither a body nor user info: no alert may appear for it.
      auto silent = UILocalNotification::make();
      application->presentLocalNotificationNow(silent);
      Clock::advance(1);
      EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    }
  }
}

TEST_F(LaunchTest, TerminationDropsTheVehicleLink) {
  auto vehicles = zv::sim::installDefaultVehicles();
  ASSERT_FALSE(vehicles.empty());
  launch();
  auto manager = BLEComunicationManager::sharedManager();
  ASSERT_TRUE(zv::test::connectListed(*vehicles.front()));

  application->terminate();
  // The link needs some simulated time to go down. Both ends are checked then, the app's manager
  // and each vehicle, including those that were not connected.
  Clock::advance(1);
  EXPECT_FALSE(manager->isConnect());
  for (const auto& v : vehicles) EXPECT_FALSE(v->isConnected()) << v->identifier();
}

TEST_F(LaunchTest, PhoneCallsHoldAndReleaseTheRememberedRemoteControl) {
  launch();
  finishIntro();
  ASSERT_TRUE(nav());
  // The delegate's answer to a call event may be deferred, so the queue is flushed and the clock
  // moved a little before the test looks.
  auto fire = [](const std::string& state) {
    zv::TelephonySimulator::fireCallEvent(state);
    Clock::flush();
    Clock::advance(0.01);
  };
  // No remote control seen yet: nothing is sent, nothing breaks.
  fire(CTCallStateIncoming);
  EXPECT_FALSE(app->zvControllVC());

  // The test keeps its own pointer to the screen. It can still ask for the hold after the screen
  // has been popped from the stack.
  auto control = std::make_shared<ZVControlVC>();
  nav()->pushViewController(control, false);
  fire(CTCallStateConnected);
  EXPECT_EQ(app->zvControllVC(), control);
  EXPECT_TRUE(control->bHoldRemoteCtrol());

  // The call ends after the rider left the remote control: it is released still.
  nav()->popViewControllerAnimated(false);
  // A state the delegate does not know changes nothing; the hold set by the connected call stays.
  fire("CTCallStateSomethingElse");
  EXPECT_TRUE(control->bHoldRemoteCtrol());
  fire(CTCallStateDisconnected);
  EXPECT_FALSE(control->bHoldRemoteCtrol());
  // The remembered screen is held again by a new call although it is no longer on the stack.
  fire(CTCallStateDialing);
  EXPECT_TRUE(control->bHoldRemoteCtrol());
}

TEST_F(LaunchTest, TheForegroundRestartsTheShownDashboardsPollOnly) {
  auto vehicles = zv::sim::installDefaultVehicles();
  launch();
  finishIntro();
  ASSERT_TRUE(nav());
  auto vehicle = vehicles.front();
  ASSERT_TRUE(zv::test::connectListed(*vehicle));
  // The dashboard's own reads: the ride values and the status block.
  auto polls = [&] {
    size_t n = 0;
    for (const auto& f : vehicle->receivedFrames()) n += f.command == 1 && (f.index == 31 || f.index == 178) ? 1 : 0;
    vehicle->clearReceivedFrames();
    return n;
  };
  // A full trip to the background with one second spent there. The clock does not move after the
  // app becomes active, so a poll restarted by it has not yet sent anything when this returns.
  auto roundTrip = [&] {
    application->resignActive();
    application->enterBackground();
    Clock::advance(1);
    application->enterForeground();
    application->becomeActive();
  };

  auto dashboard = std::make_shared<ZVMainVC>();
  nav()->pushViewController(dashboard, false);
  Clock::advance(1);
  EXPECT_GE(polls(), 10u);

  // The poll stopped while the dashboard stayed on top: back from the
  // background it polls again and its replies redraw it.
  dashboard->stopUpdateEngine();
  // Lets requests already under way arrive, so that the next call of polls() clears them and they
  // are not counted later.
  Clock::advance(0.5);
  polls();
  roundTrip();
  // No read during the second in the background, and none yet from the restarted timer, which is
  // checked next.
  EXPECT_EQ(polls(), 0u);
  ASSERT_TRUE(dashboard->updateTimer() && dashboard->updateTimer()->isValid());
  // The register counts in hundredths, so 1234 shows as 12.34Km. The changed label proves that the
  // replies reach the dashboard again, not just that requests go out.
  vehicle->mainBoard().setWord(37, 1234);
  Clock::advance(1);
  EXPECT_GE(polls(), 10u);
  EXPECT_EQ(dashboard->labremain()->text(), "12.34Km");

  // Covered by another screen, it stays stopped and deaf.
  nav()->pushViewController(std::make_shared<UIViewController>(), false);
  Clock::advance(0.5);
  polls();
  roundTrip();
  Clock::advance(1);
  EXPECT_FALSE(dashboard->updateTimer());
  EXPECT_EQ(polls(), 0u);
  // If the covered dashboard still listened, the notification would make it show 43.21Km. The
  // label has to keep the old 12.34Km.
  ZVCmdMap.set(37, 4321);  // as a reply would leave the mirror
  NSNotificationCenter::defaultCenter()->postNotificationName(kNotification_BLEInformation);
  Clock::advance(0.5);
  EXPECT_EQ(dashboard->labremain()->text(), "12.34Km");
}
