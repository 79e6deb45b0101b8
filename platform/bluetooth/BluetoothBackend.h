#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/CBTypes.h"
#include "platform/bluetooth/CBUUID.h"

namespace zv {

// A peripheral's GATT table, as a backend reports it.
struct GattCharacteristicInfo {
  CBUUID uuid;
  CBCharacteristicProperties properties = 0;
};
struct GattServiceInfo {
  CBUUID uuid;
  std::vector<GattCharacteristicInfo> characteristics;
  bool isPrimary = true;
};

}  // namespace zv

namespace zv::detail {

// What a backend reports to the central manager it serves. Any thread; the
// manager moves every report onto its own queue.
class CentralBackendClient {
 public:
  virtual ~CentralBackendClient() = default;
  virtual void backendStateChanged(CBManagerState state) = 0;
  virtual void backendDiscovered(const std::string& identifier, const std::string& name,
                                 const CBAdvertisementData& advertisement, int rssi) = 0;
  virtual void backendConnected(const std::string& identifier) = 0;
  virtual void backendFailedToConnect(const std::string& identifier, const CBErrorRef& error) = 0;
  virtual void backendDisconnected(const std::string& identifier, const CBErrorRef& error) = 0;
  virtual void backendDiscoveredServices(const std::string& identifier, const std::vector<GattServiceInfo>& services,
                                         const CBErrorRef& error) = 0;
  virtual void backendDiscoveredCharacteristics(const std::string& identifier, const CBUUID& service,
                                                const std::vector<GattCharacteristicInfo>& characteristics,
                                                const CBErrorRef& error) = 0;
  virtual void backendWroteValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                                 const CBErrorRef& error) = 0;
  virtual void backendUpdatedNotificationState(const std::string& identifier, const CBUUID& service,
                                               const CBUUID& characteristic, bool notifying,
                                               const CBErrorRef& error) = 0;
  virtual void backendUpdatedValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                                   const std::vector<uint8_t>& value, const CBErrorRef& error) = 0;
  virtual void backendReadRSSI(const std::string& identifier, int rssi, const CBErrorRef& error) = 0;
};

// One central's view of a radio. Requests may come from any thread.
class CentralBackend {
 public:
  virtual ~CentralBackend() = default;
  // Reports the radio's state once it is known.
  virtual void start() = 0;
  virtual void scan(const std::vector<CBUUID>& services, bool allowDuplicates) = 0;
  virtual void stopScan() = 0;
  // Whether the radio knows a peripheral by this identifier, and its name.
  virtual bool knowsPeripheral(const std::string& identifier, std::string* name) = 0;
  virtual void connect(const std::string& identifier) = 0;
  virtual void cancelConnection(const std::string& identifier) = 0;
  virtual void discoverServices(const std::string& identifier, const std::vector<CBUUID>& filter) = 0;
  virtual void discoverCharacteristics(const std::string& identifier, const CBUUID& service,
                                       const std::vector<CBUUID>& filter) = 0;
  virtual void writeValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                          const std::vector<uint8_t>& value, CBCharacteristicWriteType type) = 0;
  virtual void setNotifyValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                              bool enabled) = 0;
  virtual void readRSSI(const std::string& identifier) = 0;
  virtual size_t maximumWriteValueLength(const std::string& identifier, CBCharacteristicWriteType type) = 0;
  // The central is going away: stop scanning and end its connections, silently.
  virtual void shutdown() = 0;
};

// The backend the setting picks: ZV_BLUETOOTH_BACKEND=qt for the adapter of
// this machine, anything else (or nothing) for the simulated radio.
std::unique_ptr<CentralBackend> makeCentralBackend(std::weak_ptr<CentralBackendClient> client);

}  // namespace zv::detail
