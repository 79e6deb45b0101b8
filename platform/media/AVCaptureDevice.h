#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"

// The platform's capture devices (cameras). Which cameras there are comes
// from the camera backend, chosen by the setting ZV_CAMERA (environment
// first, then the user default "ZVCamera"): "qt" (the default) asks Qt
// Multimedia for the desktop's cameras, "simulated" gives one back camera
// that films a road on the clock, "none" gives no camera. Access follows
// ZV_CAMERA_ACCESS / the user default "ZVCameraAccess" ("denied",
// "restricted" or "notDetermined"; anything else is authorised).
using AVMediaType = std::string;
inline const AVMediaType AVMediaTypeVideo = "vide";
inline const AVMediaType AVMediaTypeAudio = "soun";

enum class AVCaptureDevicePosition : unsigned { Unspecified = 0, Back = 1, Front = 2 };
inline constexpr AVCaptureDevicePosition AVCaptureDevicePositionUnspecified = AVCaptureDevicePosition::Unspecified;
inline constexpr AVCaptureDevicePosition AVCaptureDevicePositionBack = AVCaptureDevicePosition::Back;
inline constexpr AVCaptureDevicePosition AVCaptureDevicePositionFront = AVCaptureDevicePosition::Front;

enum class AVAuthorizationStatus : int { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class AVCaptureDevice {
 public:
  // The cameras there are now (empty for audio or without a camera).
  static std::vector<std::shared_ptr<AVCaptureDevice>> devicesWithMediaType(const AVMediaType& type);
  static std::shared_ptr<AVCaptureDevice> defaultDeviceWithMediaType(const AVMediaType& type);
  static AVAuthorizationStatus authorizationStatusForMediaType(const AVMediaType& type);
  // Answers at once on the main queue with the current status.
  static void requestAccessForMediaType(const AVMediaType& type, std::function<void(bool granted)> handler);

  const std::string& uniqueID() const { return uniqueID_; }
  const std::string& localizedName() const { return localizedName_; }
  AVCaptureDevicePosition position() const { return position_; }
  bool hasMediaType(const AVMediaType& type) const { return type == AVMediaTypeVideo; }

  AVCaptureDevice(std::string uniqueID, std::string name, AVCaptureDevicePosition position)
      : uniqueID_(std::move(uniqueID)), localizedName_(std::move(name)), position_(position) {}

 private:
  std::string uniqueID_, localizedName_;
  AVCaptureDevicePosition position_;
};
