// The sensor page against the simulated vehicles, driven by taps.
#include <gtest/gtest.h>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"
#include "sim/vehicle/SimulatedRider.h"
#include "sim/vehicle/VehicleSettings.h"
#include "tests/vehicle/screens/VehiclePagesTestSupport.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/screens/ZVFirmwareUpdateVC.h"
#include "vehicle/screens/ZVNewHandVC.h"
#include "vehicle/screens/ZVSensorVC.h"

using zv::sim::VehicleSettings;
using zv::test::L;

namespace {

// Opens the sensor page on a connected simulated vehicle, works its switches and sliders with
// touches sent through the window, and compares the labels with the words the vehicle holds. A
// vehicle is connected before the page opens, because its line decides which sections the page
// offers. Gestures and waits move the clock, so request timing, alerts and the lock timer can be
// checked at chosen moments. Received frames show which writes a refused change must not cause.
class Sensor : public zv::test::SettingsScreenTest {
 public:
  std::shared_ptr<ZVSensorVC> openSensor() {
    auto page = std::dynamic_pointer_cast<ZVSensorVC>(ZVScreenMakers::make(ZVScreenKind::Sensor));
    EXPECT_TRUE(page);
    return open(page);
  }
  // The index in sensorGroup serves as the table's section number, so tests name a section instead
  // of fixing a position that differs between vehicles. A missing section records a failure and
  // returns 0, and the test carries on.
  int64_t sectionOf(const std::shared_ptr<ZVSensorVC>& page, ZVSensorVC::Section section) {
    const auto& group = page->sensorGroup();
    for (size_t i = 0; i < group.size(); ++i) {
      if (group[i] == section) return static_cast<int64_t>(i);
    }
    ADD_FAILURE() << "no such section";
    return 0;
  }
  // Drags the slider's thumb to a fraction of its track and lifts.
  void drag(const std::shared_ptr<UISlider>& slider, double to) {
    const CGRect r = slider->convertRectToView(slider->bounds(), nullptr);
    // Fraction of the range at which the thumb now stands: 50 in a range of 0 to 100 gives 0.5.
    // The maximum must differ from the minimum.
    const double from = (slider->value() - slider->minimumValue()) / (slider->maximumValue() - slider->minimumValue());
    const CGFloat thumbX = r.origin.x + 15 + (r.size.width - 30) * from;
    // The target is not clamped, so a test can overshoot. On a slider 230 points wide, 1.3 gives
    // 15 + 200 * 1.3 = 275, which is 45 points past the right edge.
    const CGFloat endX = r.origin.x + 15 + (r.size.width - 30) * to;
    window->sendTouch(1, UITouchPhaseBegan, CGPointMake(thumbX, CGRectGetMidY(r)));
    // Five equal moves; the last one already reaches endX, so lifting there adds no jump.
    for (int i = 1; i <= 5; ++i) {
      Clock::advance(0.02);
      window->sendTouch(1, UITouchPhaseMoved, CGPointMake(thumbX + (endX - thumbX) * i / 5, CGRectGetMidY(r)));
    }
    window->sendTouch(1, UITouchPhaseEnded, CGPointMake(endX, CGRectGetMidY(r)));
    Clock::advance(0.3);
  }
};

TEST_F(Sensor, ReadsBothBlocksHalfASecondApartAndShowsWhatTheVehicleHolds) {
  connectVehicle(0);
  vehicle->mainBoard().setWord(VehicleSettings::kBalance, -12);
  vehicle->clearReceivedFrames();
  // Pushed here rather than through openSensor, so that the waits below count from the push: at
  // 0.45 s only the first block has been asked for, at 1.05 s the second as well.
  auto page = std::dynamic_pointer_cast<ZVSensorVC>(ZVScreenMakers::make(ZVScreenKind::Sensor));
  nav()->pushViewController(page, true);
  Clock::advance(0.45);
  const uint8_t main = vehicle->line().mainBoard;
  EXPECT_EQ(reads(main, 0xA1, 8), 1);
  EXPECT_EQ(reads(main, 0xA2, 4), 0);
  Clock::advance(0.6);
  EXPECT_EQ(reads(main, 0xA2, 4), 1);
  EXPECT_EQ(page->sensorGroup().size(), 4u);
  EXPECT_EQ(page->tableView()->numberOfSections(), 4);
  EXPECT_TRUE(page->steeringsSensorSwitch()->isOn());
  EXPECT_FALSE(page->sorftandhardSwitch()->isOn());
  EXPECT_EQ(page->steeringSensorValueLabel()->text(), "50");
  // The word counts tenths of a degree: -12 reads as -1.2°, and the 50 written in the next test as
  // 5.0°.
  EXPECT_EQ(page->blanceValueLabel()->text(), "-1.2°");
  EXPECT_EQ(page->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).size.height, 65);
  shoot("sensor-keld");
}

TEST_F(Sensor, SwitchesAndSlidersWriteWhatTheRiderSets) {
  connectVehicle(1);
  auto page = openSensor();
  cell(page->tableView(), NSIndexPath::indexPathForRow(0, sectionOf(page, ZVSensorVC::kSteering)));
  tap(page->steeringsSensorSwitch());
  EXPECT_EQ(vehicleWord(VehicleSettings::kSteering), 0);
  EXPECT_EQ(page->steeringSensorValueLabel()->text(), L("s_off"));

  cell(page->tableView(), NSIndexPath::indexPathForRow(0, sectionOf(page, ZVSensorVC::kResponse)));
  tap(page->sorftandhardSwitch());
  // The switch stands for a number rather than a flag: turned on, it leaves 50 in the register,
  // not 1.
  EXPECT_EQ(vehicleWord(VehicleSettings::kResponse), 50);

  cell(page->tableView(), NSIndexPath::indexPathForRow(0, sectionOf(page, ZVSensorVC::kBalance)));
  drag(page->blanceSlider(), 1.3);  // past the end: the maximum
  EXPECT_EQ(vehicleWord(VehicleSettings::kBalance), 50);
  EXPECT_EQ(page->blanceValueLabel()->text(), "5.0°");
  // The long drag to the right must move the slider only and not take the rider off the page.
  EXPECT_EQ(nav()->topViewController(), page);
}

TEST_F(Sensor, TheTessarOffersTheFootSensorAndLeavesItsHandleRegistersAlone) {
  connectVehicle(3);
  auto page = openSensor();
  // Fatal on a mismatch, because the next line indexes the group.
  ASSERT_EQ(page->sensorGroup().size(), 2u);
  EXPECT_EQ(page->sensorGroup()[0], ZVSensorVC::kFootSensor);
  EXPECT_EQ(page->footSensorValueLabel()->text(), "40");
  cell(page->tableView(), NSIndexPath::indexPathForRow(0, 0));
  drag(page->footSensorSlider(), -0.3);  // past the start: off
  EXPECT_EQ(vehicleWord(VehicleSettings::kFootSensor), 0);
  EXPECT_EQ(page->footSensorValueLabel()->text(), L("s_off"));
  for (int reg : {0xA1, 0xA2, 0xA3}) EXPECT_TRUE(writes(static_cast<uint8_t>(reg)).empty()) << reg;
  shoot("sensor-tessar");
}

TEST_F(Sensor, NoChangeWhileSomeoneStandsOnItAndAFirstRiderIsOfferedTheTutorial) {
  connectVehicle(0);
  auto rider = zv::sim::SimulatedRider::attach(vehicle);
  rider->standOn();
  auto page = openSensor();
  cell(page->tableView(), NSIndexPath::indexPathForRow(0, 0));
  tap(page->steeringsSensorSwitch());
  EXPECT_EQ(topAlert()->message(), L("s_sensor_getOffFirst"));
  EXPECT_TRUE(page->steeringsSensorSwitch()->isOn());  // the vehicle's state shows again
  answer("Sure");
  EXPECT_TRUE(writes(VehicleSettings::kSteering).empty());

  rider->stepOff();
  // Sets bit 8 and keeps the others: 0x0003 would become 0x0103. Only the vehicle changes here, so
  // the read and the wait that follow let the app learn of it before the next tap.
  vehicle->mainBoard().setWord(178, static_cast<int16_t>(vehicle->mainBoard().word(178) | (1 << 8)));
  ZVRobotAdaptor::readCmd();
  Clock::advance(0.3);
  tap(page->steeringsSensorSwitch());
  EXPECT_EQ(topAlert()->message(), L("s_sensor_newhandTip"));
  answer("Sure");
  Clock::advance(0.5);
  EXPECT_TRUE(std::dynamic_pointer_cast<ZVNewHandVC>(nav()->topViewController()));
  EXPECT_TRUE(writes(VehicleSettings::kSteering).empty());
}

TEST_F(Sensor, OldFirmwareOffersTheUpdateAndDecliningRestoresTheSwitch) {
  connectVehicle(0);
  // Puts the old version into the app's own copy of the registers, not into the vehicle. It has to
  // be there before the tap that is judged by it.
  ZVCmdMap.set(0x1A, 0x0105);
  auto page = openSensor();
  cell(page->tableView(), NSIndexPath::indexPathForRow(0, 0));
  tap(page->steeringsSensorSwitch());
  EXPECT_EQ(topAlert()->message(), L("s_sensor_needUpdate"));
  answer("Cancel");
  EXPECT_TRUE(page->steeringsSensorSwitch()->isOn());
  tap(page->steeringsSensorSwitch());
  answer("Sure");
  Clock::advance(0.6);
  EXPECT_TRUE(std::dynamic_pointer_cast<ZVFirmwareUpdateVC>(nav()->topViewController()));
  EXPECT_TRUE(writes(VehicleSettings::kSteering).empty());
}

TEST_F(Sensor, WorkModeStepAndLeavingStopsTheLockTimerAndEveryRead) {
  connectVehicle(0);
  auto page = openSensor();
  const int64_t section = sectionOf(page, ZVSensorVC::kWorkMode);
  tapRow(page->tableView(), NSIndexPath::indexPathForRow(0, section));
  answer("Sure");
  Clock::advance(1.2);
  // One question only: the timer has stopped by the time it is shown, so it cannot ask again.
  EXPECT_EQ(alertCount(), 1u);
  EXPECT_FALSE(page->timer());
  answer("Sure");
  EXPECT_EQ(writes(VehicleSettings::kWorkModeStep), std::vector<int>{1});
  Clock::advance(2.1);
  EXPECT_FALSE(vehicleLocked());

  // Locked and waiting when the rider leaves: the timer stops with the page.
  vehicle->setSilent(true);
  // With the vehicle silent, no reply can tell the page that the lock has taken hold, so the timer
  // is still running when the rider goes back.
  tapRow(page->tableView(), NSIndexPath::indexPathForRow(0, section));
  answer("Sure");
  EXPECT_TRUE(page->timer());
  back();
  EXPECT_FALSE(page->timer());
  vehicle->setSilent(false);
  // Cleared only after the page has gone, so a read counted below was sent after leaving.
  vehicle->clearReceivedFrames();
  Clock::advance(5);
  EXPECT_EQ(anyReads(), 0);
  EXPECT_EQ(alertCount(), 0u);
}

}  // namespace
