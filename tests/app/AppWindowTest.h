#pragma once

// A key window of 320 x 480 that belongs to the application delegate, as the
// app's does: ZVHelper finds the root and top screens through it. The screens
// the base screens open are stand-ins registered here (the real ones lie
// above the base screens); the app's tests register the real makers instead.
#include <gtest/gtest.h>

#include <memory>

#include "app/ZVBaseVC.h"
#include "app/ZVNavigationController.h"
#include "app/ZVSecondLevelBaseVC.h"
#include "app/ZVUnreadReply.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/Clock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

namespace zv::test {

struct WindowDelegate : UIApplicationDelegate {
  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<UIWindow> window() const override { return window_; }
};

// Stand-ins for the screens above the base screens.
class TopScreen : public ZVBaseVC {};
class SearchScreen : public ZVBaseVC {};
class MenuScreen : public ZVSecondLevelBaseVC {};
class UserCentreScreen : public ZVSecondLevelBaseVC, public ZVUnreadMark {
 public:
  bool isMesShow() const override { return isMesShow_; }
  void setIsMesShow(bool show) override { isMesShow_ = show; }

 private:
  bool isMesShow_ = false;
};

inline void registerStandInScreens() {
  ZVScreenMakers::registerNavigation(
      [](const std::shared_ptr<UIViewController>& root) { return std::make_shared<ZVNavigationController>(root); });
  ZVScreenMakers::registerScreen<TopScreen>(ZVScreenKind::Login);
  ZVScreenMakers::registerScreen<SearchScreen>(ZVScreenKind::Search);
  ZVScreenMakers::registerScreen<MenuScreen>(ZVScreenKind::SettingsMenu);
  ZVScreenMakers::registerScreen<UserCentreScreen>(ZVScreenKind::UserCenter);
}

class AppWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    registerStandInScreens();
    delegate->window_ = window;
    UIApplication::sharedApplication()->setDelegate(delegate);
    window->makeKeyAndVisible();
  }
  void TearDown() override { UIApplication::sharedApplication()->setDelegate(nullptr); }

  // The stack that ZVHelper::setRootVC installed.
  std::shared_ptr<ZVNavigationController> nav() {
    return std::dynamic_pointer_cast<ZVNavigationController>(window->rootViewController());
  }

  // A finger down and up at the centre of a view on the window, through the
  // window's hit-testing.
  void tap(const std::shared_ptr<UIView>& view) {
    ASSERT_TRUE(view && view->window()) << "not on the window";
    const CGRect r = view->convertRectToView(view->bounds(), nullptr);
    const CGPoint p = CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
    window->sendTouch(1, UITouchPhaseBegan, p);
    Clock::advance(0.05);
    window->sendTouch(1, UITouchPhaseEnded, p);
  }

  std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
};

}  // namespace zv::test
