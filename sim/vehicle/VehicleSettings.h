#pragma once

#include <cstdint>

#include "platform/foundation/NSDate.h"
#include "sim/vehicle/RegisterFile.h"
#include "vehicle/link/VehicleLines.h"

namespace zv::sim {

// The registers a simulated vehicle keeps for the app's speed, riding,
// sensor, other-settings and information pages (docs/vehicle-protocol.md,
// "Registers of the speed, riding, sensor and other settings"): their
// starting values, what a write to them does, and the state word 179 that
// refuses a reboot or a shutdown while someone stands on the vehicle.
// Registers that SettingsRegisters keeps on a line (the colour light's 0x9B
// and 0x9D, the Tessar's handle calibration 0xA0 to 0xA3) are left to it.
class VehicleSettings {
 public:
  // Main controller registers.
  static constexpr int kNormalSpeed = vehicle::kNormalSpeedRegister;  // 0x73: normal-mode top speed, m/h
  static constexpr int kSpeedLimit = vehicle::kSpeedLimitRegister;   // 0x74: limit-mode top speed, m/h
  static constexpr int kLimitMode = vehicle::kLimitModeRegister;     // 0x76: speed-limit mode flag
  static constexpr int kWorkModeStep = 117;   // 0x75: write 1 (locked) to switch the work mode
  static constexpr int kReboot = 120;         // 0x78
  static constexpr int kShutdown = 121;       // 0x79
  static constexpr int kResetSettings = 155;  // 0x9B (Bexa, Pivlo): factory settings
  static constexpr int kTransportMode = 157;  // 0x9D (Bexa, Pivlo)
  static constexpr int kSteering = 161;       // 0xA1 (not Tessar): steering sensitivity, 0 off, 1..100
  static constexpr int kResponse = 162;       // 0xA2 (not Tessar): soft/hard response, 0 standard, 1..100
  static constexpr int kBalance = 163;        // 0xA3 (not Tessar): balance point, 0.1 degree, -50..50
  static constexpr int kFootSensor = 164;     // 0xA4: foot sensor, 0 off, 1..100
  static constexpr int kRunState = 179;       // 0xB3: 2 while someone stands on the vehicle
  static constexpr int kBleName = 192;        // 0xC0 to 0xC9: the Bluetooth name, 20 bytes
  static constexpr int kRideSetting = 210;    // 0xD2: ride mode (bits 8-9), ride feel 0..100 (low byte)
  static constexpr int kSettingsWord = 211;   // 0xD3: bit 0 foot-sensor option, 1 back fast, 2-3 ride feel
  static constexpr int kWorkMode = 31;
  static constexpr int kStatus = 178;

  static constexpr int kBleNameBytes = 20;
  // How long a vehicle told to reboot stays silent before it advertises again.
  static constexpr NSTimeInterval kRebootTime = 3.0;
  // A shutdown takes this long after the first write, so its second write still arrives.
  static constexpr NSTimeInterval kShutdownDelay = 0.5;

  // Starting values of the main controller and the battery boards.
  static void fillMain(RegisterFile& main, int line);
  static void fillBattery(RegisterFile& battery, int index);
  // The factory settings (also what register 155 restores).
  static void restoreFactorySettings(RegisterFile& main, int line);
  // Whether the line keeps the register for these pages (see above).
  static bool keeps(int line, int reg);

  // What the vehicle must do after a write to the main controller.
  enum class Action { none, reboot, shutdown, renamed };
  // Applies the write of registers [from, end) that is already stored.
  static Action written(RegisterFile& main, int line, int from, int end);
  // The run state as the vehicle reports it now: 2 with someone on it
  // (feet on, or wheels turning), else 1.
  static void updateRunState(RegisterFile& main);
};

}  // namespace zv::sim
