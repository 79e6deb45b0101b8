/*
 * Fires simulated call events and checks how CTCallCenter hands them to its handler: in order,
 * away from the main thread, and not at all once the centre is destroyed. Events are only queued
 * when fired, and Clock::flush() or Clock::advance() lets them be delivered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSThread.h"
#include "platform/telephony/CTCallCenter.h"

TEST(CTCallCenter, DeliversEventsOffTheMainThreadInOrder) {
  CTCallCenter centre;
  // The handler runs on another thread, so the list it shares with the test is guarded, and the
  // flag is atomic.
  std::mutex m;
  std::vector<std::string> states;
  std::atomic<bool> onMain{false};
  centre.setCallEventHandler([&](const std::shared_ptr<CTCall>& call) {
    if (NSThread::isMainThread()) onMain = true;
    std::lock_guard lock(m);
    states.push_back(call->callState());
  });
  zv::TelephonySimulator::fireCallEvent(CTCallStateIncoming);
  zv::TelephonySimulator::fireCallEvent(CTCallStateConnected);
  zv::TelephonySimulator::fireCallEvent(CTCallStateDisconnected);
  Clock::flush();
  std::lock_guard lock(m);
  EXPECT_EQ(states, (std::vector<std::string>{CTCallStateIncoming, CTCallStateConnected, CTCallStateDisconnected}));
  EXPECT_FALSE(onMain);
}

TEST(CTCallCenter, ADestroyedCentreGetsNoPendingEvent) {
  std::atomic<int> calls{0};
  {
    CTCallCenter centre;
    // The first event holds the telephony queue, so the second is still
    // pending when the centre goes away.
    centre.setCallEventHandler([&](const std::shared_ptr<CTCall>&) {
      ++calls;
      NSThread::sleepForTimeInterval(1);
    });
    zv::TelephonySimulator::fireCallEvent(CTCallStateDialing);
    zv::TelephonySimulator::fireCallEvent(CTCallStateConnected);
    Clock::flush();
    EXPECT_EQ(calls, 1);
  }
  // The sleep of one second ends within these two, which frees the queue for the second event. The
  // count must still be 1, as its centre is gone.
  Clock::advance(2);
  EXPECT_EQ(calls, 1);

  CTCallCenter without;  // no handler set: nothing to call
  zv::TelephonySimulator::fireCallEvent(CTCallStateDialing);
  Clock::flush();
}
