/*
 * Writes settings words to simulated vehicles over their link and checks what the main board's
 * registers hold afterwards. One test runs a table of values inside and outside each range; the
 * other walks handle calibration through its states, including attempts out of turn and attempts
 * broken off. Both send command 3 frames and then advance the virtual clock, because a write takes
 * link time to reach the register.
 */
#include <gtest/gtest.h>

#include "sim/vehicle/SettingsRegisters.h"
#include "tests/sim/vehicle/VehicleTestApp.h"

using namespace zv::test;
using R = zv::sim::SettingsRegisters;

namespace {

// Low byte first: 359 (0x167) becomes 67 01, and -1 becomes FF FF, so a negative value travels as
// a 16-bit two's complement word.
Bytes word(int v) { return {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)}; }

}  // namespace

TEST_F(VehicleTest, SettingsRegistersTakeValuesInRangeAndKeepTheirOwnOtherwise) {
  struct Case {
    int line;
    int reg;
    int value;
    int kept;  // what the register holds afterwards
  };
  // Since each row gets a new vehicle, a refused value leaves the register's starting one: 100 is
  // taken for kForwardLight + 1, while 101 leaves 80.
  const std::vector<Case> cases = {
      {0, R::kPowerVolume, 9, 9},        {0, R::kPowerVolume, 11, 6},   {0, R::kTipVolume, -1, 5},
      {0, R::kSoundMode, 2, 2},          {0, R::kSoundMode, 3, 0},      {0, R::kAlarm, 7, 1},
      {0, R::kAlarm, 0, 0},              {4, R::kForwardLight + 1, 100, 100},
      {4, R::kForwardLight + 1, 101, 80}, {4, R::kHandleLight + 2, 1, 1}, {4, R::kHandleLight + 2, 2, 0},
      {2, R::kSplashGuardLight + 2, 2, 2}, {2, R::kLightFrequency, 4, 4}, {2, R::kLightFrequency, 0, 2},
      {1, R::kColourHue, 359, 359},      {1, R::kColourHue, 360, 190},  {1, R::kLightStyle, 5, 5},
      {1, R::kLightStyle, 6, 0},         {3, R::kColourLightMode, 2, 2}, {3, R::kHandleMode, 1, 1},
      {3, R::kHandleMode, 2, 0},         {3, R::kCalibrationCount, 9, 0}, {3, R::kCalibrationState, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << " register " << c.reg << " = " << c.value);
    app = std::make_shared<App>();  // a fresh phone for each vehicle
    app->start();
    auto vehicle = vehicleOf(c.line);
    app->connect(vehicle);
    app->send(vehicle->line().mainBoard, 3, static_cast<uint8_t>(c.reg), word(c.value));
    Clock::advance(0.1);
    EXPECT_EQ(vehicle->mainBoard().word(c.reg), c.kept);
    vehicle->uninstall();
  }
}

TEST_F(VehicleTest, HandleCalibrationMovesThroughItsStepsOnlyWhileLocked) {
  auto vehicle = vehicleOf(3);
  app->connect(vehicle);
  auto& main = vehicle->mainBoard();
  const uint8_t board = vehicle->line().mainBoard;
  auto state = [&] { return main.word(R::kCalibrationState); };

  app->send(board, 3, R::kCalibrationCommand, word(1));
  Clock::advance(0.1);
  EXPECT_EQ(state(), R::kRefused);  // not locked

  // Register 112 is the lock. It goes out ahead of the command because the same command was
  // refused a moment ago on the unlocked vehicle.
  app->send(board, 3, 112, word(1));
  app->send(board, 3, R::kCalibrationCommand, word(1));
  Clock::advance(0.1);
  EXPECT_EQ(state(), R::kMeasuringFirst);
  app->send(board, 3, R::kCalibrationCommand, word(2));  // too early: still measuring
  // The measurement began during the 0.1 s above, so one more kMeasuringTime is enough to end it.
  // Reaching kFirstDone and staying there shows that the early command 2 was dropped, not queued.
  Clock::advance(R::kMeasuringTime);
  EXPECT_EQ(state(), R::kFirstDone);
  app->send(board, 3, R::kCalibrationCommand, word(3));  // nothing to save yet
  Clock::advance(0.1);
  EXPECT_EQ(state(), R::kFirstDone);
  app->send(board, 3, R::kCalibrationCommand, word(2));
  Clock::advance(0.1);
  EXPECT_EQ(state(), R::kMeasuringSecond);
  Clock::advance(R::kMeasuringTime);
  EXPECT_EQ(state(), R::kSecondDone);
  app->send(board, 3, R::kCalibrationCommand, word(3));
  Clock::advance(0.1);
  EXPECT_EQ(state(), R::kIdle);
  EXPECT_EQ(main.word(R::kCalibrationCount), 1);

  // Abandoned half-way by unlocking, or by the link going: nothing saved.
  app->send(board, 3, R::kCalibrationCommand, word(1));
  Clock::advance(0.1);
  app->send(board, 3, 112, word(0));
  // Waits longer than a whole measurement, so one still running after the unlock would show up as
  // kFirstDone.
  Clock::advance(R::kMeasuringTime + 0.1);
  EXPECT_EQ(state(), R::kIdle);
  app->send(board, 3, 112, word(1));
  app->send(board, 3, R::kCalibrationCommand, word(1));
  Clock::advance(0.1);
  vehicle->dropLink();
  Clock::advance(R::kMeasuringTime + 0.1);
  EXPECT_EQ(state(), R::kIdle);
  EXPECT_EQ(main.word(R::kCalibrationCount), 1);
}
