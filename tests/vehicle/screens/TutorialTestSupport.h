#pragma once

// A key window that belongs to the application delegate, a stack rooted at
// a dashboard, and a simulated vehicle connected over the simulated radio,
// with a rider on it: the tutorials run as on the phone, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSString.h"
#include "platform/host/DesktopHost.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "sim/vehicle/SimulatedRider.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/app/AppWindowTest.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVBLEDevice.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace zv::test {

class TutorialTest : public AppWindowTest {
 protected:
  void SetUp() override {
    UIScreen::mainScreen()->setBoundsAndScale({320, 480}, 2);  // the window's size
    AppWindowTest::SetUp();
    ZVRegisterVehicleScreens();
    dashboard = std::make_shared<ZVMainVC>();
    ZVHelper::setRootVC(dashboard);
    Clock::advance(0.1);
  }

  // Connects to a new vehicle of the line, as the search screen does, and
  // puts a rider beside it.
  void connect(int line) {
    sim::VehicleConfig config;
    config.line = line;
    config.number = 7;
    vehicle = sim::SimulatedVehicle::make(config);
    vehicle->install();
    rider = sim::SimulatedRider::attach(vehicle);
    ASSERT_TRUE(connectListed(*vehicle));
    ASSERT_EQ(gRobotType.load(), line);
  }

  void push(const std::shared_ptr<UIViewController>& screen) {
    nav()->pushViewController(screen, false);
    Clock::advance(0.1);
  }

  // The alert on top, if any.
  std::shared_ptr<UIAlertView> topAlert() {
    auto alerts = UIAlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
  }

  // Reads the vehicle received since the last call; with dashboardToo false
  // the dashboard's own poll (the screen under the tutorials) is left out.
  size_t readsSince(bool dashboardToo = false) {
    size_t reads = 0;
    for (const auto& f : vehicle->receivedFrames()) {
      if (f.command != 1) continue;
      const bool poll = f.index == 31 || f.index == 103 || f.index == 116 || f.index == 71 ||
                        (f.index == 178 && !f.data.empty() && f.data[0] == 20);
      reads += dashboardToo || !poll ? 1 : 0;
    }
    vehicle->clearReceivedFrames();
    return reads;
  }

  void shoot(const std::string& name) { zv::saveScreenshot(name, window); }

  // The dashboard's speed as its digit pictures show it: "12.3".
  std::string speedDigits() {
    auto name = [](const std::shared_ptr<UIImageView>& v) {
      for (int d = 0; d <= 9; ++d) {
        for (const char* f : {"digit_%d", "digit_warn_%d", "digit_white_%d"})
          if (v->image() == UIImage::imageNamed(NSString::stringWithFormat(f, d))) return std::to_string(d);
      }
      return std::string("?");
    };
    return name(dashboard->currentSpeed_l()) + name(dashboard->currentSpeed_r()) + "." +
           name(dashboard->currentSpeedPoint());
  }

  std::shared_ptr<ZVMainVC> dashboard;
  std::shared_ptr<sim::SimulatedVehicle> vehicle;
  std::shared_ptr<sim::SimulatedRider> rider;
};

}  // namespace zv::test
