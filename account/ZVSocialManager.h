#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "account/ZVSocialUser.h"

class UIImage;

// The app's facade over the sharing and outside-login kit. Platform numbers
// as the kit counts them: 997 WeChat, 998 QQ, 1 Weibo, 10 Facebook; for
// shares also 22 WeChat chats, 23 WeChat moments, 24 QQ friends.
class ZVSocialManager {
 public:
  // Registers the kit with the platforms 997, 998, 1, 10 and 23, their
  // outside apps and their keys (build settings). Once, at launch.
  static void setupSocialData();

  // Signs the platform's user in through the kit; the block gets the user
  // only on success. A failure shows the network-error HUD with the kit's
  // error, a cancel only a short notice.
  static void loginWithSocialType(uint64_t platform, std::function<void(const ZVSocialUser& user)> success);

  // Shares the image; the result shows in an alert ("s_Succcess", or
  // "s_Fail" with the error; nothing for a cancel) and reaches the block
  // (true for success).
  static void shareWithSocialType(uint64_t platform, const std::shared_ptr<UIImage>& image,
                                  std::function<void(bool)> success);

  // The app's bundle identifier of the store build: its Weibo keys are the
  // first pair (ZV_WEIBO_APP_KEY, ZV_WEIBO_APP_SECRET), any other build's the
  // second (ZV_WEIBO_OTHER_APP_KEY, ZV_WEIBO_OTHER_APP_SECRET). The setting
  // ZV_STORE_BUNDLE_ID names it, else "com.zelvane.app".
  static std::string storeBundleIdentifier();
};
