#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// Grand Central Dispatch, as far as the app uses it. Global and private queues
// run on a pool of worker threads that grows when its threads sleep or wait;
// the main queue is the main run loop.

using dispatch_block_t = std::function<void()>;
class DispatchQueue;
using dispatch_queue_t = std::shared_ptr<DispatchQueue>;

enum class dispatch_queue_attr_t { serial, concurrent };
inline constexpr dispatch_queue_attr_t DISPATCH_QUEUE_SERIAL = dispatch_queue_attr_t::serial;
inline constexpr dispatch_queue_attr_t DISPATCH_QUEUE_CONCURRENT = dispatch_queue_attr_t::concurrent;

inline constexpr long DISPATCH_QUEUE_PRIORITY_HIGH = 2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;
inline constexpr long DISPATCH_QUEUE_PRIORITY_LOW = -2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_BACKGROUND = INT16_MIN;

// Nanoseconds on the clock; 0 means now, ~0 means never.
using dispatch_time_t = uint64_t;
inline constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
inline constexpr dispatch_time_t DISPATCH_TIME_FOREVER = ~0ull;
inline constexpr int64_t NSEC_PER_SEC = 1000000000ll;
inline constexpr int64_t NSEC_PER_MSEC = 1000000ll;
inline constexpr int64_t USEC_PER_SEC = 1000000ll;
inline constexpr int64_t NSEC_PER_USEC = 1000ll;

dispatch_queue_t dispatch_get_main_queue();
dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags);
dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr = DISPATCH_QUEUE_SERIAL);
std::string dispatch_queue_get_label(const dispatch_queue_t& queue);

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block);
// Runs the block on the queue and waits for it. On the main queue from the
// main thread the block runs at once instead of deadlocking.
void dispatch_sync(const dispatch_queue_t& queue, dispatch_block_t block);
// On a concurrent queue a barrier block waits for the blocks before it and
// runs alone; on a serial queue it is an ordinary block.
void dispatch_barrier_async(const dispatch_queue_t& queue, dispatch_block_t block);
void dispatch_barrier_sync(const dispatch_queue_t& queue, dispatch_block_t block);

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t deltaNanos);
void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t block);

// Counting semaphores. A wait takes one from the count, waiting while it is 0
// until a signal or the timeout (a time on the clock; DISPATCH_TIME_NOW does
// not wait, DISPATCH_TIME_FOREVER never gives up); it answers 0, or non-zero
// when the timeout came first. A signal wakes the longest waiter, else adds
// one to the count; it answers non-zero when it woke a waiter. Waiting
// threads count as settled, so virtual time moves while they wait; a wait
// on the main thread blocks the run loop, as on the platform.
class DispatchSemaphore;
using dispatch_semaphore_t = std::shared_ptr<DispatchSemaphore>;
// Null for a negative value.
dispatch_semaphore_t dispatch_semaphore_create(long value);
long dispatch_semaphore_wait(const dispatch_semaphore_t& semaphore, dispatch_time_t timeout);
long dispatch_semaphore_signal(const dispatch_semaphore_t& semaphore);

using dispatch_once_t = std::once_flag;
inline void dispatch_once(dispatch_once_t* predicate, const dispatch_block_t& block) {
  std::call_once(*predicate, block);
}
