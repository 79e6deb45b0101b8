#pragma once

#include <memory>
#include <string>

// The general delegate of the first map service's kit.
class BaiduMapGeneralDelegate {
 public:
  virtual ~BaiduMapGeneralDelegate() = default;
  virtual void onGetNetworkState(int error) { (void)error; }
  virtual void onGetPermissionState(int error) { (void)error; }
};

// The first map service's manager. Starting it checks the key: the kit answers
// its permission state on the main queue, 0 for a key, kPermissionMissingKey
// without one (the map then stays blank).
class BaiduMapManager {
 public:
  static constexpr int kPermissionMissingKey = -300;

  bool start(const std::string& key, const std::weak_ptr<BaiduMapGeneralDelegate>& generalDelegate);
  bool isStarted() const { return started_; }

 private:
  bool started_ = false;
};
