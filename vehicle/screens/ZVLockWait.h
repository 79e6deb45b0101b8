#pragma once

#include <functional>
#include <memory>

class NSTimer;

// Locks the vehicle for a settings step and waits until the vehicle itself
// reports the lock, polling its status word. Only a fresh answer counts: the
// mirror's lock bit is cleared first. The timer stops before the outcome is
// told, so no later tick acts a second time. A lock that does not come in
// time, a dropped link, or a cancel leave the vehicle as it was before:
// unlocked again unless it was locked already.
class ZVLockWait : public std::enable_shared_from_this<ZVLockWait> {
 public:
  using Done = std::function<void(bool locked)>;

  ZVLockWait(double interval, double timeout);
  ~ZVLockWait();

  // Locks and starts polling; `done` hears whether the lock came. A wait
  // already running is cancelled first.
  void start(Done done);
  // Stops waiting without telling; the vehicle goes back to how it was.
  void cancel();
  // One poll of the timer.
  void tick();
  bool isWaiting() const { return timer_ != nullptr; }
  std::shared_ptr<NSTimer> timer() const { return timer_; }
  // Whether the vehicle was locked before the last start.
  bool wasLocked() const { return wasLocked_; }

 private:
  void stop();

  double interval_, timeout_;
  double waited_ = 0;
  bool wasLocked_ = false;
  std::shared_ptr<NSTimer> timer_;
  Done done_;
};
