/*
 * Drives the Bluetooth central against simulated peripherals on a virtual clock and checks which
 * callbacks come, in what order and at what time. CentralManagerTest puts two EchoPeripherals into
 * the shared radio and gives the manager a Recorder as its delegate; a test then calls the manager
 * or a peripheral, moves the clock and compares the Recorder's log. A write travels to the
 * EchoPeripheral, which sends the bytes back through its link, and they end up in the Recorder's
 * values. Scanning, connecting, discovering and subscribing must follow one another with clock
 * time between, because each step uses what the previous answer filled in.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/bluetooth/CoreBluetooth.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSThread.h"

namespace {

using Bytes = std::vector<uint8_t>;
const CBUUID kSerial = CBUUID::UUIDWithString("ffe0");
const CBUUID kSerialChar = CBUUID::UUIDWithString("ffe1");
// Offered by the peripherals after connecting but left out of their advertisement, which is what
// the scan filter test relies on.
const CBUUID kOther = CBUUID::UUIDWithString("180a");

// A peripheral that echoes every write back as notifications.
class EchoPeripheral : public zv::SimulatedPeripheral {
 public:
  EchoPeripheral(std::string id, std::string name, int rssi) : id_(std::move(id)), name_(std::move(name)), rssi_(rssi) {}

  std::string identifier() const override { return id_; }
  std::string name() const override { return name_; }
  // Names kSerial alone, although gattServices also has kOther: a scan can filter on what is
  // advertised, not on what discovery would find later.
  CBAdvertisementData advertisementData() const override {
    CBAdvertisementData ad;
    ad.localName = name_;
    ad.manufacturerData = Bytes{0x5A, 0x56, 0x01};
    ad.serviceUUIDs = {kSerial};
    return ad;
  }
  int rssi() const override { return rssi_; }
  // Read when a connection is attempted; a test sets `accepts` to false to make the attempt fail.
  bool acceptsConnections() const override { return accepts; }
  // The first service takes writes and notifies. The second has a single characteristic that can
  // only be read, so writing or subscribing to it provokes errors.
  std::vector<zv::GattServiceInfo> gattServices() const override {
    return {{kSerial,
             {{kSerialChar, CBCharacteristicPropertyRead | CBCharacteristicPropertyWrite |
                                CBCharacteristicPropertyWriteWithoutResponse | CBCharacteristicPropertyNotify}}},
            {kOther, {{CBUUID::UUIDWithString("2a29"), CBCharacteristicPropertyRead}}}};
  }
  // The link is kept while connected; through it the peripheral sends notifications, and tests use
  // it to drop the connection from the far side.
  void peripheralDidConnect(const std::shared_ptr<zv::SimulatedLink>& l) override {
    link = l;
    ++connects;
  }
  void peripheralDidDisconnect() override {
    link.reset();
    ++disconnects;
  }
  // Stores the write whole, then echoes it in pieces no longer than the notification limit: 25
  // bytes at a limit of 20 go back as 20 and 5. Writes to another characteristic, or without a
  // link, are stored but not echoed.
  void peripheralDidReceiveWrite(const CBUUID&, const CBUUID& characteristic, const Bytes& value) override {
    writes.push_back(value);
    if (link && characteristic == kSerialChar) {
      const size_t mtu = zv::SimulatedRadio::shared().notificationMTU();
      for (size_t i = 0; i < value.size(); i += mtu) {
        link->notify(kSerial, kSerialChar, Bytes(value.begin() + i, value.begin() + std::min(value.size(), i + mtu)));
      }
    }
  }
  void peripheralDidChangeSubscription(const CBUUID&, const CBUUID&, bool on) override { subscribed = on; }

  std::string id_, name_;
  int rssi_;
  bool accepts = true;
  std::shared_ptr<zv::SimulatedLink> link;
  int connects = 0, disconnects = 0;
  bool subscribed = false;
  std::vector<Bytes> writes;
};

// Records every callback, with the virtual time it came at.
class Recorder : public CBCentralManagerDelegate, public CBPeripheralDelegate {
 public:
  // Tests compare these lines word for word, so a change to the wording of a callback's entry
  // changes the expected lists below.
  void log(const std::string& what) { events.push_back(what); }
  void centralManagerDidUpdateState(CBCentralManager* central) override {
    log("state " + std::to_string(central->state()));
    // Noted at the state callback alone. Tests use it to tell which queue the manager calls its
    // delegate on.
    onMain = NSThread::isMainThread();
  }
  void centralManagerDidDiscoverPeripheral(CBCentralManager*, const std::shared_ptr<CBPeripheral>& p,
                                           const CBAdvertisementData& ad, int rssi) override {
    // An advertisement reported again adds the same pointer again, so the length of this list
    // counts reports, not peripherals.
    discovered.push_back(p);
    log("discover " + ad.localName.value_or("?") + " " + std::to_string(rssi));
  }
  void centralManagerDidConnectPeripheral(CBCentralManager*, const std::shared_ptr<CBPeripheral>& p) override {
    log("connect " + p->name());
  }
  void centralManagerDidFailToConnectPeripheral(CBCentralManager*, const std::shared_ptr<CBPeripheral>& p,
                                                const CBErrorRef& e) override {
    log("fail " + p->name() + " " + std::to_string(e ? e->code : -1));
  }
  void centralManagerDidDisconnectPeripheral(CBCentralManager*, const std::shared_ptr<CBPeripheral>& p,
                                             const CBErrorRef& e) override {
    // -1 stands for "no error", so a disconnect the app asked for reads "-1" and a lost link shows
    // its code.
    log("disconnect " + p->name() + " " + std::to_string(e ? e->code : -1));
  }
  void peripheralDidDiscoverServices(const std::shared_ptr<CBPeripheral>& p, const CBErrorRef&) override {
    log("services " + std::to_string(p->services().size()));
  }
  void peripheralDidDiscoverCharacteristicsForService(const std::shared_ptr<CBPeripheral>&,
                                                      const std::shared_ptr<CBService>& s, const CBErrorRef&) override {
    log("characteristics " + s->UUID().UUIDString() + " " + std::to_string(s->characteristics().size()));
  }
  void peripheralDidUpdateNotificationStateForCharacteristic(const std::shared_ptr<CBPeripheral>&,
                                                             const std::shared_ptr<CBCharacteristic>& c,
                                                             const CBErrorRef& e) override {
    // Logs the state after the change: a refused subscription reads "notifying off error".
    log(std::string("notifying ") + (c->isNotifying() ? "on" : "off") + (e ? " error" : ""));
  }
  void peripheralDidWriteValueForCharacteristic(const std::shared_ptr<CBPeripheral>&,
                                                const std::shared_ptr<CBCharacteristic>&, const CBErrorRef& e) override {
    log(std::string("wrote") + (e ? " error " + std::to_string(e->code) : ""));
  }
  void peripheralDidUpdateValueForCharacteristic(const std::shared_ptr<CBPeripheral>&,
                                                 const std::shared_ptr<CBCharacteristic>& c, const CBErrorRef&) override {
    // Copied at once, because the characteristic holds just the latest value and the next
    // notification replaces it.
    values.push_back(c->value());
  }
  void peripheralDidReadRSSI(const std::shared_ptr<CBPeripheral>&, int rssi, const CBErrorRef&) override {
    log("rssi " + std::to_string(rssi));
  }

  std::vector<std::string> events;
  std::vector<std::shared_ptr<CBPeripheral>> discovered;
  std::vector<Bytes> values;
  // Atomic because the callback may run on another queue's thread while the test reads it.
  std::atomic<bool> onMain{false};
};

constexpr const char* kIdA = "0A000000-0000-4000-8000-00000000000A";
constexpr const char* kIdB = "0B000000-0000-4000-8000-00000000000B";

class CentralManagerTest : public ::testing::Test {
 protected:
  // Both peripherals are in range before the manager exists. The flush at the end delivers the
  // first state callback, so a test starts powered on and with "state 5" as the first line of the
  // log.
  void SetUp() override {
    a = std::make_shared<EchoPeripheral>(kIdA, "Keld-000A", -48);
    b = std::make_shared<EchoPeripheral>(kIdB, "Bexa-000B", -71);
    zv::SimulatedRadio::shared().addPeripheral(a);
    zv::SimulatedRadio::shared().addPeripheral(b);
    recorder = std::make_shared<Recorder>();
    central = std::make_unique<CBCentralManager>(recorder, dispatch_get_main_queue());
    Clock::flush();
  }

  // Scans until peripheral A is seen and connects it with services,
  // characteristics and notifications set up.
  std::shared_ptr<CBPeripheral> connectA() {
    // Each wait just covers its step: 0.1 s for the first advertisement, then 0.06 s for
    // connecting and for each request with its answer. The delegate is set before discovery
    // starts, and the log is cleared last, so a test sees what it causes itself.
    central->scanForPeripheralsWithServices({});
    Clock::advance(0.1);
    central->stopScan();
    auto p = peripheralNamed("Keld-000A");
    p->setDelegate(recorder);
    central->connectPeripheral(p);
    Clock::advance(0.06);
    // Asks for kSerial alone, so p->services() holds one service afterwards. A test that needs the
    // other one has to discover again.
    p->discoverServices({kSerial});
    Clock::advance(0.06);
    p->discoverCharacteristics({}, p->services().at(0));
    Clock::advance(0.06);
    p->setNotifyValue(true, characteristic(p));
    Clock::advance(0.06);
    recorder->events.clear();
    return p;
  }
  // Gives the first match among the reports so far, or null when no peripheral of that name was
  // seen.
  std::shared_ptr<CBPeripheral> peripheralNamed(const std::string& name) {
    for (auto& p : recorder->discovered) {
      if (p->name() == name) return p;
    }
    return nullptr;
  }
  // Needs finished discovery: at() throws while either list is empty.
  static std::shared_ptr<CBCharacteristic> characteristic(const std::shared_ptr<CBPeripheral>& p) {
    return p->services().at(0)->characteristics().at(0);
  }

  std::shared_ptr<EchoPeripheral> a, b;
  std::shared_ptr<Recorder> recorder;
  std::unique_ptr<CBCentralManager> central;
};

}  // namespace

TEST_F(CentralManagerTest, StateIsReportedOnceOnTheQueueAndScanningWaitsForPowerOn) {
  recorder->events.clear();
  // With no queue given, callbacks come on the main thread, as onMain shows below.
  auto early = std::make_unique<CBCentralManager>(recorder, nullptr);
  EXPECT_EQ(early->state(), CBManagerStateUnknown);
  early->scanForPeripheralsWithServices({});  // too early: ignored, as on the phone
  EXPECT_FALSE(early->isScanning());
  Clock::flush();
  EXPECT_EQ(early->state(), CBManagerStatePoweredOn);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"state 5"}));
  EXPECT_TRUE(recorder->onMain);
  Clock::advance(1);
  // Still one entry after a second: the scan asked for too early is not taken up later, or
  // discoveries would have been logged.
  EXPECT_EQ(recorder->events.size(), 1u);
}

TEST_F(CentralManagerTest, ScanReportsEachAdvertisementWithItsRssiOnTheVirtualClock) {
  central->scanForPeripheralsWithServices({});
  EXPECT_TRUE(central->isScanning());
  // Stops one millisecond short of the advertising interval of 0.1 s, and the next step completes
  // it.
  Clock::advance(0.099);
  EXPECT_TRUE(recorder->discovered.empty());
  Clock::advance(0.001);
  ASSERT_EQ(recorder->discovered.size(), 2u);
  // Entry 0 is the "state 5" from SetUp, so the discoveries start at 1.
  EXPECT_EQ(recorder->events[1], "discover Keld-000A -48");
  EXPECT_EQ(recorder->events[2], "discover Bexa-000B -71");
  EXPECT_EQ(recorder->discovered[0]->identifier(), kIdA);
  EXPECT_EQ(recorder->discovered[0]->state(), CBPeripheralStateDisconnected);

  // Without the duplicates option each peripheral is reported once per scan.
  Clock::advance(1);
  EXPECT_EQ(recorder->discovered.size(), 2u);

  central->stopScan();
  EXPECT_FALSE(central->isScanning());
  recorder->discovered.clear();
  central->scanForPeripheralsWithServices({}, {{CBCentralManagerScanOptionAllowDuplicatesKey, true}});
  Clock::advance(0.3);
  // Two peripherals, each reported at 0.1, 0.2 and 0.3 s, make 6. The reports alternate, so
  // entries 0 and 2 are the same peripheral.
  EXPECT_EQ(recorder->discovered.size(), 6u);
  EXPECT_EQ(recorder->discovered[0], recorder->discovered[2]);  // one object per identifier
  central->stopScan();
  Clock::advance(1);
  EXPECT_EQ(recorder->discovered.size(), 6u);
}

TEST_F(CentralManagerTest, ServiceFilterAndRegistryDecideWhatIsSeen) {
  central->scanForPeripheralsWithServices({kOther});
  Clock::advance(0.5);
  EXPECT_TRUE(recorder->discovered.empty());
  // Scanning again without stopScan replaces the filter. The second peripheral leaves before its
  // next advertisement is due, so one remains to be seen.
  central->scanForPeripheralsWithServices({kSerial});
  zv::SimulatedRadio::shared().removePeripheral(kIdB);
  Clock::advance(0.5);
  ASSERT_EQ(recorder->discovered.size(), 1u);
  EXPECT_EQ(recorder->discovered[0]->name(), "Keld-000A");
}

TEST_F(CentralManagerTest, ConnectDiscoverNotifyAndWriteRoundTrip) {
  central->scanForPeripheralsWithServices({});
  Clock::advance(0.1);
  auto p = peripheralNamed("Keld-000A");
  ASSERT_TRUE(p);
  p->setDelegate(recorder);
  recorder->events.clear();

  central->connectPeripheral(p);
  EXPECT_EQ(p->state(), CBPeripheralStateConnecting);
  // Connecting takes 0.06 s, and the attempt is still open a millisecond before that.
  Clock::advance(0.059);
  EXPECT_TRUE(recorder->events.empty());
  Clock::advance(0.001);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"connect Keld-000A"}));
  EXPECT_EQ(p->state(), CBPeripheralStateConnected);
  EXPECT_EQ(a->connects, 1);

  EXPECT_TRUE(p->services().empty());
  // An empty list asks for every service, so both come back, in the peripheral's own order.
  p->discoverServices({});
  Clock::advance(0.06);
  ASSERT_EQ(p->services().size(), 2u);
  auto service = p->services()[0];
  EXPECT_EQ(service->UUID(), kSerial);
  EXPECT_TRUE(service->characteristics().empty());
  p->discoverCharacteristics({}, service);
  Clock::advance(0.06);
  ASSERT_EQ(service->characteristics().size(), 1u);
  auto c = service->characteristics()[0];
  EXPECT_EQ(c->UUID(), kSerialChar);
  EXPECT_TRUE(c->properties() & CBCharacteristicPropertyNotify);
  EXPECT_EQ(c->service(), service);

  p->setNotifyValue(true, c);
  Clock::advance(0.06);
  EXPECT_TRUE(a->subscribed);
  EXPECT_TRUE(c->isNotifying());

  // 25 bytes, more than one notification can carry, so the echo has to be split.
  const Bytes frame = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
  p->writeValue(frame, c, CBCharacteristicWriteWithResponse);
  Clock::advance(0.03);
  ASSERT_EQ(a->writes.size(), 1u);  // arrives one interval later
  EXPECT_EQ(a->writes[0], frame);
  EXPECT_TRUE(recorder->values.empty());
  Clock::advance(0.03);
  // The echo comes back in 20-byte notifications; the write is acknowledged.
  ASSERT_EQ(recorder->values.size(), 2u);
  EXPECT_EQ(recorder->values[0].size(), 20u);
  EXPECT_EQ(recorder->values[1].size(), 5u);
  // The characteristic keeps the last piece, the 5 bytes, not the joined frame; whoever needs the
  // frame must collect the pieces.
  EXPECT_EQ(c->value(), recorder->values[1]);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"connect Keld-000A", "services 2", "characteristics FFE0 1",
                                                        "notifying on", "wrote"}));

  p->readRSSI();
  Clock::advance(0.06);
  EXPECT_EQ(recorder->events.back(), "rssi -48");
}

TEST_F(CentralManagerTest, WritesHonourTheCharacteristicAndTheMtu) {
  auto p = connectA();
  auto c = characteristic(p);
  EXPECT_EQ(p->maximumWriteValueLengthForType(CBCharacteristicWriteWithoutResponse), 20u);
  p->writeValue(Bytes(21, 7), c, CBCharacteristicWriteWithoutResponse);  // too long: dropped silently
  p->writeValue(Bytes(20, 7), c, CBCharacteristicWriteWithoutResponse);
  Clock::advance(0.1);
  ASSERT_EQ(a->writes.size(), 1u);
  EXPECT_EQ(a->writes[0].size(), 20u);
  // A write without response is not reported back, whether it arrived or was dropped for its
  // length.
  EXPECT_TRUE(recorder->events.empty());  // no acknowledgement without response

  // connectA discovered one service; this fetches the full list, where index 1 is the service with
  // the read-only characteristic.
  p->discoverServices({});
  Clock::advance(0.06);
  auto info = p->services().at(1);
  p->discoverCharacteristics({}, info);
  Clock::advance(0.06);
  recorder->events.clear();
  p->writeValue(Bytes{1}, info->characteristics().at(0), CBCharacteristicWriteWithResponse);
  p->setNotifyValue(true, info->characteristics().at(0));
  Clock::advance(0.06);
  // Both requests are answered with an error, and the peripheral never sees the write: its count
  // stays at 1.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"wrote error 3", "notifying off error"}));
  EXPECT_EQ(a->writes.size(), 1u);

  zv::SimulatedRadio::shared().setNotificationMTU(10);
  // One byte above the limit of 10 is refused by the return value, and exactly 10 passes.
  EXPECT_FALSE(a->link->notify(kSerial, kSerialChar, Bytes(11, 0)));
  EXPECT_TRUE(a->link->notify(kSerial, kSerialChar, Bytes(10, 0)));
}

TEST_F(CentralManagerTest, ALinkCarriesAFewPacketsPerIntervalEachWayInOrder) {
  auto& radio = zv::SimulatedRadio::shared();
  EXPECT_EQ(radio.notificationsPerInterval(), 4u);
  EXPECT_EQ(radio.writesPerInterval(), 4u);
  auto p = connectA();
  auto c = characteristic(p);
  // Packets sent at once arrive four an interval, one interval after sending at the earliest.
  struct Step {
    // Time to advance from the previous step, not from the start: the checks fall at 0.029, 0.03,
    // 0.06 and 0.09 s, with 0, 4, 8 and 10 notifications.
    double at;
    size_t notifications;
  };
  for (uint8_t i = 0; i < 10; ++i) ASSERT_TRUE(a->link->notify(kSerial, kSerialChar, Bytes{i}));
  for (const Step step : {Step{0.029, 0}, Step{0.001, 4}, Step{0.03, 8}, Step{0.03, 10}}) {
    Clock::advance(step.at);
    EXPECT_EQ(recorder->values.size(), step.notifications);
  }
  for (uint8_t i = 0; i < 10; ++i) EXPECT_EQ(recorder->values[i], Bytes{i});

  // Writes, and the echoes they start, queue the same way in their own direction.
  recorder->values.clear();
  // Six writes go out as 4 at 0.03 s and 2 at 0.06 s. The first four echoes arrive along with the
  // second group of writes, and the last two at 0.09 s.
  for (uint8_t i = 0; i < 6; ++i) p->writeValue(Bytes{i}, c, CBCharacteristicWriteWithoutResponse);
  Clock::advance(0.03);
  EXPECT_EQ(a->writes.size(), 4u);
  Clock::advance(0.03);
  EXPECT_EQ(a->writes.size(), 6u);
  EXPECT_EQ(recorder->values.size(), 4u);
  Clock::advance(0.03);
  ASSERT_EQ(recorder->values.size(), 6u);
  for (uint8_t i = 0; i < 6; ++i) EXPECT_EQ(recorder->values[i], Bytes{i});

  // A long write with response goes as 20-byte packets and is acknowledged after the last.
  a->writes.clear();
  recorder->events.clear();
  radio.setNotificationsPerInterval(1000);  // the echo's 13 notifications in one interval
  // 260 bytes are 13 packets of 20. At four an interval they need four intervals, 0.12 s, and the
  // peripheral gets the value in one piece when the last packet is in. The acknowledgement takes
  // one interval more.
  p->writeValue(Bytes(260, 1), c, CBCharacteristicWriteWithResponse);  // 13 packets
  Clock::advance(0.119);
  EXPECT_TRUE(a->writes.empty());
  Clock::advance(0.001);
  EXPECT_EQ(a->writes.size(), 1u);
  EXPECT_TRUE(recorder->events.empty());
  Clock::advance(0.03);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"wrote"}));
  // With room for 13 packets an interval, the same length arrives after 0.03 s.
  radio.setWritesPerInterval(13);
  p->writeValue(Bytes(260, 2), c, CBCharacteristicWriteWithResponse);
  Clock::advance(0.03);
  EXPECT_EQ(a->writes.size(), 2u);
}

TEST_F(CentralManagerTest, WritesFromABackgroundQueueArriveInOrder) {
  auto p = connectA();
  auto c = characteristic(p);
  // The block holds its own references to the peripheral and the characteristic. The writes are
  // 0.01 s apart, so the last starts about 0.04 s after the first, and 0.2 s leaves room for its
  // echo.
  dispatch_async(dispatch_get_global_queue(0, 0), [p, c] {
    for (uint8_t i = 0; i < 5; ++i) {
      p->writeValue(Bytes{i}, c, CBCharacteristicWriteWithoutResponse);
      NSThread::sleepForTimeInterval(0.01);
    }
  });
  Clock::advance(0.2);
  ASSERT_EQ(a->writes.size(), 5u);
  for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(a->writes[i], Bytes{i});
  EXPECT_EQ(recorder->values.size(), 5u);
}

TEST_F(CentralManagerTest, DisconnectsAndFailuresReachTheDelegate) {
  // The peripheral drops the link.
  auto p = connectA();
  a->link->disconnect();
  Clock::advance(0.03);
  // A link ended by the peripheral carries error 7, unlike the -1 of a cancel.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"disconnect Keld-000A 7"}));
  EXPECT_EQ(p->state(), CBPeripheralStateDisconnected);
  // The services go with the link, so a new connection has to discover them again.
  EXPECT_TRUE(p->services().empty());
  EXPECT_EQ(a->disconnects, 1);

  // The app cancels: no error.
  recorder->events.clear();
  central->connectPeripheral(p);
  Clock::advance(0.06);
  central->cancelPeripheralConnection(p);
  EXPECT_EQ(p->state(), CBPeripheralStateDisconnecting);
  Clock::advance(0.03);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"connect Keld-000A", "disconnect Keld-000A -1"}));
  EXPECT_EQ(a->disconnects, 2);

  // Out of range: an attempt waits until cancelled, which reports a disconnect.
  recorder->events.clear();
  zv::SimulatedRadio::shared().removePeripheral(kIdA);
  central->connectPeripheral(p);
  // Five seconds pass without a failure: a waiting attempt has no time limit of its own.
  Clock::advance(5);
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_EQ(p->state(), CBPeripheralStateConnecting);
  central->cancelPeripheralConnection(p);
  Clock::advance(0.03);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"disconnect Keld-000A -1"}));

  // Back in range while an attempt waits: it connects.
  recorder->events.clear();
  // The attempt is made while the peripheral is away and is left open; its return to the radio
  // completes it without another call from the app.
  central->connectPeripheral(p);
  Clock::advance(1);
  zv::SimulatedRadio::shared().addPeripheral(a);
  Clock::advance(0.2);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"connect Keld-000A"}));

  // Going out of range while connected: lost after the supervision timeout.
  recorder->events.clear();
  zv::SimulatedRadio::shared().removePeripheral(kIdA);
  // The link outlives the peripheral's removal by one second: nothing at 0.99 s, then the loss at
  // 1 s with error 6.
  Clock::advance(0.99);
  EXPECT_TRUE(recorder->events.empty());
  Clock::advance(0.01);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"disconnect Keld-000A 6"}));

  // A refusing peripheral fails the attempt.
  recorder->events.clear();
  b->accepts = false;
  central->scanForPeripheralsWithServices({});
  Clock::advance(0.1);
  auto pb = peripheralNamed("Bexa-000B");
  central->connectPeripheral(pb);
  Clock::advance(0.06);
  // The scan logs its discovery first, so just the last entry is compared. The failure leaves the
  // peripheral disconnected, not waiting.
  EXPECT_EQ(recorder->events.back(), "fail Bexa-000B 10");
  EXPECT_EQ(pb->state(), CBPeripheralStateDisconnected);
}

TEST_F(CentralManagerTest, RetrieveFindsKnownPeripheralsByIdentifier) {
  // The lower-case spelling still finds the first peripheral. Text that is no UUID and an unknown
  // identifier are skipped without leaving a gap, and the results keep the order of the request.
  auto found = central->retrievePeripheralsWithIdentifiers(
      {"0a000000-0000-4000-8000-00000000000a", "not-a-uuid", "0C000000-0000-4000-8000-00000000000C", kIdB});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->identifier(), kIdA);
  EXPECT_EQ(found[0]->name(), "Keld-000A");
  EXPECT_EQ(found[1]->identifier(), kIdB);
  // The same object a scan then reports.
  central->scanForPeripheralsWithServices({});
  Clock::advance(0.1);
  EXPECT_EQ(peripheralNamed("Keld-000A"), found[0]);
  // A retrieved peripheral connects without a scan.
  central->stopScan();
  recorder->events.clear();
  // This peripheral has been found by its identifier and is connected with the scan stopped.
  central->connectPeripheral(found[1]);
  Clock::advance(0.06);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"connect Bexa-000B"}));
}

TEST_F(CentralManagerTest, ADestroyedManagerEndsItsLinksSilently) {
  auto p = connectA();
  auto c = characteristic(p);
  // The peripheral object and the recorder both outlive the manager, so the empty log shows that
  // nothing was reported, while the far side does see the link end.
  central.reset();
  Clock::advance(0.1);
  EXPECT_EQ(a->disconnects, 1);
  EXPECT_FALSE(zv::SimulatedRadio::shared().isConnected(kIdA));
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_EQ(p->state(), CBPeripheralStateDisconnected);
  p->writeValue(Bytes{1}, c, CBCharacteristicWriteWithResponse);  // harmless
  p->discoverServices({});
  Clock::advance(0.1);
  // A new manager sees the peripheral advertising again.
  central = std::make_unique<CBCentralManager>(recorder, nullptr);
  Clock::flush();
  central->scanForPeripheralsWithServices({});
  Clock::advance(0.1);
  EXPECT_TRUE(peripheralNamed("Keld-000A"));
}

TEST_F(CentralManagerTest, PowerOffEndsLinksAndReportsOnlyTheState) {
  auto p = connectA();
  zv::SimulatedRadio::shared().setPoweredOn(false);
  Clock::advance(0.1);
  // The lost link gets no disconnect entry of its own. An app has to take "state 4" as the end of
  // its connections.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"state 4"}));
  EXPECT_EQ(central->state(), CBManagerStatePoweredOff);
  EXPECT_EQ(p->state(), CBPeripheralStateDisconnected);
  EXPECT_EQ(a->disconnects, 1);
  // A request made while the radio is off is dropped: the state does not even change to
  // connecting.
  central->connectPeripheral(p);
  EXPECT_EQ(p->state(), CBPeripheralStateDisconnected);
  zv::SimulatedRadio::shared().setPoweredOn(true);
  Clock::advance(0.01);
  EXPECT_EQ(recorder->events.back(), "state 5");
}

TEST_F(CentralManagerTest, CallbacksRunOnTheGivenQueueAndDelegatesAreHeldWeakly) {
  // A serial queue of its own, so the state callback must come off the main thread, in contrast to
  // the fixture's manager.
  auto queue = dispatch_queue_create("bt", DISPATCH_QUEUE_SERIAL);
  auto other = std::make_shared<Recorder>();
  auto onQueue = std::make_unique<CBCentralManager>(other, queue);
  Clock::advance(0.01);
  EXPECT_EQ(other->events, (std::vector<std::string>{"state 5"}));
  EXPECT_FALSE(other->onMain);

  // A delegate that is gone is simply not called.
  std::weak_ptr<Recorder> weak = recorder;
  // The fixture held the last strong reference; had the manager kept one, the weak pointer would
  // still be valid.
  recorder.reset();
  EXPECT_TRUE(weak.expired());
  central->scanForPeripheralsWithServices({});
  // Long enough for advertisements to fall due with no delegate left to receive them.
  Clock::advance(0.3);
}
