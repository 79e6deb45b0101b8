/*
 * Puts the shared scheduler back at the virtual epoch before the reset hooks run, so leftover work
 * finishes while the singletons still have their state.
 */
#include "platform/foundation/FreshProcess.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/foundation/detail/Scheduler.h"

namespace zv {

void startAsFreshProcess() {
  detail::Scheduler::shared().resetForTesting(toNanos(Clock::kVirtualEpoch));
  ResetHooks::runAll();
}

}  // namespace zv
