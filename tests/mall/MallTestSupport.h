#pragma once

// The mall's screens as the rider reaches them: a key window owned by the
// application delegate, a stack rooted at a plain screen, the stand-in API
// server with the sample rider signed in through the app's own login
// request, and helpers to tap, wait for the server and read the HUD.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "api/ZVHttpRequest.h"
#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/host/DesktopHost.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "sim/server/ApiServer.h"
#include "sim/server/ServerState.h"
#include "tests/app/AppWindowTest.h"

namespace zv::test {

class MallScreenTest : public testing::Test {
 protected:
  // The screen's size: the mall lays out on its width.
  virtual CGSize screenSize() const { return {375, 667}; }

  void SetUp() override {
    const CGSize size = screenSize();
    UIScreen::mainScreen()->setBoundsAndScale(size, 2);
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, size.width, size.height));
    delegate->window_ = window;
    UIApplication::sharedApplication()->setDelegate(delegate);
    window->makeKeyAndVisible();
    registerStandInScreens();
    ASSERT_TRUE(server.start());
    zv::setAPIBaseAddress(server.baseAddress());
    ZVHelper::setRootVC(std::make_shared<UIViewController>());
    Clock::advance(0.1);
  }
  void TearDown() override { UIApplication::sharedApplication()->setDelegate(nullptr); }

  // The sample rider logs in as the login screen does it.
  void signIn(const std::string& username = "sample_rider", const std::string& password = "ride-along-1") {
    bool done = false;
    ZVHttpRequest().loginWithUsername(
        username, password, [&](const auto&) { done = true; }, [&](const NSError&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ProgressHUDOverlay::dismiss();
    Clock::advance(1);
  }

  static bool waitFor(const std::function<bool()>& pred, double realSeconds = 20.0) {
    return NSRunLoop::mainRunLoop()->runUntil(pred, realSeconds);
  }
  // Moves the clock on until the condition holds, letting replies in.
  bool settle(const std::function<bool()>& pred, int steps = 200) {
    for (int i = 0; i < steps; ++i) {
      if (pred()) return true;
      NSRunLoop::mainRunLoop()->runUntil([] { return false; }, 0.01);
      Clock::advance(0.05);
    }
    return pred();
  }
  size_t requestsOf(const std::string& action) const {
    size_t n = 0;
    for (const auto& r : server.receivedRequests()) n += r.action == action;
    return n;
  }
  // Waits until the server has answered n requests of the action and the
  // replies reached the screens.
  bool waitForRequests(const std::string& action, size_t n) {
    if (!waitFor([&] { return requestsOf(action) >= n; })) return false;
    settle([] { return false; }, 6);
    return true;
  }

  std::shared_ptr<ZVNavigationController> nav() {
    return std::dynamic_pointer_cast<ZVNavigationController>(window->rootViewController());
  }
  std::shared_ptr<UIViewController> top() { return nav() ? nav()->topViewController() : nullptr; }
  template <class Screen>
  std::shared_ptr<Screen> topAs() {
    return std::dynamic_pointer_cast<Screen>(top());
  }
  void push(const std::shared_ptr<UIViewController>& screen) {
    nav()->pushViewController(screen, true);
    Clock::advance(1);
    window->layoutIfNeeded();
  }
  void tapAt(CGPoint p) {
    window->sendTouch(1, UITouchPhaseBegan, p);
    Clock::advance(0.05);
    window->sendTouch(1, UITouchPhaseEnded, p);
    Clock::advance(0.5);
    window->layoutIfNeeded();
  }
  void tap(const std::shared_ptr<UIView>& view) {
    ASSERT_TRUE(view && view->window()) << "not on the window";
    window->layoutIfNeeded();
    const CGRect r = view->convertRectToView(view->bounds(), nullptr);
    tapAt({CGRectGetMidX(r), CGRectGetMidY(r)});
  }
  void goBack() {
    nav()->popViewControllerAnimated(true);
    Clock::advance(1);
    window->layoutIfNeeded();
  }
  // The sample rider's state on the server.
  static constexpr const char* kRider = "10001";
  std::vector<zv::sim::Address> riderAddresses() {
    std::vector<zv::sim::Address> list;
    server.withState([&](zv::sim::ServerState& state) { list = state.addresses.of(kRider); });
    return list;
  }
  int64_t riderPoints() {
    int64_t points = -1;
    server.withState([&](zv::sim::ServerState& state) {
      if (auto account = state.accounts.byUid(kRider)) points = account->points;
    });
    return points;
  }
  // A prize the rider won and has not taken: its record id.
  std::string addWin(const std::string& productId, const std::string& title) {
    zv::sim::Win win;
    win.uid = kRider;
    win.product_id = productId;
    win.title = title;
    win.time = Clock::now();
    server.withState([&](zv::sim::ServerState& state) { win = state.wins.add(win); });
    return win.record_id;
  }
  static std::string hudText() { return ProgressHUDOverlay::isVisible() ? ProgressHUDOverlay::status() : ""; }
  static ProgressHUDOverlay::Kind hudKind() {
    return ProgressHUDOverlay::isVisible() ? ProgressHUDOverlay::kind() : ProgressHUDOverlay::Kind::none;
  }
  void shoot(const std::string& name) {
    window->layoutIfNeeded();
    zv::saveScreenshot(name, window);
  }

  std::shared_ptr<WindowDelegate> delegate = std::make_shared<WindowDelegate>();
  std::shared_ptr<UIWindow> window;
  zv::sim::ApiServer server;
};

}  // namespace zv::test
