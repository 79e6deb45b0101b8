#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/uikit/UIApplication.h"

// The push manager: keeps the payload of the last remote notification and
// handles it for the application's state; registers the vehicle line as a
// push tag.
class ZVPushManager : public std::enable_shared_from_this<ZVPushManager> {
 public:
  const nlohmann::json& info() const { return info_; }
  void setInfo(const nlohmann::json& info) { info_ = info; }

  // Records the state the payload was handled in; the push screen that opens
  // the payload's address arrives with the community.
  void handlePushNotificationWithAppState(UIApplicationState state);
  UIApplicationState lastHandledState() const { return lastHandledState_; }
  int64_t handledCount() const { return handledCount_; }

  // Adds the vehicle line (and the language tag) to the push kit's tags.
  void registerRobotTag(int64_t line, std::function<void()> success, std::function<void()> failure);

 private:
  nlohmann::json info_;
  UIApplicationState lastHandledState_ = UIApplicationState::Inactive;
  int64_t handledCount_ = 0;
};
