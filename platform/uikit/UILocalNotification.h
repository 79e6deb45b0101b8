#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSDate.h"

inline constexpr const char* UILocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

// A notification the app schedules for itself.
class UILocalNotification {
 public:
  static std::shared_ptr<UILocalNotification> make() { return std::make_shared<UILocalNotification>(); }

  std::optional<NSDate> fireDate;  // none: deliver now
  std::string alertBody;
  std::string alertAction;
  nlohmann::json userInfo;  // null or an object
  std::string soundName;
  int64_t applicationIconBadgeNumber = 0;
};

namespace zv {

// Delivers local notifications: those scheduled for a later date when the
// clock reaches it, the others at once (through the main queue). Whoever
// stands for the application (UIApplication forwards its
// scheduleLocalNotification and presentLocalNotificationNow here) sets the
// delivery handler; the app then hears of each notification as it fires.
// Tests read what was scheduled and delivered, and can fire a notification.
class LocalNotificationCenter {
 public:
  using DeliveryHandler = std::function<void(const std::shared_ptr<UILocalNotification>&)>;

  static LocalNotificationCenter& shared();

  void scheduleLocalNotification(const std::shared_ptr<UILocalNotification>& notification);
  void presentLocalNotificationNow(const std::shared_ptr<UILocalNotification>& notification);
  void cancelLocalNotification(const std::shared_ptr<UILocalNotification>& notification);
  void cancelAllLocalNotifications();

  // Waiting to fire.
  std::vector<std::shared_ptr<UILocalNotification>> scheduledLocalNotifications() const;
  // Fired so far, in order.
  std::vector<std::shared_ptr<UILocalNotification>> deliveredLocalNotifications() const;

  void setDeliveryHandler(DeliveryHandler handler);

  // Fires a scheduled notification now (false when it is not scheduled).
  bool fireForTesting(const std::shared_ptr<UILocalNotification>& notification);

 private:
  void deliver(const std::shared_ptr<UILocalNotification>& notification);
  void reset();

  struct Scheduled {
    std::shared_ptr<UILocalNotification> notification;
    uint64_t token;
  };
  std::vector<Scheduled> scheduled_;
  std::vector<std::shared_ptr<UILocalNotification>> delivered_;
  DeliveryHandler handler_;
  uint64_t nextToken_ = 1;
  uint64_t generation_ = 0;
};

}  // namespace zv
