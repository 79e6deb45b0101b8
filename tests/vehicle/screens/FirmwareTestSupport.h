#pragma once

// A simulated vehicle connected through the app's link and the stand-in API
// server with its firmware catalogue, for the firmware model and screen tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/uikit/UIScreen.h"
#include "sim/server/ApiServer.h"
#include "sim/server/FirmwareCatalogue.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/app/AppWindowTest.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVBLEDevice.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVFirmwareCheckModel.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace zv::test {

inline bool waitFor(const std::function<bool()>& pred, double realSeconds = 30.0) {
  return NSRunLoop::mainRunLoop()->runUntil(pred, realSeconds);
}

class FirmwareFixture {
 public:
  FirmwareFixture() {
    EXPECT_TRUE(server.start());
    zv::setAPIBaseAddress(server.baseAddress());
    manager = BLEComunicationManager::sharedManager();
  }

  // A vehicle of the line in range, connected as the search screen does it.
  std::shared_ptr<zv::sim::SimulatedVehicle> connectVehicle(int line, int number = 1) {
    zv::sim::VehicleConfig config;
    config.line = line;
    config.number = number;
    config.module = line % 2 ? zv::sim::SerialModule::nordicUart : zv::sim::SerialModule::ffe0;
    auto v = zv::sim::SimulatedVehicle::make(config);
    v->install();
    vehicle = v;
    connect();
    return v;
  }

  void connect() { ASSERT_TRUE(connectListed(*vehicle)); }

  // The catalogue as the update screen asks for it: the boards' versions
  // read from the vehicle, then the request.
  std::shared_ptr<ZVFirmwareCheckModel> check(bool download, bool backToOfficial = false) {
    bool read = false;
    ZVRobotAdaptor::readBoardVersions([&] { read = true; });
    for (int i = 0; i < 20 && !read; ++i) Clock::advance(0.1);
    EXPECT_TRUE(read);
    std::shared_ptr<ZVFirmwareCheckModel> model;
    bool done = false;
    ZVHttpRequest request;
    request.checkFirmwareWithType(
        static_cast<uint64_t>(gRobotType.load()), backToOfficial, download,
        [&](const std::shared_ptr<ZVFirmwareCheckModel>& m) {
          model = m;
          done = true;
        },
        [&](const NSError&) { done = true; });
    EXPECT_TRUE(waitFor([&] { return done; }));
    return model;
  }

  // The vehicle's own lock bit.
  bool vehicleLocked() { return vehicle->mainBoard().word(178) & 1; }

  zv::sim::ApiServer server;
  std::shared_ptr<BLEComunicationManager> manager;
  std::shared_ptr<zv::sim::SimulatedVehicle> vehicle;
};

// The fixture on a 375 x 667 phone whose stack is rooted at a dashboard, for
// the screens the dashboard opens.
class OverDashboardTest : public FirmwareFixture, public AppWindowTest {
 protected:
  void SetUp() override {
    UIScreen::mainScreen()->setBoundsAndScale({375, 667}, 2);
    window->setFrame(UIScreen::mainScreen()->bounds());
    AppWindowTest::SetUp();
    ZVRegisterVehicleScreens();
    ZVHelper::setRootVC(std::make_shared<ZVMainVC>());
    Clock::advance(0.1);
  }
};

}  // namespace zv::test
