/*
 * Runs the Bluetooth side of the vehicle link: it scans, holds one connection, finds the module's
 * serial characteristic and moves raw bytes both ways. After a connection come the services, then
 * their characteristics; the first known service sets bleModualType_, which selects the UUIDs for
 * writing and notifying. linkPeripheral_ is the vehicle the app wants and decides whose connection
 * reports count, while activePeripheral_ is the one connected and the target of writes. mutex_
 * guards both pointers. setup() must run before a scan or connection can start, and results go to
 * the delegate.
 */
#include "vehicle/link/SerialGATT.h"

#include <cstdio>
#include <algorithm>

#include "common/ZVHelper.h"
#include "platform/foundation/Dispatch.h"
#include "ui/ZVProgressHUD.h"
#include "vehicle/link/ZVBLEDevice.h"
#include "vehicle/link/ZVRegisterMirror.h"

// Gives lower-case hex, with dashes only after bytes 4, 6, 8 and 10: the two bytes FF E0 become
// "ffe0", while 16 bytes take the usual 8-4-4-4-12 form. The UUID constants are compared as text,
// so they must be written the same way.
std::string UUIDStr(const CBUUID& uuid) {
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  const auto& bytes = uuid.data();
  for (size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 0xF]);
    if (i == 3 || i == 5 || i == 7 || i == 9) out.push_back('-');
  }
  return out;
}

bool ZVBLEUtil::isBluetoothNumber(const std::string& text) {
  // The whole text matches [0-9]{6}.
  return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::shared_ptr<SerialGATT> SerialGATT::initWithDelegate(std::weak_ptr<BTSmartSensorDelegate> delegate) {
  auto gatt = std::make_shared<SerialGATT>();
  gatt->delegate_ = std::move(delegate);
  return gatt;
}

SerialGATT::~SerialGATT() {
  if (scanTimer_) scanTimer_->invalidate();
}

// shared_from_this() needs an object already owned by a shared_ptr, as initWithDelegate returns
// it; this cannot move into the constructor.
void SerialGATT::setup() {
  manager_ = std::make_shared<CBCentralManager>(std::weak_ptr<CBCentralManagerDelegate>(shared_from_this()),
                                                dispatch_get_main_queue());
}

void SerialGATT::findPeripherals(int timeout) {
  // A new search replaces the old timer, which would otherwise end the new scan too early.
  if (scanTimer_) scanTimer_->invalidate();
  std::weak_ptr<SerialGATT> weak = weak_from_this();
  scanTimer_ = NSTimer::scheduledTimerWithTimeInterval(std::max(timeout, 0), false, [weak](NSTimer* t) {
    if (auto self = weak.lock()) self->timerAction(t);
  });
  // The wish is kept because the radio may not be on yet; centralManagerDidUpdateState then starts
  // the scan. The timeout already runs from this call.
  scanWanted_ = true;
  startScanIfReady();
}

void SerialGATT::startScanIfReady() {
  if (!scanWanted_ || !manager_ || manager_->state() != CBManagerStatePoweredOn) return;
  // The empty service list finds every advertiser; the choice of vehicles is made in
  // centralManagerDidDiscoverPeripheral.
  manager_->scanForPeripheralsWithServices({}, nlohmann::json{{CBCentralManagerScanOptionAllowDuplicatesKey, false}});
}

void SerialGATT::timerAction(NSTimer*) {
  scanTimer_.reset();
  stopScan();
  if (auto d = delegate()) d->peripheralStopFound();
}

void SerialGATT::stopScan() {
  // Without this, the next power-on report would start the scan again.
  scanWanted_ = false;
  if (manager_) manager_->stopScan();
}

void SerialGATT::connect(const std::shared_ptr<CBPeripheral>& peripheral) {
  if (!manager_ || !peripheral) return;
  std::shared_ptr<CBPeripheral> previous;
  {
    std::lock_guard lock(mutex_);
    // Swapping the wanted vehicle first makes late reports of the old one fail isLinkPeripheral.
    // Going from A to B, A's disconnect report then leaves B's link alone. Asking for the same
    // vehicle again counts as no previous one, so its link and flags stay.
    previous = std::exchange(linkPeripheral_, peripheral);
    if (previous == peripheral) previous.reset();
    if (previous && activePeripheral_ == previous) activePeripheral_.reset();
  }
  if (previous) {
    // The one-shot flags belonged to the old link; its report will not come
    // to consume them.
    initiator_ = false;
    disconnectByNoData_ = false;
    bleModualType_ = ZVBleModualNone;
    manager_->cancelPeripheralConnection(previous);
  }
  manager_->connectPeripheral(peripheral);
}

bool SerialGATT::isConnect() const {
  // The copy keeps the peripheral alive while its state is read outside the lock, even if another
  // thread clears the pointer.
  auto p = activePeripheral();
  return p && p->state() == CBPeripheralStateConnected;
}

std::shared_ptr<CBPeripheral> SerialGATT::activePeripheral() const {
  std::lock_guard lock(mutex_);
  return activePeripheral_;
}

void SerialGATT::setActivePeripheral(std::shared_ptr<CBPeripheral> p) {
  std::lock_guard lock(mutex_);
  activePeripheral_ = std::move(p);
}

std::shared_ptr<CBPeripheral> SerialGATT::linkPeripheral() const {
  std::lock_guard lock(mutex_);
  return linkPeripheral_;
}

// Null does not match, even while no vehicle is wanted.
bool SerialGATT::isLinkPeripheral(const std::shared_ptr<CBPeripheral>& peripheral) const {
  std::lock_guard lock(mutex_);
  return peripheral && peripheral == linkPeripheral_;
}

void SerialGATT::write(const NSData& data) {
  if (auto p = activePeripheral()) write(p, data);
}

void SerialGATT::write(const std::shared_ptr<CBPeripheral>& peripheral, const NSData& data) {
  if (!peripheral || data.empty()) return;
  // Any type but Nordic takes the 16-bit UUIDs, including None before discovery has finished. If
  // the characteristic is not found, the data is dropped without a report.
  const bool nordic = bleModualType_ == ZVBleModualNordic;
  auto service = findServiceFromUUID(nordic ? kNordicService : kSerialService16, peripheral);
  auto characteristic = findCharacteristicFromUUID(nordic ? kNordicWrite : kSerialChar16, service);
  if (!characteristic) return;
  const auto type = nordic ? CBCharacteristicWriteWithoutResponse : CBCharacteristicWriteWithResponse;
  // The module takes at most one packet's worth per write; longer frames go
  // in pieces, which the vehicle reassembles like the app does.
  const size_t packet = std::max<size_t>(peripheral->maximumWriteValueLengthForType(type), 1);
  // With a packet of 100, a 260-byte frame goes out as 100, 100 and 60 bytes, in order. The
  // minimum of 1 above keeps the loop advancing.
  for (size_t at = 0; at < data.size(); at += packet) {
    const size_t n = std::min(packet, data.size() - at);
    peripheral->writeValue(NSData(data.begin() + static_cast<std::ptrdiff_t>(at),
                                  data.begin() + static_cast<std::ptrdiff_t>(at + n)),
                           characteristic, type);
  }
}

void SerialGATT::notify(const std::shared_ptr<CBPeripheral>& peripheral, bool on) {
  if (!peripheral) return;
  const bool nordic = bleModualType_ == ZVBleModualNordic;
  auto service = findServiceFromUUID(nordic ? kNordicService : kSerialService16, peripheral);
  auto characteristic = findCharacteristicFromUUID(nordic ? kNordicNotify : kSerialChar16, service);
  if (characteristic) peripheral->setNotifyValue(on, characteristic);
}

std::shared_ptr<CBService> SerialGATT::findServiceFromUUID(const std::string& uuid,
                                                           const std::shared_ptr<CBPeripheral>& p) const {
  if (!p) return nullptr;
  for (const auto& s : p->services()) {
    if (s && UUIDStr(s->UUID()) == uuid) return s;
  }
  return nullptr;
}

// Accepts a null service, so the result of findServiceFromUUID can be passed straight in.
std::shared_ptr<CBCharacteristic> SerialGATT::findCharacteristicFromUUID(
    const std::string& uuid, const std::shared_ptr<CBService>& service) const {
  if (!service) return nullptr;
  for (const auto& c : service->characteristics()) {
    if (c && UUIDStr(c->UUID()) == uuid) return c;
  }
  return nullptr;
}

// Does not set initiator_, so by itself this does not mark the disconnection as the app's own.
void SerialGATT::disconnect(const std::shared_ptr<CBPeripheral>& peripheral) {
  if (manager_ && peripheral) manager_->cancelPeripheralConnection(peripheral);
}

void SerialGATT::disconnect() {
  // With no vehicle there is no disconnect report to consume the flag; left
  // set, it would make the next real loss look app-initiated.
  auto p = activePeripheral();
  if (!p) return;
  // Set before the cancel, because the disconnect report reads it. linkPeripheral_ stays set so
  // that this report is still accepted, while clearing activePeripheral_ stops further writes at
  // once.
  initiator_ = true;
  disconnect(p);
  setActivePeripheral(nullptr);
}

void SerialGATT::getAllCharacteristicsFromKeyfob(const std::shared_ptr<CBPeripheral>& p) {
  if (!p) return;
  for (const auto& s : p->services()) p->discoverCharacteristics({}, s);
}

void SerialGATT::centralManagerDidUpdateState(CBCentralManager*) { startScanIfReady(); }

void SerialGATT::centralManagerDidDiscoverPeripheral(CBCentralManager*, const std::shared_ptr<CBPeripheral>& peripheral,
                                                     const CBAdvertisementData& advertisementData, int RSSI) {
  auto device = ZVBLEDevice::initWithAdvertisement(advertisementData, RSSI, peripheral);
  if (!device->filterZelvaneDevice()) return;
  if (auto d = delegate()) d->peripheralFound(device);
}

void SerialGATT::centralManagerDidConnectPeripheral(CBCentralManager*,
                                                    const std::shared_ptr<CBPeripheral>& peripheral) {
  if (!isLinkPeripheral(peripheral)) {
    // An attempt given up for another vehicle came up after all.
    if (manager_ && peripheral) manager_->cancelPeripheralConnection(peripheral);
    return;
  }
  setActivePeripheral(peripheral);
  // Discovery picks a module only while the type is None, so each connection has to start from
  // there.
  bleModualType_ = ZVBleModualNone;
  // Must precede discoverServices, whose results arrive through this delegate.
  peripheral->setDelegate(std::weak_ptr<CBPeripheralDelegate>(shared_from_this()));
  if (auto d = delegate()) d->peripheralDidConnect();
  peripheral->discoverServices({});
}

void SerialGATT::centralManagerDidFailToConnectPeripheral(CBCentralManager*,
                                                          const std::shared_ptr<CBPeripheral>& peripheral,
                                                          const CBErrorRef&) {
  if (!isLinkPeripheral(peripheral)) return;
  {
    // The lock ends before the delegate is called, so the delegate may call connect() or
    // isConnect() from its handler.
    std::lock_guard lock(mutex_);
    linkPeripheral_.reset();
  }
  if (auto d = delegate()) d->peripheralDidFailedConnect();
}

void SerialGATT::centralManagerDidDisconnectPeripheral(CBCentralManager*,
                                                       const std::shared_ptr<CBPeripheral>& peripheral,
                                                       const CBErrorRef&) {
  if (!isLinkPeripheral(peripheral)) {
    // A vehicle the app already left: nothing of the current link changes.
    std::fputs("disconnected: not the active peripheral\n", stderr);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    linkPeripheral_.reset();
    activePeripheral_.reset();
  }
  // exchange reads and clears the flag, so it counts for one report. A disconnection the app
  // started goes to the delegate; any other loss closes the progress display and may show an alert
  // instead.
  if (initiator_.exchange(false)) {
    auto d = delegate();
    // A link given up for lack of data is reported as a failed connection, not as a disconnection.
    if (disconnectByNoData_.exchange(false)) {
      if (d) d->peripheralDidFailedConnect();
    } else if (d) {
      d->peripheralDidDisconnect();
    }
  } else {
    ZVProgressHUD::dismiss();
    dispatch_async(dispatch_get_main_queue(), [] {
      // g_inUserCenter is read when the block runs, not when the link is lost.
      if (!g_inUserCenter) ZVHelper::disconnectAlertShow();
    });
  }
  std::fputs("disconnected to the active peripheral\n", stderr);
}

void SerialGATT::peripheralDidDiscoverServices(const std::shared_ptr<CBPeripheral>& peripheral, const CBErrorRef&) {
  getAllCharacteristicsFromKeyfob(peripheral);
}

void SerialGATT::peripheralDidDiscoverCharacteristicsForService(const std::shared_ptr<CBPeripheral>& peripheral,
                                                                const std::shared_ptr<CBService>& service,
                                                                const CBErrorRef&) {
  // Called once per service; after the first match the remaining services are ignored.
  if (!service || bleModualType_ != ZVBleModualNone) return;
  const std::string uuid = UUIDStr(service->UUID());
  if (uuid == kSerialService16 && findCharacteristicFromUUID(kSerialChar16, service)) {
    bleModualType_ = ZVBleModual16Bit;
  } else if (uuid == kNordicService && findCharacteristicFromUUID(kNordicNotify, service)) {
    bleModualType_ = ZVBleModualNordic;
  } else {
    return;
  }
  // Comes after the type is set, since notify() chooses its UUIDs by it. Without the subscription
  // no vehicle data arrives.
  notify(peripheral, true);
}

void SerialGATT::peripheralDidUpdateValueForCharacteristic(const std::shared_ptr<CBPeripheral>& peripheral,
                                                           const std::shared_ptr<CBCharacteristic>& characteristic,
                                                           const CBErrorRef& error) {
  // Values from a vehicle that is no longer the active one are dropped, so they cannot mix into
  // the current byte stream.
  if (error || !characteristic || peripheral != activePeripheral()) return;
  const std::string uuid = UUIDStr(characteristic->UUID());
  if (uuid != kSerialChar16 && uuid != kNordicNotify) return;
  // Bytes are passed on as they arrive; one value need not be a whole frame, and the receiver
  // assembles them.
  if (auto d = delegate()) d->serialGATTCharValueUpdateValue(characteristic->value());
}

void SerialGATT::peripheralDidReadRSSI(const std::shared_ptr<CBPeripheral>&, int RSSI, const CBErrorRef& error) {
  // A failed reading is passed on too, so the receiver must check the error before using RSSI.
  if (auto d = delegate()) d->peripheralDidUpdateRSSI(RSSI, error);
}
