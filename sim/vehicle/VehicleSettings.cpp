/*
 * Gives the main controller and battery registers their starting values and applies the effects of
 * a write that is already stored. It holds no state of its own: written corrects values in place
 * in the register file, clears command registers and returns the one action left for the vehicle.
 * Both written and the factory reset ask keeps first about registers whose meaning depends on the
 * line.
 */
#include "sim/vehicle/VehicleSettings.h"

#include <algorithm>

namespace zv::sim {

namespace {

bool touches(int from, int end, int reg) { return from <= reg && reg < end; }

constexpr int kTessar = 3;
bool hasColourLight(int line) { return line == 0 || line == 1 || line == kTessar; }

// Battery board registers beyond the serial, version and level.
enum : int { kBmsStatus = 27, kBmsTemperature = 28, kBmsCapacity = 29, kBmsCycles = 30, kBmsCycleTime = 31,
             kBmsProduced = 33 };

}  // namespace

bool VehicleSettings::keeps(int line, int reg) {
  if (reg == kResetSettings || reg == kTransportMode) return !hasColourLight(line);
  if (reg == kSteering || reg == kResponse || reg == kBalance) return line != kTessar;
  return true;
}

void VehicleSettings::fillMain(RegisterFile& main, int line) {
  restoreFactorySettings(main, line);
  main.setWord(kRunState, 1);
  main.setText(kBleName, "", kBleNameBytes);
}

void VehicleSettings::restoreFactorySettings(RegisterFile& main, int line) {
  auto set = [&](int reg, int16_t value) {
    if (keeps(line, reg)) main.setWord(reg, value);
  };
  set(kNormalSpeed, 18000);
  set(kSpeedLimit, 8000);
  set(kTransportMode, 0);
  set(kSteering, 50);
  set(kResponse, 0);
  set(kBalance, 0);
  set(kFootSensor, line == kTessar ? 40 : 1);
  main.setWord(kRideSetting, 60);
  // Bit 5 survives a reset; the other bits are rebuilt, so the word ends as 0x05, or 0x25 if bit 5
  // was set.
  main.setWord(kSettingsWord, static_cast<int16_t>((main.unsignedWord(kSettingsWord) & 0x20) | 0x01 | (1 << 2)));
}

void VehicleSettings::fillBattery(RegisterFile& battery, int index) {
  battery.setWord(kBmsStatus, 0x0001);
  battery.setWord(kBmsTemperature, static_cast<int16_t>(265 + 10 * index));
  battery.setWord(kBmsCapacity, 4400);
  battery.setWord(kBmsCycles, static_cast<int16_t>(37 + index));
  battery.setU32(kBmsCycleTime, 3600u * 52 + 60u * 17);
  // Three numbers packed into one word: 25 * 512 + 6 * 32 + 18 = 13010.
  battery.setWord(kBmsProduced, static_cast<int16_t>(((2025 - 2000) << 9) | (6 << 5) | 18));
}

VehicleSettings::Action VehicleSettings::written(RegisterFile& main, int line, int from, int end) {
  Action action = Action::none;
  auto mine = [&](int reg) { return touches(from, end, reg) && keeps(line, reg); };
  if (touches(from, end, kWorkModeStep)) {
    // Only a locked vehicle takes the step; it toggles normal and assisted riding.
    if (main.word(kWorkModeStep) == 1 && (main.unsignedWord(kStatus) & 1)) {
      main.setWord(kWorkMode, main.word(kWorkMode) == 0 ? 1 : 0);
    }
    main.setWord(kWorkModeStep, 0);
  }
  // Runs before the clamps, so on Bexa a write spanning 155 to 161 with 1 in 155 ends with
  // steering 50, whatever value it carried for 161.
  if (mine(kResetSettings)) {
    if (main.word(kResetSettings) == 1) restoreFactorySettings(main, line);
    main.setWord(kResetSettings, 0);
  }
  if (mine(kTransportMode)) main.setWord(kTransportMode, main.word(kTransportMode) ? 1 : 0);
  if (mine(kSteering)) main.setWord(kSteering, std::clamp<int16_t>(main.word(kSteering), 0, 100));
  if (mine(kResponse)) main.setWord(kResponse, std::clamp<int16_t>(main.word(kResponse), 0, 100));
  if (mine(kBalance)) main.setWord(kBalance, std::clamp<int16_t>(main.word(kBalance), -50, 50));
  if (mine(kFootSensor)) main.setWord(kFootSensor, std::clamp<int16_t>(main.word(kFootSensor), 0, 100));
  // The name fills registers 192 to 201, so a write that overlaps part of it counts as a rename,
  // while one starting at 202 does not.
  if (from < kBleName + kBleNameBytes / 2 && end > kBleName) action = Action::renamed;
  if (touches(from, end, kReboot) && main.word(kReboot) == 1) {
    main.setWord(kReboot, 0);
    updateRunState(main);
    if (main.word(kRunState) != 2) action = Action::reboot;
  }
  // Checked after the reboot, so a write of 1 to both registers returns shutdown. A refused
  // request is cleared too and is not carried out later.
  if (touches(from, end, kShutdown) && main.word(kShutdown) == 1) {
    main.setWord(kShutdown, 0);
    updateRunState(main);
    if (main.word(kRunState) != 2) action = Action::shutdown;
  }
  return action;
}

void VehicleSettings::updateRunState(RegisterFile& main) {
  const bool feetOn = main.unsignedWord(kStatus) & (1 << 6);
  const bool moving = main.word(39) != 0 || main.word(40) != 0;
  main.setWord(kRunState, feetOn || moving ? 2 : 1);
}

}  // namespace zv::sim
