/*
 * Implements dispatch queues and semaphores on top of one scheduler and a pool of threads.
 * Main-queue blocks go to the scheduler, global ones straight to the pool, and serial or
 * concurrent queues hold theirs back until pump() finds that they may start. Blocks handed to the
 * pool are first counted with the scheduler and signed off when they end. Synchronous calls and
 * semaphore waits park on the scheduler's mutex, so it knows which threads are waiting.
 */
#include "platform/foundation/Dispatch.h"

#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

#include "platform/foundation/NSThread.h"
#include "platform/foundation/detail/Scheduler.h"

using zv::detail::Scheduler;

namespace {

// Threads that run queued work. A new thread starts whenever work arrives and
// no thread is idle, so a task that sleeps never starves the others.
class WorkerPool {
 public:
  static WorkerPool& shared() {
    static WorkerPool* pool = new WorkerPool;  // threads outlive static destruction
    return *pool;
  }

  // The task already counts as outstanding with the scheduler.
  void submit(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Idle threads that were woken but have not yet taken a task are spoken for.
    if (tasks_.size() <= static_cast<size_t>(idle_)) {
      cv_.notify_one();
    } else {
      std::thread([this] { loop(); }).detach();
    }
  }

 private:
  void loop() {
    Scheduler::markWorkerThread();
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      cv_.wait(lock, [&] { return !tasks_.empty(); });
      --idle_;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      // Destroys what the block captured while the task still counts as outstanding, in case a
      // destructor queues more work.
      task = nullptr;
      Scheduler::shared().taskEnded();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  int idle_ = 0;
};

}  // namespace

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
 public:
  enum class Kind { main, global, serial, concurrent };
  DispatchQueue(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}

  Kind kind() const { return kind_; }
  const std::string& label() const { return label_; }

  // The barrier flag matters only for queues made by dispatch_queue_create; the main and global
  // branches ignore it.
  void enqueue(dispatch_block_t block, bool barrier) {
    if (kind_ == Kind::main) {
      Scheduler::shared().postMain(Scheduler::shared().now(), std::move(block));
      return;
    }
    if (kind_ == Kind::global) {
      // Counted before the hand-over, since the task could otherwise end before it was counted.
      Scheduler::shared().taskQueued();
      WorkerPool::shared().submit(std::move(block));
      return;
    }
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(Item{std::move(block), barrier});
    }
    pump();
  }

 private:
  struct Item {
    dispatch_block_t block;
    bool barrier;
  };

  // Starts what may start now. An item counts as outstanding work from the
  // moment it can start: one waiting behind a sleeping block does not hold
  // the clock. A finishing block starts its successor before it ends, so the
  // count never drops to zero in between.
  void pump() {
    std::vector<Item> starting;
    {
      std::lock_guard lock(mutex_);
      while (!pending_.empty() && !barrierRunning_) {
        Item& next = pending_.front();
        const bool exclusive = next.barrier || kind_ == Kind::serial;
        // With A and B running, a barrier C stops the loop here and keeps a later D behind it.
        // When both have ended C starts alone, and D follows once C is done.
        if (exclusive && running_ > 0) break;
        ++running_;
        barrierRunning_ = exclusive;
        starting.push_back(std::move(next));
        pending_.pop_front();
      }
    }
    for (auto& item : starting) {
      // Keeps the queue alive until its block has finished, even if the caller has let go of it.
      auto self = shared_from_this();
      Scheduler::shared().taskQueued();
      WorkerPool::shared().submit([self, block = std::move(item.block)]() mutable {
        block();
        block = nullptr;
        {
          std::lock_guard lock(self->mutex_);
          --self->running_;
          // Right for ordinary blocks too: while one of them runs no barrier can be running, so
          // the flag is already false.
          self->barrierRunning_ = false;
        }
        self->pump();
      });
    }
  }

  Kind kind_;
  std::string label_;
  std::mutex mutex_;
  std::deque<Item> pending_;
  int running_ = 0;
  bool barrierRunning_ = false;
};

dispatch_queue_t dispatch_get_main_queue() {
  static auto queue = std::make_shared<DispatchQueue>(DispatchQueue::Kind::main, "com.apple.main-thread");
  return queue;
}

// Both arguments are ignored: every priority gets the same queue.
dispatch_queue_t dispatch_get_global_queue(long, unsigned long) {
  static auto queue = std::make_shared<DispatchQueue>(DispatchQueue::Kind::global, "com.apple.root.default-qos");
  return queue;
}

dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr) {
  return std::make_shared<DispatchQueue>(
      attr == DISPATCH_QUEUE_CONCURRENT ? DispatchQueue::Kind::concurrent : DispatchQueue::Kind::serial,
      label ? label : "");
}

std::string dispatch_queue_get_label(const dispatch_queue_t& queue) { return queue ? queue->label() : ""; }

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block) {
  if (queue && block) queue->enqueue(std::move(block), false);
}

void dispatch_barrier_async(const dispatch_queue_t& queue, dispatch_block_t block) {
  if (queue && block) queue->enqueue(std::move(block), true);
}

namespace {

void runAndWait(const dispatch_queue_t& queue, dispatch_block_t block, bool barrier) {
  if (!queue || !block) return;
  // The main thread would otherwise wait for a block that only it can run.
  if (queue->kind() == DispatchQueue::Kind::main && NSThread::isMainThread()) {
    block();
    return;
  }
  auto& scheduler = Scheduler::shared();
  // Shared, because the block may still be using it when the waiting thread has returned.
  auto parking = std::make_shared<Scheduler::Parking>();
  queue->enqueue(
      [&scheduler, parking, block = std::move(block)] {
        block();
        std::lock_guard lock(scheduler.mutex());
        scheduler.unpark(*parking);
      },
      barrier);
  std::unique_lock lock(scheduler.mutex());
  // The block may have finished before this lock was taken; parking then would wait for a wake-up
  // that has already happened.
  if (!parking->woken) scheduler.park(lock, *parking);
}

}  // namespace

void dispatch_sync(const dispatch_queue_t& queue, dispatch_block_t block) {
  runAndWait(queue, std::move(block), false);
}

void dispatch_barrier_sync(const dispatch_queue_t& queue, dispatch_block_t block) {
  runAndWait(queue, std::move(block), true);
}

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t deltaNanos) {
  if (when == DISPATCH_TIME_FOREVER) return DISPATCH_TIME_FOREVER;
  const int64_t base = when == DISPATCH_TIME_NOW ? Scheduler::shared().now() : static_cast<int64_t>(when);
  const int64_t result = addNanos(base, deltaNanos);
  // Kept at 1 or above, because 0 is the platform's DISPATCH_TIME_NOW.
  return result <= 0 ? 1 : static_cast<dispatch_time_t>(result);
}

void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t block) {
  if (!queue || !block || when == DISPATCH_TIME_FOREVER) return;
  const int64_t due = when == DISPATCH_TIME_NOW ? Scheduler::shared().now() : static_cast<int64_t>(when);
  if (queue->kind() == DispatchQueue::Kind::main) {
    Scheduler::shared().postMain(due, std::move(block));
    return;
  }
  // The wait itself is a main-thread post for any queue; when it falls due, the block moves on to
  // its own queue.
  Scheduler::shared().postMain(due, [queue, block = std::move(block)]() mutable {
    dispatch_async(queue, std::move(block));
  });
}

// ---- semaphores --------------------------------------------------------------

class DispatchSemaphore {
 public:
  explicit DispatchSemaphore(long value) : count_(value) {}

  // Returns 0 when a signal was taken and 1 when the time ran out.
  long wait(dispatch_time_t timeout) {
    auto& scheduler = Scheduler::shared();
    std::unique_lock lock(scheduler.mutex());
    if (count_ > 0) {
      --count_;
      return 0;
    }
    if (timeout == DISPATCH_TIME_NOW) return 1;
    const int64_t deadline = timeout == DISPATCH_TIME_FOREVER ? INT64_MAX : static_cast<int64_t>(timeout);
    Scheduler::Parking parking;
    waiters_.push_back(&parking);
    if (scheduler.parkUntil(lock, parking, deadline)) return 0;
    // The parking lives on this stack frame, so its pointer must leave the list before the return.
    std::erase(waiters_, &parking);
    return 1;
  }

  long signal() {
    auto& scheduler = Scheduler::shared();
    std::lock_guard lock(scheduler.mutex());
    while (!waiters_.empty()) {
      Scheduler::Parking* waiter = waiters_.front();
      waiters_.pop_front();
      if (waiter->woken) continue;  // its time ran out; it leaves the list itself
      // The signal passes straight to the waiter and count_ stays as it is; raising it as well
      // would let a second wait through.
      scheduler.unpark(*waiter);
      return 1;
    }
    ++count_;
    return 0;
  }

 private:
  // Both guarded by the scheduler's mutex, which the waits park on.
  long count_;
  std::deque<Scheduler::Parking*> waiters_;
};

dispatch_semaphore_t dispatch_semaphore_create(long value) {
  return value < 0 ? nullptr : std::make_shared<DispatchSemaphore>(value);
}

long dispatch_semaphore_wait(const dispatch_semaphore_t& semaphore, dispatch_time_t timeout) {
  // A null semaphore reads as a timeout, without blocking.
  return semaphore ? semaphore->wait(timeout) : 1;
}

long dispatch_semaphore_signal(const dispatch_semaphore_t& semaphore) { return semaphore ? semaphore->signal() : 0; }
