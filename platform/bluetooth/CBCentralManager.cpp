/*
 * Checks the calls on a central manager and passes them on. The CentralCore holds the state, the
 * peripherals and the delegate, while a backend does the radio work and reports to the core as its
 * client. A scan or connection request is tested against the core's state, marked there, and then
 * sent to the backend.
 */
#include "platform/bluetooth/CBCentralManager.h"

#include <cstdio>

#include "platform/bluetooth/detail/CentralCore.h"

using zv::detail::CentralCore;

CBCentralManager::CBCentralManager(std::weak_ptr<CBCentralManagerDelegate> delegate, dispatch_queue_t queue,
                                   const nlohmann::json& options)
    : core_(std::make_shared<CentralCore>(this, std::move(delegate), std::move(queue))) {
  (void)options;
  // Done once core_ owns the core, since the backend takes a weak pointer to it and that needs a
  // living shared owner.
  core_->attach(zv::detail::makeCentralBackend(core_));
}

// The core got a raw pointer to this manager, and another owner may keep the core alive longer, so
// the link is cut here.
CBCentralManager::~CBCentralManager() { core_->detachManager(); }

CBManagerState CBCentralManager::state() const { return core_->state(); }

std::shared_ptr<CBCentralManagerDelegate> CBCentralManager::delegate() const { return core_->delegate(); }

void CBCentralManager::setDelegate(std::weak_ptr<CBCentralManagerDelegate> delegate) {
  core_->setDelegate(std::move(delegate));
}

void CBCentralManager::scanForPeripheralsWithServices(const std::vector<CBUUID>& serviceUUIDs,
                                                      const nlohmann::json& options) {
  if (core_->state() != CBManagerStatePoweredOn) {
    std::fprintf(stderr, "CoreBluetooth: API MISUSE: can only scan while powered on\n");
    return;
  }
  bool allowDuplicates = false;
  if (options.is_object()) {
    auto it = options.find(CBCentralManagerScanOptionAllowDuplicatesKey);
    // A boolean counts as it is and a number when it is not 0, so 1 allows duplicates; a string or
    // a missing key does not.
    if (it != options.end()) allowDuplicates = it->is_boolean() ? it->get<bool>() : (it->is_number() && *it != 0);
  }
  core_->setScanning(true);
  core_->backend().scan(serviceUUIDs, allowDuplicates);
}

void CBCentralManager::stopScan() {
  if (!core_->isScanning()) return;
  core_->setScanning(false);
  core_->backend().stopScan();
}

bool CBCentralManager::isScanning() const { return core_->isScanning(); }

void CBCentralManager::connectPeripheral(const std::shared_ptr<CBPeripheral>& peripheral,
                                         const nlohmann::json& options) {
  (void)options;
  // The core must hold this very object under its identifier; another object with an equal
  // identifier is not enough.
  if (!peripheral || core_->peripheral(peripheral->identifier(), false) != peripheral) return;
  if (core_->state() != CBManagerStatePoweredOn) {
    std::fprintf(stderr, "CoreBluetooth: API MISUSE: can only connect while powered on\n");
    return;
  }
  const auto state = peripheral->state();
  if (state == CBPeripheralStateConnected || state == CBPeripheralStateConnecting) return;
  // Marked before the backend is asked, so a second call meanwhile returns at the test above.
  core_->markState(*peripheral, CBPeripheralStateConnecting);
  core_->backend().connect(peripheral->identifier());
}

void CBCentralManager::cancelPeripheralConnection(const std::shared_ptr<CBPeripheral>& peripheral) {
  if (!peripheral || core_->peripheral(peripheral->identifier(), false) != peripheral) return;
  const auto state = peripheral->state();
  // A connection still being made can be cancelled too; only a peripheral already down or going
  // down is left alone.
  if (state == CBPeripheralStateDisconnected || state == CBPeripheralStateDisconnecting) return;
  core_->markState(*peripheral, CBPeripheralStateDisconnecting);
  core_->backend().cancelConnection(peripheral->identifier());
}

std::vector<std::shared_ptr<CBPeripheral>> CBCentralManager::retrievePeripheralsWithIdentifiers(
    const std::vector<std::string>& identifiers) {
  return core_->retrieve(identifiers);
}
