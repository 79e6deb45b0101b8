/*
 * Gives the sound, light and calibration registers their starting values and polices later writes
 * to them. After a write, written compares the registers with their state before it and puts back
 * values out of range. On the kTessar line it also runs the handle calibration, a state machine
 * kept in the registers: commands start each measurement and a timer completes it. fill must come
 * first, because it sets the line that the other methods go by.
 */
#include "sim/vehicle/SettingsRegisters.h"

#include <algorithm>

namespace zv::sim {

namespace {

constexpr int kLock = 112;
constexpr int kStatus = 178;
constexpr int kTessar = 3;
constexpr int kPivlo = 4;

bool touches(int first, int end, int reg) { return first <= reg && reg < end; }

// Puts a register back unless the written value passes.
template <class Valid>
void keepIf(RegisterFile& main, const RegisterFile& before, int first, int end, int reg, Valid valid) {
  // Each register is judged alone, so one bad value in a longer write does not undo the rest.
  if (touches(first, end, reg) && !valid(main.word(reg))) main.setWord(reg, before.word(reg));
}

}  // namespace

// The timer's callback holds a raw pointer to the registers, so it must not fire after this object
// is gone.
SettingsRegisters::~SettingsRegisters() { stopTimer(); }

void SettingsRegisters::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void SettingsRegisters::fill(RegisterFile& main, int line) {
  line_ = line;
  main.setWord(kSoundBlock, 1);
  const uint8_t code[8] = {1, 2, 3, 4, 5, 6, 7, 0};
  // Two bytes a register, low byte first: the first register reads 0x0201 and the fourth 0x0007.
  main.writeBytes(kSoundCode, code, sizeof code);
  main.setWord(kPowerVolume, 6);
  main.setWord(kSoundMode, 0);
  main.setWord(kTipVolume, 5);
  main.setWord(kAlarm, 0);
  // Each light has three registers in a row: on or off, brightness and mode, with the limits that
  // written applies.
  for (int light : {kForwardLight, kHandleLight, kSplashGuardLight}) {
    main.setWord(light, 1);
    main.setWord(light + 1, 80);
    main.setWord(light + 2, 0);
  }
  main.setWord(kLightFrequency, 2);
  main.setWord(kColourHue, 190);
  main.setWord(kColourSatValue, static_cast<int16_t>(255 | (255 << 8)));
  main.setWord(kColourLightOn, 1);
  main.setWord(kColourLightMode, 0);
  main.setWord(kLightStyle, 0);
  if (line == kTessar) {
    main.setWord(kHandleMode, 0);
    main.setWord(kCalibrationCommand, 0);
    main.setWord(kCalibrationState, kIdle);
    main.setWord(kCalibrationCount, 0);
  }
}

void SettingsRegisters::written(RegisterFile& main, const RegisterFile& before, int first, int end) {
  auto within = [](int lo, int hi) { return [lo, hi](int16_t v) { return v >= lo && v <= hi; }; };
  // The highest mode is one less: 1 on the kPivlo line, 2 on the others.
  const int modes = line_ == kPivlo ? 2 : 3;  // the scooter's lights do not breathe
  keepIf(main, before, first, end, kPowerVolume, within(0, kVolumeMax));
  keepIf(main, before, first, end, kTipVolume, within(0, kVolumeMax));
  keepIf(main, before, first, end, kSoundMode, within(0, 2));
  // Any value but 0 counts as on and is stored as 1, where the other settings would get their old
  // value back.
  if (touches(first, end, kAlarm) && main.word(kAlarm) != 0) main.setWord(kAlarm, 1);
  for (int light : {kForwardLight, kHandleLight, kSplashGuardLight}) {
    keepIf(main, before, first, end, light, within(0, 1));
    keepIf(main, before, first, end, light + 1, within(0, kBrightnessMax));
    keepIf(main, before, first, end, light + 2, within(0, modes - 1));
  }
  keepIf(main, before, first, end, kLightFrequency, within(1, 4));
  keepIf(main, before, first, end, kColourHue, within(0, 359));
  keepIf(main, before, first, end, kColourLightOn, within(0, 1));
  keepIf(main, before, first, end, kColourLightMode, within(0, modes - 1));
  keepIf(main, before, first, end, kLightStyle, within(0, kStyleCount - 1));
  if (line_ != kTessar) return;

  keepIf(main, before, first, end, kHandleMode, within(0, 1));
  // The vehicle alone moves the calibration's state and count.
  for (int reg : {kCalibrationState, kCalibrationCount}) {
    // Restored before the commands below run, so that they act on the real state and not on one
    // the write brought in.
    if (touches(first, end, reg)) main.setWord(reg, before.word(reg));
  }
  // Any state but idle is ended, a refused one too. This comes before the command, so a write that
  // holds both unlocks first.
  if (touches(first, end, kLock) && main.word(kLock) == 0 && main.word(kCalibrationState) != kIdle) {
    calibrationCommand(main, 0);  // unlocking ends a calibration
  }
  // Writing the same command again runs it again; the register is not compared with its old value.
  if (touches(first, end, kCalibrationCommand)) calibrationCommand(main, main.word(kCalibrationCommand));
}

void SettingsRegisters::calibrationCommand(RegisterFile& main, int16_t command) {
  const auto state = static_cast<CalibrationState>(main.word(kCalibrationState));
  // The lock is read from bit 0 of the status register, not from the lock register.
  const bool locked = main.word(kStatus) & 1;
  switch (command) {
    case 1:  // start: measure the handle standing upright
      if (!locked) {
        stopTimer();
        main.setWord(kCalibrationState, kRefused);
        return;
      }
      // Starting is allowed from any state, so a new start throws away a measurement under way.
      measure(main, kMeasuringFirst, kFirstDone);
      return;
    case 2:  // the first position is taken: measure the handle tilted
      // Out of turn or unlocked, the command is ignored and the state stays.
      if (state == kFirstDone && locked) measure(main, kMeasuringSecond, kSecondDone);
      return;
    case 3:  // keep what was measured
      if (state != kSecondDone || !locked) return;
      main.setWord(kCalibrationCount, static_cast<int16_t>(main.word(kCalibrationCount) + 1));
      main.setWord(kCalibrationState, kIdle);
      return;
    // Any other command value lands here as well, 0 among them, which the unlock and the lost link
    // use.
    default:  // abandon: the old calibration stays
      stopTimer();
      main.setWord(kCalibrationState, kIdle);
      return;
  }
}

void SettingsRegisters::measure(RegisterFile& main, CalibrationState measuring, CalibrationState done) {
  // Two timers must not run at once, or the older one could end the new measurement early.
  stopTimer();
  main.setWord(kCalibrationState, measuring);
  // The registers must stay in place until the timer fires or is stopped.
  RegisterFile* regs = &main;
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kMeasuringTime, false, [this, regs, measuring, done](NSTimer*) {
    // Moves on only if the state is still the one this timer was started for.
    if (regs->word(kCalibrationState) == measuring) regs->setWord(kCalibrationState, done);
  });
}

void SettingsRegisters::linkLost(RegisterFile& main) {
  // Only the kTessar line has calibration registers set up; a refused state is cleared here too.
  if (line_ == kTessar && main.word(kCalibrationState) != kIdle) calibrationCommand(main, 0);
}

}  // namespace zv::sim
