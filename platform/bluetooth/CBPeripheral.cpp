/*
 * Holds what a central manager knows of one remote device and turns the app's requests into calls
 * on the backend behind the CentralCore. A request first locks the weak pointer to that core, then
 * checks for the connected state, and returns without a callback if either fails. Services and
 * characteristics are named to the backend by UUID, not by object. Lists and values are returned
 * as copies made under the object's mutex, so a caller may go on iterating one while it is
 * replaced.
 */
#include "platform/bluetooth/CBPeripheral.h"

#include "platform/bluetooth/detail/CentralCore.h"

std::vector<uint8_t> CBCharacteristic::value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

bool CBCharacteristic::isNotifying() const {
  std::lock_guard lock(mutex_);
  return notifying_;
}

void CBCharacteristic::setValue(std::vector<uint8_t> value) {
  std::lock_guard lock(mutex_);
  value_ = std::move(value);
}

void CBCharacteristic::setNotifying(bool on) {
  std::lock_guard lock(mutex_);
  notifying_ = on;
}

std::vector<std::shared_ptr<CBCharacteristic>> CBService::characteristics() const {
  std::lock_guard lock(mutex_);
  return characteristics_;
}

void CBService::setCharacteristics(std::vector<std::shared_ptr<CBCharacteristic>> list) {
  std::lock_guard lock(mutex_);
  characteristics_ = std::move(list);
}

CBPeripheral::CBPeripheral(std::string identifier, std::weak_ptr<zv::detail::CentralCore> central)
    : identifier_(std::move(identifier)), central_(std::move(central)) {}

std::string CBPeripheral::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void CBPeripheral::setName(const std::string& name) {
  std::lock_guard lock(mutex_);
  name_ = name;
}

// The delegate is held weakly, so the peripheral does not keep it alive; the result is null when
// none was set or it has been destroyed.
std::shared_ptr<CBPeripheralDelegate> CBPeripheral::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void CBPeripheral::setDelegate(std::weak_ptr<CBPeripheralDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::vector<std::shared_ptr<CBService>> CBPeripheral::services() const {
  std::lock_guard lock(mutex_);
  return services_;
}

void CBPeripheral::setServices(std::vector<std::shared_ptr<CBService>> services) {
  // The old list is moved out so that the loop below can run without the lock: services() takes
  // mutex_ again, and one thread must not lock a std::mutex twice.
  std::vector<std::shared_ptr<CBService>> old;
  {
    std::lock_guard lock(mutex_);
    old.swap(services_);
    services_ = std::move(services);
  }
  // Services that went away leave their characteristics not notifying.
  for (const auto& s : old) {
    // Services are compared by object, not by UUID, so a service rebuilt with the same UUID counts
    // as gone.
    bool kept = false;
    for (const auto& n : this->services()) kept = kept || n == s;
    if (kept) continue;
    for (const auto& c : s->characteristics()) c->setNotifying(false);
  }
}

void CBPeripheral::discoverServices(const std::vector<CBUUID>& serviceUUIDs) {
  auto central = central_.lock();
  if (!central || state() != CBPeripheralStateConnected) return;
  central->backend().discoverServices(identifier_, serviceUUIDs);
}

void CBPeripheral::discoverCharacteristics(const std::vector<CBUUID>& characteristicUUIDs,
                                           const std::shared_ptr<CBService>& forService) {
  auto central = central_.lock();
  if (!central || !forService || state() != CBPeripheralStateConnected) return;
  central->backend().discoverCharacteristics(identifier_, forService->UUID(), characteristicUUIDs);
}

void CBPeripheral::writeValue(const std::vector<uint8_t>& data,
                              const std::shared_ptr<CBCharacteristic>& forCharacteristic,
                              CBCharacteristicWriteType type) {
  auto central = central_.lock();
  if (!central || !forCharacteristic || state() != CBPeripheralStateConnected) return;
  // The characteristic holds its service weakly; if the app kept it longer than the service, the
  // write is dropped without a callback.
  auto service = forCharacteristic->service();
  if (!service) return;
  central->backend().writeValue(identifier_, service->UUID(), forCharacteristic->UUID(), data, type);
}

void CBPeripheral::setNotifyValue(bool enabled, const std::shared_ptr<CBCharacteristic>& forCharacteristic) {
  auto central = central_.lock();
  if (!central || !forCharacteristic || state() != CBPeripheralStateConnected) return;
  auto service = forCharacteristic->service();
  if (!service) return;
  central->backend().setNotifyValue(identifier_, service->UUID(), forCharacteristic->UUID(), enabled);
}

void CBPeripheral::readRSSI() {
  auto central = central_.lock();
  if (!central || state() != CBPeripheralStateConnected) return;
  central->backend().readRSSI(identifier_);
}

// The connection state plays no part here, unlike in the requests; a missing core gives 0.
size_t CBPeripheral::maximumWriteValueLengthForType(CBCharacteristicWriteType type) const {
  auto central = central_.lock();
  if (!central) return 0;
  return central->backend().maximumWriteValueLength(identifier_, type);
}
