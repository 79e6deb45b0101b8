#pragma once

#include <cstdint>
#include <memory>
#include <string>

inline const std::string UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

enum class UIDeviceOrientation : int64_t { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

// The phone the app runs on. The stand-in describes an iPhone; its model may
// be set for a run: the environment variable ZV_DEVICE_MODEL first, then the
// user default "ZVDeviceModel" (for example "iPad" or "iPod touch").
class UIDevice {
 public:
  static std::shared_ptr<UIDevice> currentDevice();
  UIDevice();

  // "iPhone" unless the setting above names another.
  const std::string& model() const { return model_; }
  // The phone's name as its owner set it: the host's name here.
  const std::string& name() const { return name_; }
  const std::string& systemName() const { return systemName_; }
  const std::string& systemVersion() const { return systemVersion_; }

  // Tests and the host: another model for this run.
  void setModel(const std::string& model) { model_ = model; }

  // Orientation changes are posted (UIDeviceOrientationDidChangeNotification,
  // the device as sender) while at least one begin is not yet ended.
  UIDeviceOrientation orientation() const { return orientation_; }
  void beginGeneratingDeviceOrientationNotifications() { ++orientationUsers_; }
  void endGeneratingDeviceOrientationNotifications() {
    if (orientationUsers_ > 0) --orientationUsers_;
  }
  bool isGeneratingDeviceOrientationNotifications() const { return orientationUsers_ > 0; }
  // Tests and the host: the phone turned.
  void setOrientation(UIDeviceOrientation orientation);

 private:
  std::string model_;
  std::string name_;
  std::string systemName_ = "iOS";
  std::string systemVersion_ = "9.3";
  UIDeviceOrientation orientation_ = UIDeviceOrientation::Portrait;
  int orientationUsers_ = 0;
};
