#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct NSNotification {
  std::string name;
  const void* object = nullptr;  // the sender, for identity only
  nlohmann::json userInfo;       // null when there is none
};

// Named broadcasts, delivered synchronously on the posting thread in the order
// the observers were added. An observer removed while a post runs is not
// called after its removal.
class NSNotificationCenter {
 public:
  using Handler = std::function<void(const NSNotification&)>;

  static NSNotificationCenter* defaultCenter();

  // owner: whoever removes the observation later (usually `this`).
  // object: only posts from this sender, or any sender when null.
  void addObserver(const void* owner, const std::string& name, Handler handler, const void* object = nullptr);
  void removeObserver(const void* owner);
  void removeObserver(const void* owner, const std::string& name, const void* object = nullptr);

  void postNotificationName(const std::string& name, const void* object = nullptr,
                            const nlohmann::json& userInfo = nullptr);
  void postNotification(const NSNotification& notification);

 private:
  struct Observation {
    const void* owner;
    std::string name;
    const void* object;
    Handler handler;
    bool removed = false;
  };

  std::mutex mutex_;
  std::vector<std::shared_ptr<Observation>> observations_;
};
