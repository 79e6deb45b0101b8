#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class NSTimer;

enum AFNetworkReachabilityStatus : int64_t {
  AFNetworkReachabilityStatusUnknown = -1,
  AFNetworkReachabilityStatusNotReachable = 0,
  AFNetworkReachabilityStatusReachableViaWWAN = 1,
  AFNetworkReachabilityStatusReachableViaWiFi = 2,
};

// Watches whether the network can be reached. On Linux: reachable when a
// network interface other than loopback is up and running (via WWAN for a
// mobile-broadband interface, else via WiFi). The status is Unknown until
// monitoring starts; startMonitoring() reads it at once, then it is read again
// every few seconds on the clock. The change block runs on the main queue.
// Tests force a status with forceStatusForTesting().
class AFNetworkReachabilityManager : public std::enable_shared_from_this<AFNetworkReachabilityManager> {
 public:
  static std::shared_ptr<AFNetworkReachabilityManager> sharedManager();
  static std::shared_ptr<AFNetworkReachabilityManager> manager();

  AFNetworkReachabilityStatus networkReachabilityStatus() const { return status_; }
  bool isReachable() const { return isReachableViaWWAN() || isReachableViaWiFi(); }
  bool isReachableViaWWAN() const { return status_ == AFNetworkReachabilityStatusReachableViaWWAN; }
  bool isReachableViaWiFi() const { return status_ == AFNetworkReachabilityStatusReachableViaWiFi; }
  std::string localizedNetworkReachabilityStatusString() const;

  void startMonitoring();
  void stopMonitoring();
  void setReachabilityStatusChangeBlock(std::function<void(AFNetworkReachabilityStatus status)> block);

  // Every manager reports this status from now on (nullopt: read the interfaces again).
  static void forceStatusForTesting(std::optional<AFNetworkReachabilityStatus> status);

  static constexpr double kPollInterval = 5.0;

 private:
  void refresh();
  static AFNetworkReachabilityStatus currentStatus();

  AFNetworkReachabilityStatus status_ = AFNetworkReachabilityStatusUnknown;
  bool monitoring_ = false;
  std::function<void(AFNetworkReachabilityStatus)> changeBlock_;
  std::shared_ptr<NSTimer> timer_;
};
