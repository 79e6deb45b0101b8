/*
 * Keeps the list of notifications waiting to fire and the record of those fired. Scheduling adds
 * an entry and queues a main-queue block that looks it up again by token when its time comes;
 * presenting skips the list. The timer, present and test paths end in deliver, which records the
 * notification and calls the handler.
 */
#include "platform/uikit/UILocalNotification.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ResetHooks.h"

namespace zv {

// All of it runs on the main thread, as the application's own calls do.
LocalNotificationCenter& LocalNotificationCenter::shared() {
  // Made once and never deleted, so the reset hook and queued blocks can hold a bare pointer to
  // it.
  static LocalNotificationCenter* center = [] {
    auto* made = new LocalNotificationCenter;
    ResetHooks::add([made] { made->reset(); });
    return made;
  }();
  return *center;
}

void LocalNotificationCenter::reset() {
  scheduled_.clear();
  delivered_.clear();
  handler_ = nullptr;
  // Blocks already queued can't be withdrawn; they compare this number with the one they captured
  // and do nothing after a reset.
  ++generation_;
}

void LocalNotificationCenter::scheduleLocalNotification(const std::shared_ptr<UILocalNotification>& notification) {
  if (!notification) return;
  // Tells two schedulings of the same object apart. Schedule it (token 1), cancel, schedule again
  // (token 2): the first block finds no token 1 and leaves the new entry alone.
  const uint64_t token = nextToken_++;
  scheduled_.push_back({notification, token});
  // A date 5 seconds past gives -5, raised to 0: it fires at once, but still through the queue.
  const NSTimeInterval delay =
      notification->fireDate ? std::max(0.0, notification->fireDate->timeIntervalSinceNow()) : 0.0;
  const uint64_t generation = generation_;
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(delay)), dispatch_get_main_queue(), [this, token, generation] {
    if (generation != generation_) return;
    auto it = std::find_if(scheduled_.begin(), scheduled_.end(), [&](const Scheduled& s) { return s.token == token; });
    if (it == scheduled_.end()) return;  // cancelled or fired by hand
    auto notification = it->notification;
    // Removed before delivery, so a handler that reads the list or schedules the same object again
    // finds it gone.
    scheduled_.erase(it);
    deliver(notification);
  });
}

void LocalNotificationCenter::presentLocalNotificationNow(const std::shared_ptr<UILocalNotification>& notification) {
  if (!notification) return;
  const uint64_t generation = generation_;
  dispatch_async(dispatch_get_main_queue(), [this, notification, generation] {
    if (generation == generation_) deliver(notification);
  });
}

void LocalNotificationCenter::cancelLocalNotification(const std::shared_ptr<UILocalNotification>& notification) {
  // Drops each entry for this object, however often it was scheduled.
  std::erase_if(scheduled_, [&](const Scheduled& s) { return s.notification == notification; });
}

void LocalNotificationCenter::cancelAllLocalNotifications() { scheduled_.clear(); }

std::vector<std::shared_ptr<UILocalNotification>> LocalNotificationCenter::scheduledLocalNotifications() const {
  std::vector<std::shared_ptr<UILocalNotification>> out;
  for (const auto& s : scheduled_) out.push_back(s.notification);
  return out;
}

std::vector<std::shared_ptr<UILocalNotification>> LocalNotificationCenter::deliveredLocalNotifications() const {
  return delivered_;
}

void LocalNotificationCenter::setDeliveryHandler(DeliveryHandler handler) { handler_ = std::move(handler); }

// Delivers before returning, without the queue. Takes the first entry for the object; that entry's
// timer later finds its token gone.
bool LocalNotificationCenter::fireForTesting(const std::shared_ptr<UILocalNotification>& notification) {
  auto it = std::find_if(scheduled_.begin(), scheduled_.end(),
                         [&](const Scheduled& s) { return s.notification == notification; });
  if (it == scheduled_.end()) return false;
  scheduled_.erase(it);
  deliver(notification);
  return true;
}

void LocalNotificationCenter::deliver(const std::shared_ptr<UILocalNotification>& notification) {
  // Recorded first, so the handler already sees it as delivered, and it counts even with no
  // handler set.
  delivered_.push_back(notification);
  if (handler_) {
    auto handler = handler_;  // the handler may replace itself
    handler(notification);
  }
}

}  // namespace zv
