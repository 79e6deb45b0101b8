#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace zv::detail {

// The heart of the clock: the main run loop's timed queue, the sleepers of
// background work, and the bookkeeping that lets virtual time move only when
// every background task has settled. One mutex guards it all; the work that
// runs through it is never called with the mutex held.
class Scheduler {
 public:
  using Block = std::function<void()>;
  using EventId = std::pair<int64_t, uint64_t>;  // (due time, sequence)

  static Scheduler& shared();

  int64_t now();
  bool isVirtual();
  void useVirtual(int64_t startNanos);
  void useReal();

  // Main run loop. Events run on the main thread in (time, sequence) order.
  EventId postMain(int64_t whenNanos, Block block);
  void cancel(EventId id);
  // Runs every event due now; true when at least one ran.
  bool runDue();
  // Pumps the main run loop until pred() holds or realTimeout seconds of real
  // time pass, without moving virtual time. Answers pred().
  bool runUntil(const std::function<bool()>& pred, double realTimeout);
  // The due time of the next event, or INT64_MAX.
  int64_t nextEventTime();
  // The desktop host sets this to learn that the next event time changed.
  void setWakeHandler(std::function<void()> handler);

  // Virtual time (main thread only).
  void advanceTo(int64_t targetNanos);
  void sleep(int64_t nanos);

  // Background work accounting. A worker thread counts as busy from the
  // moment its task is queued until it ends, except while parked.
  static void markWorkerThread();
  static bool isWorkerThread();
  void taskQueued();
  void taskEnded();

  // A thread waiting for another thread. The waker counts the waiter busy
  // again before it lets go of the mutex, so time never moves in between.
  struct Parking {
    std::condition_variable cv;
    bool woken = false;
    bool counted = false;
  };
  void park(std::unique_lock<std::mutex>& lock, Parking& parking);
  void unpark(Parking& parking);  // mutex held
  // Parks until unparked or until the clock reaches `deadline` (nanoseconds
  // on the clock, INT64_MAX for never); true when unparked. On the main thread
  // in virtual time the clock moves for background sleepers alone, as in
  // sleep(), and up to the deadline.
  bool parkUntil(std::unique_lock<std::mutex>& lock, Parking& parking, int64_t deadline);
  std::mutex& mutex() { return mutex_; }

  // Between tests: lets leftover work finish, then empties the run loop.
  void resetForTesting(int64_t startNanos);

 private:
  struct Entry {
    Block block;
    Parking* parking = nullptr;
  };

  void waitQuiescent(std::unique_lock<std::mutex>& lock);
  bool runOneDue(std::unique_lock<std::mutex>& lock);
  void notifyChange(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable quiescentCv_;
  std::condition_variable mainCv_;
  std::map<EventId, Entry> events_;
  uint64_t sequence_ = 0;
  uint64_t changes_ = 0;
  int outstanding_ = 0;
  bool virtual_ = false;
  int64_t virtualNow_ = 0;
  std::function<void()> wakeHandler_;
};

}  // namespace zv::detail
