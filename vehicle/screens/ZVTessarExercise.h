#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ResetHooks.h"

// The Tessar riding exercise: every 0.2 s, on a worker queue of its own, asks
// the vehicle for the distance counter and the status word, waits for the
// answers, and measures the distance ridden since the start reading. The
// timer is started, stopped and ticked only on that queue, so two quick
// starts make one timer, and the start reading and the mileages are written
// there alone (read anywhere).
class ZVTessarExercise : public std::enable_shared_from_this<ZVTessarExercise> {
 public:
  // readPause: the wait after each read. startSamples: the start-sample
  // counter of the screen class this exercise belongs to.
  ZVTessarExercise(NSTimeInterval readPause, std::atomic<int>* startSamples);

  // The start-sample counter of a screen class: one for all its instances,
  // zeroed by the reset hooks.
  template <class Screen>
  static std::atomic<int>& startSamplesOf() {
    static std::atomic<int> counter{0};
    static const bool hooked = [] {
      zv::ResetHooks::add([] { counter = 0; });
      return true;
    }();
    (void)hooked;
    return counter;
  }

  static constexpr float kInterval = 0.2f;
  static constexpr int kTarget = 5;

  // Main queue, while the exercise runs: progress (r / target, held at the
  // goal, with the metres so held) and the pass.
  std::function<void(float progress, int32_t metres)> onProgress;
  std::function<void()> onComplete;

  // Queued on the worker: starts the timer unless it runs.
  void startTimer();
  // Queued on the worker: stops the timer; with fresh, the next start also
  // takes a new start reading (startOnce set, mileages zeroed).
  void stopTimer(bool fresh = false);
  // One check against the target distance (metres), on the worker.
  void tessarExerciseMileage(int target);

  bool startOnce() const { return startOnce_; }
  int32_t startMileage() const { return startMileage_; }
  int32_t currentMileage() const { return currentMileage_; }
  // Whether the timer lives (as the worker last left it).
  bool isRunning() const { return running_; }

 private:
  void schedule(uint64_t generation, NSTimeInterval delay);

  NSTimeInterval readPause_;
  std::atomic<int>* startSamples_;
  dispatch_queue_t queue_;
  std::atomic<bool> running_{false};
  uint64_t generation_ = 0;
  std::atomic<bool> startOnce_{true};
  std::atomic<int32_t> startMileage_{0};
  std::atomic<int32_t> currentMileage_{0};
};
