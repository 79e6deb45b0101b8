/*
 * Invalidates and releases the held timer, on request or at destruction; a repeated stop finds
 * none.
 */
#include "common/ZVTimerHelper.h"

#include "platform/foundation/NSTimer.h"

ZVTimerHelper::~ZVTimerHelper() { stop(); }

void ZVTimerHelper::start(Block, Block, int64_t, Block) {}

void ZVTimerHelper::onTimer(NSTimer*) {}

void ZVTimerHelper::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  isStopped_ = true;
}
