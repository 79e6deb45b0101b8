#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class NSTimer;

// A retry timer that was never finished: start does nothing, stop ends the
// timer should one ever be set.
class ZVTimerHelper {
 public:
  using Block = std::function<void()>;

  ~ZVTimerHelper();

  void start(Block start, Block tryBlock, int64_t until, Block catchBlock);
  void onTimer(NSTimer* timer);
  void stop();

  std::shared_ptr<NSTimer> timer() const { return timer_; }
  bool isStopped() const { return isStopped_; }

 private:
  std::shared_ptr<NSTimer> timer_;
  bool isStopped_ = false;
};
