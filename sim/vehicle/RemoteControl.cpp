/*
 * Drives a simulated vehicle by register writes and works out where it went. A write reaches
 * written, which enters or leaves remote mode or sets the wheel speeds. The registers hold the
 * mode and speeds; the object holds the pose, the metres and the times of the last command and
 * update. Motion is computed lazily, so update has to run before speeds change, to account for the
 * time driven at the old ones.
 */
#include "sim/vehicle/RemoteControl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv::sim {

namespace {

// Main controller registers and status bits the remote mode reads or sets.
enum : int {
  kWorkMode = 31,
  kLeftSpeed = 39,
  kRightSpeed = 40,
  kTotalRemoteTime = 56,  // 56-57
  kSingleRemoteTime = 61,
  kStatus = 178,
};
enum : int { kLockedBit = 0, kStandBit = 1, kLiftedBit = 2, kFeetBit = 6 };
constexpr int kWorkModeNormal = 0;
constexpr int kWorkModeRemote = 2;

bool statusBit(const RegisterFile& main, int bit) { return (main.unsignedWord(kStatus) >> bit) & 1; }

bool covers(int first, int end, int reg) { return first <= reg && reg < end; }

}  // namespace

void RemoteControl::fill(RegisterFile& main) {
  main.setWord(kTopSpeed, kTopSpeedDefault);
  setStatusBit(main, kTopSpeedAtMaxBit, false);
}

bool RemoteControl::isOn(const RegisterFile& main) const { return statusBit(main, kRemoteBit); }

bool RemoteControl::canDrive(const RegisterFile& main) const {
  return !statusBit(main, kLockedBit) && !statusBit(main, kStandBit) && !statusBit(main, kLiftedBit);
}

void RemoteControl::setStatusBit(RegisterFile& main, int bit, bool on) {
  const auto status = main.unsignedWord(kStatus);
  main.setWord(kStatus, static_cast<int16_t>(on ? status | (1u << bit) : status & ~(1u << bit)));
}

void RemoteControl::setWheels(RegisterFile& main, int left, int right) {
  main.setWord(kLeftSpeed, static_cast<int16_t>(left));
  main.setWord(kRightSpeed, static_cast<int16_t>(right));
}

void RemoteControl::written(RegisterFile& main, int first, int end, NSTimeInterval now) {
  if (covers(first, end, kTopSpeed)) {
    // The value is already stored when this runs, so an out-of-range one is corrected in place:
    // 9000 becomes 6000 and sets the maximum bit.
    const int top = std::clamp<int>(main.word(kTopSpeed), kTopSpeedMin, kTopSpeedMax);
    main.setWord(kTopSpeed, static_cast<int16_t>(top));
    setStatusBit(main, kTopSpeedAtMaxBit, top == kTopSpeedMax);
  }
  if (!covers(first, end, kRemoteWord)) return;
  // Settles the motion up to now at the old wheel speeds before the new command replaces them.
  update(main, now);
  if (main.word(kRemoteWord) == 0) {
    ++stops_;
    if (keepsRemoteMode_) {
      setWheels(main, 0, 0);
    } else {
      leave(main, now);
    }
    return;
  }
  if (!isOn(main)) enter(main, now);
  // Asked again because enter may have refused. A write of the remote word alone enters the mode
  // without moving.
  if (isOn(main) && covers(first, end, kMovement)) move(main, now);
}

void RemoteControl::enter(RegisterFile& main, NSTimeInterval now) {
  // Nobody drives a vehicle away from under its rider, nor a locked one.
  if (statusBit(main, kLockedBit) || statusBit(main, kFeetBit)) return;
  setStatusBit(main, kRemoteBit, true);
  main.setWord(kWorkMode, kWorkModeRemote);
  setWheels(main, 0, 0);
  // Both times start here, so nothing from before the mode was entered counts as driving.
  lastCommand_ = lastUpdate_ = now;
}

void RemoteControl::leave(RegisterFile& main, NSTimeInterval now) {
  if (!isOn(main)) return;
  update(main, now);
  setWheels(main, 0, 0);
  setStatusBit(main, kRemoteBit, false);
  main.setWord(kWorkMode, kWorkModeNormal);
}

void RemoteControl::move(RegisterFile& main, NSTimeInterval now) {
  ++movements_;
  const uint16_t word = main.unsignedWord(kMovement);
  const int top = std::clamp<int>(main.word(kTopSpeed), kTopSpeedMin, kTopSpeedMax);
  // The signed cast lets the low byte mean reverse. With a top speed of 3000, the word 0x0514
  // gives forward 2000 and turn 500, so left 2500 and right 1500.
  const int forward = std::clamp(static_cast<int8_t>(word & 0xFF) * 100, -top, top);
  const int turn = std::clamp(static_cast<int8_t>(word >> 8) * 100, -top, top);
  lastCommand_ = now;
  if (!canDrive(main)) {
    setWheels(main, 0, 0);
    return;
  }
  // A turn to the right speeds the left wheel up and slows the right one.
  setWheels(main, std::clamp(forward + turn, -top, top), std::clamp(forward - turn, -top, top));
}

void RemoteControl::update(RegisterFile& main, NSTimeInterval now) {
  // While the mode is off only the time moves on. A clock that stands still or runs back adds no
  // motion.
  if (!isOn(main) || now <= lastUpdate_) {
    lastUpdate_ = std::max(lastUpdate_, now);
    return;
  }
  // Motion ends when the hold does: with the last command at 10.0, the last update at 10.2 and now
  // at 11.0, only 0.3 seconds are driven.
  const NSTimeInterval until = std::min(now, lastCommand_ + kCommandHold);
  const double dt = until - lastUpdate_;
  if (dt > 0) {
    const double left = main.word(kLeftSpeed) / 3600.0;  // m/s
    const double right = main.word(kRightSpeed) / 3600.0;
    const double v = (left + right) / 2;
    const double turnRate = (left - right) / kTrack;  // rad/s, clockwise
    const double h0 = pose_.heading * std::numbers::pi / 180;
    // Nearly equal wheels go straight; the arc formula below would divide by almost zero.
    if (std::abs(turnRate) < 1e-9) {
      pose_.x += v * dt * std::sin(h0);
      pose_.y += v * dt * std::cos(h0);
    } else {
      // The exact arc at constant speed and turn rate, so the result does not depend on how often
      // update is called.
      const double h1 = h0 + turnRate * dt;
      pose_.x += v / turnRate * (std::cos(h0) - std::cos(h1));
      pose_.y += v / turnRate * (std::sin(h1) - std::sin(h0));
      pose_.heading = std::fmod(h1 * 180 / std::numbers::pi, 360.0);
      // fmod keeps the sign, so -90 becomes 270 and the heading stays from 0 up to 360.
      if (pose_.heading < 0) pose_.heading += 360;
    }
    // Driving backwards adds to the distance too.
    metres_ += std::abs(v) * dt;
  }
  if (now >= lastCommand_ + kCommandHold) setWheels(main, 0, 0);
  lastUpdate_ = now;
}

void RemoteControl::linkLost(RegisterFile& main, NSTimeInterval now) { leave(main, now); }

double RemoteControl::tick(RegisterFile& main, NSTimeInterval now) {
  if (isOn(main)) {
    update(main, now);
    main.setU32(kTotalRemoteTime, main.u32(kTotalRemoteTime) + 1);
    main.setWord(kSingleRemoteTime, static_cast<int16_t>(main.word(kSingleRemoteTime) + 1));
  }
  // Handed over even when the mode is off, since leave may have added a last stretch after the
  // previous tick.
  const double metres = metres_;
  metres_ = 0;
  return metres;
}

RemoteControl::Pose RemoteControl::pose(RegisterFile& main, NSTimeInterval now) {
  update(main, now);
  return pose_;
}

}  // namespace zv::sim
