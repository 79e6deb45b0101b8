#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bluetooth/CBService.h"
#include "platform/bluetooth/CBTypes.h"

class CBPeripheral;

// Callbacks of a peripheral, on its central manager's queue. Every method is
// optional: the defaults do nothing. Selectors sharing the first keyword
// "peripheral" are told apart by their second keyword joined on.
class CBPeripheralDelegate {
 public:
  virtual ~CBPeripheralDelegate() = default;
  virtual void peripheralDidDiscoverServices(const std::shared_ptr<CBPeripheral>& peripheral,
                                             const CBErrorRef& error) {
    (void)peripheral, (void)error;
  }
  virtual void peripheralDidDiscoverCharacteristicsForService(const std::shared_ptr<CBPeripheral>& peripheral,
                                                              const std::shared_ptr<CBService>& service,
                                                              const CBErrorRef& error) {
    (void)peripheral, (void)service, (void)error;
  }
  virtual void peripheralDidUpdateValueForCharacteristic(const std::shared_ptr<CBPeripheral>& peripheral,
                                                         const std::shared_ptr<CBCharacteristic>& characteristic,
                                                         const CBErrorRef& error) {
    (void)peripheral, (void)characteristic, (void)error;
  }
  virtual void peripheralDidWriteValueForCharacteristic(const std::shared_ptr<CBPeripheral>& peripheral,
                                                        const std::shared_ptr<CBCharacteristic>& characteristic,
                                                        const CBErrorRef& error) {
    (void)peripheral, (void)characteristic, (void)error;
  }
  virtual void peripheralDidUpdateNotificationStateForCharacteristic(
      const std::shared_ptr<CBPeripheral>& peripheral, const std::shared_ptr<CBCharacteristic>& characteristic,
      const CBErrorRef& error) {
    (void)peripheral, (void)characteristic, (void)error;
  }
  virtual void peripheralDidReadRSSI(const std::shared_ptr<CBPeripheral>& peripheral, int RSSI,
                                     const CBErrorRef& error) {
    (void)peripheral, (void)RSSI, (void)error;
  }
};

// A remote peripheral as one central manager knows it. The manager hands out
// one object per identifier; it stays valid after the manager is gone, but
// then does nothing. Requests may come from any thread.
class CBPeripheral : public std::enable_shared_from_this<CBPeripheral> {
 public:
  CBPeripheral(std::string identifier, std::weak_ptr<zv::detail::CentralCore> central);

  // The platform's NSUUID, as its UUIDString (upper-case 8-4-4-4-12).
  const std::string& identifier() const { return identifier_; }
  // The device name; empty when the peripheral has not told one.
  std::string name() const;
  CBPeripheralState state() const { return state_.load(); }

  std::shared_ptr<CBPeripheralDelegate> delegate() const;
  void setDelegate(std::weak_ptr<CBPeripheralDelegate> delegate);

  // Services found so far; empty until discoverServices reports.
  std::vector<std::shared_ptr<CBService>> services() const;

  // An empty list asks for every service / characteristic.
  void discoverServices(const std::vector<CBUUID>& serviceUUIDs);
  void discoverCharacteristics(const std::vector<CBUUID>& characteristicUUIDs,
                               const std::shared_ptr<CBService>& forService);
  void writeValue(const std::vector<uint8_t>& data, const std::shared_ptr<CBCharacteristic>& forCharacteristic,
                  CBCharacteristicWriteType type);
  void setNotifyValue(bool enabled, const std::shared_ptr<CBCharacteristic>& forCharacteristic);
  void readRSSI();
  size_t maximumWriteValueLengthForType(CBCharacteristicWriteType type) const;

 private:
  friend class zv::detail::CentralCore;
  void setName(const std::string& name);
  void setState(CBPeripheralState state) { state_ = state; }
  void setServices(std::vector<std::shared_ptr<CBService>> services);

  const std::string identifier_;
  const std::weak_ptr<zv::detail::CentralCore> central_;
  std::atomic<CBPeripheralState> state_{CBPeripheralStateDisconnected};
  mutable std::mutex mutex_;
  std::string name_;
  std::weak_ptr<CBPeripheralDelegate> delegate_;
  std::vector<std::shared_ptr<CBService>> services_;
};
