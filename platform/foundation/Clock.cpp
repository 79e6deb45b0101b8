/*
 * Converts between seconds and the nanoseconds of the shared scheduler, which holds all the state,
 * including whether time is real or virtual.
 */
#include "platform/foundation/Clock.h"

#include "platform/foundation/detail/Scheduler.h"

using zv::detail::Scheduler;

NSTimeInterval Clock::now() { return fromNanos(Scheduler::shared().now()); }
int64_t Clock::nowNanos() { return Scheduler::shared().now(); }
bool Clock::isVirtual() { return Scheduler::shared().isVirtual(); }
void Clock::useVirtualTime(NSTimeInterval start) { Scheduler::shared().useVirtual(toNanos(start)); }
void Clock::useRealTime() { Scheduler::shared().useReal(); }
void Clock::advance(NSTimeInterval seconds) {
  // The sum saturates, so a huge step stops at the end of the range.
  Scheduler::shared().advanceTo(addNanos(Scheduler::shared().now(), toNanos(seconds)));
}
void Clock::advanceTo(NSTimeInterval when) { Scheduler::shared().advanceTo(toNanos(when)); }
// Advancing to the present moment runs what is due and moves nothing.
void Clock::flush() { Scheduler::shared().advanceTo(Scheduler::shared().now()); }
void Clock::sleep(NSTimeInterval seconds) { Scheduler::shared().sleep(toNanos(seconds)); }
