// The firmware catalogue as a rider's app asks for it: from the dashboard
// after a connection and from the firmware screen, on every line, with each
// board's version word as the vehicle holds it; and an update offered and
// done on a Bexa.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NSRunLoop.h"
#include "sim/server/FirmwareCatalogue.h"
#include "tests/vehicle/screens/RiderTestSupport.h"
#include "vehicle/link/FirmwareBoards.h"
#include "vehicle/screens/ZVFirmwareCheckModel.h"
#include "vehicle/screens/ZVFirmwareUpdateVC.h"

namespace zv::test {
namespace {

using Row = ZVRobotAdaptor::MoreRow;
using State = ZVFirmwareUpdateVC::State;

class RiderFirmwareTest : public RiderTest {
 protected:
  // The request's version fields and the main controller's register each
  // is read from, by line.
  struct Field {
    const char* name;
    int reg;
  };
  static std::vector<Field> fieldsOfLine(int line) {
    std::vector<Field> fields = {{"ctrl", 0x1A}, {"ble", 0x68}, {"ahrs", 0x67}, {"driv", 0x66}, {"dash", 0x68}};
    if (line == 2 || line == 4) fields.push_back({"bms", 0x67});
    if (line == 3) fields.insert(fields.end(), {{"bms", 0x66}, {"bms1", 0x67}});
    return fields;
  }

  // The last catalogue request carries each board's word as the vehicle holds it.
  void expectVehiclesVersions(int line) {
    auto request = server.lastRequest("VersionCheck/check");
    ASSERT_TRUE(request) << "no catalogue request";
    auto vehicle = vehicleOfLine(line);
    for (const auto& f : fieldsOfLine(line)) {
      const int word = vehicle->mainBoard().unsignedWord(f.reg) & 0x0FFF;
      ASSERT_NE(word, 0);
      EXPECT_EQ(request->field(f.name), std::to_string(word)) << f.name;
    }
  }

  bool waitForCatalogueRequest() {
    Clock::advance(1.2);  // the versions read from the vehicle first
    return NSRunLoop::mainRunLoop()->runUntil([&] { return server.lastRequest("VersionCheck/check").has_value(); }, 30);
  }
};

class RiderFirmware : public RiderFirmwareTest, public testing::WithParamInterface<int> {};

TEST_P(RiderFirmware, TheDashboardsCheckCarriesTheVersionsTheVehicleHolds) {
  const int line = GetParam();
  ASSERT_TRUE(rideOn(line));
  settleDashboard();
  expectVehiclesVersions(line);
}

// On a vehicle's first use the dashboard offers the tutorial instead of
// checking: the firmware screen then reads the versions itself.
TEST_P(RiderFirmware, TheFirmwareScreenReadsTheVersionsItself) {
  const int line = GetParam();
  auto& main = vehicleOfLine(line)->mainBoard();
  main.setWord(178, static_cast<int16_t>(main.unsignedWord(178) | 1 << 8));
  ASSERT_TRUE(rideOn(line));
  settleDashboard();
  ASSERT_FALSE(server.lastRequest("VersionCheck/check"));
  openFromMenu(Row::Update);
  auto screen = std::dynamic_pointer_cast<ZVFirmwareUpdateVC>(top());
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitForCatalogueRequest());
  expectVehiclesVersions(line);
}

INSTANTIATE_TEST_SUITE_P(EveryLine, RiderFirmware, testing::Values(0, 1, 2, 3, 4));

using RiderFirmwareUpdate = RiderFirmwareTest;

// The dashboard's offer, the screen's own offer listing the boards, and the
// update to its end: the Bexa's driver board among them.
TEST_F(RiderFirmwareUpdate, ABexaIsOfferedItsNewerFirmwareAndUpdated) {
  auto bexa = vehicleOfLine(2);
  ASSERT_TRUE(rideOn(2));
  settleDashboard(false);
  // The pairing-code invitation comes first, the offer once it is answered.
  ASSERT_TRUE(alertWith(NSLocalizedString("s_conn_tip")));
  tapAlertButton(NSLocalizedString("Cancel"));
  Clock::advance(0.5);
  ASSERT_TRUE(alertWith(NSLocalizedString("s_is_up")) || alertWith(NSLocalizedString("s_is_up2")))
      << "no firmware offer on the dashboard";
  tapAlertButton(NSLocalizedString("Sure"));
  auto screen = std::dynamic_pointer_cast<ZVFirmwareUpdateVC>(top());
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitForCatalogueRequest());
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return screen->state() != State::checking; }, 30));
  Clock::advance(0.5);
  ASSERT_EQ(screen->state(), State::offering);
  const auto planned = screen->versionModel()->plannedChannels();
  EXPECT_NE(std::find(planned.begin(), planned.end(), firmware::kDriv), planned.end()) << "the driver board";
  EXPECT_NE(screen->alertView()->message().find("V1.1.2 → V1.1.3"), std::string::npos) << screen->alertView()->message();
  shoot("rider-firmware-offer");

  const auto offered = screen->versionModel();
  tapAlertButton(NSLocalizedString("UpdateNow"));
  Clock::advance(1.2);  // the versions read again
  // The catalogue with the images, in real time, before the clock runs on.
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return screen->versionModel() != offered; }, 30));
  for (int i = 0; i < 3000 && screen->state() == State::updating; ++i) Clock::advance(0.1);
  EXPECT_EQ(screen->state(), State::finished);
  for (const auto& board : firmware::boardsOfLine(2)) {
    const auto release = server.firmwareCatalogue().release(2, firmware::keyOfChannel(board.channel));
    ASSERT_TRUE(release);
    EXPECT_EQ(bexa->mainBoard().unsignedWord(board.versionRegister), release->official)
        << firmware::keyOfChannel(board.channel);
  }
  shoot("rider-firmware-done");
}

}  // namespace
}  // namespace zv::test
