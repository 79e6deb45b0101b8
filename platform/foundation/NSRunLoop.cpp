/*
 * Gives the process-wide scheduler a run-loop interface: timers, waiting, due work and the wake
 * handler all go to Scheduler::shared(). The loop object holds no state here; the methods convert
 * between seconds and the scheduler's nanoseconds where needed.
 */
#include "platform/foundation/NSRunLoop.h"

#include <climits>
#include <limits>

#include "platform/foundation/NSTimer.h"
#include "platform/foundation/detail/Scheduler.h"

using zv::detail::Scheduler;

NSRunLoop* NSRunLoop::mainRunLoop() {
  static NSRunLoop loop;
  return &loop;
}

void NSRunLoop::addTimer(const std::shared_ptr<NSTimer>& timer, NSRunLoopMode) {
  if (timer) timer->schedule();
}

void NSRunLoop::runUntilDate(const NSDate& date) {
  auto& scheduler = Scheduler::shared();
  if (scheduler.isVirtual()) {
    scheduler.advanceTo(toNanos(date.timeIntervalSince1970()));
    return;
  }
  const double remaining = date.timeIntervalSince1970() - Clock::now();
  // The predicate is never true, so only the timeout ends this wait. A date already past skips it
  // and just runs what is due.
  if (remaining > 0) scheduler.runUntil([] { return false; }, remaining);
  scheduler.runDue();
}

void NSRunLoop::run() {
  for (;;) Scheduler::shared().runUntil([] { return false; }, 3600.0);
}

bool NSRunLoop::runUntil(const std::function<bool()>& pred, NSTimeInterval realTimeout) {
  return Scheduler::shared().runUntil(pred, realTimeout);
}

bool NSRunLoop::runDueEvents() { return Scheduler::shared().runDue(); }

NSTimeInterval NSRunLoop::nextEventTime() {
  const int64_t next = Scheduler::shared().nextEventTime();
  // INT64_MAX stands for no event and must be caught before conversion, which would turn it into a
  // finite time.
  return next == INT64_MAX ? std::numeric_limits<double>::infinity() : fromNanos(next);
}

void NSRunLoop::setWakeHandler(std::function<void()> handler) {
  Scheduler::shared().setWakeHandler(std::move(handler));
}
