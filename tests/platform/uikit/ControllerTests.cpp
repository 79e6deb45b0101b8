/*
 * Checks how view controllers, the navigation bar and the application object report changes to the
 * code built on them. Screens write their appearance callbacks into a log, and a test makes a
 * change, advances the clock if it is animated, and compares the log with the expected order. The
 * fixture installs a navigation controller with A as its root and then empties the log, so entries
 * come from the test's own actions. The application tests work on the shared application object
 * instead and give it a delegate that records what it is told.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/uikit/UILocalNotification.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

namespace {

using Log = std::vector<std::string>;

// Several screens can share one log, which makes the order between controllers visible and not
// just the order within one. The log is borrowed through a plain pointer.
class Screen : public UIViewController {
 public:
  Screen(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  void viewDidLoad() override { log_->push_back(name_ + ".load"); }
  void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

 private:
  std::string name_;
  Log* log_;
};

struct ControllerTest : testing::Test {
  // Declared before the screens that point to it, so the fixture's own references to them are
  // released first on destruction.
  Log log;
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<Screen> a = std::make_shared<Screen>("A", &log);
  std::shared_ptr<Screen> b = std::make_shared<Screen>("B", &log);
  std::shared_ptr<Screen> c = std::make_shared<Screen>("C", &log);
  std::shared_ptr<UINavigationController> nav;

  void SetUp() override {
    nav = std::make_shared<UINavigationController>(a);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Drops what A logged while it was loaded and shown by the setup.
    log.clear();
  }
};

TEST_F(ControllerTest, RootAppearsWhenInstalled) {
  // A separate log is needed because replacing the root also makes A report its disappearance to
  // the fixture's log.
  Log fresh;
  auto root = std::make_shared<Screen>("R", &fresh);
  auto n = std::make_shared<UINavigationController>(root);
  window->setRootViewController(n);
  EXPECT_EQ(fresh, (Log{"R.load", "R.willAppear", "R.didAppear"}));
  EXPECT_EQ(root->navigationController(), n);
  EXPECT_EQ(root->view()->window(), window);
}

TEST_F(ControllerTest, PushWithoutAnimationRunsThePlatformOrder) {
  nav->pushViewController(b, false);
  // B's view is loaded before the first appearance callback, and both "will" calls come before
  // either "did" call. The outgoing controller goes first in each pair.
  EXPECT_EQ(log, (Log{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
  EXPECT_EQ(nav->topViewController(), b);
  EXPECT_EQ(b->parentViewController(), nav);
  EXPECT_EQ(a->view()->superview(), nullptr);
  EXPECT_EQ(b->view()->superview(), nav->view());
}

TEST_F(ControllerTest, AnimatedPushAndPopFinishOnTheClock) {
  // Loading B early keeps "B.load" out of the log, which then holds only the transition itself.
  b->loadViewIfNeeded();
  log.clear();
  nav->pushViewController(b, true);
  EXPECT_EQ(log, (Log{"A.willDisappear", "B.willAppear"}));
  // At 0.2 s the slide is still running, so neither "did" callback may have come. The next step
  // reaches 0.5 s, by which time it has finished.
  Clock::advance(0.2);
  EXPECT_EQ(log.size(), 2u);
  Clock::advance(0.3);
  EXPECT_EQ(log, (Log{"A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
  EXPECT_EQ(b->view()->frame().origin.x, 0);

  log.clear();
  // The stack changes at once: B is returned and A is on top before the slide has run. Detaching B
  // and the "did" callbacks are checked after the clock has moved.
  auto popped = nav->popViewControllerAnimated(true);
  EXPECT_EQ(popped, b);
  EXPECT_EQ(log, (Log{"B.willDisappear", "A.willAppear"}));
  EXPECT_EQ(nav->topViewController(), a);
  Clock::advance(0.5);
  EXPECT_EQ(log, (Log{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
  EXPECT_EQ(b->parentViewController(), nullptr);
  EXPECT_EQ(b->view()->superview(), nullptr);
  EXPECT_EQ(a->view()->frame().origin.x, 0);
}

TEST_F(ControllerTest, PopToRootSkipsTheMiddleAndReturnsThePopped) {
  nav->pushViewController(b, false);
  nav->pushViewController(c, false);
  log.clear();
  auto popped = nav->popToRootViewControllerAnimated(false);
  // The popped controllers come back in stack order, lowest first. B was hidden under C, so it
  // gets no callbacks although it leaves the stack as well.
  EXPECT_EQ(popped, (std::vector<std::shared_ptr<UIViewController>>{b, c}));
  EXPECT_EQ(log, (Log{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
}

TEST_F(ControllerTest, AChangeDuringASlideFinishesTheSlideFirst) {
  nav->pushViewController(b, true);
  // No time passes between the two pushes, so this one arrives while B is still sliding in. B's
  // slide has to be completed first, or its view could stay attached under C.
  nav->pushViewController(c, true);
  Clock::advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  EXPECT_EQ(c->view()->superview(), nav->view());
  EXPECT_EQ(b->view()->superview(), nullptr);
  EXPECT_EQ(log.back(), "C.didAppear");
}

TEST_F(ControllerTest, PresentAndDismissFullScreen) {
  b->loadViewIfNeeded();
  log.clear();
  bool presented = false;
  // A asks for the presentation, yet the navigation controller around it becomes the presenter and
  // its view leaves the window. A still gets the disappearance callbacks, as the child on top.
  a->presentViewController(b, false, [&] { presented = true; });
  EXPECT_EQ(log, (Log{"A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
  EXPECT_TRUE(presented);
  EXPECT_EQ(b->presentingViewController(), nav);  // full screen goes to the root
  EXPECT_EQ(nav->presentedViewController(), b);
  EXPECT_EQ(nav->view()->superview(), nullptr);

  log.clear();
  bool dismissed = false;
  // Dismissing is asked of the presented controller here. Its links to the presenter are checked
  // as cleared, and the presenter's view as back in the window, after the animation has ended.
  b->dismissViewControllerAnimated(true, [&] { dismissed = true; });
  EXPECT_EQ(log, (Log{"B.willDisappear", "A.willAppear"}));
  Clock::advance(0.5);
  EXPECT_EQ(log, (Log{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(b->presentingViewController(), nullptr);
  EXPECT_EQ(nav->view()->superview(), window);
}

TEST_F(ControllerTest, OverCurrentContextKeepsThePresenterOnScreen) {
  // Marking A as the context makes A the presenter in place of the navigation controller, with B's
  // view placed inside A's. A stays visible, so it logs nothing.
  a->setDefinesPresentationContext(true);
  b->setModalPresentationStyle(UIModalPresentationOverCurrentContext);
  b->loadViewIfNeeded();
  log.clear();
  a->presentViewController(b, true);
  Clock::advance(0.5);
  EXPECT_EQ(log, (Log{"B.willAppear", "B.didAppear"}));
  EXPECT_EQ(b->presentingViewController(), a);
  EXPECT_EQ(b->view()->superview(), a->view());
  EXPECT_EQ(a->view()->window(), window);
  // This time the presenter is asked to dismiss, and B goes just the same.
  a->dismissViewControllerAnimated(false);
  EXPECT_EQ(log.back(), "B.didDisappear");
  EXPECT_EQ(b->view()->superview(), nullptr);
}

TEST_F(ControllerTest, NewRootReleasesTheOldStack) {
  nav->pushViewController(b, false);
  // Weak pointers watch the stack without keeping it alive. After the three resets the window
  // holds it, so replacing the root must free both controllers; a cycle between parent and child
  // would leave them unexpired.
  std::weak_ptr<UIViewController> weakNav = nav, weakB = b;
  nav.reset();
  b.reset();
  a.reset();
  log.clear();
  Log other;
  window->setRootViewController(std::make_shared<Screen>("N", &other));
  // A was already covered by B, so only the controller on top reports disappearing.
  EXPECT_EQ(log, (Log{"B.willDisappear", "B.didDisappear"}));
  EXPECT_TRUE(weakNav.expired());
  EXPECT_TRUE(weakB.expired());
}

// Notes the call and then forwards it to the base class, so the navigation really happens and its
// result can be checked too.
class RecordingNav : public UINavigationController {
 public:
  using UINavigationController::UINavigationController;
  std::vector<std::string> calls;
  void pushViewController(const std::shared_ptr<UIViewController>& vc, bool animated) override {
    calls.push_back("push");
    UINavigationController::pushViewController(vc, animated);
  }
  std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated) override {
    calls.push_back("pop");
    return UINavigationController::popViewControllerAnimated(animated);
  }
};

TEST_F(ControllerTest, BackButtonGoesThroughTheOverriddenPop) {
  auto root = std::make_shared<Screen>("R", &log);
  auto next = std::make_shared<Screen>("N", &log);
  auto n = std::make_shared<RecordingNav>(root);
  window->setRootViewController(n);
  n->pushViewController(next, false);
  // The back button needs its frame before a point inside it can be converted to window
  // coordinates.
  window->layoutAndDisplayIfNeeded();
  auto back = n->navigationBar()->backButton();
  ASSERT_NE(back, nullptr);
  const CGPoint p = back->convertPointToView({5, 5}, nullptr);
  window->sendTouch(1, UITouchPhase::Began, p);
  window->sendTouch(1, UITouchPhase::Ended, p);
  Clock::advance(1);
  // The single push is the one for the second screen; the root given to the constructor is not
  // recorded. The pop shows that the button calls the virtual method and does not bypass a
  // subclass.
  EXPECT_EQ(n->calls, (std::vector<std::string>{"push", "pop"}));
  EXPECT_EQ(n->topViewController(), root);
}

TEST_F(ControllerTest, ASecondTapOnBackDuringTheSlidePopsNothingMore) {
  nav->pushViewController(b, false);
  nav->pushViewController(c, false);
  window->layoutAndDisplayIfNeeded();
  // The point is worked out afresh for each tap, because the bar may have been laid out
  // differently since the last one.
  auto tapBack = [&] {
    const CGPoint p = nav->navigationBar()->backButton()->convertPointToView({5, 5}, nullptr);
    window->sendTouch(1, UITouchPhase::Began, p);
    window->sendTouch(1, UITouchPhase::Ended, p);
  };
  tapBack();
  Clock::advance(0.1);
  tapBack();  // still sliding
  Clock::advance(1);
  // Three screens were stacked and two taps sent, but only the first counted, so B is on top and
  // not A.
  EXPECT_EQ(nav->topViewController(), b);
  // Touches must be accepted again once the slide is over, or the bar would stay dead.
  EXPECT_TRUE(nav->view()->isUserInteractionEnabled());
  tapBack();  // the slide is over: Back works again
  Clock::advance(1);
  EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(ControllerTest, BarShowsTheTopItem) {
  b->setTitle("Second");
  auto custom = std::make_shared<UIView>(CGRectMake(0, 0, 30, 30));
  b->navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(custom));
  nav->pushViewController(b, false);
  nav->view()->layoutIfNeeded();
  EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "Second");
  EXPECT_EQ(custom->superview(), nav->navigationBar());
  // Changed while B is already showing, so the bar has to pick it up at the next layout. The
  // button is then taken out of the bar, not merely hidden.
  b->navigationItem()->setHidesBackButton(true);
  nav->view()->layoutIfNeeded();
  EXPECT_EQ(nav->navigationBar()->backButton()->superview(), nullptr);
  nav->setNavigationBarHidden(true, false);
  EXPECT_TRUE(nav->navigationBar()->isHidden());
}

TEST(UIApplication, LifeCycleReachesTheDelegateInOrder) {
  struct Delegate : UIApplicationDelegate {
    Log log;
    bool applicationDidFinishLaunchingWithOptions(UIApplication*, const nlohmann::json&) override {
      log.push_back("launch");
      return true;
    }
    void applicationWillResignActive(UIApplication*) override { log.push_back("resign"); }
    void applicationDidEnterBackground(UIApplication*) override { log.push_back("background"); }
    void applicationWillEnterForeground(UIApplication*) override { log.push_back("foreground"); }
    void applicationDidBecomeActive(UIApplication*) override { log.push_back("active"); }
    void applicationWillTerminate(UIApplication*) override { log.push_back("terminate"); }
  };
  auto d = std::make_shared<Delegate>();
  auto* app = UIApplication::sharedApplication();
  app->setDelegate(d);
  // Launching ends in the active state by itself: "launch" and "active" both come from this call.
  app->finishLaunching();
  EXPECT_EQ(app->applicationState(), UIApplicationStateActive);
  // Logs two steps, resign and then background. Coming back mirrors it with foreground and then
  // active.
  app->enterBackground();
  EXPECT_EQ(app->applicationState(), UIApplicationStateBackground);
  app->setApplicationIconBadgeNumber(3);
  app->becomeActive();
  app->terminate();
  EXPECT_EQ(d->log, (Log{"launch", "active", "resign", "background", "foreground", "active", "terminate"}));
  EXPECT_EQ(app->applicationIconBadgeNumber(), 3);
}

TEST(UIApplication, LocalNotificationsReachTheDelegateWhenTheRiderIsThere) {
  struct Delegate : UIApplicationDelegate {
    std::vector<std::pair<std::string, UIApplicationState>> received;
    void applicationDidReceiveLocalNotification(UIApplication* app,
                                                const std::shared_ptr<UILocalNotification>& n) override {
      received.emplace_back(n->alertBody, app->applicationState());
    }
  };
  auto d = std::make_shared<Delegate>();
  auto* app = UIApplication::sharedApplication();
  app->setDelegate(d);
  app->finishLaunching();
  // The fire date is relative to the moment of the call, so the delays passed in count from the
  // start of the test.
  auto make = [](const std::string& body, double in) {
    auto n = UILocalNotification::make();
    n->alertBody = body;
    n->fireDate = NSDate::dateWithTimeIntervalSinceNow(in);
    return n;
  };
  auto cancelled = make("cancelled", 5);
  app->scheduleLocalNotification(make("active", 10));
  app->scheduleLocalNotification(make("in background", 20));
  app->scheduleLocalNotification(cancelled);
  app->cancelLocalNotification(cancelled);
  EXPECT_EQ(app->scheduledLocalNotifications().size(), 2u);

  Clock::advance(10);
  app->enterBackground();
  // The second notification falls due at 20 s, when the app is in the background, and has to be
  // held back until it returns.
  Clock::advance(10);
  EXPECT_EQ(d->received.size(), 1u) << "nothing reaches a backgrounded app";
  app->becomeActive();
  using Received = std::vector<std::pair<std::string, UIApplicationState>>;
  // The held notification is delivered during the return, before the app counts as active. A
  // delegate can thus tell it from one that fired in front of the user.
  EXPECT_EQ(d->received, (Received{{"active", UIApplicationStateActive}, {"in background", UIApplicationStateInactive}}));
  EXPECT_TRUE(app->scheduledLocalNotifications().empty());
}

TEST(UIApplication, OpensURLsThroughItsHandlerTable) {
  auto* app = UIApplication::sharedApplication();
  std::vector<std::string> opened;
  EXPECT_FALSE(app->canOpenURL("tel://123"));
  EXPECT_FALSE(app->openURL("tel://123"));
  // Handlers are keyed by the bare scheme. Until one is registered, asking and opening both return
  // false, and the lookup ignores case, as the upper-case query shows.
  app->setURLHandler("tel", [&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(app->canOpenURL("TEL://123"));
  EXPECT_TRUE(app->openURL("tel://123"));
  // Text without a scheme finds no handler, so the list of opened addresses keeps its single
  // entry.
  EXPECT_FALSE(app->openURL("not a url"));
  EXPECT_EQ(opened, (std::vector<std::string>{"tel://123"}));
}

}  // namespace
