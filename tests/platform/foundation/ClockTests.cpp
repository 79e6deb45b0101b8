/*
 * Exercises the virtual clock from the main thread, checking when sleepers, timers and queued
 * blocks come due against it. Virtual time stands still until the test advances it or the main
 * thread itself sleeps. Clock::flush then runs what is already due without a further step. The
 * last case runs against real time instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/NSTimer.h"

TEST(Clock, StandsStillUntilAdvanced) {
  const NSTimeInterval start = Clock::now();
  // Exact equality needs the clock to be at its epoch when the case starts.
  EXPECT_EQ(start, Clock::kVirtualEpoch);
  EXPECT_EQ(NSDate().timeIntervalSince1970(), start);
  Clock::advance(1.5);
  EXPECT_DOUBLE_EQ(Clock::now(), start + 1.5);
  EXPECT_DOUBLE_EQ(NSDate::dateWithTimeIntervalSinceNow(2).timeIntervalSinceNow(), 2);
}

TEST(Clock, FarOffTimesSaturateInsteadOfOverflowing) {
  EXPECT_EQ(toNanos(1e300), INT64_MAX);
  EXPECT_EQ(toNanos(-1e300), INT64_MIN);
  EXPECT_EQ(toNanos(std::nan("")), 0);
  bool fired = false;
  // The delay is already INT64_MAX nanoseconds, so adding it to the present must not wrap into the
  // past, or the block would fire within the hour.
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(1e300)), dispatch_get_main_queue(), [&] { fired = true; });
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1e300, true, [&](NSTimer*) { fired = true; });
  Clock::advance(3600);
  EXPECT_FALSE(fired);
  // The repeating timer's block refers to the local flag, so the timer is ended before the flag
  // goes out of scope.
  timer->invalidate();
}

// A background task polls twenty times, 100 ms apart, for an answer the main
// queue gives; the run must interleave the same way every time and take no
// real second.
TEST(Clock, BackgroundSleeperInterleavesWithMainQueue) {
  const auto realStart = std::chrono::steady_clock::now();
  for (int run = 0; run < 5; ++run) {
    std::vector<std::string> trace;  // touched only on the main thread
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
      for (int step = 0; step < 20; ++step) {
        dispatch_async(dispatch_get_main_queue(), [&, step] {
          trace.push_back("ask " + std::to_string(step) + " at " +
                          std::to_string(static_cast<int>((Clock::now() - Clock::kVirtualEpoch) * 1000)));
          answered = step + 1;
        });
        NSThread::sleepForTimeInterval(0.1);
        EXPECT_EQ(answered.load(), step + 1);
      }
      done = true;
    });
    // Step n asks at n * 100 ms, so step 19 asks at 1900 and its sleep ends at 2000. Stopping at
    // 1950 leaves the worker asleep, and 50 ms more lets it finish.
    Clock::advance(1.95);
    EXPECT_FALSE(done);
    Clock::advance(0.05);
    EXPECT_TRUE(done);
    ASSERT_EQ(trace.size(), 20u);
    EXPECT_EQ(trace.front(), "ask 0 at " + std::to_string(0));
    EXPECT_EQ(trace.back(), "ask 19 at 1900");
    // Each run expects its trace to start at 0 ms from the epoch, so the clock must be back there
    // before the next one.
    Clock::useVirtualTime();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(1));
}

TEST(Clock, MainThreadSleepBlocksTheRunLoopButNotSleepers) {
  bool mainRan = false;
  std::atomic<int> woke{0};
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100 * NSEC_PER_MSEC), dispatch_get_main_queue(),
                 [&] { mainRan = true; });
  dispatch_async(dispatch_get_global_queue(0, 0), [&] {
    NSThread::sleepForTimeInterval(0.2);
    woke = 1;
  });
  Clock::flush();
  NSThread::sleepForTimeInterval(0.5);
  EXPECT_EQ(woke.load(), 1);
  EXPECT_FALSE(mainRan);
  // The block fell due at 0.1 s, but the main thread slept through to 0.5 s. It is overdue by now
  // and runs without another advance.
  Clock::flush();
  EXPECT_TRUE(mainRan);
}

TEST(Clock, RunUntilPumpsWorkArrivingFromOutsideWithoutMovingTime) {
  const NSTimeInterval start = Clock::now();
  bool arrived = false;
  std::thread outside([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    dispatch_async(dispatch_get_main_queue(), [&] { arrived = true; });
  });
  EXPECT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return arrived; }, 5.0));
  // The thread writes to a local through a reference, and destroying a std::thread that is still
  // joinable ends the program.
  outside.join();
  EXPECT_EQ(Clock::now(), start);
  EXPECT_FALSE(NSRunLoop::mainRunLoop()->runUntil([] { return false; }, 0.01));
}

TEST(Clock, RealTimeRunLoopRunsTimedWork) {
  Clock::useRealTime();
  bool ran = false;
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 10 * NSEC_PER_MSEC), dispatch_get_main_queue(),
                 [&] { ran = true; });
  EXPECT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return ran; }, 5.0));
  // The clock mode outlives the case, so virtual time is restored for whatever runs next.
  Clock::useVirtualTime();
}
