/*
 * Sits between a backend that talks to the Bluetooth hardware and the manager and peripheral
 * objects that the app holds. The backend is reached through backend() and answers through the
 * overridden report methods, which name a device by its identifier and its attributes by UUID. The
 * peripheral map leads from such an identifier back to the shared object for it. The core owns its
 * backend, but holds the delegate weakly and the manager by plain pointer, so it keeps neither
 * alive. attach() has to come before the first use of backend().
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/bluetooth/BluetoothBackend.h"
#include "platform/bluetooth/CBCentralManager.h"
#include "platform/foundation/Dispatch.h"

namespace zv::detail {

// The working part of one CBCentralManager: its backend, its peripherals and
// the hop of every backend report onto the manager's queue. Peripherals keep
// a weak reference to it, so they outlive it harmlessly.
class CentralCore : public CentralBackendClient, public std::enable_shared_from_this<CentralCore> {
 public:
  CentralCore(CBCentralManager* manager, std::weak_ptr<CBCentralManagerDelegate> delegate, dispatch_queue_t queue);
  // Separate from the constructor because a backend is made with a weak reference to its client,
  // and there is none until a shared_ptr owns the core.
  void attach(std::unique_ptr<CentralBackend> backend);
  void detachManager();  // the manager is being destroyed

  CentralBackend& backend() { return *backend_; }
  CBManagerState state() const;
  bool isScanning() const;
  void setScanning(bool scanning);
  std::shared_ptr<CBCentralManagerDelegate> delegate() const;
  void setDelegate(std::weak_ptr<CBCentralManagerDelegate> delegate);
  // The one object for this identifier; made on first use when create is set.
  std::shared_ptr<CBPeripheral> peripheral(const std::string& identifier, bool create);
  std::vector<std::shared_ptr<CBPeripheral>> retrieve(const std::vector<std::string>& identifiers);
  // Acts at once on the caller's thread, without a hop through the queue.
  void markState(CBPeripheral& peripheral, CBPeripheralState state) { peripheral.setState(state); }

  void backendStateChanged(CBManagerState state) override;
  void backendDiscovered(const std::string& identifier, const std::string& name,
                         const CBAdvertisementData& advertisement, int rssi) override;
  void backendConnected(const std::string& identifier) override;
  void backendFailedToConnect(const std::string& identifier, const CBErrorRef& error) override;
  // From the Qt backend, an empty error means the app cancelled; a link that dropped by itself
  // carries CBErrorPeripheralDisconnected.
  void backendDisconnected(const std::string& identifier, const CBErrorRef& error) override;
  void backendDiscoveredServices(const std::string& identifier, const std::vector<GattServiceInfo>& services,
                                 const CBErrorRef& error) override;
  void backendDiscoveredCharacteristics(const std::string& identifier, const CBUUID& service,
                                        const std::vector<GattCharacteristicInfo>& characteristics,
                                        const CBErrorRef& error) override;
  void backendWroteValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                         const CBErrorRef& error) override;
  void backendUpdatedNotificationState(const std::string& identifier, const CBUUID& service,
                                       const CBUUID& characteristic, bool notifying,
                                       const CBErrorRef& error) override;
  void backendUpdatedValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                           const std::vector<uint8_t>& value, const CBErrorRef& error) override;
  // The rssi counts only when error is empty; the Qt backend passes 0 along with its error.
  void backendReadRSSI(const std::string& identifier, int rssi, const CBErrorRef& error) override;

 private:
  void post(std::function<void(CentralCore&)> work);
  CBCentralManager* manager() const;
  void resetPeripheral(CBPeripheral& peripheral);
  // Needs both UUIDs, since two services may hold characteristics with the same UUID.
  static std::shared_ptr<CBCharacteristic> findCharacteristic(const CBPeripheral& peripheral, const CBUUID& service,
                                                              const CBUUID& characteristic);

  dispatch_queue_t queue_;
  std::unique_ptr<CentralBackend> backend_;
  // Mutable so that const methods can lock it too.
  mutable std::mutex mutex_;
  CBCentralManager* manager_;
  std::weak_ptr<CBCentralManagerDelegate> delegate_;
  CBManagerState state_ = CBManagerStateUnknown;
  bool scanning_ = false;
  std::map<std::string, std::shared_ptr<CBPeripheral>> peripherals_;
};

}  // namespace zv::detail
