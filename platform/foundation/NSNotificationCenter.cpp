/*
 * Keeps a list of observers and calls the matching ones on the posting thread. One mutex guards
 * both the list and each observation's removed flag, but it is not held while a handler runs. A
 * post works on a copied list of shared pointers, so the flag is how a removal reaches a post
 * already under way.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

#include "platform/foundation/ResetHooks.h"

NSNotificationCenter* NSNotificationCenter::defaultCenter() {
  static NSNotificationCenter* center = [] {
    auto* created = new NSNotificationCenter;  // lives as long as the process
    // Clearing the list alone would not stop a post in progress, which holds its own pointers, so
    // the flags are set first.
    zv::ResetHooks::add([created] {
      std::lock_guard lock(created->mutex_);
      for (auto& observation : created->observations_) observation->removed = true;
      created->observations_.clear();
    });
    return created;
  }();
  return center;
}

void NSNotificationCenter::addObserver(const void* owner, const std::string& name, Handler handler,
                                       const void* object) {
  // Calling an empty std::function throws, so an empty handler is not stored.
  if (!handler) return;
  std::lock_guard lock(mutex_);
  observations_.push_back(
      std::make_shared<Observation>(Observation{owner, name, object, std::move(handler)}));
}

void NSNotificationCenter::removeObserver(const void* owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(observations_, [&](const auto& observation) {
    if (observation->owner != owner) return false;
    observation->removed = true;
    return true;
  });
}

void NSNotificationCenter::removeObserver(const void* owner, const std::string& name, const void* object) {
  std::lock_guard lock(mutex_);
  std::erase_if(observations_, [&](const auto& observation) {
    if (observation->owner != owner || observation->name != name) return false;
    // A null object here removes the owner's observations of that name whatever sender they were
    // limited to.
    if (object && observation->object != object) return false;
    observation->removed = true;
    return true;
  });
}

void NSNotificationCenter::postNotificationName(const std::string& name, const void* object,
                                               const nlohmann::json& userInfo) {
  postNotification(NSNotification{name, object, userInfo});
}

void NSNotificationCenter::postNotification(const NSNotification& notification) {
  std::vector<std::shared_ptr<Observation>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& observation : observations_) {
      if (observation->name != notification.name) continue;
      if (observation->object && observation->object != notification.object) continue;
      matching.push_back(observation);
    }
  }
  // The mutex is not recursive, so handlers run unlocked and may add, remove or post themselves.
  // An observer added by a handler is not in this copy and first hears the next post.
  for (const auto& observation : matching) {
    bool removed;
    {
      std::lock_guard lock(mutex_);
      removed = observation->removed;
    }
    if (!removed) observation->handler(notification);
  }
}
