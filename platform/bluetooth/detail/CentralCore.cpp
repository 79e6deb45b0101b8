/*
 * Turns reports from a Bluetooth backend into delegate calls on the queue chosen by the manager's
 * owner. Each backend report is packed into a block that runs later on that queue, updates the
 * peripheral, service or characteristic concerned, and then calls the delegate, so the delegate
 * sees the new state. Manager, state, scan flag, delegate and the map of peripherals are shared
 * under one mutex, which is released before delegates are called, since they may call back in. The
 * core must be owned by a shared_ptr, attached to a backend before use, and detached before its
 * manager goes away.
 */
#include "platform/bluetooth/detail/CentralCore.h"

#include <cctype>

namespace zv::detail {

// A null queue means the main queue. The manager is held as a plain pointer, so it stays valid
// only until detachManager clears it; the delegate is held weakly and may vanish at any time.
CentralCore::CentralCore(CBCentralManager* manager, std::weak_ptr<CBCentralManagerDelegate> delegate,
                         dispatch_queue_t queue)
    : queue_(queue ? std::move(queue) : dispatch_get_main_queue()), manager_(manager), delegate_(std::move(delegate)) {}

// Kept apart from the constructor because start() may report at once, and post relies on
// weak_from_this, which is empty until a shared_ptr owns the core. The backend is stored first so
// that it is in place when such a report is handled.
void CentralCore::attach(std::unique_ptr<CentralBackend> backend) {
  backend_ = std::move(backend);
  backend_->start();
}

// Clearing the manager first turns blocks still waiting in the queue into no-ops and stops
// peripheral() from creating objects while the backend shuts down. The map is then swapped out
// under the lock and its peripherals reset outside it, so any that callers still hold end up
// disconnected and without services.
void CentralCore::detachManager() {
  {
    std::lock_guard lock(mutex_);
    manager_ = nullptr;
    scanning_ = false;
  }
  backend_->shutdown();
  std::map<std::string, std::shared_ptr<CBPeripheral>> peripherals;
  {
    std::lock_guard lock(mutex_);
    peripherals.swap(peripherals_);
  }
  for (auto& [id, peripheral] : peripherals) resetPeripheral(*peripheral);
}

CBManagerState CentralCore::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool CentralCore::isScanning() const {
  std::lock_guard lock(mutex_);
  return scanning_;
}

void CentralCore::setScanning(bool scanning) {
  std::lock_guard lock(mutex_);
  scanning_ = scanning;
}

// Returns a strong reference, so the delegate stays alive for the length of a call, or null once
// it is gone.
std::shared_ptr<CBCentralManagerDelegate> CentralCore::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void CentralCore::setDelegate(std::weak_ptr<CBCentralManagerDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

CBCentralManager* CentralCore::manager() const {
  std::lock_guard lock(mutex_);
  return manager_;
}

// Keeps one object per identifier until the manager is detached, so callers can compare pointers.
// With create false, an unknown identifier gives null; after detaching, nothing new is made even
// with create true. The map owns the peripheral, which gets only a weak reference back to the
// core.
std::shared_ptr<CBPeripheral> CentralCore::peripheral(const std::string& identifier, bool create) {
  std::lock_guard lock(mutex_);
  auto it = peripherals_.find(identifier);
  if (it != peripherals_.end()) return it->second;
  if (!create || !manager_) return nullptr;
  auto made = std::make_shared<CBPeripheral>(identifier, weak_from_this());
  peripherals_.emplace(identifier, made);
  return made;
}

// Results follow the order of the input, leaving out malformed and unknown identifiers; an
// identifier given twice yields the same object twice.
std::vector<std::shared_ptr<CBPeripheral>> CentralCore::retrieve(const std::vector<std::string>& identifiers) {
  std::vector<std::shared_ptr<CBPeripheral>> found;
  for (const auto& text : identifiers) {
    // Identifiers are NSUUIDs: only the 8-4-4-4-12 form names one.
    const CBUUID parsed = CBUUID::UUIDWithString(text);
    // 36 is 32 hex digits plus 4 hyphens. The length test rejects shorter UUID texts such as
    // "180D", which name a service rather than a peripheral.
    if (text.size() != 36 || parsed.isEmpty()) continue;
    std::string identifier = text;
    // The map compares keys as exact text, so "ab…" and "AB…" would otherwise become two
    // peripherals.
    for (auto& c : identifier) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string name;
    if (!backend_->knowsPeripheral(identifier, &name)) continue;
    // The call needs this-> because the new local variable already hides the method's name here.
    auto peripheral = this->peripheral(identifier, true);
    if (!peripheral) continue;
    if (!name.empty()) peripheral->setName(name);
    found.push_back(peripheral);
  }
  return found;
}

// The block holds the core weakly, so queued work does not prolong its life. Whether a manager is
// still attached is checked when the block runs, not when it is posted. manager() has released the
// mutex by the time work starts, so work may lock it again.
void CentralCore::post(std::function<void(CentralCore&)> work) {
  std::weak_ptr<CentralCore> weak = weak_from_this();
  dispatch_async(queue_, [weak, work = std::move(work)] {
    auto core = weak.lock();
    if (core && core->manager()) work(*core);
  });
}

// Dropping the services makes findCharacteristic return null, so late answers from an ended link
// find no target. After reconnecting, services must be discovered again.
void CentralCore::resetPeripheral(CBPeripheral& peripheral) {
  peripheral.setState(CBPeripheralStateDisconnected);
  peripheral.setServices({});
}

// Null when the service or characteristic has not been discovered yet, or was dropped by a reset.
std::shared_ptr<CBCharacteristic> CentralCore::findCharacteristic(const CBPeripheral& peripheral,
                                                                  const CBUUID& service,
                                                                  const CBUUID& characteristic) {
  for (const auto& s : peripheral.services()) {
    if (!(s->UUID() == service)) continue;
    for (const auto& c : s->characteristics()) {
      if (c->UUID() == characteristic) return c;
    }
  }
  return nullptr;
}

void CentralCore::backendStateChanged(CBManagerState state) {
  post([state](CentralCore& core) {
    std::vector<std::shared_ptr<CBPeripheral>> peripherals;
    {
      std::lock_guard lock(core.mutex_);
      core.state_ = state;
      // The flag is not restored when power returns; a new scan has to be started.
      if (state != CBManagerStatePoweredOn) core.scanning_ = false;
      // Copied under the lock so that the resets below run without it.
      for (auto& [id, peripheral] : core.peripherals_) peripherals.push_back(peripheral);
    }
    // With the radio off every link is gone; the platform reports only the state.
    if (state != CBManagerStatePoweredOn) {
      for (auto& peripheral : peripherals) core.resetPeripheral(*peripheral);
    }
    if (auto delegate = core.delegate()) delegate->centralManagerDidUpdateState(core.manager());
  });
}

void CentralCore::backendDiscovered(const std::string& identifier, const std::string& name,
                                    const CBAdvertisementData& advertisement, int rssi) {
  post([identifier, name, advertisement, rssi](CentralCore& core) {
    if (!core.isScanning()) return;  // reported after stopScan
    // An advertisement may introduce a new peripheral; the connection and GATT reports below pass
    // false and are ignored for unknown ones.
    auto peripheral = core.peripheral(identifier, true);
    if (!peripheral) return;
    if (!name.empty()) peripheral->setName(name);
    if (auto delegate = core.delegate()) {
      delegate->centralManagerDidDiscoverPeripheral(core.manager(), peripheral, advertisement, rssi);
    }
  });
}

void CentralCore::backendConnected(const std::string& identifier) {
  post([identifier](CentralCore& core) {
    auto peripheral = core.peripheral(identifier, false);
    if (!peripheral) return;
    peripheral->setState(CBPeripheralStateConnected);
    if (auto delegate = core.delegate()) delegate->centralManagerDidConnectPeripheral(core.manager(), peripheral);
  });
}

void CentralCore::backendFailedToConnect(const std::string& identifier, const CBErrorRef& error) {
  post([identifier, error](CentralCore& core) {
    auto peripheral = core.peripheral(identifier, false);
    if (!peripheral) return;
    // Resetting before the call lets the delegate start a new attempt without its state being
    // overwritten afterwards.
    core.resetPeripheral(*peripheral);
    if (auto delegate = core.delegate()) {
      delegate->centralManagerDidFailToConnectPeripheral(core.manager(), peripheral, error);
    }
  });
}

void CentralCore::backendDisconnected(const std::string& identifier, const CBErrorRef& error) {
  post([identifier, error](CentralCore& core) {
    auto peripheral = core.peripheral(identifier, false);
    if (!peripheral) return;
    core.resetPeripheral(*peripheral);
    if (auto delegate = core.delegate()) {
      delegate->centralManagerDidDisconnectPeripheral(core.manager(), peripheral, error);
    }
  });
}

void CentralCore::backendDiscoveredServices(const std::string& identifier, const std::vector<GattServiceInfo>& services,
                                            const CBErrorRef& error) {
  post([identifier, services, error](CentralCore& core) {
    auto peripheral = core.peripheral(identifier, false);
    if (!peripheral || peripheral->state() != CBPeripheralStateConnected) return;
    if (!error) {
      // Services found earlier keep their objects; new ones join the list.
      auto list = peripheral->services();
      for (const auto& info : services) {
        bool known = false;
        // Compares against the growing list, so repeats within one answer are dropped too: with A
        // known, an answer of A, B, B leaves A, B.
        for (const auto& s : list) known = known || s->UUID() == info.uuid;
        if (!known) list.push_back(std::make_shared<CBService>(info.uuid, info.isPrimary, peripheral));
      }
      peripheral->setServices(std::move(list));
    }
    if (auto delegate = peripheral->delegate()) delegate->peripheralDidDiscoverServices(peripheral, error);
  });
}

void CentralCore::backendDiscoveredCharacteristics(const std::string& identifier, const CBUUID& service,
                                                   const std::vector<GattCharacteristicInfo>& characteristics,
                                                   const CBErrorRef& error) {
  post([identifier, service, characteristics, error](CentralCore& core) {
    auto peripheral = core.peripheral(identifier, false);
    if (!peripheral || peripheral->state() != CBPeripheralStateConnected) return;
    std::shared_ptr<CBService> target;
    for (const auto& s : peripheral->services()) {
      if (s->UUID() == service) target = s;
    }
    // Without the service there is no object to hand over, so the delegate hears nothing, not even
    // an error.
    if (!target) return;
    if (!error) {
      auto list = target->characteristics();
      for (const auto& info : characteristics) {
        bool known = false;
        for (const auto& c : list) known = known || c->UUID() == info.uuid;
        if (!known) list.push_back(std::make_shared<CBCharacteristic>(info.uuid, info.properties, target));
      }
      // On an error this is skipped and the earlier list stays, but the delegate is still called.
      target->setCharacteristics(std::move(list));
    }
    if (auto delegate = peripheral->delegate()) {
      delegate->peripheralDidDiscoverCharacteristicsForService(peripheral, target, error);
    }
  });
}

void CentralCore::backendWroteValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                                    const CBErrorRef& error) {
  post([identifier, service, characteristic, error](CentralCore& core) {
    auto peripheral = core.peripheral(identifier, false);
    if (!peripheral) return;
    // No check of the connection state is needed: after a disconnect the services are gone and
    // this gives null.
    auto target = findCharacteristic(*peripheral, service, characteristic);
    if (!target) return;
    if (auto delegate = peripheral->delegate()) {
      delegate->peripheralDidWriteValueForCharacteristic(peripheral, target, error);
    }
  });
}

void CentralCore::backendUpdatedNotificationState(const std::string& identifier, const CBUUID& service,
                                                  const CBUUID& characteristic, bool notifying,
                                                  const CBErrorRef& error) {
  post([identifier, service, characteristic, notifying, error](CentralCore& core) {
    auto peripheral = core.peripheral(identifier, false);
    if (!peripheral) return;
    auto target = findCharacteristic(*peripheral, service, characteristic);
    if (!target) return;
    // A failed request leaves the flag as it was.
    if (!error) target->setNotifying(notifying);
    if (auto delegate = peripheral->delegate()) {
      delegate->peripheralDidUpdateNotificationStateForCharacteristic(peripheral, target, error);
    }
  });
}

void CentralCore::backendUpdatedValue(const std::string& identifier, const CBUUID& service,
                                      const CBUUID& characteristic, const std::vector<uint8_t>& value,
                                      const CBErrorRef& error) {
  post([identifier, service, characteristic, value, error](CentralCore& core) {
    auto peripheral = core.peripheral(identifier, false);
    if (!peripheral || peripheral->state() != CBPeripheralStateConnected) return;
    auto target = findCharacteristic(*peripheral, service, characteristic);
    if (!target) return;
    // The characteristic holds just the latest value. Each report carries its own copy and stores
    // it right before its delegate call, so on a serial queue two quick notifications are seen one
    // after the other.
    if (!error) target->setValue(value);
    if (auto delegate = peripheral->delegate()) {
      delegate->peripheralDidUpdateValueForCharacteristic(peripheral, target, error);
    }
  });
}

void CentralCore::backendReadRSSI(const std::string& identifier, int rssi, const CBErrorRef& error) {
  post([identifier, rssi, error](CentralCore& core) {
    auto peripheral = core.peripheral(identifier, false);
    if (!peripheral) return;
    // The reading is passed on without being stored in the peripheral.
    if (auto delegate = peripheral->delegate()) delegate->peripheralDidReadRSSI(peripheral, rssi, error);
  });
}

}  // namespace zv::detail
