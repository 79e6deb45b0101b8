#include "account/ZVSocialManager.h"

#include "common/ZVLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/kits/social/ShareKit.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/controls/UIAlertView.h"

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
                         if (success) success(state == ShareResponseState::Success);
                       });
}
