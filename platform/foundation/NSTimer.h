#pragma once

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/detail/Scheduler.h"

// A timer on the main run loop. While scheduled and valid the run loop holds
// the timer, and so whatever its block captures; invalidate() lets go of both
// at once. A repeating timer fires at its first date plus whole intervals,
// skipping the fires a blocked main thread missed.
class NSTimer : public std::enable_shared_from_this<NSTimer> {
 public:
  using Block = std::function<void(NSTimer*)>;

  static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block,
                                                                 nlohmann::json userInfo = nullptr);
  // Not yet scheduled: hand it to NSRunLoop::addTimer.
  static std::shared_ptr<NSTimer> timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block,
                                                        nlohmann::json userInfo = nullptr);

  ~NSTimer();

  void invalidate();
  bool isValid() const { return valid_; }
  // Runs the block now; a one-shot timer is then invalid, a repeating one keeps its schedule.
  void fire();

  NSDate fireDate() const { return NSDate(fromNanos(fireNanos_)); }
  void setFireDate(const NSDate& date);
  NSTimeInterval timeInterval() const { return repeats_ ? fromNanos(intervalNanos_) : 0; }
  const nlohmann::json& userInfo() const { return userInfo_; }

  NSTimer(NSTimeInterval interval, bool repeats, Block block, nlohmann::json userInfo);

 private:
  friend class NSRunLoop;
  void schedule();
  void arm();
  void fired();

  int64_t intervalNanos_;
  int64_t fireNanos_;
  bool repeats_;
  bool valid_ = true;
  bool scheduled_ = false;
  Block block_;
  nlohmann::json userInfo_;
  zv::detail::Scheduler::EventId pending_{};
  bool armed_ = false;
};
