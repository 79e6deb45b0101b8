#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bluetooth/CBPeripheral.h"
#include "platform/bluetooth/CBTypes.h"
#include "platform/foundation/Dispatch.h"

class CBCentralManager;

// Callbacks of a central manager, on its queue. Every method is optional: the
// defaults do nothing. Selectors sharing the first keyword "centralManager"
// are told apart by their second keyword joined on.
class CBCentralManagerDelegate {
 public:
  virtual ~CBCentralManagerDelegate() = default;
  virtual void centralManagerDidUpdateState(CBCentralManager* central) { (void)central; }
  virtual void centralManagerDidDiscoverPeripheral(CBCentralManager* central,
                                                   const std::shared_ptr<CBPeripheral>& peripheral,
                                                   const CBAdvertisementData& advertisementData, int RSSI) {
    (void)central, (void)peripheral, (void)advertisementData, (void)RSSI;
  }
  virtual void centralManagerDidConnectPeripheral(CBCentralManager* central,
                                                  const std::shared_ptr<CBPeripheral>& peripheral) {
    (void)central, (void)peripheral;
  }
  virtual void centralManagerDidFailToConnectPeripheral(CBCentralManager* central,
                                                        const std::shared_ptr<CBPeripheral>& peripheral,
                                                        const CBErrorRef& error) {
    (void)central, (void)peripheral, (void)error;
  }
  virtual void centralManagerDidDisconnectPeripheral(CBCentralManager* central,
                                                     const std::shared_ptr<CBPeripheral>& peripheral,
                                                     const CBErrorRef& error) {
    (void)central, (void)peripheral, (void)error;
  }
};

// The central role: scans, connects, and reports on its queue (the main queue
// when none is given). The backend behind it is the simulated radio unless
// the setting ZV_BLUETOOTH_BACKEND=qt picks the real adapter.
//
// The state starts unknown and is reported once by centralManagerDidUpdateState
// shortly after creation; scanning and connecting before it is powered on do
// nothing, as on the phone. Destroying the manager stops its scan and ends its
// connections without further callbacks.
class CBCentralManager {
 public:
  CBCentralManager(std::weak_ptr<CBCentralManagerDelegate> delegate, dispatch_queue_t queue,
                   const nlohmann::json& options = nullptr);
  ~CBCentralManager();
  CBCentralManager(const CBCentralManager&) = delete;
  CBCentralManager& operator=(const CBCentralManager&) = delete;

  CBManagerState state() const;
  std::shared_ptr<CBCentralManagerDelegate> delegate() const;
  void setDelegate(std::weak_ptr<CBCentralManagerDelegate> delegate);

  // An empty service list reports every peripheral. Options: see
  // CBCentralManagerScanOptionAllowDuplicatesKey.
  void scanForPeripheralsWithServices(const std::vector<CBUUID>& serviceUUIDs,
                                      const nlohmann::json& options = nullptr);
  void stopScan();
  bool isScanning() const;

  // A connection attempt does not time out: it waits until the peripheral is
  // in range, or until cancelPeripheralConnection, which also ends a link.
  void connectPeripheral(const std::shared_ptr<CBPeripheral>& peripheral, const nlohmann::json& options = nullptr);
  void cancelPeripheralConnection(const std::shared_ptr<CBPeripheral>& peripheral);

  // Peripherals this radio has known under these identifiers (UUID texts);
  // unknown or malformed identifiers are left out.
  std::vector<std::shared_ptr<CBPeripheral>> retrievePeripheralsWithIdentifiers(
      const std::vector<std::string>& identifiers);

 private:
  std::shared_ptr<zv::detail::CentralCore> core_;
};
