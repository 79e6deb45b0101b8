#pragma once

#include <memory>
#include <string>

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

 private:
  std::string model_;
  std::string name_;
  std::string systemName_ = "iOS";
  std::string systemVersion_ = "9.3";
};
