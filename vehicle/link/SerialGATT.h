#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/bluetooth/CoreBluetooth.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSTimer.h"

class ZVBLEDevice;

// Events of the transport, for its only listener, the link manager. Every
// method is optional.
class BTSmartSensorDelegate {
 public:
  virtual ~BTSmartSensorDelegate() = default;
  virtual void peripheralStopFound() {}
  virtual void peripheralFound(const std::shared_ptr<ZVBLEDevice>& device) { (void)device; }
  virtual void serialGATTCharValueUpdateValue(const NSData& data) { (void)data; }
  virtual void peripheralDidUpdateRSSI(int rssi, const CBErrorRef& error) { (void)rssi, (void)error; }
  virtual void peripheralDidConnect() {}
  virtual void peripheralDidDisconnect() {}
  virtual void peripheralDidFailedConnect() {}
};

// Which serial service the connected module offers.
enum ZVBleModualType : int {
  ZVBleModualNone = 0,
  ZVBleModual16Bit = 1,  // "ffe0" / "ffe1"
  ZVBleModualNordic = 2,  // Nordic UART service
};

// The lowest layer of the vehicle link: one central that scans, connects to
// one vehicle, finds its serial service, writes frames and hands the notified
// bytes up. It knows nothing of frames. Made afresh for every search.
class SerialGATT : public CBCentralManagerDelegate,
                   public CBPeripheralDelegate,
                   public std::enable_shared_from_this<SerialGATT> {
 public:
  static constexpr const char* kSerialService16 = "ffe0";
  static constexpr const char* kSerialChar16 = "ffe1";
  static constexpr const char* kNordicService = "6e400001-b5a3-f393-e0a9-e50e24dcca9e";
  static constexpr const char* kNordicWrite = "6e400002-b5a3-f393-e0a9-e50e24dcca9e";
  static constexpr const char* kNordicNotify = "6e400003-b5a3-f393-e0a9-e50e24dcca9e";

  static std::shared_ptr<SerialGATT> initWithDelegate(std::weak_ptr<BTSmartSensorDelegate> delegate);
  ~SerialGATT() override;

  void setup();
  // Scans for `timeout` seconds; each accepted advertisement reaches the
  // delegate as a ZVBLEDevice, the end as peripheralStopFound.
  void findPeripherals(int timeout);
  void stopScan();
  // One vehicle at a time: a link to another vehicle (up or being made) ends
  // first, silently, and its late reports change nothing.
  void connect(const std::shared_ptr<CBPeripheral>& peripheral);
  bool isConnect() const;
  // Any thread.
  void write(const NSData& data);
  void write(const std::shared_ptr<CBPeripheral>& peripheral, const NSData& data);
  void notify(const std::shared_ptr<CBPeripheral>& peripheral, bool on);
  std::shared_ptr<CBService> findServiceFromUUID(const std::string& uuid,
                                                 const std::shared_ptr<CBPeripheral>& p) const;
  std::shared_ptr<CBCharacteristic> findCharacteristicFromUUID(const std::string& uuid,
                                                               const std::shared_ptr<CBService>& service) const;
  void disconnect(const std::shared_ptr<CBPeripheral>& peripheral);
  void disconnect();
  void getAllCharacteristicsFromKeyfob(const std::shared_ptr<CBPeripheral>& p);
  void timerAction(NSTimer* timer);

  std::shared_ptr<BTSmartSensorDelegate> delegate() const { return delegate_.lock(); }
  const std::shared_ptr<CBCentralManager>& manager() const { return manager_; }
  std::shared_ptr<CBPeripheral> activePeripheral() const;
  void setActivePeripheral(std::shared_ptr<CBPeripheral> p);
  // The vehicle of the current link, from the connection attempt until its
  // disconnect report: reports of any other peripheral are stale.
  std::shared_ptr<CBPeripheral> linkPeripheral() const;
  bool disconnectByNoData() const { return disconnectByNoData_; }
  void setDisconnectByNoData(bool on) { disconnectByNoData_ = on; }
  bool initiator() const { return initiator_; }
  void setInitiator(bool on) { initiator_ = on; }
  int bleModualType() const { return bleModualType_; }

  // CBCentralManagerDelegate
  void centralManagerDidUpdateState(CBCentralManager* central) override;
  void centralManagerDidDiscoverPeripheral(CBCentralManager* central, const std::shared_ptr<CBPeripheral>& peripheral,
                                           const CBAdvertisementData& advertisementData, int RSSI) override;
  void centralManagerDidConnectPeripheral(CBCentralManager* central,
                                          const std::shared_ptr<CBPeripheral>& peripheral) override;
  void centralManagerDidFailToConnectPeripheral(CBCentralManager* central,
                                                const std::shared_ptr<CBPeripheral>& peripheral,
                                                const CBErrorRef& error) override;
  void centralManagerDidDisconnectPeripheral(CBCentralManager* central,
                                             const std::shared_ptr<CBPeripheral>& peripheral,
                                             const CBErrorRef& error) override;
  // CBPeripheralDelegate
  void peripheralDidDiscoverServices(const std::shared_ptr<CBPeripheral>& peripheral, const CBErrorRef& error) override;
  void peripheralDidDiscoverCharacteristicsForService(const std::shared_ptr<CBPeripheral>& peripheral,
                                                      const std::shared_ptr<CBService>& service,
                                                      const CBErrorRef& error) override;
  void peripheralDidUpdateValueForCharacteristic(const std::shared_ptr<CBPeripheral>& peripheral,
                                                 const std::shared_ptr<CBCharacteristic>& characteristic,
                                                 const CBErrorRef& error) override;
  void peripheralDidReadRSSI(const std::shared_ptr<CBPeripheral>& peripheral, int RSSI,
                             const CBErrorRef& error) override;

  SerialGATT() = default;

 private:
  void startScanIfReady();
  bool isLinkPeripheral(const std::shared_ptr<CBPeripheral>& peripheral) const;

  std::weak_ptr<BTSmartSensorDelegate> delegate_;
  std::shared_ptr<CBCentralManager> manager_;
  mutable std::mutex mutex_;  // activePeripheral_, linkPeripheral_: writes come from any thread
  std::shared_ptr<CBPeripheral> activePeripheral_;
  std::shared_ptr<CBPeripheral> linkPeripheral_;
  std::atomic<bool> disconnectByNoData_{false};
  std::atomic<bool> initiator_{false};
  std::atomic<int> bleModualType_{ZVBleModualNone};
  bool scanWanted_ = false;
  std::shared_ptr<NSTimer> scanTimer_;
};

// The text form every service and characteristic lookup compares: lower-case
// hex, "-" after the 4th, 6th, 8th and 10th byte.
std::string UUIDStr(const CBUUID& uuid);

class ZVBLEUtil {
 public:
  // Six ASCII digits and nothing else.
  static bool isBluetoothNumber(const std::string& text);
};
