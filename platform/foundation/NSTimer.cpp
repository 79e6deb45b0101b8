#include "platform/foundation/NSTimer.h"

#include <algorithm>

#include "platform/foundation/NSRunLoop.h"

using zv::detail::Scheduler;

NSTimer::NSTimer(NSTimeInterval interval, bool repeats, Block block, nlohmann::json userInfo)
    // As on the phone, a repeating interval of zero or less becomes 0.1 ms.
    : intervalNanos_(std::max<int64_t>(toNanos(interval), repeats ? 100'000 : 0)),
      fireNanos_(addNanos(Scheduler::shared().now(), intervalNanos_)),
      repeats_(repeats),
      block_(std::move(block)),
      userInfo_(std::move(userInfo)) {}

NSTimer::~NSTimer() = default;

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block,
                                                        nlohmann::json userInfo) {
  return std::make_shared<NSTimer>(interval, repeats, std::move(block), std::move(userInfo));
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block,
                                                                 nlohmann::json userInfo) {
  auto timer = timerWithTimeInterval(interval, repeats, std::move(block), std::move(userInfo));
  NSRunLoop::mainRunLoop()->addTimer(timer);
  return timer;
}

void NSTimer::schedule() {
  if (!valid_ || scheduled_) return;
  scheduled_ = true;
  arm();
}

void NSTimer::arm() {
  if (armed_) Scheduler::shared().cancel(pending_);
  // The run loop's event holds the timer until it fires or is cancelled.
  pending_ = Scheduler::shared().postMain(fireNanos_, [self = shared_from_this()] { self->fired(); });
  armed_ = true;
}

void NSTimer::fired() {
  armed_ = false;
  if (!valid_) return;
  auto keepAlive = shared_from_this();
  Block block = block_;  // the block may invalidate the timer
  if (block) block(this);
  if (!valid_ || armed_) return;  // invalidated, or given a new fire date
  if (!repeats_) {
    invalidate();
    return;
  }
  // The next fire follows the last planned one; fires missed while the block
  // or the main thread was busy are skipped.
  const int64_t now = Scheduler::shared().now();
  fireNanos_ = addNanos(fireNanos_, intervalNanos_);
  if (fireNanos_ <= now) fireNanos_ += ((now - fireNanos_) / intervalNanos_ + 1) * intervalNanos_;
  arm();
}

void NSTimer::fire() {
  if (!valid_) return;
  auto keepAlive = shared_from_this();
  Block block = block_;
  if (block) block(this);
  if (!repeats_) invalidate();
}

void NSTimer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  if (armed_) {
    armed_ = false;
    Scheduler::shared().cancel(pending_);
  }
  block_ = nullptr;
  userInfo_ = nullptr;
}

void NSTimer::setFireDate(const NSDate& date) {
  fireNanos_ = toNanos(date.timeIntervalSince1970());
  if (valid_ && scheduled_) arm();
}
