/*
 * Exercises the registry that turns a screen kind into a new view controller, and the ZVHelper
 * queries that search the navigation stack for screens of a registered kind. The fixture gives the
 * shared application a delegate with a window, so a root set through ZVHelper can be read back
 * from that window. The first test expects an empty registry, so registrations made by another
 * test must not survive into it; the last test checks that the reset hooks drop them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/ZVHelper.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

namespace {

class Dashboard : public UIViewController {};
// Derives from the class that gets registered, to show that is() accepts a subclass and not just
// the exact type.
class OwnDashboard : public Dashboard {};
class Search : public UIViewController {};
class Stack : public UINavigationController {
 public:
  using UINavigationController::UINavigationController;
};

struct WindowDelegate : UIApplicationDelegate {
  std::shared_ptr<UIWindow> window_ = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<UIWindow> window() const override { return window_; }
};

struct ScreenMakersTest : testing::Test {
  std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
  void SetUp() override {
    UIApplication::sharedApplication()->setDelegate(delegate);
    delegate->window_->makeKeyAndVisible();
  }
  // The application is shared by the whole process, so the delegate and its window are taken out
  // before another test starts.
  void TearDown() override { UIApplication::sharedApplication()->setDelegate(nullptr); }
};

}  // namespace

TEST_F(ScreenMakersTest, KindsWithoutAMakerGiveNothing) {
  EXPECT_FALSE(ZVScreenMakers::make(ZVScreenKind::UserCenter));
  EXPECT_FALSE(ZVScreenMakers::is(ZVScreenKind::Dashboard, std::make_shared<Dashboard>()));
  // setRootVC of nothing keeps what is there; without a registered navigation
  // controller a root still gets a plain one.
  ZVHelper::setRootVC(ZVScreenMakers::make(ZVScreenKind::Login));
  EXPECT_FALSE(delegate->window_->rootViewController());
  auto screen = std::make_shared<Search>();
  ZVHelper::setRootVC(screen);
  ASSERT_TRUE(ZVHelper::rootNavigationController());
  EXPECT_EQ(ZVHelper::currentVC(), screen);
  // A Search screen is on top, yet the answer is no: the query goes by the class registered for
  // the kind, and this test registers none.
  EXPECT_FALSE(ZVHelper::isSearchVC());
}

TEST_F(ScreenMakersTest, RegisteredKindsAreMadeAndFoundOnTheStack) {
  ZVScreenMakers::registerScreen<Dashboard>(ZVScreenKind::Dashboard);
  ZVScreenMakers::registerScreen<Search>(ZVScreenKind::Search);
  ZVScreenMakers::registerNavigation(
      [](const std::shared_ptr<UIViewController>& root) { return std::make_shared<Stack>(root); });

  auto made = ZVScreenMakers::make(ZVScreenKind::Dashboard);
  EXPECT_TRUE(std::dynamic_pointer_cast<Dashboard>(made));
  EXPECT_NE(ZVScreenMakers::make(ZVScreenKind::Dashboard), made);  // a new one each time
  EXPECT_TRUE(ZVScreenMakers::is(ZVScreenKind::Dashboard, std::make_shared<OwnDashboard>()));
  EXPECT_FALSE(ZVScreenMakers::is(ZVScreenKind::Search, made));
  EXPECT_FALSE(ZVScreenMakers::is(ZVScreenKind::Dashboard, nullptr));

  ZVHelper::setRootVC(ZVScreenMakers::make(ZVScreenKind::Search));
  EXPECT_TRUE(std::dynamic_pointer_cast<Stack>(delegate->window_->rootViewController()));
  EXPECT_TRUE(ZVHelper::isSearchVC());
  EXPECT_FALSE(ZVHelper::mainVC());
  auto navigation = ZVHelper::rootNavigationController();
  // The stack becomes Search, Dashboard, plain controller. mainVC finds the Dashboard although it
  // is not on top, and fromMainVC holds because it lies directly under the top. isSearchVC turns
  // false because Search is now at the bottom.
  navigation->pushViewController(made, false);
  navigation->pushViewController(std::make_shared<UIViewController>(), false);
  EXPECT_EQ(ZVHelper::mainVC(), made);
  EXPECT_TRUE(ZVHelper::fromMainVC());
  EXPECT_FALSE(ZVHelper::fromMoreVC());
  EXPECT_FALSE(ZVHelper::isSearchVC());
}

TEST_F(ScreenMakersTest, TheResetForgetsRegistrations) {
  ZVScreenMakers::registerScreen<Dashboard>(ZVScreenKind::Dashboard);
  ZVScreenMakers::registerNavigation(
      [](const std::shared_ptr<UIViewController>& root) { return std::make_shared<Stack>(root); });
  zv::ResetHooks::runAll();
  EXPECT_FALSE(ZVScreenMakers::make(ZVScreenKind::Dashboard));
  EXPECT_FALSE(std::dynamic_pointer_cast<Stack>(ZVScreenMakers::makeNavigation(std::make_shared<Search>())));
}
