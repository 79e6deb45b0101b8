/*
 * Prepares a simulated 375 x 667 point phone at scale 2 and drives screens on it through real
 * touches and a hand-advanced clock. SetUp puts the window under the delegate, registers the
 * screens and only then sets the root; nav() depends on that, since it casts the window's root to
 * the navigation controller. Pushing, tapping and closing alerts each advance the clock, so
 * animations and timers have run before a test looks.
 */
#pragma once

// A 375 x 667 key window owned by the application delegate, with a stack
// rooted at a plain screen, for screens pushed as the app pushes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/host/DesktopHost.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "tests/app/AppWindowTest.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace zv::test {

class PushedScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    UIScreen::mainScreen()->setBoundsAndScale({375, 667}, 2);
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
    delegate->window_ = window;
    UIApplication::sharedApplication()->setDelegate(delegate);
    window->makeKeyAndVisible();
    registerStandInScreens();
    ZVRegisterVehicleScreens();
    // A plain controller is handed over here, yet nav() expects a ZVNavigationController as the
    // window's root; without that its cast gives null and push() fails.
    ZVHelper::setRootVC(std::make_shared<UIViewController>());
    Clock::advance(0.1);
  }
  void TearDown() override { UIApplication::sharedApplication()->setDelegate(nullptr); }

  std::shared_ptr<ZVNavigationController> nav() {
    return std::dynamic_pointer_cast<ZVNavigationController>(window->rootViewController());
  }
  void push(const std::shared_ptr<UIViewController>& screen) {
    nav()->pushViewController(screen, true);
    Clock::advance(1);
    window->layoutIfNeeded();
  }
  void tapAt(CGPoint p) {
    window->sendTouch(1, UITouchPhaseBegan, p);
    // The finger stays down for 0.05 s of the clock; the 0.5 s after lifting lets whatever the tap
    // set off proceed.
    Clock::advance(0.05);
    window->sendTouch(1, UITouchPhaseEnded, p);
    Clock::advance(0.5);
  }
  void tap(const std::shared_ptr<UIView>& view) {
    // The assertion leaves only this helper: the calling test runs on, with the failure recorded
    // and no touch sent.
    ASSERT_TRUE(view && view->window()) << "not on the window";
    const CGRect r = view->convertRectToView(view->bounds(), nullptr);
    tapAt({CGRectGetMidX(r), CGRectGetMidY(r)});
  }
  std::shared_ptr<UIAlertView> topAlert() {
    auto alerts = UIAlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
  }
  // Closes every alert on show.
  void closeAlerts() {
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    Clock::advance(1);
  }
  void shoot(const std::string& name) {
    window->layoutIfNeeded();
    zv::saveScreenshot(name, window);
  }

  std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
  std::shared_ptr<UIWindow> window;
};

}  // namespace zv::test
