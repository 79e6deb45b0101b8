#pragma once

#include <memory>

class NSTimer;
class ZVLockWait;

// The work-mode change of the sensor and riding pages: the rider confirms,
// the vehicle is locked, and once it reports itself locked the rider
// confirms the step itself: register 0x75 is written 1 once and the vehicle
// unlocked 2 s later; declining unlocks at once. Nothing blocks the main
// thread; the lock-state timer stops before it shows its question, so
// questions never pile up.
class ZVWorkModeStep : public std::enable_shared_from_this<ZVWorkModeStep> {
 public:
  static constexpr double kLockPollInterval = 0.5;
  static constexpr double kLockWait = 5.0;  // then the lock is given up
  static constexpr double kUnlockDelay = 2.0;

  ZVWorkModeStep();
  ~ZVWorkModeStep();

  // The first question: lock the vehicle for the change, or do nothing.
  void begin();
  // Locks the vehicle and polls its lock state; once locked, offers the step.
  void startTimer();
  // Stops the poll; the vehicle goes back to how it was.
  void stopTimer();
  // A tick of the lock-state timer.
  void lockState();
  // The page goes: a lock still waited for is given up, so the vehicle is
  // never left locked by a question nobody sees.
  void abandon();
  // The step's question on its own.
  void offerStep();
  std::shared_ptr<NSTimer> timer() const;

 private:
  std::shared_ptr<ZVLockWait> lock_;
};
