/*
 * Accepts a non-empty key as started and posts the permission state to the main queue, holding the
 * delegate weakly until then.
 */
#include "platform/kits/map/BaiduMapManager.h"

#include "platform/foundation/Dispatch.h"

bool BaiduMapManager::start(const std::string& key, const std::weak_ptr<BaiduMapGeneralDelegate>& generalDelegate) {
  started_ = !key.empty();
  const int permission = started_ ? 0 : kPermissionMissingKey;
  dispatch_async(dispatch_get_main_queue(), [generalDelegate, permission] {
    if (auto delegate = generalDelegate.lock()) delegate->onGetPermissionState(permission);
  });
  return started_;
}
