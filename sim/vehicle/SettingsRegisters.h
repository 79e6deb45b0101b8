#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/NSTimer.h"
#include "sim/vehicle/RegisterFile.h"

namespace zv::sim {

// The main controller's registers of the rider's settings pages: sounds and
// alarm (0x80 to 0x88), the three lights (0x90 to 0x99), the colour light
// and its style (0x9A to 0x9E) and, on the Tessar, the handle mode and the
// handle calibration (0xA0 to 0xA3). docs/vehicle-protocol.md has the map.
// A write the vehicle would not take is put back; the calibration moves from
// step to step on the clock, as the vehicle measures.
class SettingsRegisters {
 public:
  enum : int {
    kSoundBlock = 0x80,
    kSoundCode = 0x81,  // 0x81 to 0x84: seven digits as bytes, then 0
    kPowerVolume = 0x85,
    kSoundMode = 0x86,
    kTipVolume = 0x87,
    kAlarm = 0x88,  // 0 on, else off
    kForwardLight = 0x90,  // on, brightness, mode
    kHandleLight = 0x93,
    kSplashGuardLight = 0x96,
    kLightFrequency = 0x99,  // flashes a second, 1 to 4
    kColourHue = 0x9A,       // degrees 0 to 359
    kColourSatValue = 0x9B,  // saturation low byte, brightness high byte
    kColourLightOn = 0x9C,
    kColourLightMode = 0x9D,
    kLightStyle = 0x9E,
    kHandleMode = 0xA0,         // 0 riding, 1 carrying
    kCalibrationCommand = 0xA1,  // 1 start, 2 next step, 3 save, 0 abandon
    kCalibrationState = 0xA2,
    kCalibrationCount = 0xA3,  // calibrations saved
  };
  // What the calibration is doing (register 0xA2).
  enum CalibrationState : int16_t {
    kIdle = 0,
    kMeasuringFirst = 1,
    kFirstDone = 2,
    kMeasuringSecond = 3,
    kSecondDone = 4,
    kRefused = 5,  // asked while the vehicle was not locked
  };
  static constexpr int kVolumeMax = 10;
  static constexpr int kBrightnessMax = 100;
  static constexpr int kStyleCount = 6;
  static constexpr NSTimeInterval kMeasuringTime = 1.5;

  ~SettingsRegisters();

  // The values a vehicle of the line leaves the factory with.
  void fill(RegisterFile& main, int line);
  // After words [first, end) were stored in the main controller; `before`
  // holds the registers as they were.
  void written(RegisterFile& main, const RegisterFile& before, int first, int end);
  // The link went: a calibration under way is abandoned.
  void linkLost(RegisterFile& main);

 private:
  void calibrationCommand(RegisterFile& main, int16_t command);
  void measure(RegisterFile& main, CalibrationState measuring, CalibrationState done);
  void stopTimer();

  int line_ = 0;
  std::shared_ptr<NSTimer> timer_;
};

}  // namespace zv::sim
