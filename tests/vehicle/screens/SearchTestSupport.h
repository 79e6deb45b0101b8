#pragma once

// The search screen as the root of the app's stack in a key window, the
// stand-in API server, and simulated vehicles on the simulated radio: the
// screen is driven by taps through the window on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/ZVHttpRequest.h"
#include "account/ZVLoginModel.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/host/DesktopHost.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/server/ApiServer.h"
#include "sim/vehicle/DefaultVehicles.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/app/AppWindowTest.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVBLEDevice.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace zv::test {

class DashboardStandIn : public ZVBaseVC {};

class SearchTest : public AppWindowTest {
 protected:
  void SetUp() override {
    UIScreen::mainScreen()->setBoundsAndScale({320, 480}, 2);
    AppWindowTest::SetUp();
    ZVRegisterVehicleScreens();
    // The dashboard's own prompts after a connection are its tests' business:
    // here a plain screen takes its place.
    ZVScreenMakers::registerScreen<DashboardStandIn>(ZVScreenKind::Dashboard);
    ASSERT_TRUE(server.start());
    zv::setAPIBaseAddress(server.baseAddress());
    signIn();
    // Asked today already: the once-a-day upgrade question stays away
    // unless a test wants it.
    NSUserDefaults::standardUserDefaults()->setObject(
        NSString::stringWithFormat("%f", NSDate().timeIntervalSinceReferenceDate()), "currentTime");
  }

  // The stored user with a session, as after a login: "zv_uid" is set and
  // the unread poll and the upgrade question are answered.
  void signIn() {
    bool done = false;
    ZVHttpRequest().loginWithUsername(
        "sample_rider", "ride-along-1", [&](const std::shared_ptr<ZVLoginModel>&) { done = true; },
        [&](const NSError&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey("zv_uid").is_null());
    server.clearReceivedRequests();
  }

  // One vehicle of each line, RSSI -45 (line 0) down to -85 (line 4).
  void installVehicles() { vehicles = sim::installDefaultVehicles(); }

  std::shared_ptr<sim::SimulatedVehicle> vehicleOfLine(int line) {
    for (const auto& v : vehicles) {
      if (v->config().line == line) return v;
    }
    return nullptr;
  }

  // The search screen as the root of a new stack, as the app installs it.
  void open() {
    screen = std::make_shared<ZVSearchDeviceVC>();
    ZVHelper::setRootVC(screen);
    Clock::advance(0.1);
  }

  // A finger taps a point of the window.
  void tapAt(CGPoint p) {
    window->sendTouch(1, UITouchPhaseBegan, p);
    Clock::advance(0.05);
    window->sendTouch(1, UITouchPhaseEnded, p);
  }

  // A finger taps the middle of the view as the rider sees it.
  void tap(const std::shared_ptr<UIView>& view) {
    ASSERT_TRUE(view && view->window()) << "not on the window";
    const CGRect r = view->convertRectToView(view->bounds(), nullptr);
    tapAt(CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)));
  }

  // The search button, then its 1.0 s animation.
  void search() {
    tap(screen->ZVBtnSearch());
    Clock::advance(1.1);
  }

  // Searches and lets the scan run to its end and the list move up.
  void searchToTheEnd() {
    search();
    Clock::advance(9.0);
  }

  int rowOf(const std::shared_ptr<sim::SimulatedVehicle>& vehicle) {
    const auto& list = *screen->peripheralArray();
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->identifier() == vehicle->identifier()) return static_cast<int>(i);
    }
    return -1;
  }

  std::shared_ptr<UITableViewCell> cellAt(int row) {
    return screen->ZVSearchTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
  }

  // Taps the vehicle's row and lets the connection come up (or fail).
  void tapRowOf(const std::shared_ptr<sim::SimulatedVehicle>& vehicle, NSTimeInterval wait = 2.0) {
    const int row = rowOf(vehicle);
    ASSERT_GE(row, 0) << vehicle->name() << " is not listed";
    tap(cellAt(row));
    Clock::advance(wait);
  }

  // Types on the desktop keyboard into the first responder.
  void type(const std::string& text) {
    for (char c : text) window->sendKeyPress(UIKeyPress{c, std::string(1, c)});
  }

  std::shared_ptr<UIAlertView> topAlert() {
    auto alerts = UIAlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
  }

  // Taps the alert's button with this title and lets it fade.
  void tapAlertButton(const std::string& title) {
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    for (int64_t i = 0; i < alert->numberOfButtons(); ++i) {
      if (alert->buttonTitleAtIndex(i) == title) {
        alert->tapButtonAtIndex(i);
        Clock::advance(UIAlertView::kFadeDuration + 0.05);
        return;
      }
    }
    FAIL() << "no button " << title;
  }

  std::shared_ptr<UIViewController> top() { return nav() ? nav()->topViewController() : nullptr; }

  void shoot(const std::string& name) { zv::saveScreenshot(name, window); }

  static bool waitFor(const std::function<bool()>& pred, double realSeconds = 30.0) {
    return NSRunLoop::mainRunLoop()->runUntil(pred, realSeconds);
  }

  sim::ApiServer server;
  std::vector<std::shared_ptr<sim::SimulatedVehicle>> vehicles;
  std::shared_ptr<ZVSearchDeviceVC> screen;
};

}  // namespace zv::test
