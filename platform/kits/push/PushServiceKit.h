#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSData.h"

// The push-service kit. There is no push service on the desktop: the kit keeps
// what the app handed it, so that the host and the tests can read it back, and
// answers tag requests itself once it was set up with a key.
class PushServiceKit {
 public:
  static void setupWithAppKey(const std::string& appKey, const std::string& channel, bool apsForProduction);
  static void registerForRemoteNotifications();
  static void registerDeviceToken(const NSData& deviceToken);
  static void handleRemoteNotification(const nlohmann::json& userInfo);
  static void resetBadge();

  // The answer comes on the main queue: 0 when the kit is set up, else an error code.
  using TagsCallback = std::function<void(int resCode, const std::set<std::string>& tags, const std::string& alias)>;
  static void setTags(const std::set<std::string>& tags, const std::string& alias, TagsCallback callback);

  // What the kit was given, in order.
  struct Record {
    bool setUp = false;
    bool hasAppKey = false;  // the key itself is never kept readable
    bool registeredForRemoteNotifications = false;
    NSData deviceToken;
    std::vector<nlohmann::json> handledNotifications;
    int badgeResets = 0;
    std::set<std::string> tags;
    std::string alias;
    std::vector<std::string> calls;  // call names in order, for sequence checks
  };
  static Record record();
};
