/*
 * Runs the main thread's queued blocks and wakes sleeping threads from one map ordered by due
 * time, on a real or a virtual clock. Once set, virtual time moves only in advanceTo or while the
 * main thread sleeps or waits, and each step first waits until no worker is busy. outstanding_ is
 * that busy count: queued tasks raise it, ended or parked ones lower it. changes_ rises with each
 * post, task end and park, so runUntil notices work that arrives while it isn't waiting. mutex_
 * guards this state; blocks, predicates and the wake handler run without it.
 */
#include "platform/foundation/detail/Scheduler.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

#include "platform/foundation/NSThread.h"

namespace zv::detail {
namespace {

thread_local bool tlWorker = false;

int64_t realNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::chrono::system_clock::time_point realTimePoint(int64_t nanos) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(nanos)));
}

}  // namespace

Scheduler& Scheduler::shared() {
  // Never destroyed: worker threads may still park on it while the process exits.
  static Scheduler* scheduler = new Scheduler;
  return *scheduler;
}

int64_t Scheduler::now() {
  std::lock_guard lock(mutex_);
  return virtual_ ? virtualNow_ : realNanos();
}

bool Scheduler::isVirtual() {
  std::lock_guard lock(mutex_);
  return virtual_;
}

void Scheduler::useVirtual(int64_t startNanos) {
  std::lock_guard lock(mutex_);
  virtual_ = true;
  virtualNow_ = startNanos;
}

void Scheduler::useReal() {
  std::lock_guard lock(mutex_);
  virtual_ = false;
}

void Scheduler::notifyChange(std::unique_lock<std::mutex>& lock) {
  ++changes_;
  mainCv_.notify_all();
  // Copied, then called unlocked, so the handler may call back into the scheduler. Other threads
  // can change events_ meanwhile, so callers must not hold iterators across this call.
  auto handler = wakeHandler_;
  if (handler) {
    lock.unlock();
    handler();
    lock.lock();
  }
}

Scheduler::EventId Scheduler::postMain(int64_t whenNanos, Block block) {
  std::unique_lock lock(mutex_);
  // The sequence number keeps events for the same time in the order they were posted.
  EventId id{whenNanos, ++sequence_};
  events_.emplace(id, Entry{std::move(block), nullptr});
  notifyChange(lock);
  return id;
}

void Scheduler::cancel(EventId id) {
  Block doomed;  // destroyed outside the lock: captures may post in destructors
  {
    std::lock_guard lock(mutex_);
    auto it = events_.find(id);
    if (it == events_.end() || it->second.parking) return;
    doomed = std::move(it->second.block);
    events_.erase(it);
  }
}

int64_t Scheduler::nextEventTime() {
  std::lock_guard lock(mutex_);
  for (auto& [id, entry] : events_) {
    if (!entry.parking) return id.first;
  }
  return INT64_MAX;
}

void Scheduler::setWakeHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  wakeHandler_ = std::move(handler);
}

void Scheduler::markWorkerThread() { tlWorker = true; }
bool Scheduler::isWorkerThread() { return tlWorker; }

void Scheduler::taskQueued() {
  std::lock_guard lock(mutex_);
  // Must be matched by one taskEnded; while the count is above zero, waitQuiescent holds virtual
  // time still.
  ++outstanding_;
}

void Scheduler::taskEnded() {
  std::lock_guard lock(mutex_);
  if (--outstanding_ == 0) quiescentCv_.notify_all();
  ++changes_;  // a waiting run loop looks at its condition again
  mainCv_.notify_all();
}

void Scheduler::park(std::unique_lock<std::mutex>& lock, Parking& parking) {
  parking.counted = tlWorker;
  // A waiting worker does not count as busy; otherwise virtual time could not reach the event that
  // wakes it.
  if (parking.counted && --outstanding_ == 0) quiescentCv_.notify_all();
  ++changes_;
  mainCv_.notify_all();
  parking.cv.wait(lock, [&] { return parking.woken; });
}

void Scheduler::unpark(Parking& parking) {
  parking.woken = true;
  // Counted here rather than by the woken thread, so that waitQuiescent can't see zero and let the
  // clock move on before that thread has run.
  if (parking.counted) ++outstanding_;
  parking.cv.notify_all();
}

bool Scheduler::parkUntil(std::unique_lock<std::mutex>& lock, Parking& parking, int64_t deadline) {
  if (parking.woken) return true;
  if (!virtual_) {
    if (deadline == INT64_MAX) {
      park(lock, parking);
      return true;
    }
    parking.counted = tlWorker;
    if (parking.counted && --outstanding_ == 0) quiescentCv_.notify_all();
    ++changes_;
    mainCv_.notify_all();
    if (parking.cv.wait_until(lock, realTimePoint(deadline), [&] { return parking.woken; })) return true;
    if (parking.counted) ++outstanding_;  // busy again, on its own
    return false;
  }
  if (NSThread::isMainThread()) {
    // The main thread is blocked: time passes for the background sleepers
    // alone, until the waiter is unparked or the deadline comes.
    for (;;) {
      waitQuiescent(lock);
      if (parking.woken) return true;
      auto due = events_.end();
      for (auto it = events_.begin(); it != events_.end() && it->first.first <= deadline; ++it) {
        if (it->second.parking) {
          due = it;
          break;
        }
      }
      if (due == events_.end()) break;
      virtualNow_ = std::max(virtualNow_, due->first.first);
      Parking* sleeper = due->second.parking;
      events_.erase(due);
      unpark(*sleeper);
    }
    if (deadline == INT64_MAX) {
      park(lock, parking);  // only work from outside the clock can end this
      return true;
    }
    virtualNow_ = std::max(virtualNow_, deadline);
    return false;
  }
  if (deadline == INT64_MAX) {
    park(lock, parking);
    return true;
  }
  // A deadline already past is moved up to now: at time 100, a deadline of 40 is filed under 100.
  const EventId wake{std::max(deadline, virtualNow_), ++sequence_};
  events_.emplace(wake, Entry{nullptr, &parking});
  park(lock, parking);
  // The wake-up is still waiting: something else unparked this thread first.
  if (auto it = events_.find(wake); it != events_.end()) {
    events_.erase(it);
    return true;
  }
  return false;
}

void Scheduler::waitQuiescent(std::unique_lock<std::mutex>& lock) {
  if (!virtual_) return;
  quiescentCv_.wait(lock, [&] { return outstanding_ == 0; });
}

// Runs the earliest event if it is due. Called with the mutex held.
bool Scheduler::runOneDue(std::unique_lock<std::mutex>& lock) {
  const int64_t current = virtual_ ? virtualNow_ : realNanos();
  for (auto it = events_.begin(); it != events_.end() && it->first.first <= current; ++it) {
    if (it->second.parking) {
      if (!virtual_) continue;
      Parking* parking = it->second.parking;
      events_.erase(it);
      unpark(*parking);
      return true;
    }
    Block block = std::move(it->second.block);
    events_.erase(it);
    // The block runs unlocked and is destroyed before relocking, since both it and its captures
    // may post or cancel, and mutex_ is not recursive.
    lock.unlock();
    block();
    block = nullptr;
    lock.lock();
    return true;
  }
  return false;
}

bool Scheduler::runDue() {
  std::unique_lock lock(mutex_);
  bool ran = false;
  for (;;) {
    waitQuiescent(lock);
    if (!runOneDue(lock)) break;
    ran = true;
  }
  return ran;
}

bool Scheduler::runUntil(const std::function<bool()>& pred, double realTimeout) {
  // The timeout is real time even under the virtual clock, which this loop does not advance. The
  // predicate is checked at least once, even with a timeout of 0.
  const auto deadline = std::chrono::system_clock::now() +
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            std::chrono::duration<double>(realTimeout));
  std::unique_lock lock(mutex_);
  for (;;) {
    waitQuiescent(lock);
    while (runOneDue(lock)) waitQuiescent(lock);
    // Noted before the predicate runs unlocked: work posted meanwhile must
    // end the wait below, not be slept through.
    const uint64_t seen = changes_;
    lock.unlock();
    if (pred()) return true;
    lock.lock();
    if (std::chrono::system_clock::now() >= deadline) return false;
    auto wakeAt = deadline;
    // On the real clock the wait also ends when the next main-thread event falls due; virtual time
    // does not pass while waiting.
    if (!virtual_) {
      for (auto& [id, entry] : events_) {
        if (entry.parking) continue;
        wakeAt = std::min(wakeAt, realTimePoint(id.first));
        break;
      }
    }
    mainCv_.wait_until(lock, wakeAt, [&] { return changes_ != seen; });
  }
}

void Scheduler::advanceTo(int64_t target) {
  std::unique_lock lock(mutex_);
  if (!virtual_) return;
  for (;;) {
    waitQuiescent(lock);
    if (runOneDue(lock)) continue;
    // The clock steps from event to event, so each runs at its own time: from 0, with events at 5
    // and 8 and a target of 10, it stops at 5, 8 and 10. If the block at 5 posts another for 7,
    // that one runs before 8.
    if (!events_.empty() && events_.begin()->first.first <= target) {
      virtualNow_ = std::max(virtualNow_, events_.begin()->first.first);
      continue;
    }
    virtualNow_ = std::max(virtualNow_, target);
    return;
  }
}

void Scheduler::sleep(int64_t nanos) {
  if (nanos <= 0) return;
  std::unique_lock lock(mutex_);
  if (!virtual_) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanos));
    return;
  }
  const int64_t wake = virtualNow_ + nanos;
  if (NSThread::isMainThread()) {
    // The main thread is blocked: time passes for the sleepers alone.
    for (;;) {
      // With the clock at 0, a sleep of 10 and sleepers due at 3 and 7, time goes to 3, then 7,
      // then 10, and each woken worker runs until it parks or ends before the next step. A
      // main-thread block due at 5 stays queued.
      waitQuiescent(lock);
      auto due = events_.end();
      for (auto it = events_.begin(); it != events_.end() && it->first.first <= wake; ++it) {
        if (it->second.parking) {
          due = it;
          break;
        }
      }
      if (due == events_.end()) break;
      virtualNow_ = std::max(virtualNow_, due->first.first);
      Parking* parking = due->second.parking;
      events_.erase(due);
      unpark(*parking);
    }
    virtualNow_ = std::max(virtualNow_, wake);
    return;
  }
  // Lives on this thread's stack; the waker erases the map entry before unparking, so no pointer
  // to it is left once the sleep returns.
  Parking parking;
  events_.emplace(EventId{wake, ++sequence_}, Entry{nullptr, &parking});
  park(lock, parking);
}

void Scheduler::resetForTesting(int64_t startNanos) {
  // What the last test left on the main run loop never runs: it may point
  // into that test's stack. Its sleepers get a minute to finish.
  auto dropMainWork = [this] {
    // Declared outside the lock's scope so the blocks are destroyed after it is released; their
    // captures may call back in.
    std::map<EventId, Entry> doomed;
    {
      std::lock_guard lock(mutex_);
      for (auto it = events_.begin(); it != events_.end();) {
        if (it->second.parking) {
          ++it;
        } else {
          doomed.insert(events_.extract(it++));
        }
      }
    }
  };
  dropMainWork();
  if (isVirtual()) sleep(60'000'000'000LL);
  // Sleepers woken during that minute may have posted new main-thread work.
  dropMainWork();

  std::unique_lock lock(mutex_);
  std::map<EventId, Entry> leftover;
  for (auto& [id, entry] : events_) {
    // Each sleeper keeps its remaining time: with the old clock at 100 and a start of 0, a wake at
    // 130 becomes 30.
    leftover.emplace(EventId{startNanos + (id.first - virtualNow_), id.second}, std::move(entry));
  }
  if (!leftover.empty()) {
    std::fprintf(stderr, "clock: %zu background sleepers outlived their test\n", leftover.size());
  }
  events_ = std::move(leftover);
  virtual_ = true;
  virtualNow_ = startNanos;
  wakeHandler_ = nullptr;
}

}  // namespace zv::detail
