/*
 * Remembers the state of the last handled notification and counts them, and sends the vehicle line
 * to the push kit as a tag beside the preferred one.
 */
#include "community/ZVPushManager.h"

#include <set>

#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "platform/kits/push/PushServiceKit.h"

void ZVPushManager::handlePushNotificationWithAppState(UIApplicationState state) {
  lastHandledState_ = state;
  ++handledCount_;
  ZVLog("push in state %d", static_cast<int>(state));
}

void ZVPushManager::registerRobotTag(int64_t line, std::function<void()> success, std::function<void()> failure) {
  std::set<std::string> tags = {std::to_string(line), ZVHelper::getPreferredPushTag()};
  PushServiceKit::setTags(tags, "", [success, failure](int code, const std::set<std::string>&, const std::string&) {
    // Code 0 means the kit took the tags; either callback may be empty.
    if (code == 0) {
      if (success) success();
    } else if (failure) {
      failure();
    }
  });
}
