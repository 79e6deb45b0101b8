/*
 * Checks when timers fire, using a virtual clock that moves only when a test advances it, sleeps
 * or runs the run loop, so no test really waits. Scheduled timers fire from inside those calls,
 * and the handlers record the count or the time reached. Invalidating a timer ends its schedule
 * and releases its block.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/NSTimer.h"

namespace {
// The expected times hold only if the clock stands at kVirtualEpoch when a test begins.
double elapsed() { return Clock::now() - Clock::kVirtualEpoch; }
}  // namespace

TEST(NSTimer, OneShotFiresOnceAtItsDateThenIsInvalid) {
  std::vector<double> fires;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, false, [&](NSTimer* t) {
    fires.push_back(elapsed());
    EXPECT_EQ(t->userInfo()["k"], 1);
  }, {{"k", 1}});
  EXPECT_DOUBLE_EQ(timer->fireDate().timeIntervalSince1970(), Clock::kVirtualEpoch + 1);
  Clock::advance(5);
  EXPECT_EQ(fires, std::vector<double>{1.0});
  EXPECT_FALSE(timer->isValid());
}

TEST(NSTimer, RepeatingFiresEveryIntervalUntilInvalidated) {
  int count = 0;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(0.1, true, [&](NSTimer* t) {
    if (++count == 5) t->invalidate();
  });
  // The fires at 0.1, 0.2 and 0.3 fall inside this step. The fifth then invalidates the timer from
  // within its own block, so the long advance below adds only two more.
  Clock::advance(0.35);
  EXPECT_EQ(count, 3);
  Clock::advance(10);
  EXPECT_EQ(count, 5);
  EXPECT_FALSE(timer->isValid());
}

TEST(NSTimer, RepeatingSkipsFiresMissedByABlockedMainThread) {
  std::vector<double> fires;
  NSTimer::scheduledTimerWithTimeInterval(0.1, true, [&](NSTimer*) {
    fires.push_back(elapsed());
    // The first fire at 0.1 blocks until 0.45. The dates 0.2, 0.3 and 0.4 are dropped rather than
    // made up, and the timer goes on in step at 0.5 and 0.6.
    if (fires.size() == 1) NSThread::sleepForTimeInterval(0.35);
  });
  Clock::advance(0.6);
  ASSERT_EQ(fires.size(), 3u);
  EXPECT_NEAR(fires[0], 0.1, 1e-6);
  EXPECT_NEAR(fires[1], 0.5, 1e-6);
  EXPECT_NEAR(fires[2], 0.6, 1e-6);
}

TEST(NSTimer, InvalidateReleasesWhatTheBlockHolds) {
  auto owner = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owner;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [owner](NSTimer*) {});
  // From here only the block keeps the object alive. The timer variable outlives the check, so the
  // release must come from invalidate.
  owner.reset();
  EXPECT_FALSE(watch.expired());
  timer->invalidate();
  EXPECT_TRUE(watch.expired());
}

TEST(NSTimer, UnscheduledTimerWaitsForTheRunLoopAndSetFireDateMovesIt) {
  int count = 0;
  auto timer = NSTimer::timerWithTimeInterval(1, false, [&](NSTimer*) { ++count; });
  Clock::advance(2);
  EXPECT_EQ(count, 0);
  NSRunLoop::mainRunLoop()->addTimer(timer, NSRunLoopCommonModes);
  // The clock stands at 2, so the new date is 5: nothing fires by 4.9, and the timer fires at 5.
  timer->setFireDate(NSDate::dateWithTimeIntervalSinceNow(3));
  Clock::advance(2.9);
  EXPECT_EQ(count, 0);
  Clock::advance(0.1);
  EXPECT_EQ(count, 1);
}

TEST(NSTimer, FireRunsNowAndKeepsARepeatingSchedule) {
  int count = 0;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [&](NSTimer*) { ++count; });
  timer->fire();
  EXPECT_EQ(count, 1);
  // The manual fire at time 0 did not move the regular one, still due at 1.
  Clock::advance(1);
  EXPECT_EQ(count, 2);
  timer->invalidate();
}

TEST(NSTimer, RunUntilDateAdvancesVirtualTime) {
  int count = 0;
  NSTimer::scheduledTimerWithTimeInterval(0.5, false, [&](NSTimer*) { ++count; });
  NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(1));
  EXPECT_EQ(count, 1);
  EXPECT_DOUBLE_EQ(elapsed(), 1);
}
