/*
 * Hands social sharing and outside sign-in to ShareKit and turns the kit's answers into HUDs,
 * alerts and callbacks. setupSocialData registers the platforms with two callbacks, one that
 * connects a platform's SDK and one that fills in its keys, so it has to run before a login or a
 * share. A login or share is a single kit call whose result comes back in a lambda holding its own
 * copy of the caller's block. The class keeps no state between calls.
 */
#include "account/ZVSocialManager.h"

#include "common/ZVBuildSettings.h"
#include "common/ZVLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/kits/social/ShareKit.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "ui/ZVProgressHUD.h"

void ZVSocialManager::setupSocialData() {
  ShareKit::registerApp(
      zv::buildSetting(zv::kSettingShareAppKey),
      {SharePlatformType::Wechat, SharePlatformType::QQ, SharePlatformType::SinaWeibo, SharePlatformType::Facebook,
       SharePlatformType::WechatTimeline},
      [](SharePlatformType platform) {
        // WechatTimeline is registered but has no case in either switch, so it falls to default
        // and gets no connection or keys of its own here.
        switch (platform) {
          case SharePlatformType::SinaWeibo: ShareKit::connect(platform, "WeiboSDK"); break;
          case SharePlatformType::Facebook: ShareKit::connect(platform, "FBSDKMessengerSharer"); break;
          case SharePlatformType::Wechat: ShareKit::connect(platform, "WXApi"); break;
          case SharePlatformType::QQ:
            ShareKit::connect(platform, "QQApiInterface");
            ShareKit::connect(platform, "TencentOAuth");
            break;
          default: break;
        }
      },
      [](SharePlatformType platform, ShareAppInfo& info) {
        using zv::buildSetting;
        switch (platform) {
          case SharePlatformType::SinaWeibo: {
            // The exact bundle identifier decides the Weibo pair. With no store id configured,
            // "com.zelvane.app" takes the store keys and "com.zelvane.app.beta" the other ones.
            const bool store =
                NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleIdentifier") == storeBundleIdentifier();
            // One flag picks both key and secret, so the two come from the same pair; the redirect
            // URL is shared by all builds.
            info.setupSinaWeibo(buildSetting(store ? zv::kSettingWeiboAppKey : zv::kSettingWeiboOtherAppKey),
                                buildSetting(store ? zv::kSettingWeiboAppSecret : zv::kSettingWeiboOtherAppSecret),
                                buildSetting(zv::kSettingWeiboRedirectURL), ShareAuthType::Both);
            break;
          }
          case SharePlatformType::Facebook:
            info.setupFacebook(buildSetting(zv::kSettingFacebookAppId), buildSetting(zv::kSettingFacebookAppSecret),
                               ShareAuthType::Both);
            break;
          case SharePlatformType::Wechat:
            info.setupWeChat(buildSetting(zv::kSettingWechatAppId), buildSetting(zv::kSettingWechatAppSecret));
            break;
          case SharePlatformType::QQ:
            info.setupQQ(buildSetting(zv::kSettingQQAppId), buildSetting(zv::kSettingQQAppKey), ShareAuthType::Both);
            break;
          default: break;
        }
      });
}

std::string ZVSocialManager::storeBundleIdentifier() {
  const std::string configured = zv::buildSetting(zv::kSettingStoreBundleId);
  return configured.empty() ? "com.zelvane.app" : configured;
}

// The number is cast to the kit's enum without a check, so callers must pass a value the kit
// knows. The block does not run on cancel or failure, so a caller must not wait for it to end its
// own busy state.
void ZVSocialManager::loginWithSocialType(uint64_t platform, std::function<void(const ZVSocialUser& user)> success) {
  ShareKit::getUserInfo(static_cast<SharePlatformType>(platform),
                        [success](ShareResponseState state, const ShareUser& user, const NSError& error) {
                          switch (state) {
                            case ShareResponseState::Success: {
                              // Dismissed before the block runs, so a HUD that the block puts up
                              // is not taken down again.
                              ZVProgressHUD::dismiss();
                              // The user, never the credential.
                              ZVLog("outside login: uid %@, nickname %@", user.uid, user.nickname);
                              ZVSocialUser social;
                              social.uid = user.uid;
                              social.icon = user.icon;
                              // A user without a credential still counts as signed in; the token
                              // is then empty instead of a null pointer being followed.
                              social.token = user.credential ? user.credential->token : "";
                              if (success) success(social);
                              break;
                            }
                            case ShareResponseState::Cancel:
                              ZVLog("outside login cancelled");
                              ZVProgressHUD::showWarningWithStatus(NSLocalizedString("l_login_cancel"));
                              break;
                            case ShareResponseState::Fail:
                              ZVLog("outside login failed: %@", error.description());
                              ZVProgressHUD::showErrorWithNetwork(error);
                              break;
                            case ShareResponseState::Begin: break;
                          }
                        });
}

// The image is encoded as PNG before the kit gets it, so the kit works on bytes and not on the
// UIImage.
void ZVSocialManager::shareWithSocialType(uint64_t platform, const std::shared_ptr<UIImage>& image,
                                          std::function<void(bool)> success) {
  ShareKit::shareImage(static_cast<SharePlatformType>(platform), UIImagePNGRepresentation(image),
                       [success](ShareResponseState state, const std::string& error) {
                         if (state == ShareResponseState::Success) {
                           std::make_shared<UIAlertView>(NSLocalizedString("s_Succcess"), "", nullptr, NSLocalizedString("Sure"))
                               ->show();
                         } else if (state == ShareResponseState::Fail) {
                           ZVLog("share failed: %@", error);
                           std::make_shared<UIAlertView>(NSLocalizedString("s_Fail"), error, nullptr, NSLocalizedString("Sure"))
                               ->show();
                         }
                         // Runs after the alert branches for a cancel too, which therefore reaches
                         // the block as false without an alert. The test guards against calling an
                         // empty std::function, which would throw.
                         if (success) success(state == ShareResponseState::Success);
                       });
}
