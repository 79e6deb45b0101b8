#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/foundation/NSData.h"

// The sharing and outside-login kit (WeChat, QQ, Weibo, Facebook). None of
// those apps exists on the desktop: the kit keeps its registration and answers
// every share and login on the main queue as failed because the platform's app
// is missing, unless a test installs a platform with zv::ShareKitSimulator.
enum class SharePlatformType { SinaWeibo = 1, Facebook = 10, WechatSession = 22, WechatTimeline = 23, QQ = 24 };

enum class ShareResponseState { Success = 1, Fail = 2, Cancel = 3 };

class ShareKit {
 public:
  static void registerApp(const std::string& appKey);
  static void setPlatform(SharePlatformType platform, const std::string& appKey, const std::string& appSecret,
                          const std::string& redirectURL);
  static bool isRegistered();
  static bool isPlatformConfigured(SharePlatformType platform);

  using ShareCallback = std::function<void(ShareResponseState state, const std::string& error)>;
  static void shareImage(SharePlatformType platform, const NSData& png, ShareCallback callback);
};

namespace zv {

struct ShareKitSimulator {
  static void setInstalled(SharePlatformType platform, bool installed);
  static int sharedCount(SharePlatformType platform);
};

}  // namespace zv
