/*
 * Lists the camera backend's cameras as capture devices and answers whether they may be used. Both
 * the device list and the access status are read afresh on each call, so a changed setting or
 * camera takes effect at the next one.
 */
#include "platform/media/AVCaptureDevice.h"

#include <cstdlib>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/media/detail/CameraBackend.h"

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devicesWithMediaType(const AVMediaType& type) {
  std::vector<std::shared_ptr<AVCaptureDevice>> out;
  if (type != AVMediaTypeVideo) return out;
  for (const auto& c : zv::detail::cameras())
    out.push_back(std::make_shared<AVCaptureDevice>(c.id, c.name, static_cast<AVCaptureDevicePosition>(c.position)));
  return out;
}

std::shared_ptr<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithMediaType(const AVMediaType& type) {
  auto all = devicesWithMediaType(type);
  // Prefers the first back camera, then falls back to the first of any position; null when there
  // is none.
  for (const auto& d : all)
    if (d->position() == AVCaptureDevicePositionBack) return d;
  return all.empty() ? nullptr : all.front();
}

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const AVMediaType&) {
  std::string access;
  // An empty environment variable counts as unset and leaves the choice to the user default.
  if (const char* env = std::getenv("ZV_CAMERA_ACCESS"); env && *env)
    access = env;
  else
    access = NSUserDefaults::standardUserDefaults()->stringForKey("ZVCameraAccess");
  // The comparison is exact: "Denied" with a capital would end as Authorized.
  if (access == "denied") return AVAuthorizationStatus::Denied;
  if (access == "restricted") return AVAuthorizationStatus::Restricted;
  if (access == "notDetermined") return AVAuthorizationStatus::NotDetermined;
  return AVAuthorizationStatus::Authorized;
}

void AVCaptureDevice::requestAccessForMediaType(const AVMediaType& type, std::function<void(bool granted)> handler) {
  // The status is fixed now, not when the handler runs. Nobody is asked, so notDetermined answers
  // false like a refusal.
  const bool granted = authorizationStatusForMediaType(type) == AVAuthorizationStatus::Authorized;
  if (handler) dispatch_async(dispatch_get_main_queue(), [handler, granted] { handler(granted); });
}
