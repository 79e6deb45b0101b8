/*
 * Checks the dispatch queues, delayed blocks, barriers and semaphores against virtual time. Blocks
 * are queued first, and then Clock::flush or Clock::advance lets them run, so assertions placed
 * before that step can show that nothing ran early. Synchronous calls and semaphore waits made on
 * the main thread need no such step. Values shared with background blocks are mostly atomics or
 * guarded by a mutex, while those touched by main-queue blocks alone are plain locals.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/NSTimer.h"

namespace {
dispatch_time_t in(double seconds) { return dispatch_time(DISPATCH_TIME_NOW, toNanos(seconds)); }
}  // namespace

TEST(Dispatch, MainQueueWorkWaitsForTheRunLoop) {
  bool ran = false;
  dispatch_async(dispatch_get_main_queue(), [&] {
    EXPECT_TRUE(NSThread::isMainThread());
    ran = true;
  });
  EXPECT_FALSE(ran);
  Clock::flush();
  EXPECT_TRUE(ran);
}

TEST(Dispatch, AfterAndTimersRunInDueTimeOrder) {
  std::vector<std::string> order;
  dispatch_after(in(0.3), dispatch_get_main_queue(), [&] { order.push_back("after 0.3"); });
  NSTimer::scheduledTimerWithTimeInterval(0.2, false, [&](NSTimer*) { order.push_back("timer 0.2"); });
  dispatch_after(in(0.1), dispatch_get_main_queue(), [&] {
    order.push_back("after 0.1");
    dispatch_async(dispatch_get_main_queue(), [&] { order.push_back("async from 0.1"); });
  });
  dispatch_after(in(0.2), dispatch_get_main_queue(), [&] { order.push_back("after 0.2"); });
  Clock::advance(0.25);
  // Two entries are due at 0.2 s, and the tie goes to the timer because it was scheduled first.
  // The block queued from the 0.1 s callback runs before time moves on to 0.2 s.
  EXPECT_EQ(order, (std::vector<std::string>{"after 0.1", "async from 0.1", "timer 0.2", "after 0.2"}));
  Clock::advance(0.05);
  EXPECT_EQ(order.back(), "after 0.3");
}

TEST(Dispatch, AfterOnAGlobalQueueRunsInTheBackgroundWhenDue) {
  std::atomic<bool> ran{false};
  // Starts as true so that the final check can pass only if the block has really run and stored
  // false.
  std::atomic<bool> onMain{true};
  dispatch_after(in(1), dispatch_get_global_queue(0, 0), [&] {
    onMain = NSThread::isMainThread();
    ran = true;
  });
  Clock::advance(0.9);
  EXPECT_FALSE(ran);
  Clock::advance(0.1);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(onMain);
}

TEST(Dispatch, SerialQueueRunsOneBlockAtATimeInOrder) {
  auto queue = dispatch_queue_create("serial", DISPATCH_QUEUE_SERIAL);
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> inside{0};
  std::atomic<int> maxInside{0};
  for (int i = 0; i < 20; ++i) {
    dispatch_async(queue, [&, i] {
      maxInside = std::max(maxInside.load(), ++inside);
      // Blocks 0, 5, 10 and 15 sleep while they hold the queue, which gives later blocks a chance
      // to overtake if the queue let them. The four sleeps add up to 40 ms, well within the
      // one-second advance.
      if (i % 5 == 0) NSThread::sleepForTimeInterval(0.01);
      --inside;
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
  }
  Clock::advance(1);
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(maxInside.load(), 1);
}

// Readers run side by side; a barrier waits for the readers before it, runs
// alone, and the readers after it wait for it.
TEST(Dispatch, BarrierBlocksExcludeReaders) {
  auto queue = dispatch_queue_create("files", DISPATCH_QUEUE_CONCURRENT);
  std::atomic<int> readers{0};
  std::atomic<int> maxReaders{0};
  std::atomic<bool> writing{false};
  std::atomic<bool> overlap{false};
  std::atomic<int> value{0};
  std::atomic<int> readsBeforeWrite{0};
  std::atomic<int> readsAfterWrite{0};
  // Builds a reader block. The flag is captured by value because the parameter is gone once this
  // lambda returns, while the counters outlive the blocks and are taken by reference.
  auto reader = [&](bool afterWrite) {
    return [&, afterWrite] {
      if (writing) overlap = true;
      maxReaders = std::max(maxReaders.load(), ++readers);
      // Holds the reader inside for 50 ms so that all four of a group are there together and the
      // maximum can reach 4.
      NSThread::sleepForTimeInterval(0.05);
      // Looks again after the sleep, to catch a writer that started while this reader was still
      // inside.
      if (writing) overlap = true;
      (value == 1 ? readsAfterWrite : readsBeforeWrite)++;
      EXPECT_EQ(value == 1, afterWrite);
      --readers;
    };
  };
  for (int i = 0; i < 4; ++i) dispatch_async(queue, reader(false));
  dispatch_barrier_async(queue, [&] {
    writing = true;
    if (readers > 0) overlap = true;
    NSThread::sleepForTimeInterval(0.05);
    value = 1;
    writing = false;
  });
  for (int i = 0; i < 4; ++i) dispatch_async(queue, reader(true));
  // The first readers take 0 to 50 ms, the barrier 50 to 100 and the second readers 100 to 150, so
  // one second covers all three phases.
  Clock::advance(1);
  EXPECT_FALSE(overlap);
  EXPECT_EQ(readsBeforeWrite.load(), 4);
  EXPECT_EQ(readsAfterWrite.load(), 4);
  EXPECT_EQ(maxReaders.load(), 4);
}

TEST(Dispatch, SyncWaitsForTheBlock) {
  auto queue = dispatch_queue_create("sync", DISPATCH_QUEUE_SERIAL);
  int value = 0;
  // The block has finished by the time the call returns, so a plain int is enough and the clock
  // needn't be touched.
  dispatch_sync(queue, [&] { value = 7; });
  EXPECT_EQ(value, 7);
  dispatch_barrier_sync(queue, [&] { value = 8; });
  EXPECT_EQ(value, 8);
  // On the main queue from the main thread the block runs in place.
  dispatch_sync(dispatch_get_main_queue(), [&] { value = 9; });
  EXPECT_EQ(value, 9);
}

TEST(Dispatch, BackgroundSyncToMainRunsWhenTheRunLoopTurns) {
  std::atomic<int> seen{0};
  int mainValue = 5;
  dispatch_async(dispatch_get_global_queue(0, 0), [&] {
    int copy = 0;
    // The worker stays blocked here until the main thread runs the inner block during the flush.
    // The flush must also last until the worker has stored its copy, since the test reads it
    // straight afterwards.
    dispatch_sync(dispatch_get_main_queue(), [&] { copy = mainValue; });
    seen = copy;
  });
  Clock::flush();
  EXPECT_EQ(seen.load(), 5);
}

TEST(Dispatch, OnceRunsOnce) {
  dispatch_once_t token;  // a fresh token each run, so the case holds when repeated
  int count = 0;
  for (int i = 0; i < 3; ++i) dispatch_once(&token, [&] { ++count; });
  EXPECT_EQ(count, 1);
}

TEST(Dispatch, NilQueuesAndBlocksAreIgnored) {
  dispatch_async(nullptr, [] { FAIL(); });
  dispatch_async(dispatch_get_main_queue(), nullptr);
  // A block with this due time never comes due, so the advance below must pass without running it.
  dispatch_after(DISPATCH_TIME_FOREVER, dispatch_get_main_queue(), [] { FAIL(); });
  Clock::advance(10);
}

TEST(DispatchSemaphore, CountsTakesAndGives) {
  EXPECT_FALSE(dispatch_semaphore_create(-1));
  auto semaphore = dispatch_semaphore_create(2);
  EXPECT_EQ(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_NOW), 0);
  EXPECT_EQ(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_NOW), 0);
  // Both units are taken, and a wait with no time to spare reports non-zero instead of blocking.
  EXPECT_NE(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_NOW), 0);
  EXPECT_EQ(dispatch_semaphore_signal(semaphore), 0);  // nobody waits: the count grows
  EXPECT_EQ(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_NOW), 0);
  // Returns at once with a failure even though the time-out is forever; blocking here would hang
  // the test.
  EXPECT_NE(dispatch_semaphore_wait(nullptr, DISPATCH_TIME_FOREVER), 0);
  EXPECT_EQ(dispatch_semaphore_signal(nullptr), 0);
}

// A background wait lets virtual time move: a signal ends it when it comes,
// the time-out when it does not.
TEST(DispatchSemaphore, BackgroundWaitEndsAtTheSignalOrAtItsTimeout) {
  struct Case {
    double timeout;  // seconds; < 0: forever
    double signalAt;  // seconds; < 0: never
    long result;
    // Row one: a signal at 1 s beats the 2 s time-out, giving 0 at 1 s. Row two: no signal comes,
    // giving 1 at 2 s. Row three: without a time-out, the signal at 5 s ends the wait.
    double endedAt;
  } cases[] = {{2, 1, 0, 1}, {2, -1, 1, 2}, {-1, 5, 0, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeout << " " << c.signalAt);
    auto semaphore = dispatch_semaphore_create(0);
    const double start = Clock::now();
    // Here -1 means the wait is still going on, as no row expects it as a result. The block copies
    // the shared pointers, so its results stay valid however long it runs.
    auto result = std::make_shared<std::atomic<long>>(-1);
    auto endedAt = std::make_shared<std::atomic<double>>(0);
    const dispatch_time_t timeout = c.timeout < 0 ? DISPATCH_TIME_FOREVER : in(c.timeout);
    dispatch_async(dispatch_get_global_queue(0, 0), [=] {
      *result = dispatch_semaphore_wait(semaphore, timeout);
      *endedAt = Clock::now() - start;
    });
    if (c.signalAt >= 0) {
      Clock::advance(c.signalAt);
      EXPECT_EQ(result->load(), -1);
      EXPECT_EQ(dispatch_semaphore_signal(semaphore), 1);  // woke the waiter
    }
    // Six more seconds pass the 2 s time-out of the row without a signal, and give a woken worker
    // its turn to store the results.
    Clock::advance(6);
    EXPECT_EQ(result->load(), c.result);
    EXPECT_NEAR(endedAt->load(), c.endedAt, 1e-6);
    EXPECT_NE(dispatch_semaphore_wait(semaphore, DISPATCH_TIME_NOW), 0);  // no signal left over
  }
}

// The main thread blocks, as on the platform, while background sleepers go
// on in virtual time.
TEST(DispatchSemaphore, MainThreadWaitLetsBackgroundSleepersRun) {
  auto semaphore = dispatch_semaphore_create(0);
  const double start = Clock::now();
  dispatch_async(dispatch_get_global_queue(0, 0), [semaphore] {
    NSThread::sleepForTimeInterval(1.5);
    dispatch_semaphore_signal(semaphore);
  });
  // The wait itself moves virtual time. The sleeper signals at 1.5 s, so the call returns then and
  // leaves the rest of the 5 s unused.
  EXPECT_EQ(dispatch_semaphore_wait(semaphore, in(5)), 0);
  EXPECT_NEAR(Clock::now() - start, 1.5, 1e-6);

  bool mainWork = false;
  dispatch_async(dispatch_get_main_queue(), [&] { mainWork = true; });
  // Nobody signals this time, so the full 2 s go by, and 1.5 + 2 gives the 3.5 checked next.
  EXPECT_NE(dispatch_semaphore_wait(semaphore, in(2)), 0);
  EXPECT_NEAR(Clock::now() - start, 3.5, 1e-6);
  EXPECT_FALSE(mainWork);  // the run loop was blocked
  Clock::flush();
  EXPECT_TRUE(mainWork);
}
