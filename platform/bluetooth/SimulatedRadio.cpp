/*
 * Simulates, with its timing, the radio between central managers and peripherals that live in the
 * same process. A SimulatedCentral turns requests into blocks that the radio runs on the main
 * queue after a delay, and a SimulatedConnection keeps the state of one link and its two packet
 * lanes. Blocks look up the client and check the link again when they run, so a late one ends
 * quietly. The radio's mutex guards its tables and is released before clients or peripheral
 * callbacks are called. Generation and attempt numbers tell current scans and connection attempts
 * from outdated ones.
 */
#include "platform/bluetooth/SimulatedRadio.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ResetHooks.h"

namespace zv {

namespace {
constexpr size_t kMaxAttributeLength = 512;

using Key = std::pair<CBUUID, CBUUID>;  // service, characteristic

// Returns a pointer into the table, so it is valid only as long as the table lives unchanged. Null
// means that the service has no such characteristic or does not exist.
const GattCharacteristicInfo* findCharacteristic(const std::vector<GattServiceInfo>& table, const CBUUID& service,
                                                 const CBUUID& characteristic) {
  for (const auto& s : table) {
    if (!(s.uuid == service)) continue;
    for (const auto& c : s.characteristics) {
      if (c.uuid == characteristic) return &c;
    }
  }
  return nullptr;
}

// An empty filter accepts every UUID, which gives empty lists their meaning in scans and
// discoveries.
bool matches(const std::vector<CBUUID>& filter, const CBUUID& uuid) {
  return filter.empty() || std::find(filter.begin(), filter.end(), uuid) != filter.end();
}

// One direction of a link: packets arrive one interval after they are sent,
// in the order sent, and no span of one interval carries more than the
// link's packets per interval.
class AirLane {
 public:
  // The Clock time (ns) at which a packet sent now arrives.
  int64_t reserve(int64_t now, int64_t interval, size_t perInterval) {
    int64_t at = addNanos(now, interval);
    // Keeps the order of sending even when the interval was shortened since the last packet, which
    // would otherwise be overtaken.
    if (!arrivals_.empty()) at = std::max(at, arrivals_.back());
    // The packet perInterval places back must have arrived at least one interval earlier. With 2
    // per interval, an interval of 30 ms and five packets sent at time 0, the arrivals are 30, 30,
    // 60, 60 and 90 ms.
    if (perInterval > 0 && arrivals_.size() >= perInterval) {
      at = std::max(at, addNanos(arrivals_[arrivals_.size() - perInterval], interval));
    }
    arrivals_.push_back(at);
    while (arrivals_.size() > std::max<size_t>(perInterval, 1)) arrivals_.pop_front();
    return at;
  }

 private:
  std::deque<int64_t> arrivals_;  // of the last packets, oldest first
};
}  // namespace

namespace detail {

// One link between a central and a peripheral, shared by the radio's table and the blocks in
// flight. It is up from construction, goes down through takeDown and does not come up again;
// connecting anew makes a new object.
class SimulatedConnection : public SimulatedLink, public std::enable_shared_from_this<SimulatedConnection> {
 public:
  // Members are initialised in the order of their declaration: identifier_ stands before
  // peripheral_, so the identifier is read before the pointer is moved away. Keep that order.
  SimulatedConnection(std::weak_ptr<SimulatedRadio> radio, uint64_t centralId,
                      std::shared_ptr<SimulatedPeripheral> peripheral, std::vector<GattServiceInfo> gatt)
      : radio_(std::move(radio)),
        centralId_(centralId),
        identifier_(peripheral->identifier()),
        gatt_(std::move(gatt)),
        peripheral_(std::move(peripheral)) {}

  bool isConnected() const override {
    std::lock_guard lock(mutex_);
    return up_;
  }
  bool isSubscribed(const CBUUID& service, const CBUUID& characteristic) const override {
    std::lock_guard lock(mutex_);
    return up_ && subscriptions_.count({service, characteristic}) > 0;
  }
  bool notify(const CBUUID& service, const CBUUID& characteristic, const std::vector<uint8_t>& value) override;
  void disconnect() override;

  void setSubscribed(const CBUUID& service, const CBUUID& characteristic, bool on) {
    std::lock_guard lock(mutex_);
    if (on) {
      subscriptions_.insert({service, characteristic});
    } else {
      subscriptions_.erase({service, characteristic});
    }
  }
  // When packets sent now arrive: towards the central (notifications and
  // acknowledgements) or towards the peripheral (writes); the last one's time.
  int64_t reserveToCentral(size_t packets, int64_t interval, size_t perInterval) {
    return reserve(toCentral_, packets, interval, perInterval);
  }
  int64_t reserveToPeripheral(size_t packets, int64_t interval, size_t perInterval) {
    return reserve(toPeripheral_, packets, interval, perInterval);
  }
  // The peripheral while the link is up.
  std::shared_ptr<SimulatedPeripheral> peripheral() const {
    std::lock_guard lock(mutex_);
    return peripheral_;
  }
  // Takes the link down and hands back the peripheral, to the one call that
  // did it. The link lets go of the peripheral, which may hold the link.
  std::shared_ptr<SimulatedPeripheral> takeDown() {
    std::lock_guard lock(mutex_);
    up_ = false;
    subscriptions_.clear();
    // Moving leaves peripheral_ null, so a second call returns null; endConnection relies on this
    // to report the end of a link once.
    return std::move(peripheral_);
  }

  // These are const and so can be read by the radio and the centrals without the link's mutex.
  const std::weak_ptr<SimulatedRadio> radio_;
  const uint64_t centralId_;
  const std::string identifier_;
  const std::vector<GattServiceInfo> gatt_;

 private:
  // Books the packets one by one and returns the arrival of the last; 0 packets count as 1. The
  // lock spans the whole batch, so packets from another thread cannot slip in between.
  int64_t reserve(AirLane& lane, size_t packets, int64_t interval, size_t perInterval) {
    std::lock_guard lock(mutex_);
    const int64_t now = Clock::nowNanos();
    int64_t at = now;
    for (size_t i = 0; i < std::max<size_t>(packets, 1); ++i) at = lane.reserve(now, interval, perInterval);
    return at;
  }

  mutable std::mutex mutex_;
  std::shared_ptr<SimulatedPeripheral> peripheral_;
  bool up_ = true;
  std::set<Key> subscriptions_;
  AirLane toCentral_;
  AirLane toPeripheral_;
};

// The backend of one central manager: forwards to the radio with its id.
class SimulatedCentral : public CentralBackend {
 public:
  SimulatedCentral(std::weak_ptr<SimulatedRadio> radio, uint64_t id) : radio_(std::move(radio)), id_(id) {}
  // Covers a backend destroyed without an explicit shutdown; after one, the call does nothing.
  ~SimulatedCentral() override { shutdown(); }

  void start() override;
  void scan(const std::vector<CBUUID>& services, bool allowDuplicates) override;
  void stopScan() override;
  bool knowsPeripheral(const std::string& identifier, std::string* name) override;
  void connect(const std::string& identifier) override;
  void cancelConnection(const std::string& identifier) override;
  void discoverServices(const std::string& identifier, const std::vector<CBUUID>& filter) override;
  void discoverCharacteristics(const std::string& identifier, const CBUUID& service,
                               const std::vector<CBUUID>& filter) override;
  void writeValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                  const std::vector<uint8_t>& value, CBCharacteristicWriteType type) override;
  void setNotifyValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                      bool enabled) override;
  void readRSSI(const std::string& identifier) override;
  size_t maximumWriteValueLength(const std::string& identifier, CBCharacteristicWriteType type) override;
  void shutdown() override;

 private:
  std::shared_ptr<CentralBackendClient> client(SimulatedRadio& radio) const;
  // The live connection of this central to the peripheral, with the radio.
  std::shared_ptr<SimulatedConnection> connection(std::shared_ptr<SimulatedRadio>* radio,
                                                  const std::string& identifier) const;

  const std::weak_ptr<SimulatedRadio> radio_;
  const uint64_t id_;
  bool shutDown_ = false;
};

}  // namespace detail

using detail::SimulatedCentral;
using detail::SimulatedConnection;

namespace {
std::mutex gSharedMutex;
std::shared_ptr<SimulatedRadio> gShared;
}  // namespace

SimulatedRadio& SimulatedRadio::shared() {
  // The hook is registered once per process, not once per radio. It empties gShared, and the next
  // call of shared() builds a new radio with default settings.
  static std::once_flag hook;
  std::call_once(hook, [] {
    ResetHooks::add([] {
      // Declared outside the locked block so that, if this is the last owner, the radio is
      // destroyed after gSharedMutex is released. A destructor that called shared() would
      // otherwise lock it twice.
      std::shared_ptr<SimulatedRadio> old;
      {
        std::lock_guard lock(gSharedMutex);
        old.swap(gShared);
      }
    });
  });
  std::lock_guard lock(gSharedMutex);
  if (!gShared) gShared = std::make_shared<SimulatedRadio>();
  return *gShared;
}

SimulatedRadio::SimulatedRadio() = default;

// The links are taken down directly, not by endConnection: that one schedules blocks through
// weak_from_this(), which has already expired in the destructor.
SimulatedRadio::~SimulatedRadio() {
  // Links still up let go of their peripherals, which may hold them.
  for (auto& [id, connection] : connections_) connection->takeDown();
}

NSTimeInterval SimulatedRadio::connectionInterval() const {
  std::lock_guard lock(mutex_);
  return connectionInterval_;
}
void SimulatedRadio::setConnectionInterval(NSTimeInterval seconds) {
  std::lock_guard lock(mutex_);
  // Negative values become 0, at which packets arrive without delay.
  connectionInterval_ = std::max(0.0, seconds);
}
size_t SimulatedRadio::notificationMTU() const {
  std::lock_guard lock(mutex_);
  return mtu_;
}
void SimulatedRadio::setNotificationMTU(size_t bytes) {
  std::lock_guard lock(mutex_);
  // The lower bound protects writeValue, which divides by the MTU. A setting of 0 becomes 1 and
  // one of 600 becomes 512.
  mtu_ = std::clamp<size_t>(bytes, 1, kMaxAttributeLength);
}
size_t SimulatedRadio::notificationsPerInterval() const {
  std::lock_guard lock(mutex_);
  return notificationsPerInterval_;
}
void SimulatedRadio::setNotificationsPerInterval(size_t packets) {
  std::lock_guard lock(mutex_);
  // At least 1, because AirLane takes 0 to mean no limit at all.
  notificationsPerInterval_ = std::max<size_t>(packets, 1);
}
size_t SimulatedRadio::writesPerInterval() const {
  std::lock_guard lock(mutex_);
  return writesPerInterval_;
}
void SimulatedRadio::setWritesPerInterval(size_t packets) {
  std::lock_guard lock(mutex_);
  writesPerInterval_ = std::max<size_t>(packets, 1);
}
NSTimeInterval SimulatedRadio::advertisingInterval() const {
  std::lock_guard lock(mutex_);
  return advertisingInterval_;
}
void SimulatedRadio::setAdvertisingInterval(NSTimeInterval seconds) {
  std::lock_guard lock(mutex_);
  // The floor of one millisecond keeps scanTick and tryConnect, which schedule themselves again
  // after this interval, from flooding the main queue.
  advertisingInterval_ = std::max(0.001, seconds);
}
NSTimeInterval SimulatedRadio::supervisionTimeout() const {
  std::lock_guard lock(mutex_);
  return supervisionTimeout_;
}
void SimulatedRadio::setSupervisionTimeout(NSTimeInterval seconds) {
  std::lock_guard lock(mutex_);
  supervisionTimeout_ = std::max(0.0, seconds);
}
bool SimulatedRadio::isPoweredOn() const {
  std::lock_guard lock(mutex_);
  return poweredOn_;
}

void SimulatedRadio::setPoweredOn(bool on) {
  // Links and clients are collected under the lock and used after it: endConnection takes mutex_
  // itself, and a client may call back into the radio.
  std::vector<std::shared_ptr<Connection>> links;
  std::vector<std::shared_ptr<detail::CentralBackendClient>> clients;
  {
    std::lock_guard lock(mutex_);
    if (poweredOn_ == on) return;
    poweredOn_ = on;
    for (auto& [id, connection] : connections_) links.push_back(connection);
    for (auto& [id, central] : centrals_) {
      if (!on) {
        // Switching off forgets scans and pending attempts. Switching on does not bring them back,
        // so a central has to ask again.
        central.scanning = false;
        central.pending.clear();
      }
      if (auto client = central.client.lock()) clients.push_back(client);
    }
  }
  // The centrals get no disconnect for their links, only the change of state below; the
  // peripherals are told of the end.
  for (auto& link : links) endConnection(link, 0, CBErrorRef(), false);
  for (auto& client : clients) client->backendStateChanged(on ? CBManagerStatePoweredOn : CBManagerStatePoweredOff);
}

void SimulatedRadio::addPeripheral(const std::shared_ptr<SimulatedPeripheral>& peripheral) {
  if (!peripheral) return;
  std::lock_guard lock(mutex_);
  const auto id = peripheral->identifier();
  // Keeps identifiers unique in the list: a peripheral added under a known identifier replaces the
  // earlier one.
  std::erase_if(peripherals_, [&](const auto& p) { return p->identifier() == id; });
  peripherals_.push_back(peripheral);
  // This entry outlives removePeripheral, so knowsPeripheral still answers for a peripheral that
  // is out of range.
  known_[id] = peripheral->name();
}

void SimulatedRadio::removePeripheral(const std::string& identifier) {
  std::shared_ptr<Connection> connection;
  NSTimeInterval timeout;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(peripherals_, [&](const auto& p) { return p->identifier() == identifier; });
    auto it = connections_.find(identifier);
    if (it != connections_.end()) connection = it->second;
    timeout = supervisionTimeout_;
  }
  // The link is down at once and the peripheral hears of it without delay, but the central only
  // after the supervision timeout, as with a device that drops out of range.
  if (connection) endConnection(connection, 0, CBMakeError(CBErrorConnectionTimeout, "The connection has timed out."),
                                true, timeout);
}

void SimulatedRadio::removeAllPeripherals() {
  // peripherals() returns a copy, so removing entries does not disturb the loop.
  for (const auto& p : peripherals()) removePeripheral(p->identifier());
}

std::vector<std::shared_ptr<SimulatedPeripheral>> SimulatedRadio::peripherals() const {
  std::lock_guard lock(mutex_);
  return peripherals_;
}

std::shared_ptr<SimulatedPeripheral> SimulatedRadio::peripheral(const std::string& identifier) const {
  std::lock_guard lock(mutex_);
  for (const auto& p : peripherals_) {
    if (p->identifier() == identifier) return p;
  }
  return nullptr;
}

bool SimulatedRadio::isConnected(const std::string& identifier) const {
  std::lock_guard lock(mutex_);
  return connections_.count(identifier) > 0;
}

std::unique_ptr<detail::CentralBackend> SimulatedRadio::makeCentral(
    std::weak_ptr<detail::CentralBackendClient> client) {
  std::lock_guard lock(mutex_);
  // Ids come from a counter and are not handed out twice, so a block left over from a central that
  // has shut down cannot reach a later one.
  const uint64_t id = nextCentralId_++;
  centrals_[id].client = std::move(client);
  // weak_from_this() needs the radio to be owned by a shared_ptr; otherwise the backend gets an
  // empty pointer and its requests do nothing.
  return std::make_unique<SimulatedCentral>(weak_from_this(), id);
}

// Runs the block on the main queue. The radio is held weakly, so pending blocks do not keep it
// alive and are dropped once it is gone.
void SimulatedRadio::later(NSTimeInterval delay, std::function<void(SimulatedRadio&)> block) {
  std::weak_ptr<SimulatedRadio> weak = weak_from_this();
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(delay)), dispatch_get_main_queue(),
                 [weak, block = std::move(block)] {
                   if (auto radio = weak.lock()) block(*radio);
                 });
}

void SimulatedRadio::laterAt(int64_t whenNanos, std::function<void(SimulatedRadio&)> block) {
  std::weak_ptr<SimulatedRadio> weak = weak_from_this();
  // A time that has already passed gives a delay of 0, not a negative one.
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, std::max<int64_t>(0, whenNanos - Clock::nowNanos())),
                 dispatch_get_main_queue(), [weak, block = std::move(block)] {
                   if (auto radio = weak.lock()) block(*radio);
                 });
}

// Null stands both for a central that has shut down and for a client already destroyed; callers
// drop the event in either case.
std::shared_ptr<detail::CentralBackendClient> SimulatedRadio::clientOf(uint64_t centralId) const {
  std::lock_guard lock(mutex_);
  auto it = centrals_.find(centralId);
  return it == centrals_.end() ? nullptr : it->second.client.lock();
}

// One round of a scan, which schedules the next round itself. Peripherals are queried without the
// lock, so the central is looked up a second time before reporting, and a changed generation ends
// the chain.
void SimulatedRadio::scanTick(uint64_t centralId, uint64_t generation) {
  struct Report {
    std::string identifier, name;
    CBAdvertisementData advertisement;
    int rssi;
  };
  std::vector<std::shared_ptr<SimulatedPeripheral>> candidates;
  std::vector<CBUUID> filter;
  NSTimeInterval interval;
  {
    std::lock_guard lock(mutex_);
    auto it = centrals_.find(centralId);
    if (it == centrals_.end() || !it->second.scanning || it->second.generation != generation || !poweredOn_) return;
    for (const auto& p : peripherals_) {
      // A peripheral with a link is left out, whichever central holds the link.
      if (!connections_.count(p->identifier())) candidates.push_back(p);
    }
    filter = it->second.filter;
    interval = advertisingInterval_;
  }
  std::vector<Report> reports;
  for (const auto& p : candidates) {
    if (!p->isAdvertising()) continue;
    auto advertisement = p->advertisementData();
    // The empty filter is handled apart from matches(): a peripheral that advertises no services
    // has no UUID to test, and must still be reported when nothing was filtered.
    if (!filter.empty()) {
      bool wanted = false;
      for (const auto& uuid : advertisement.serviceUUIDs) wanted = wanted || matches(filter, uuid);
      if (!wanted) continue;
    }
    reports.push_back({p->identifier(), p->name(), std::move(advertisement), p->rssi()});
  }
  std::shared_ptr<detail::CentralBackendClient> client;
  {
    std::lock_guard lock(mutex_);
    auto it = centrals_.find(centralId);
    if (it == centrals_.end() || it->second.generation != generation) return;
    auto& central = it->second;
    // insert().second is false for an identifier already in the set, so without duplicates a
    // peripheral is reported in its first round and erased from the list in later ones. With
    // duplicates allowed the set is not touched.
    std::erase_if(reports, [&](const Report& r) {
      return !central.allowDuplicates && !central.reported.insert(r.identifier).second;
    });
    client = central.client.lock();
  }
  if (client) {
    for (const auto& r : reports) client->backendDiscovered(r.identifier, r.name, r.advertisement, r.rssi);
  }
  later(interval, [centralId, generation](SimulatedRadio& radio) { radio.scanTick(centralId, generation); });
}

// One step of a connection attempt, repeated while the peripheral is not available. The number
// must still match the one in pending: a cancel removes it and a newer connect replaces it, and
// either ends this chain.
void SimulatedRadio::tryConnect(uint64_t centralId, const std::string& identifier, uint64_t attempt) {
  std::shared_ptr<SimulatedPeripheral> peripheral;
  bool busy = false;
  NSTimeInterval retry;
  {
    std::lock_guard lock(mutex_);
    auto it = centrals_.find(centralId);
    if (it == centrals_.end() || !poweredOn_) return;
    auto pending = it->second.pending.find(identifier);
    if (pending == it->second.pending.end() || pending->second != attempt) return;
    for (const auto& p : peripherals_) {
      if (p->identifier() == identifier) peripheral = p;
    }
    busy = connections_.count(identifier) > 0;
    retry = advertisingInterval_;
  }
  // Out of range, busy with another central, or not advertising: the attempt
  // waits, as the platform's does, until cancelled.
  if (!peripheral || busy || !peripheral->isAdvertising()) {
    later(retry, [centralId, identifier, attempt](SimulatedRadio& radio) {
      radio.tryConnect(centralId, identifier, attempt);
    });
    return;
  }
  // The peripheral is asked without the lock, so the attempt may be cancelled meanwhile; hence the
  // second look at pending before a link is made.
  const bool accepts = peripheral->acceptsConnections();
  auto gatt = accepts ? peripheral->gattServices() : std::vector<GattServiceInfo>();
  std::shared_ptr<Connection> connection;
  std::shared_ptr<detail::CentralBackendClient> client;
  {
    std::lock_guard lock(mutex_);
    auto it = centrals_.find(centralId);
    if (it == centrals_.end()) return;
    auto pending = it->second.pending.find(identifier);
    if (pending == it->second.pending.end() || pending->second != attempt) return;
    // For an accepted attempt, the entry goes and the link appears under one lock, so a
    // cancelConnection on another thread finds either the attempt or the link.
    it->second.pending.erase(pending);
    client = it->second.client.lock();
    if (accepts) {
      connection = std::make_shared<Connection>(weak_from_this(), centralId, peripheral, std::move(gatt));
      connections_[identifier] = connection;
    }
  }
  if (!accepts) {
    if (client) client->backendFailedToConnect(identifier, CBMakeError(CBErrorConnectionFailed, "Failed to connect."));
    return;
  }
  // The peripheral is told first, so it already has its link when the client reacts to the
  // connection with requests.
  peripheral->peripheralDidConnect(connection);
  if (client) client->backendConnected(identifier);
}

// The link is down when this returns; the notices to both sides follow after their own delays. It
// may be called more than once for a link: the call that gets the peripheral from takeDown sends
// the notices, the others return.
void SimulatedRadio::endConnection(const std::shared_ptr<Connection>& connection, NSTimeInterval peripheralDelay,
                                   const CBErrorRef& error, bool tellCentral, NSTimeInterval centralDelay) {
  {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(connection->identifier_);
    // Erases the entry only if it is still this link, since a newer connection may already stand
    // under the same identifier.
    if (it != connections_.end() && it->second == connection) connections_.erase(it);
  }
  auto peripheral = connection->takeDown();
  if (!peripheral) return;
  // The block shares ownership of the peripheral, so one just removed from the radio still lives
  // to hear of the disconnect.
  later(peripheralDelay, [peripheral](SimulatedRadio&) { peripheral->peripheralDidDisconnect(); });
  if (!tellCentral) return;
  const uint64_t centralId = connection->centralId_;
  const std::string identifier = connection->identifier_;
  later(centralDelay, [centralId, identifier, error](SimulatedRadio& radio) {
    if (auto client = radio.clientOf(centralId)) client->backendDisconnected(identifier, error);
  });
}

std::shared_ptr<SimulatedRadio::Connection> SimulatedRadio::connectionOf(uint64_t centralId,
                                                                          const std::string& identifier) const {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(identifier);
  // Another central's link counts as none, so a central can neither use nor cancel a connection it
  // did not make.
  if (it == connections_.end() || it->second->centralId_ != centralId) return nullptr;
  return it->second;
}

// ---- the peripheral's side ----

bool SimulatedConnection::notify(const CBUUID& service, const CBUUID& characteristic,
                                 const std::vector<uint8_t>& value) {
  // True means that the packet was booked for delivery, not that it arrived. False means no radio,
  // no subscription, a link that is down or a value above the MTU.
  auto radio = radio_.lock();
  if (!radio || !isSubscribed(service, characteristic)) return false;
  const size_t mtu = radio->notificationMTU();
  if (value.size() > mtu) {
    std::fprintf(stderr, "SimulatedRadio: notification of %zu bytes exceeds the MTU of %zu; dropped\n", value.size(),
                 mtu);
    return false;
  }
  auto self = std::static_pointer_cast<SimulatedConnection>(shared_from_this());
  const int64_t at =
      reserveToCentral(1, toNanos(radio->connectionInterval()), radio->notificationsPerInterval());
  radio->laterAt(at, [self, service, characteristic, value](SimulatedRadio& r) {
    // The link is checked again on arrival but the subscription is not, so a value sent just
    // before an unsubscribe still reaches the client.
    if (!self->isConnected()) return;
    if (auto client = r.clientOf(self->centralId_)) {
      client->backendUpdatedValue(self->identifier_, service, characteristic, value, CBErrorRef());
    }
  });
  return true;
}

void SimulatedConnection::disconnect() {
  auto radio = radio_.lock();
  // With the radio gone there is no queue of notices left, so the link just clears its own state.
  if (!radio) {
    takeDown();
    return;
  }
  // The peripheral, which asked for this, is told without delay and the central one interval
  // later.
  const auto interval = radio->connectionInterval();
  radio->endConnection(std::static_pointer_cast<SimulatedConnection>(shared_from_this()), 0,
                       CBMakeError(CBErrorPeripheralDisconnected, "The specified device has disconnected from us."),
                       true, interval);
}

// ---- the central's side ----

namespace detail {

std::shared_ptr<CentralBackendClient> SimulatedCentral::client(SimulatedRadio& radio) const {
  return radio.clientOf(id_);
}

// Also fills in *radio. A link in the result implies that the radio is set, so callers need to
// test only the link.
std::shared_ptr<SimulatedConnection> SimulatedCentral::connection(std::shared_ptr<SimulatedRadio>* radio,
                                                                  const std::string& identifier) const {
  *radio = radio_.lock();
  if (!*radio) return nullptr;
  auto connection = (*radio)->connectionOf(id_, identifier);
  return connection && connection->isConnected() ? connection : nullptr;
}

void SimulatedCentral::start() {
  auto radio = radio_.lock();
  if (!radio) return;
  const uint64_t id = id_;
  // Even with a delay of 0 the report is made by a block on the main queue, not from inside
  // start(), and it carries the power state of that moment.
  radio->later(0, [id](SimulatedRadio& r) {
    if (auto client = r.clientOf(id)) {
      client->backendStateChanged(r.isPoweredOn() ? CBManagerStatePoweredOn : CBManagerStatePoweredOff);
    }
  });
}

void SimulatedCentral::scan(const std::vector<CBUUID>& services, bool allowDuplicates) {
  auto radio = radio_.lock();
  if (!radio) return;
  uint64_t generation;
  NSTimeInterval interval;
  {
    std::lock_guard lock(radio->mutex_);
    auto it = radio->centrals_.find(id_);
    if (it == radio->centrals_.end() || !radio->poweredOn_) return;
    auto& central = it->second;
    central.scanning = true;
    central.allowDuplicates = allowDuplicates;
    central.filter = services;
    // A repeated scan starts afresh: peripherals already seen are reported again. The new
    // generation ends the rounds of the scan before, which would otherwise run on beside the new
    // ones.
    central.reported.clear();
    generation = ++central.generation;
    interval = radio->advertisingInterval_;
  }
  const uint64_t id = id_;
  radio->later(interval, [id, generation](SimulatedRadio& r) { r.scanTick(id, generation); });
}

void SimulatedCentral::stopScan() {
  auto radio = radio_.lock();
  if (!radio) return;
  std::lock_guard lock(radio->mutex_);
  auto it = radio->centrals_.find(id_);
  if (it == radio->centrals_.end()) return;
  it->second.scanning = false;
  // This also stops a round that is already past its first check, because scanTick compares the
  // generation again before it reports.
  ++it->second.generation;
}

bool SimulatedCentral::knowsPeripheral(const std::string& identifier, std::string* name) {
  auto radio = radio_.lock();
  if (!radio) return false;
  std::lock_guard lock(radio->mutex_);
  auto it = radio->known_.find(identifier);
  if (it == radio->known_.end()) return false;
  if (name) *name = it->second;
  return true;
}

void SimulatedCentral::connect(const std::string& identifier) {
  auto radio = radio_.lock();
  if (!radio) return;
  uint64_t attempt;
  NSTimeInterval delay;
  {
    std::lock_guard lock(radio->mutex_);
    auto it = radio->centrals_.find(id_);
    if (it == radio->centrals_.end() || !radio->poweredOn_) return;
    auto existing = radio->connections_.find(identifier);
    // A peripheral already linked to this central is left as it is, without a second callback. A
    // link of another central does not stop the request; the attempt then waits in tryConnect.
    if (existing != radio->connections_.end() && existing->second->centralId_ == id_) return;
    attempt = radio->nextAttempt_++;
    // Asking again for the same identifier overwrites the number, so the earlier attempt ends and
    // a single connection comes of the two.
    it->second.pending[identifier] = attempt;
    // The member is read directly because connectionInterval() would lock mutex_ again.
    delay = 2 * radio->connectionInterval_;
  }
  const uint64_t id = id_;
  radio->later(delay, [id, identifier, attempt](SimulatedRadio& r) { r.tryConnect(id, identifier, attempt); });
}

void SimulatedCentral::cancelConnection(const std::string& identifier) {
  auto radio = radio_.lock();
  if (!radio) return;
  bool wasPending = false;
  NSTimeInterval interval;
  {
    std::lock_guard lock(radio->mutex_);
    auto it = radio->centrals_.find(id_);
    if (it == radio->centrals_.end()) return;
    // An attempt still pending has not reached the peripheral, so only the client is told, by a
    // disconnect without an error.
    wasPending = it->second.pending.erase(identifier) > 0;
    interval = radio->connectionInterval_;
  }
  const uint64_t id = id_;
  if (wasPending) {
    radio->later(interval, [id, identifier](SimulatedRadio& r) {
      if (auto client = r.clientOf(id)) client->backendDisconnected(identifier, CBErrorRef());
    });
    return;
  }
  // Here both sides learn of the end after one interval. With neither an attempt nor a link,
  // nothing happens and no callback follows.
  if (auto connection = radio->connectionOf(id_, identifier)) {
    radio->endConnection(connection, interval, CBErrorRef(), true, interval);
  }
}

void SimulatedCentral::discoverServices(const std::string& identifier, const std::vector<CBUUID>& filter) {
  std::shared_ptr<SimulatedRadio> radio;
  auto link = connection(&radio, identifier);
  if (!link) return;
  const uint64_t id = id_;
  // Two intervals cover the way there and back: at 30 ms the answer comes after 60 ms. A link lost
  // by then gives no answer.
  radio->later(2 * radio->connectionInterval(), [id, link, filter](SimulatedRadio& r) {
    if (!link->isConnected()) return;
    std::vector<GattServiceInfo> found;
    for (const auto& s : link->gatt_) {
      // The characteristics are left empty on purpose of the two-step discovery;
      // discoverCharacteristics delivers them.
      if (matches(filter, s.uuid)) found.push_back({s.uuid, {}, s.isPrimary});
    }
    if (auto client = r.clientOf(id)) client->backendDiscoveredServices(link->identifier_, found, CBErrorRef());
  });
}

void SimulatedCentral::discoverCharacteristics(const std::string& identifier, const CBUUID& service,
                                               const std::vector<CBUUID>& filter) {
  std::shared_ptr<SimulatedRadio> radio;
  auto link = connection(&radio, identifier);
  if (!link) return;
  const uint64_t id = id_;
  radio->later(2 * radio->connectionInterval(), [id, link, service, filter](SimulatedRadio& r) {
    if (!link->isConnected()) return;
    std::vector<GattCharacteristicInfo> found;
    // Starts out as an error and is cleared when the service is found. A known service without a
    // matching characteristic therefore gives an empty list and no error.
    CBErrorRef error = CBMakeError(CBErrorInvalidHandle, "The handle is invalid.");
    for (const auto& s : link->gatt_) {
      if (!(s.uuid == service)) continue;
      error.reset();
      for (const auto& c : s.characteristics) {
        if (matches(filter, c.uuid)) found.push_back(c);
      }
    }
    if (auto client = r.clientOf(id)) client->backendDiscoveredCharacteristics(link->identifier_, service, found, error);
  });
}

void SimulatedCentral::writeValue(const std::string& identifier, const CBUUID& service, const CBUUID& characteristic,
                                  const std::vector<uint8_t>& value, CBCharacteristicWriteType type) {
  std::shared_ptr<SimulatedRadio> radio;
  auto link = connection(&radio, identifier);
  if (!link) return;
  const bool withResponse = type == CBCharacteristicWriteWithResponse;
  const NSTimeInterval interval = radio->connectionInterval();
  const size_t mtu = radio->notificationMTU();
  const auto* spec = findCharacteristic(link->gatt_, service, characteristic);
  CBErrorRef error;
  // The first failing check decides the error: existence, then permission, then length. At an MTU
  // of 185 a value of 200 bytes is too long without a response but passes with one, where the
  // limit is 512.
  if (!spec) {
    error = CBMakeATTError(CBATTErrorInvalidHandle, "The handle is invalid.");
  } else if (!(spec->properties &
               (withResponse ? CBCharacteristicPropertyWrite : CBCharacteristicPropertyWriteWithoutResponse))) {
    error = CBMakeATTError(CBATTErrorWriteNotPermitted, "Writing is not permitted.");
  } else if (value.size() > (withResponse ? kMaxAttributeLength : mtu)) {
    error = CBMakeATTError(CBATTErrorInvalidAttributeValueLength, "The value's length is invalid.");
  }
  const uint64_t id = id_;
  if (error) {
    // Without a response the platform drops a bad write silently.
    if (!withResponse) {
      std::fprintf(stderr, "SimulatedRadio: write without response dropped: %s\n",
                   error->localizedDescription.c_str());
      return;
    }
    // A refusal comes back after two intervals and books no packets, so it does not slow other
    // traffic.
    radio->later(2 * interval, [id, link, service, characteristic, error](SimulatedRadio& r) {
      if (!link->isConnected()) return;
      if (auto client = r.clientOf(id)) client->backendWroteValue(link->identifier_, service, characteristic, error);
    });
    return;
  }
  // A long write with response goes as one packet per MTU's worth; the
  // acknowledgement follows the last one back to the central.
  const size_t packets = std::max<size_t>(1, (value.size() + mtu - 1) / mtu);
  const int64_t at = link->reserveToPeripheral(packets, toNanos(interval), radio->writesPerInterval());
  radio->laterAt(at, [id, link, service, characteristic, value, withResponse](SimulatedRadio& r) {
    // The value is handed over whole when its last packet arrives. If the link has ended by then,
    // peripheral() is null and the value is dropped.
    if (auto peripheral = link->peripheral()) peripheral->peripheralDidReceiveWrite(service, characteristic, value);
    if (!withResponse) return;
    // The acknowledgement shares the lane and the packet limit of the notifications, so it does
    // not overtake those sent before it.
    const int64_t acknowledged =
        link->reserveToCentral(1, toNanos(r.connectionInterval()), r.notificationsPerInterval());
    r.laterAt(acknowledged, [id, link, service, characteristic](SimulatedRadio& radio) {
      if (!link->isConnected()) return;
      if (auto client = radio.clientOf(id)) {
        client->backendWroteValue(link->identifier_, service, characteristic, CBErrorRef());
      }
    });
  });
}

void SimulatedCentral::setNotifyValue(const std::string& identifier, const CBUUID& service,
                                      const CBUUID& characteristic, bool enabled) {
  std::shared_ptr<SimulatedRadio> radio;
  auto link = connection(&radio, identifier);
  if (!link) return;
  const NSTimeInterval interval = radio->connectionInterval();
  const auto* spec = findCharacteristic(link->gatt_, service, characteristic);
  CBErrorRef error;
  if (!spec) {
    error = CBMakeATTError(CBATTErrorInvalidHandle, "The handle is invalid.");
  } else if (!(spec->properties & (CBCharacteristicPropertyNotify | CBCharacteristicPropertyIndicate))) {
    error = CBMakeATTError(CBATTErrorRequestNotSupported, "The request is not supported.");
  }
  if (!error) {
    // The request reaches the peripheral after one interval and the client hears the result after
    // two. On an error this block is left out, so the subscriptions stay as they were.
    radio->later(interval, [link, service, characteristic, enabled](SimulatedRadio&) {
      auto peripheral = link->peripheral();
      if (!peripheral) return;
      // Set before the callback, so that the peripheral can send a first value from within it;
      // notify refuses to send without a subscription.
      link->setSubscribed(service, characteristic, enabled);
      peripheral->peripheralDidChangeSubscription(service, characteristic, enabled);
    });
  }
  const uint64_t id = id_;
  radio->later(2 * interval, [id, link, service, characteristic, enabled, error](SimulatedRadio& r) {
    if (!link->isConnected()) return;
    if (auto client = r.clientOf(id)) {
      client->backendUpdatedNotificationState(link->identifier_, service, characteristic, enabled, error);
    }
  });
}

void SimulatedCentral::readRSSI(const std::string& identifier) {
  std::shared_ptr<SimulatedRadio> radio;
  auto link = connection(&radio, identifier);
  if (!link) return;
  const uint64_t id = id_;
  radio->later(2 * radio->connectionInterval(), [id, link](SimulatedRadio& r) {
    // A null peripheral means that the link is down, so this serves as the connection check. The
    // strength is read now, not when it was asked for.
    auto peripheral = link->peripheral();
    if (!peripheral) return;
    if (auto client = r.clientOf(id)) client->backendReadRSSI(link->identifier_, peripheral->rssi(), CBErrorRef());
  });
}

// Gives the same limits that writeValue checks. The identifier is not used because the MTU belongs
// to the radio, not to a link.
size_t SimulatedCentral::maximumWriteValueLength(const std::string&, CBCharacteristicWriteType type) {
  auto radio = radio_.lock();
  if (!radio) return 0;
  return type == CBCharacteristicWriteWithResponse ? kMaxAttributeLength : radio->notificationMTU();
}

void SimulatedCentral::shutdown() {
  // The destructor calls this again after an explicit shutdown, so the second call must do
  // nothing.
  if (shutDown_) return;
  shutDown_ = true;
  auto radio = radio_.lock();
  if (!radio) return;
  std::vector<std::shared_ptr<SimulatedConnection>> links;
  NSTimeInterval interval;
  {
    std::lock_guard lock(radio->mutex_);
    // With the entry gone, blocks that run later find no client, and scans and attempts end at
    // their next step.
    radio->centrals_.erase(id_);
    for (auto& [identifier, connection] : radio->connections_) {
      if (connection->centralId_ == id_) links.push_back(connection);
    }
    interval = radio->connectionInterval_;
  }
  // Done without the lock, which endConnection takes itself. The peripherals hear of the end after
  // one interval; the central, which is going away, is not told.
  for (auto& link : links) radio->endConnection(link, interval, CBErrorRef(), false);
}

}  // namespace detail
}  // namespace zv
