/*
 * Drives the machine's Bluetooth adapter through Qt and reports results to a weakly held client.
 * QtCentral takes the requests and queues them onto the Qt thread, where Impl owns the agent,
 * controllers and service objects and turns their signals into client reports. Whether a device is
 * known and how much one write may carry are answered at once, from maps under a mutex. The
 * requests build on each other: a scan fills the device table that connect needs, connect makes
 * the peer that discovery needs, and characteristic discovery makes the service objects that
 * writes and notifications use.
 */
#include "platform/bluetooth/detail/QtBluetoothBackend.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QCoreApplication>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace zv::detail {

namespace {

// The bytes are in big-endian order, so 0x18 0x0D becomes the 16-bit UUID 0x180D. Anything that is
// not 2 or 4 bytes long is read as a full 16-byte UUID.
QBluetoothUuid toQt(const CBUUID& uuid) {
  const auto& b = uuid.data();
  if (b.size() == 2) return QBluetoothUuid(static_cast<quint16>(b[0] << 8 | b[1]));
  if (b.size() == 4) return QBluetoothUuid(static_cast<quint32>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]);
  return QBluetoothUuid(QUuid::fromRfc4122(QByteArray(reinterpret_cast<const char*>(b.data()), b.size())));
}

// Goes through the text form, which Qt writes at the full 36 characters even for a 16-bit UUID.
CBUUID fromQt(const QBluetoothUuid& uuid) {
  return CBUUID::UUIDWithString(uuid.toString(QUuid::WithoutBraces).toStdString());
}

std::vector<uint8_t> bytes(const QByteArray& data) { return std::vector<uint8_t>(data.begin(), data.end()); }

// Linux names a device by its address; the platform by a UUID.
std::string identifierOf(const QBluetoothDeviceInfo& info) {
  if (!info.deviceUuid().isNull()) {
    return info.deviceUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
  }
  // The text takes 36 characters and a terminator, so 40 bytes are enough. The address fills the
  // last twelve hex digits: 0x1A2B ends the identifier in 000000001A2B, and the same address gives
  // the same identifier each time.
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012llX",
                static_cast<unsigned long long>(info.address().toUInt64()));
  return text;
}

// An empty filter accepts every UUID; a filter with entries accepts only those listed.
bool matches(const std::vector<CBUUID>& filter, const CBUUID& uuid) {
  for (const auto& f : filter) {
    if (f == uuid) return true;
  }
  return filter.empty();
}

// Everything that touches Qt lives here, on the Qt (main) thread.
struct Impl {
  struct Peer {
    QLowEnergyController* controller = nullptr;
    // Filled by discoverCharacteristics(), not by service discovery. The objects belong to the
    // controller and go away with it.
    std::map<CBUUID, QLowEnergyService*> services;
    // Kept from the latest discoverServices() request until discoveryFinished applies it.
    std::vector<CBUUID> serviceFilter;
    bool connected = false;
    // Set before a requested disconnect, so that the disconnected handler can tell it from a lost
    // link.
    bool cancelled = false;
  };

  std::weak_ptr<CentralBackendClient> client;
  // Parent of the agent and the controllers, and the target of queued work. Its thread decides
  // where the handlers run.
  QObject root;
  QBluetoothDeviceDiscoveryAgent* agent = nullptr;
  std::map<std::string, QBluetoothDeviceInfo> devices;
  std::map<std::string, Peer> peers;
  // Identifiers already reported in this scan; consulted only when duplicates are not wanted.
  std::set<std::string> reported;
  std::vector<CBUUID> scanFilter;
  bool allowDuplicates = false;
  std::mutex mutex;  // guards names and mtus, read from other threads
  std::map<std::string, std::string> names;
  std::map<std::string, int> mtus;

  // Null once the client is gone or shutdown() has reset the reference, so each report has to test
  // it.
  std::shared_ptr<CentralBackendClient> sink() { return client.lock(); }

  // Handles both new and updated devices. The device and its name are stored before the scan
  // filter is applied, so a device that is filtered out can still be connected to and is known to
  // knowsPeripheral().
  void discovered(const QBluetoothDeviceInfo& info) {
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) return;
    const auto id = identifierOf(info);
    devices[id] = info;
    {
      std::lock_guard lock(mutex);
      names[id] = info.name().toStdString();
    }
    CBAdvertisementData ad;
    if (!info.name().isEmpty()) ad.localName = info.name().toStdString();
    const auto ids = info.manufacturerIds();
    if (!ids.isEmpty()) {
      // The platform hands over the company id (little-endian) and its data as one run.
      std::vector<uint8_t> data = {static_cast<uint8_t>(ids.first() & 0xFF), static_cast<uint8_t>(ids.first() >> 8)};
      const auto rest = bytes(info.manufacturerData(ids.first()));
      data.insert(data.end(), rest.begin(), rest.end());
      ad.manufacturerData = data;
    }
    // Without a filter even a device that advertises no services is wanted; with one, a single
    // matching service is enough. The loop still runs to its end, because the advertisement lists
    // all the services.
    bool wanted = scanFilter.empty();
    for (const auto& uuid : info.serviceUuids()) {
      ad.serviceUUIDs.push_back(fromQt(uuid));
      wanted = wanted || matches(scanFilter, ad.serviceUUIDs.back());
    }
    if (!wanted) return;
    // Comes after the filter test on purpose: a device whose matching service only shows up in a
    // later update has not been marked as reported yet, so that update still gets through.
    if (!allowDuplicates && !reported.insert(id).second) return;
    if (auto c = sink()) c->backendDiscovered(id, info.name().toStdString(), ad, info.rssi());
  }

  // Null for an unknown peer, and also until discoverCharacteristics() has made the object for
  // this service.
  QLowEnergyService* service(const std::string& id, const CBUUID& uuid) {
    auto peer = peers.find(id);
    if (peer == peers.end()) return nullptr;
    auto it = peer->second.services.find(uuid);
    return it == peer->second.services.end() ? nullptr : it->second;
  }

  void dropPeer(const std::string& id) {
    auto it = peers.find(id);
    if (it == peers.end()) return;
    // Deferred because this also runs inside the controller's own signals, where deleting it at
    // once would destroy the sender while it is still emitting.
    it->second.controller->deleteLater();  // its services are its children
    peers.erase(it);
  }

  // Needs a device that discovered() has stored. A second request for an identifier that already
  // has a peer does nothing and brings no second report.
  void connect(const std::string& id) {
    auto device = devices.find(id);
    if (device == devices.end() || peers.count(id)) return;  // unknown: the attempt waits, as on the phone
    auto* controller = QLowEnergyController::createCentral(device->second, &root);
    peers[id].controller = controller;
    QObject::connect(controller, &QLowEnergyController::connected, &root, [this, id] {
      peers[id].connected = true;
      if (auto c = sink()) c->backendConnected(id);
    });
    // The value is written on the Qt thread but read by maximumWriteValueLength() on the caller's,
    // hence the lock.
    QObject::connect(controller, &QLowEnergyController::mtuChanged, &root, [this, id](int mtu) {
      std::lock_guard lock(mutex);
      mtus[id] = mtu;
    });
    QObject::connect(controller, &QLowEnergyController::disconnected, &root, [this, id] {
      auto peer = peers.find(id);
      if (peer == peers.end()) return;
      // Copied out first, since dropPeer() erases the entry that holds the flag.
      const bool cancelled = peer->second.cancelled;
      dropPeer(id);
      if (auto c = sink()) {
        // No error for a disconnect that was asked for, CBErrorPeripheralDisconnected for one that
        // was not.
        c->backendDisconnected(id, cancelled ? CBErrorRef()
                                             : CBMakeError(CBErrorPeripheralDisconnected, "The device disconnected."));
      }
    });
    QObject::connect(controller, &QLowEnergyController::errorOccurred, &root, [this, id](QLowEnergyController::Error) {
      auto peer = peers.find(id);
      // Only errors before the connection stands count as a failed attempt. Later ones are left to
      // the disconnected signal, so one lost link is not reported as both.
      if (peer == peers.end() || peer->second.connected) return;
      dropPeer(id);
      if (auto c = sink()) c->backendFailedToConnect(id, CBMakeError(CBErrorConnectionFailed, "Failed to connect."));
    });
    QObject::connect(controller, &QLowEnergyController::discoveryFinished, &root, [this, id] {
      auto peer = peers.find(id);
      if (peer == peers.end()) return;
      std::vector<GattServiceInfo> found;
      // Qt discovers all services of the device, so the filter is applied to the result here.
      for (const auto& uuid : peer->second.controller->services()) {
        const auto cb = fromQt(uuid);
        if (matches(peer->second.serviceFilter, cb)) found.push_back({cb, {}, true});
      }
      if (auto c = sink()) c->backendDiscoveredServices(id, found, CBErrorRef());
    });
    // Started last, when the handlers above are in place, so that no signal is missed.
    controller->connectToDevice();
  }

  void cancel(const std::string& id) {
    auto peer = peers.find(id);
    if (peer == peers.end()) return;
    // An attempt still under way is dropped on the spot and reported from here. Once the peer is
    // erased, late signals from its controller find no entry in the disconnected and error
    // handlers and add no second report.
    if (!peer->second.connected) {
      dropPeer(id);
      if (auto c = sink()) c->backendDisconnected(id, CBErrorRef());
      return;
    }
    peer->second.cancelled = true;
    peer->second.controller->disconnectFromDevice();
  }

  void discoverCharacteristics(const std::string& id, const CBUUID& uuid, const std::vector<CBUUID>& filter) {
    auto peer = peers.find(id);
    if (peer == peers.end()) return;
    auto* svc = service(id, uuid);
    if (!svc) {
      // Made a child of the controller, which is what lets dropPeer() free it by deleting the
      // controller alone.
      svc = peer->second.controller->createServiceObject(toQt(uuid), peer->second.controller);
      if (!svc) return;
      peer->second.services[uuid] = svc;
      // These three handlers are connected only when the service object is made. Connecting them
      // on each discovery would report every value and write several times over.
      QObject::connect(svc, &QLowEnergyService::characteristicChanged, &root,
                       [this, id, uuid](const QLowEnergyCharacteristic& ch, const QByteArray& value) {
                         if (auto c = sink()) c->backendUpdatedValue(id, uuid, fromQt(ch.uuid()), bytes(value), {});
                       });
      QObject::connect(svc, &QLowEnergyService::characteristicWritten, &root,
                       [this, id, uuid](const QLowEnergyCharacteristic& ch, const QByteArray&) {
                         if (auto c = sink()) c->backendWroteValue(id, uuid, fromQt(ch.uuid()), {});
                       });
      QObject::connect(svc, &QLowEnergyService::descriptorWritten, &root,
                       [this, id, uuid, svc](const QLowEnergyDescriptor& d, const QByteArray& value) {
                         // The signal names only the descriptor, so the characteristic is found by
                         // comparing configuration descriptors.
                         for (const auto& ch : svc->characteristics()) {
                           if (ch.clientCharacteristicConfiguration() != d) continue;
                           // The low byte comes first: 01 00 means on and 00 00 means off.
                           const bool on = value.size() > 0 && value[0] != 0;
                           if (auto c = sink()) c->backendUpdatedNotificationState(id, uuid, fromQt(ch.uuid()), on, {});
                         }
                       });
    }
    QObject::connect(svc, &QLowEnergyService::stateChanged, &root,
                     [this, id, uuid, svc, filter](QLowEnergyService::ServiceState state) {
                       if (state != QLowEnergyService::RemoteServiceDiscovered) return;
                       std::vector<GattCharacteristicInfo> found;
                       for (const auto& ch : svc->characteristics()) {
                         const auto cb = fromQt(ch.uuid());
                         if (matches(filter, cb)) {
                           found.push_back({cb, static_cast<CBCharacteristicProperties>(ch.properties().toInt())});
                         }
                       }
                       if (auto c = sink()) c->backendDiscoveredCharacteristics(id, uuid, found, {});
                     },
                     Qt::SingleShotConnection);
    // A service whose details are already loaded changes state no more, so the signal is raised by
    // hand to make the handler report with the new filter.
    if (svc->state() == QLowEnergyService::RemoteServiceDiscovered) {
      emit svc->stateChanged(QLowEnergyService::RemoteServiceDiscovered);
    } else {
      svc->discoverDetails();
    }
  }
};

class QtCentral : public CentralBackend {
 public:
  explicit QtCentral(std::weak_ptr<CentralBackendClient> client) : client_(client) {
    // Without a Qt application impl_ stays null. Queued requests then do nothing, and start()
    // reports the adapter as unsupported.
    if (!QCoreApplication::instance()) return;
    impl_ = new Impl;
    impl_->client = std::move(client);
    // Queued calls run on the thread of their target object, so this is what brings the work to
    // the Qt thread whichever thread made the backend.
    impl_->root.moveToThread(QCoreApplication::instance()->thread());
  }
  ~QtCentral() override {
    shutdown();
    Impl* impl = impl_;
    // The Qt objects have to be destroyed on their own thread. The lambda captures the pointer by
    // value because this object may be gone when it runs.
    if (impl) onQt([impl] { delete impl; });
  }

  void start() override {
    onQtImpl([](Impl& impl) {
      QBluetoothLocalDevice local;
      const auto state = !local.isValid()                                       ? CBManagerStateUnsupported
                         : local.hostMode() == QBluetoothLocalDevice::HostPoweredOff ? CBManagerStatePoweredOff
                                                                                    : CBManagerStatePoweredOn;
      if (auto c = impl.sink()) c->backendStateChanged(state);
    });
    if (!impl_) {
      std::fprintf(stderr, "CoreBluetooth: the Qt backend needs a running Qt application\n");
      if (auto c = client_.lock()) c->backendStateChanged(CBManagerStateUnsupported);
    }
  }
  void scan(const std::vector<CBUUID>& services, bool allowDuplicates) override {
    onQtImpl([services, allowDuplicates](Impl& impl) {
      impl.scanFilter = services;
      impl.allowDuplicates = allowDuplicates;
      // A new scan reports every device afresh, including those the previous scan had reported.
      impl.reported.clear();
      if (!impl.agent) {
        // Made by the first scan and reused, so its signals are connected only once.
        impl.agent = new QBluetoothDeviceDiscoveryAgent(&impl.root);
        impl.agent->setLowEnergyDiscoveryTimeout(0);  // until stopScan
        Impl* self = &impl;
        QObject::connect(impl.agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &impl.root,
                         [self](const QBluetoothDeviceInfo& info) { self->discovered(info); });
        QObject::connect(impl.agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, &impl.root,
                         [self](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) {
                           self->discovered(info);
                         });
      }
      // When a scan is already running only the filter and the duplicate setting change, and both
      // take effect with the next device signal.
      if (!impl.agent->isActive()) impl.agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    });
  }
  void stopScan() override {
    onQtImpl([](Impl& impl) {
      if (impl.agent) impl.agent->stop();
    });
  }
  // Answers at once on the caller's thread. True for any low-energy device seen so far, whether or
  // not it passed a scan filter; name may be null.
  bool knowsPeripheral(const std::string& identifier, std::string* name) override {
    if (!impl_) return false;
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->names.find(identifier);
    if (it == impl_->names.end()) return false;
    if (name) *name = it->second;
    return true;
  }
  void connect(const std::string& identifier) override {
    onQtImpl([identifier](Impl& impl) { impl.connect(identifier); });
  }
  void cancelConnection(const std::string& identifier) override {
    onQtImpl([identifier](Impl& impl) { impl.cancel(identifier); });
  }
  void discoverServices(const std::string& identifier, const std::vector<CBUUID>& filter) override {
    onQtImpl([identifier, filter](Impl& impl) {
      auto peer = impl.peers.find(identifier);
      if (peer == impl.peers.end()) return;
      peer->second.serviceFilter = filter;
      peer->second.controller->discoverServices();
    });
  }
  void discoverCharacteristics(const std::string& identifier, const CBUUID& service,
                               const std::vector<CBUUID>& filter) override {
    onQtImpl([identifier, service, filter](Impl& impl) { impl.discoverCharacteristics(identifier, service, filter); });
  }
  void writeValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                  const std::vector<uint8_t>& value, CBCharacteristicWriteType type) override {
    onQtImpl([=](Impl& impl) {
      auto* svc = impl.service(identifier, service);
      if (!svc) return;
      const auto ch = svc->characteristic(toQt(characteristic));
      if (!ch.isValid()) return;
      svc->writeCharacteristic(ch, QByteArray(reinterpret_cast<const char*>(value.data()), value.size()),
                               type == CBCharacteristicWriteWithResponse ? QLowEnergyService::WriteWithResponse
                                                                         : QLowEnergyService::WriteWithoutResponse);
    });
  }
  void setNotifyValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                      bool enabled) override {
    onQtImpl([=](Impl& impl) {
      auto* svc = impl.service(identifier, service);
      if (!svc) return;
      // If the characteristic is not found, its configuration descriptor is invalid too, so both
      // cases end in the error below.
      const auto ch = svc->characteristic(toQt(characteristic));
      const auto cccd = ch.clientCharacteristicConfiguration();
      if (!cccd.isValid()) {
        if (auto c = impl.sink()) {
          c->backendUpdatedNotificationState(identifier, service, characteristic, false,
                                             CBMakeATTError(CBATTErrorRequestNotSupported, "Not supported."));
        }
        return;
      }
      // No report is made here; the descriptorWritten handler sends it when the write has gone
      // through.
      svc->writeDescriptor(cccd, enabled ? QLowEnergyCharacteristic::CCCDEnableNotification
                                         : QLowEnergyCharacteristic::CCCDDisable);
    });
  }
  void readRSSI(const std::string& identifier) override {
    onQtImpl([identifier](Impl& impl) {
      if (auto c = impl.sink()) {
        c->backendReadRSSI(identifier, 0, CBMakeError(CBErrorUnknown, "Reading the RSSI is not supported."));
      }
    });
  }
  size_t maximumWriteValueLength(const std::string& identifier, CBCharacteristicWriteType type) override {
    if (type == CBCharacteristicWriteWithResponse) return 512;
    if (!impl_) return 20;
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->mtus.find(identifier);
    // Three bytes of each packet go to the protocol header, so an MTU of 185 leaves 182. An MTU
    // that is unknown or below 23 counts as the minimum of 23, which leaves 20.
    return it == impl_->mtus.end() || it->second < 23 ? 20 : static_cast<size_t>(it->second - 3);
  }
  void shutdown() override {
    // Lets the body run once, as the destructor calls this again after an explicit shutdown.
    if (shutDown_.exchange(true)) return;
    onQtImpl([](Impl& impl) {
      // Reset before the links are closed, so that the handlers this sets off find no client and
      // report nothing.
      impl.client.reset();
      if (impl.agent) impl.agent->stop();
      for (auto& [id, peer] : impl.peers) peer.controller->disconnectFromDevice();
    });
  }

 private:
  // Runs the work at once when already on the Qt thread. Aimed at the application object rather
  // than root, since the work it carries deletes root.
  static void onQt(std::function<void()> work) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() == app->thread()) {
      work();
    } else {
      QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    }
  }
  // The call is aimed at root, so Qt drops whatever is still queued when root is destroyed, and no
  // work reaches a deleted Impl.
  void onQtImpl(std::function<void(Impl&)> work) {
    Impl* impl = impl_;
    if (!impl) return;
    // Queued even on the Qt thread: callers expect no report inside the request.
    QMetaObject::invokeMethod(&impl->root, [impl, work = std::move(work)] { work(*impl); }, Qt::QueuedConnection);
  }

  std::weak_ptr<CentralBackendClient> client_;
  // Set only in the constructor, which is why other threads may read the pointer without a lock.
  Impl* impl_ = nullptr;
  std::atomic<bool> shutDown_{false};
};

}  // namespace

std::unique_ptr<CentralBackend> makeQtBluetoothBackend(std::weak_ptr<CentralBackendClient> client) {
  return std::make_unique<QtCentral>(std::move(client));
}

}  // namespace zv::detail
