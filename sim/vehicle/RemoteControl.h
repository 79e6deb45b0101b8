#pragma once

#include <cstdint>

#include "platform/foundation/Clock.h"
#include "sim/vehicle/RegisterFile.h"

namespace zv::sim {

// The main controller's remote mode, as docs/vehicle-protocol.md ("Remote
// control") describes it. Register 122 is the remote word: a value other
// than 0 asks for remote mode, 0 (the stop word) ends it. A movement command
// writes 122 and 123 together; 123 carries the forward speed in its low byte
// and the turn in its high byte, signed, in steps of 100 m/h. Register 125 is
// the remote top speed (m/h), held between kTopSpeedMin and kTopSpeedMax,
// which bounds both. In remote mode status bit 4 is on, the work mode (31)
// reads 2, and the wheel speeds (39, 40) follow the latest command for
// kCommandHold; without a newer one the wheels stop. The vehicle refuses
// remote mode while it is locked or a rider stands on it, does not drive
// while locked, lifted or on its stand, and leaves remote mode when the link
// drops.
//
// The vehicle calls it on its main board's writes and before it answers a
// read, so the registers are up to date when they are read.
class RemoteControl {
 public:
  static constexpr int kRemoteWord = 122;
  static constexpr int kMovement = 123;
  static constexpr int kTopSpeed = 125;
  static constexpr int kRemoteBit = 4;
  static constexpr int kTopSpeedMin = 1000;
  static constexpr int kTopSpeedMax = 6000;
  static constexpr int kTopSpeedDefault = 3000;
  // Status bit 12: the remote top speed is at its maximum.
  static constexpr int kTopSpeedAtMaxBit = 12;
  static constexpr NSTimeInterval kCommandHold = 0.5;
  // Metres between the wheels, for turning.
  static constexpr double kTrack = 0.5;

  // Where the commands took the vehicle since it was made: metres east and
  // north, and the heading in degrees clockwise from north.
  struct Pose {
    double x = 0, y = 0, heading = 0;
  };

  // Registers at start: the top speed and its status bit.
  void fill(RegisterFile& main);
  // The main board's registers [first, end) were written.
  void written(RegisterFile& main, int first, int end, NSTimeInterval now);
  // Brings wheel speeds and pose up to now (the hold may have run out).
  void update(RegisterFile& main, NSTimeInterval now);
  void linkLost(RegisterFile& main, NSTimeInterval now);
  // Once a second while connected: counts remote time and answers the metres
  // driven since the last tick, for the distance counters.
  double tick(RegisterFile& main, NSTimeInterval now);

  bool isOn(const RegisterFile& main) const;
  Pose pose(RegisterFile& main, NSTimeInterval now);
  // Movement commands heard, and stop words.
  int movementCommands() const { return movements_; }
  int stopWords() const { return stops_; }

  // Test control: the stop word is heard but remote mode stays on.
  void setKeepsRemoteMode(bool on) { keepsRemoteMode_ = on; }

 private:
  void setStatusBit(RegisterFile& main, int bit, bool on);
  void setWheels(RegisterFile& main, int left, int right);
  void enter(RegisterFile& main, NSTimeInterval now);
  void leave(RegisterFile& main, NSTimeInterval now);
  void move(RegisterFile& main, NSTimeInterval now);
  bool canDrive(const RegisterFile& main) const;

  NSTimeInterval lastCommand_ = 0;
  NSTimeInterval lastUpdate_ = 0;
  Pose pose_;
  double metres_ = 0;
  int movements_ = 0;
  int stops_ = 0;
  bool keepsRemoteMode_ = false;
};

}  // namespace zv::sim
