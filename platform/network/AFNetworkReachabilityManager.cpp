/*
 * Derives a reachability status from the machine's network interfaces and reports changes to a
 * block. startMonitoring reads the status once and sets a repeating timer; both go through
 * refresh, which compares the new reading with the last one and posts a change to the main queue.
 * A forced status, kept in a global, overrides the interfaces for every manager. The global
 * registry of monitoring managers lets a newly forced status reach them without waiting for the
 * timer.
 */
#include "platform/network/AFNetworkReachabilityManager.h"

#include <QNetworkInterface>

#include <mutex>
#include <set>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/ResetHooks.h"

namespace {

std::mutex gMutex;
std::optional<AFNetworkReachabilityStatus> gForced;
std::shared_ptr<AFNetworkReachabilityManager> gShared;
// Ordered by owner, so an entry can still be compared and erased after its manager has expired.
// Being weak, it keeps no manager alive.
std::set<std::weak_ptr<AFNetworkReachabilityManager>, std::owner_less<>> gMonitoring;

// Clears only the globals; a manager still held elsewhere keeps its own status and timer.
void forgetAll() {
  std::lock_guard lock(gMutex);
  gForced.reset();
  gShared.reset();
  gMonitoring.clear();
}

void ensureResetHook() {
  static std::once_flag once;
  std::call_once(once, [] { zv::ResetHooks::add(forgetAll); });
}

}  // namespace

std::shared_ptr<AFNetworkReachabilityManager> AFNetworkReachabilityManager::sharedManager() {
  ensureResetHook();
  std::lock_guard lock(gMutex);
  if (!gShared) gShared = std::make_shared<AFNetworkReachabilityManager>();
  return gShared;
}

std::shared_ptr<AFNetworkReachabilityManager> AFNetworkReachabilityManager::manager() {
  return std::make_shared<AFNetworkReachabilityManager>();
}

std::string AFNetworkReachabilityManager::localizedNetworkReachabilityStatusString() const {
  switch (status_) {
    case AFNetworkReachabilityStatusNotReachable: return "Not Reachable";
    case AFNetworkReachabilityStatusReachableViaWWAN: return "Reachable via WWAN";
    case AFNetworkReachabilityStatusReachableViaWiFi: return "Reachable via WiFi";
    default: return "Unknown";
  }
}

AFNetworkReachabilityStatus AFNetworkReachabilityManager::currentStatus() {
  {
    std::lock_guard lock(gMutex);
    if (gForced) return *gForced;
  }
  // A WWAN interface is only remembered, because a later one of another type takes precedence.
  // With a Phonet interface and then an Ethernet one, both up and running, the result is WiFi;
  // with the Phonet one alone it is WWAN.
  bool wwan = false;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const auto flags = interface.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack)) {
      continue;
    }
    if (interface.type() == QNetworkInterface::Phonet || interface.type() == QNetworkInterface::Ieee802154) {
      wwan = true;
      continue;
    }
    return AFNetworkReachabilityStatusReachableViaWiFi;
  }
  return wwan ? AFNetworkReachabilityStatusReachableViaWWAN : AFNetworkReachabilityStatusNotReachable;
}

void AFNetworkReachabilityManager::startMonitoring() {
  if (monitoring_) return;
  monitoring_ = true;
  {
    // The lock ends before refresh, because currentStatus takes the same non-recursive mutex and
    // would deadlock.
    std::lock_guard lock(gMutex);
    gMonitoring.insert(weak_from_this());
  }
  refresh();
  std::weak_ptr<AFNetworkReachabilityManager> weak = weak_from_this();
  // The manager owns the timer, so a strong capture here would form a cycle and keep both alive.
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kPollInterval, true, [weak](NSTimer*) {
    if (auto self = weak.lock()) self->refresh();
  });
}

// The last status is kept. After a restart, the block hears of the first reading only if it
// differs from that value.
void AFNetworkReachabilityManager::stopMonitoring() {
  monitoring_ = false;
  if (timer_) timer_->invalidate();
  timer_.reset();
  std::lock_guard lock(gMutex);
  gMonitoring.erase(weak_from_this());
}

void AFNetworkReachabilityManager::setReachabilityStatusChangeBlock(
    std::function<void(AFNetworkReachabilityStatus status)> block) {
  changeBlock_ = std::move(block);
}

void AFNetworkReachabilityManager::refresh() {
  const auto status = currentStatus();
  if (status == status_) return;
  status_ = status;
  std::weak_ptr<AFNetworkReachabilityManager> weak = weak_from_this();
  // The status is captured by value, so going from WiFi to not reachable and back reports each
  // step, even if status_ has moved on. The monitoring flag and the block are checked at delivery:
  // a stop in between drops the report, and a block set in between receives it.
  dispatch_async(dispatch_get_main_queue(), [weak, status] {
    auto self = weak.lock();
    if (self && self->monitoring_ && self->changeBlock_) self->changeBlock_(status);
  });
}

void AFNetworkReachabilityManager::forceStatusForTesting(std::optional<AFNetworkReachabilityStatus> status) {
  ensureResetHook();
  std::vector<std::shared_ptr<AFNetworkReachabilityManager>> monitoring;
  {
    std::lock_guard lock(gMutex);
    gForced = status;
    for (const auto& weak : gMonitoring) {
      if (auto manager = weak.lock()) monitoring.push_back(manager);
    }
  }
  // Refreshing happens outside the lock because refresh takes it again; the strong pointers keep
  // the managers alive through the loop. Managers that are not monitoring pick up the forced value
  // when they start.
  for (const auto& manager : monitoring) manager->refresh();
}
