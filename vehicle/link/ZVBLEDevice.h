#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/CoreBluetooth.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSTimer.h"

class ZVBLEDevice;
class ZVPushManager;
using ZVBLEDeviceList = std::vector<std::shared_ptr<ZVBLEDevice>>;

// One advertising vehicle seen during a scan (docs/vehicle-protocol.md gives
// the advertisement the maker's vehicles send).
class ZVBLEDevice : public std::enable_shared_from_this<ZVBLEDevice> {
 public:
  static std::shared_ptr<ZVBLEDevice> initWithAdvertisement(const CBAdvertisementData& advertisement, int rssi,
                                                            const std::shared_ptr<CBPeripheral>& peripheral);
  ~ZVBLEDevice();

  const std::string& name() const { return name_; }
  const std::string& identifier() const { return identifier_; }
  const std::shared_ptr<CBPeripheral>& peripheral() const { return peripheral_; }
  const NSData& manufacturerData() const { return manufacturerData_; }
  int rssi() const { return rssi_; }
  const std::shared_ptr<NSTimer>& timer() const { return timer_; }
  const std::shared_ptr<ZVPushManager>& pushManger() const { return pushManger_; }
  void setPushManger(const std::shared_ptr<ZVPushManager>& manager) { pushManger_ = manager; }

  // Registers the vehicle line as a push tag (made on first use when no
  // manager was given).
  void registerRobotPush();

  // Adds the record to the list, or refreshes the listed record of the same
  // peripheral.
  void addedTo(ZVBLEDeviceList& list);
  bool checkDuplicateDeviceInArray(const ZVBLEDeviceList& list, int* atIndex) const;
  bool isEqualTo(const ZVBLEDevice& other) const;

  // Decides the vehicle line: the only writer of gRobotType.
  void checkRobotType();
  bool filterZelvaneDevice() const;
  static bool checkByManufacturerData(const NSData& data);
  bool isTessar() const { return line() == 3; }
  bool isPivlo() const { return line() == 4; }
  // The line the advertisement announces, or -1 for another maker's device.
  int line() const;

  // The link watchdog.
  void startBLEStatusDetect();
  void timerAction(NSTimer* timer);

  ZVBLEDevice() = default;

 private:
  std::string name_;
  std::string identifier_;
  std::shared_ptr<CBPeripheral> peripheral_;
  NSData manufacturerData_;
  int rssi_ = 0;
  std::shared_ptr<NSTimer> timer_;
  std::shared_ptr<ZVPushManager> pushManger_;
  bool sawConnected_ = false;
};
