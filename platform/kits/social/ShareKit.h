#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"

// The sharing and outside-login kit (WeChat, QQ, Weibo, Facebook). An app
// registers once with its key and the platforms it uses; each platform's
// outside app is connected in an import step and given its keys in a
// configuration step. A service as a whole (997 WeChat, 998 QQ) carries its
// sub-platforms: WeChat's chats and moments (22, 23), QQ's friends (24).
//
// None of the outside apps exists on the desktop. A share fails as "app not
// installed" unless a test installs the platform (zv::ShareKitSimulator). A
// user login goes through the service's account (zv::OutsideAccountService:
// the kit's own sheet asks the rider, the service issues the token), unless
// a test sets the platform's answer. Every answer comes on the main queue.
enum class SharePlatformType : int64_t {
  SinaWeibo = 1,
  Facebook = 10,
  WechatSession = 22,
  WechatTimeline = 23,
  QQFriend = 24,
  Wechat = 997,
  QQ = 998,
};

enum class ShareResponseState { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

enum class ShareAuthType { SSO, Web, Both };

// The keys of one platform, set in the configuration step.
struct ShareAppInfo {
  std::string appKey;  // app key, api key or app id
  std::string appSecret;
  std::string redirectUri;
  ShareAuthType authType = ShareAuthType::Both;

  void setupSinaWeibo(const std::string& key, const std::string& secret, const std::string& redirect, ShareAuthType type);
  void setupFacebook(const std::string& apiKey, const std::string& secret, ShareAuthType type);
  void setupWeChat(const std::string& appId, const std::string& secret);
  void setupQQ(const std::string& appId, const std::string& key, ShareAuthType type);
};

// The credential a login hands over: the service's access token.
struct ShareCredential {
  std::string token;
};

// The user a platform signed in.
struct ShareUser {
  std::string uid;
  std::string nickname;
  std::string icon;  // the avatar's address
  std::optional<ShareCredential> credential;
};

class ShareKit {
 public:
  using ImportHandler = std::function<void(SharePlatformType platform)>;
  using ConfigurationHandler = std::function<void(SharePlatformType platform, ShareAppInfo& appInfo)>;
  // Registers the app: the key and the active platforms, in order; the import
  // and configuration steps run once for each. A platform counts as
  // configured when its step gave it a key (23 and the other sub-platforms
  // follow their service).
  static void registerApp(const std::string& appKey, const std::vector<SharePlatformType>& activePlatforms,
                          ImportHandler onImport, ConfigurationHandler onConfiguration);
  // The import step's work: an outside app's interface (by its name) joins the platform.
  static void connect(SharePlatformType platform, const std::string& interfaceName);

  static bool isRegistered();
  static bool isPlatformConfigured(SharePlatformType platform);

  // Signs the platform's user in: Success with the user (and usually its
  // credential), Fail with the error, or Cancel.
  using UserCallback = std::function<void(ShareResponseState state, const ShareUser& user, const NSError& error)>;
  static void getUserInfo(SharePlatformType platform, UserCallback stateChanged);

  using ShareCallback = std::function<void(ShareResponseState state, const std::string& error)>;
  static void shareImage(SharePlatformType platform, const NSData& png, ShareCallback callback);
};

namespace zv {

struct ShareKitSimulator {
  static void setInstalled(SharePlatformType platform, bool installed);
  static int sharedCount(SharePlatformType platform);
  // What getUserInfo answers for the platform from now on, instead of asking
  // the service; a cancelled share answers Cancel.
  struct LoginAnswer {
    ShareResponseState state = ShareResponseState::Success;
    ShareUser user;
    NSError error;
  };
  static void setLoginAnswer(SharePlatformType platform, LoginAnswer answer);
  static void setShareAnswer(SharePlatformType platform, ShareResponseState state);
  // What registration recorded: the platforms in order, the connected interfaces, the keys.
  static std::vector<SharePlatformType> activePlatforms();
  static std::vector<std::string> connectedInterfaces(SharePlatformType platform);
  static std::optional<ShareAppInfo> appInfo(SharePlatformType platform);
  static std::string appKey();
};

}  // namespace zv
