// The link against vehicles on the simulated radio, on the virtual clock:
// search, reconnection, connection check, identity check, mileage write and
// read, and the two kinds of disconnect.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/ZVHelper.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "ui/ZVProgressHUD.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

using zv::sim::SimulatedVehicle;
using zv::sim::VehicleConfig;

// Keeps each delegate callback by name in arrival order, so a test can check how often something
// was reported or compare the whole sequence. A callback that should not happen shows up as an
// extra entry.
class Recorder : public BLEComunicationManagerDelegate {
 public:
  void discoverDevices(const std::shared_ptr<ZVBLEDeviceList>& devices) override {
    events.push_back("discoverDevices");
    // Keeps the pointer that was passed, not a copy, because the search test compares it with the
    // manager's own list. The size is noted separately at the time of the call, since later
    // discoveries may change the shared list.
    lastList = devices;
    listSizes.push_back(devices->size());
  }
  void discoverNoDevices() override { events.push_back("discoverNoDevices"); }
  void reDiscover() override { events.push_back("reDiscover"); }
  void deviceWillConnect() override { events.push_back("deviceWillConnect"); }
  void deviceDidConnected() override {
    events.push_back("deviceDidConnected");
    connectedAt = Clock::now();
  }
  void deviceDidDisconnected() override { events.push_back("deviceDidDisconnected"); }
  void deviceFailedConnected() override { events.push_back("deviceFailedConnected"); }

  int count(const std::string& name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }

  std::vector<std::string> events;
  std::vector<size_t> listSizes;
  std::shared_ptr<ZVBLEDeviceList> lastList;
  double connectedAt = 0;
};

// The fixed prefix is 24 characters and the padded number 12, so the text is 36 characters plus
// the terminator: exactly the buffer. For example, 7 gives an identifier ending in 000000000007.
std::string uuid(int n) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

// Common ground for the link tests: a fresh recorder on the shared manager, counters fed by
// notifications, and helpers that put vehicles on the simulated radio. Nothing timed happens until
// a test calls Clock::advance, so each test sets the state, moves the clock, then checks.
class Link : public testing::Test {
 protected:
  void SetUp() override {
    manager = BLEComunicationManager::sharedManager();
    recorder = std::make_shared<Recorder>();
    manager->setDelegate(recorder);
    auto* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, ZVHelper::kDisconnectAlertShowNotification, [this](const NSNotification&) { ++alerts; });
    center->addObserver(this, ZVProgressHUD::kDismissNotification, [this](const NSNotification&) { ++hudDismissals; });
    center->addObserver(this, kNotification_BLEInformation, [this](const NSNotification&) { ++announcements; });
  }
  // The observers capture this fixture, so they have to go before it is destroyed; a later post
  // would otherwise count into freed memory.
  void TearDown() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }

  // A vehicle that stands still, so that its registers change only as the
  // app writes them.
  std::shared_ptr<SimulatedVehicle> addVehicle(int n, const std::string& name, int line, int rssi = -60,
                                               zv::sim::SerialModule module = zv::sim::SerialModule::ffe0) {
    VehicleConfig config;
    config.line = line;
    config.number = n;
    config.rssi = rssi;
    config.name = name;
    // The identifier comes from the number alone, so tests find the vehicle again with uuid(n).
    // Vehicles on the radio together therefore need different numbers.
    config.identifier = uuid(n);
    config.module = module;
    auto v = SimulatedVehicle::make(config);
    v->setRiding(false);
    v->install();
    return v;
  }

  // Read requests the vehicle received for a first register, and its
  // command-92 frames.
  static int readsOf(const SimulatedVehicle& v, int reg) {
    // Matches the first register of a request, not the range it covers: a read that starts at 16
    // and runs over 26 does not count as a read of 26. The index is the one sent, so register 300
    // would have to be looked up as 44.
    return static_cast<int>(std::count_if(v.receivedFrames().begin(), v.receivedFrames().end(),
                                          [reg](const auto& f) { return f.command == 1 && f.index == reg; }));
  }
  static int mileageFrames(const SimulatedVehicle& v) {
    return static_cast<int>(std::count_if(v.receivedFrames().begin(), v.receivedFrames().end(),
                                          [](const auto& f) { return f.command == 92; }));
  }

  // Returns null when the identifier is not in the current list, so callers assert the result
  // before using it.
  std::shared_ptr<ZVBLEDevice> listed(const std::string& identifier) {
    for (const auto& d : *manager->discoverdDevices()) {
      if (d->identifier() == identifier) return d;
    }
    return nullptr;
  }

  // Searches, taps the vehicle in the list and waits for the connection.
  void connectTo(const std::shared_ptr<SimulatedVehicle>& v) {
    // One test may connect several times with the same recorder, so the check is for one more
    // connection than before, not for a total of one. The helper returns void because the ASSERT
    // macros require it.
    const int connectedBefore = recorder->count("deviceDidConnected");
    ASSERT_TRUE(zv::test::connectListed(*v));
    ASSERT_EQ(recorder->count("deviceDidConnected"), connectedBefore + 1);
  }

  // Runs a blocking facade operation off the main thread while time moves.
  template <class F>
  auto offMain(F f, double seconds) {
    using R = decltype(f());
    // Shared with the task, so an operation that outlasts the wait still writes to live memory.
    // The initial -1 remains if nothing has finished in time, which keeps a hang apart from a
    // result of 0 or 1.
    auto result = std::make_shared<std::atomic<int>>(-1);
    // The operation blocks until virtual time passes, and this thread is the one that moves the
    // clock below. Calling it here directly would leave it waiting for time that cannot advance.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [result, f] { *result = static_cast<int>(static_cast<R>(f())); });
    Clock::advance(seconds);
    return result->load();
  }

  std::shared_ptr<BLEComunicationManager> manager;
  std::shared_ptr<Recorder> recorder;
  int alerts = 0;
  int hudDismissals = 0;
  int announcements = 0;
};

TEST_F(Link, SearchListsVehiclesAndEndsWithReDiscover) {
  addVehicle(1, "Keld-0001", 0, -70);
  addVehicle(2, "Tessar-0002", 3, -40);
  VehicleConfig headset;
  headset.number = 3;
  headset.name = "Headset";
  headset.identifier = uuid(3);
  // addVehicle leaves this field at its default; the headset has it present but empty. The list
  // below is expected to hold the two vehicles and not this one.
  headset.manufacturerData = std::vector<uint8_t>{};
  auto foreign = SimulatedVehicle::make(headset);
  foreign->install();

  auto before = manager->sensor();
  manager->searchDevices();
  auto sensor = manager->sensor();
  EXPECT_NE(sensor, before);  // a fresh transport at every search
  // Scanning starts a little after the search call: not yet at 0.29 s, running by 0.31 s.
  Clock::advance(0.29);
  EXPECT_FALSE(sensor->manager()->isScanning());
  Clock::advance(0.02);
  EXPECT_TRUE(sensor->manager()->isScanning());
  Clock::advance(1.0);
  ASSERT_TRUE(recorder->lastList);
  EXPECT_EQ(recorder->lastList.get(), manager->discoverdDevices().get());  // the manager's own list
  EXPECT_EQ(recorder->lastList->size(), 2u);  // the headset is no vehicle
  // Only about 1.3 s have passed, so the scan is still open. The next 8 s take it past its end,
  // where the single reDiscover is expected.
  EXPECT_EQ(recorder->count("reDiscover"), 0);
  EXPECT_EQ(recorder->count("deviceWillConnect"), 0);  // nothing remembered: list only
  Clock::advance(8.0);
  EXPECT_EQ(recorder->count("reDiscover"), 1);
  EXPECT_EQ(recorder->count("discoverNoDevices"), 0);
  EXPECT_FALSE(sensor->manager()->isScanning());
  auto tessar = listed(uuid(2));
  ASSERT_TRUE(tessar);
  EXPECT_TRUE(tessar->isTessar());
  EXPECT_EQ(tessar->name(), "Tessar-0002");
  EXPECT_EQ(tessar->rssi(), -40);
}

TEST_F(Link, SearchWithNothingAroundEndsWithDiscoverNoDevices) {
  manager->searchDevices();
  // The end falls between 8.2 and 8.4 s, which fits a start delay of about 0.3 s followed by a
  // scan of about 8 s.
  Clock::advance(8.2);
  EXPECT_EQ(recorder->count("discoverNoDevices"), 0);
  Clock::advance(0.2);
  // Comparing the whole sequence also shows that an empty search reports no device list and no
  // reDiscover.
  EXPECT_EQ(recorder->events, std::vector<std::string>{"discoverNoDevices"});
}

TEST_F(Link, RememberedVehicleStopsTheScanAndConnectsByItself) {
  auto v = addVehicle(7, "Bexa-0007", 2);
  // Must be stored before the search begins; it is what makes the search connect without a tap.
  NSUserDefaults::standardUserDefaults()->setObject(uuid(7), "zv_ble_identifier");
  // A leftover value in a register, so that the zero found further down proves the mirror was
  // cleared.
  ZVCmdMap.set(50, 99);
  manager->searchDevices();
  Clock::advance(2.0);
  EXPECT_EQ(recorder->listSizes.front(), 1u);
  EXPECT_EQ(recorder->count("deviceWillConnect"), 1);
  EXPECT_EQ(recorder->count("deviceDidConnected"), 1);
  EXPECT_FALSE(manager->sensor()->manager()->isScanning());
  EXPECT_EQ(gRobotType.load(), 2);
  EXPECT_EQ(gRobotName, "Bexa-0007");
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("zv_lasttimeConnVehicle"), 2);
  EXPECT_EQ(ZVCmdMap[50], 0);  // zeroed by the search
  EXPECT_EQ(ZVCmdMap[26], v->mainBoard().word(26));
  // Without this, the comparison above would also pass if both sides were 0 and nothing had been
  // read.
  EXPECT_NE(ZVCmdMap[26], 0);
  EXPECT_TRUE(manager->isConnect());
  EXPECT_EQ(manager->connTimer(), nullptr);
  // The scan's time-out still ends the search, after the connection began.
  Clock::advance(7.0);
  EXPECT_EQ(recorder->count("reDiscover"), 1);
}

TEST_F(Link, ConnectionRemembersThePeripheral) {
  auto v = addVehicle(4, "Pivlo-0004", 4);
  EXPECT_EQ(manager->lastPeripheralIdentifier(), "");
  connectTo(v);
  EXPECT_EQ(manager->lastPeripheralIdentifier(), uuid(4));
  // The exact sequence matters: the device is listed, the attempt is announced, and only then is
  // the connection reported.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"discoverDevices", "deviceWillConnect", "deviceDidConnected"}));
  manager->removelastPeripheralIdentifier();
  EXPECT_EQ(manager->lastPeripheralIdentifier(), "");
}

TEST_F(Link, SilentVehicleIsGivenUpAsAFailedConnection) {
  auto v = addVehicle(5, "Uvar-0005", 1);
  v->setSilent(true);
  manager->searchDevices();
  Clock::advance(1.0);
  auto device = listed(uuid(5));
  ASSERT_TRUE(device);
  device->checkRobotType();
  const double start = Clock::now();
  manager->connectDevice(device->peripheral());
  // A radio link alone does not count as connected; the vehicle has to answer. The attempt is
  // still open at 4.8 s and has been given up by 5.3 s.
  Clock::advance(4.8);
  EXPECT_EQ(recorder->count("deviceFailedConnected"), 0);
  Clock::advance(0.5);
  EXPECT_EQ(recorder->count("deviceFailedConnected"), 1);
  EXPECT_EQ(recorder->count("deviceDidDisconnected"), 0);
  EXPECT_FALSE(manager->isConnect());
  EXPECT_FALSE(manager->sensor()->disconnectByNoData());  // consumed
  EXPECT_EQ(alerts, 0);
  EXPECT_GT(readsOf(*v, 16), 10);  // registers 16 to 26: serial, pairing code, version
  // An attempt that fails must not be remembered, or the next search would try this vehicle by
  // itself.
  EXPECT_EQ(manager->lastPeripheralIdentifier(), "");
  (void)start;
}

TEST_F(Link, RefusedConnectionFails) {
  auto v = addVehicle(6, "Keld-0006", 0);
  manager->searchDevices();
  Clock::advance(1.0);
  auto device = listed(uuid(6));
  ASSERT_TRUE(device);
  // The list entry and its peripheral outlive the vehicle on the radio, so the tap below aims at
  // something that can no longer be reached.
  v->uninstall();  // gone before the tap
  manager->connectDevice(device->peripheral());
  Clock::advance(6.0);
  EXPECT_EQ(recorder->count("deviceFailedConnected"), 1);
  EXPECT_EQ(recorder->count("deviceDidConnected"), 0);
  // The alert and the HUD dismissal belong to losing an established connection, and none existed
  // here.
  EXPECT_EQ(alerts, 0);
  EXPECT_EQ(hudDismissals, 0);
}

TEST_F(Link, AppDisconnectIsQuietAndADropShowsTheAlert) {
  auto v = addVehicle(8, "Keld-0008", 0);
  connectTo(v);
  manager->disconnectDevice();
  Clock::advance(1.0);
  // A disconnect asked for by the app reaches the delegate and shows nothing. A drop does the
  // reverse: it dismisses the HUD and shows the alert, and the delegate count stays at 1.
  EXPECT_EQ(recorder->count("deviceDidDisconnected"), 1);
  EXPECT_EQ(alerts, 0);
  EXPECT_EQ(hudDismissals, 0);

  connectTo(v);
  v->dropLink();
  Clock::advance(1.0);
  EXPECT_EQ(hudDismissals, 1);
  EXPECT_EQ(alerts, 1);
  EXPECT_EQ(recorder->count("deviceDidDisconnected"), 1);  // no second one

  connectTo(v);
  g_inUserCenter = true;
  v->dropLink();
  Clock::advance(3.0);
  // The open user centre holds back only the alert; the HUD is still dismissed, so its count goes
  // from 1 to 2.
  EXPECT_EQ(hudDismissals, 2);
  EXPECT_EQ(alerts, 1);  // user centre open: no alert
}

TEST_F(Link, LossOutOfRangeIsAlsoShown) {
  auto v = addVehicle(9, "Pivlo-0009", 4);
  connectTo(v);
  // Here the vehicle leaves the radio altogether instead of closing the link, and the loss must
  // lead to the same alert.
  v->uninstall();
  Clock::advance(3.0);
  EXPECT_EQ(alerts, 1);
  EXPECT_FALSE(manager->isConnect());
}

TEST_F(Link, NordicModuleCarriesFramesToo) {
  auto v = addVehicle(10, "Tessar-0010", 3, -60, zv::sim::SerialModule::nordicUart);
  connectTo(v);
  EXPECT_EQ(manager->sensor()->bleModualType(), ZVBleModualNordic);
  // The second argument is a byte count: 14 bytes are the seven registers 16 to 22, which hold the
  // 14-character serial number.
  ZVRobotAdaptor::robotSendReadCmd(16, 14);
  Clock::advance(0.2);
  EXPECT_EQ(ZVRobotAdaptor::robotSerialNumber(), v->serial());
}

TEST_F(Link, SendsCarryTheLineTargetAndCutIndexes) {
  auto v = addVehicle(11, "Keld-0011", 0);
  connectTo(v);
  const size_t before = v->receivedFrames().size();
  ZVRobotAdaptor::robotSendReadCmd(300, 2);  // register 300 addresses 44
  const char words[8] = {1, 0, 2, 0, 3, 0, 4, 0};
  ZVRobotAdaptor::robotSendWriteMoreCmd(129, 4, words);
  ZVRobotAdaptor::robotSendReadCmdBMS(16, 14);
  Clock::advance(0.2);
  // Three sends must give three frames, no more and no fewer, because the checks below pick them
  // by position.
  ASSERT_EQ(v->receivedFrames().size(), before + 3);
  const auto& read = v->receivedFrames()[before];
  EXPECT_EQ(read.target, 1);
  EXPECT_EQ(read.command, 1);
  EXPECT_EQ(read.index, 44);
  EXPECT_EQ(read.data, std::vector<uint8_t>{2});
  const auto& write = v->receivedFrames()[before + 1];
  EXPECT_EQ(write.command, 3);
  EXPECT_EQ(write.data.size(), 8u);
  // Four words from register 129 fill 129 to 132, so the last word, 4, belongs in 132.
  EXPECT_EQ(v->mainBoard().word(132), 4);
  // The battery read goes to board 15, although the two sends before it use the main controller.
  EXPECT_EQ(v->receivedFrames()[before + 2].target, 15);
}

// Each single command lands on its own register; a wrong one could reboot
// (0x78) or switch off (0x79) a vehicle being ridden.
TEST_F(Link, SingleCommandsHitTheirRegisters) {
  auto v = addVehicle(13, "Bexa-0013", 2);
  connectTo(v);
  struct Case {
    const char* name;
    std::function<void()> send;
    uint8_t command, index;
    std::vector<uint8_t> data;
  };
  // Command 3 writes and command 1 reads. Written data is one word, low byte first, so {1, 0} is
  // the value 1; for a read, the data is the number of bytes asked for.
  const Case cases[] = {
      {"lock", [] { ZVRobotAdaptor::lock(); }, 3, 112, {1, 0}},
      {"unlock", [] { ZVRobotAdaptor::unlock(); }, 3, 112, {0, 0}},
      {"limitMode", [] { ZVRobotAdaptor::limitMode(); }, 3, 0x76, {1, 0}},
      {"powerOffCmd", [] { ZVRobotAdaptor::powerOffCmd(); }, 3, 121, {1, 0}},
      {"readCmd", [] { ZVRobotAdaptor::readCmd(); }, 1, 178, {2}},
      {"sendUpdateCmd", [] { ZVRobotAdaptor::sendUpdateCmd(); }, 1, 31, {64}},
  };
  for (const auto& c : cases) {
    const size_t before = v->receivedFrames().size();
    c.send();
    Clock::advance(0.1);
    ASSERT_EQ(v->receivedFrames().size(), before + 1) << c.name;
    const auto& frame = v->receivedFrames()[before];
    EXPECT_EQ(frame.target, 3) << c.name;
    EXPECT_EQ(frame.command, c.command) << c.name;
    EXPECT_EQ(frame.index, c.index) << c.name;
    EXPECT_EQ(frame.data, c.data) << c.name;
  }
}

TEST_F(Link, ClearCmdLeaves178ZeroUntilTheReply) {
  auto v = addVehicle(12, "Tessar-0012", 3);
  // The vehicle and the mirror start with the same value. A zero in the mirror can then only come
  // from clearCmd, and the value's return only from the reply.
  v->mainBoard().setWord(178, 0x0200);
  connectTo(v);
  ZVCmdMap.set(178, 0x0200);
  ZVRobotAdaptor::clearCmd();
  // Checked before the clock moves, so no reply can have arrived yet.
  EXPECT_EQ(ZVCmdMap[178], 0);
  Clock::advance(0.1);
  EXPECT_EQ(ZVCmdMap[178], 0x0200);
  EXPECT_TRUE(ZVRobotAdaptor::isHandleAvailable());
}

// ---- identity check -----------------------------------------------------------

struct IdentityOutcome {
  int success = 0;
  int failure = 0;
  double at = 0;
};

// Runs the identity check for the line given as the parameter. The TEST_F cases on this fixture
// have no parameter, so they must not call GetParam.
class IdentityCheck : public Link, public testing::WithParamInterface<int> {
 protected:
  std::shared_ptr<IdentityOutcome> run(double seconds) {
    // Both callbacks hold their own reference, so one that fires after this function returns still
    // has a valid target.
    auto outcome = std::make_shared<IdentityOutcome>();
    const double start = Clock::now();
    ZVRobotAdaptor::checkRobotInfoSuccess(
        [outcome, start] {
          ++outcome->success;
          outcome->at = Clock::now() - start;
        },
        [outcome, start] {
          ++outcome->failure;
          outcome->at = Clock::now() - start;
        });
    Clock::advance(seconds);
    return outcome;
  }
};

TEST_P(IdentityCheck, AnsweringVehiclePasses) {
  const int line = GetParam();
  auto v = addVehicle(20 + line, "Keld-X", line);
  connectTo(v);
  // Connecting has already filled the mirror. Zeroing it forces the check to ask for its values
  // again instead of finding them there.
  ZVCmdMap.zero();
  auto outcome = run(10.0);
  EXPECT_EQ(outcome->success, 1);
  EXPECT_EQ(outcome->failure, 0);
  EXPECT_LT(outcome->at, 2.0);
  EXPECT_EQ(ZVRobotAdaptor::robotSerialNumber().size(), 14u);
}

TEST_P(IdentityCheck, SilentVehicleFailsWithinItsBudget) {
  const int line = GetParam();
  auto v = addVehicle(30 + line, "Keld-X", line);
  connectTo(v);
  // Silenced only after connecting, because a vehicle that never answers cannot be connected at
  // all.
  v->setSilent(true);
  ZVCmdMap.zero();
  const int before = readsOf(*v, 16);  // the connection's own reads
  auto outcome = run(10.0);
  EXPECT_EQ(outcome->success, 0);
  EXPECT_EQ(outcome->failure, 1);
  const bool variantB = ZVRobotAdaptor::identityCheckVariant() == 'B';
  // The serial wait: 20 requests in 2 s, or 30 in 3 s for variant B.
  EXPECT_EQ(readsOf(*v, 16) - before, variantB ? 30 : 20);
  // The failure comes as soon as the serial wait ends: 20 requests at 0.1 s apiece take 2 s, 30
  // take 3 s. No later step adds to it.
  EXPECT_NEAR(outcome->at, variantB ? 3.0 : 2.0, 0.05);
}

TEST_P(IdentityCheck, ValuesAlreadyReadSkipTheirWaits) {
  const int line = GetParam();
  auto v = addVehicle(40 + line, "Keld-X", line);
  connectTo(v);
  ZVRobotAdaptor::robotSendReadCmd(16, 14);
  Clock::advance(0.2);
  ASSERT_NE(ZVCmdMap[16], 0);
  // The read above stops at register 22, so this value comes from the connection's own read of 16
  // to 26. Both must be present before the vehicle goes silent, or the check would wait for them.
  ASSERT_NE(ZVCmdMap[26], 0);
  v->setSilent(true);
  const int serialReads = readsOf(*v, 16);
  const int versionReads = readsOf(*v, 26);
  auto outcome = run(10.0);
  EXPECT_EQ(outcome->failure, 1);  // the traffic step finds no frames
  EXPECT_EQ(readsOf(*v, 16), serialReads);
  EXPECT_EQ(readsOf(*v, 26), versionReads);
  const bool variantA = ZVRobotAdaptor::identityCheckVariant() == 'A';
  // Variant A reads register 178 twice per round and the others once. At 0.1 s per read, 20 rounds
  // take 4 s or 2 s.
  EXPECT_EQ(readsOf(*v, 178), variantA ? 40 : 20);  // 20 rounds
  EXPECT_NEAR(outcome->at, variantA ? 4.0 : 2.0, 0.05);
}

// Runs each TEST_P case once per line, 0 to 4. The TEST_F cases are not affected.
INSTANTIATE_TEST_SUITE_P(EveryLine, IdentityCheck, testing::Values(0, 1, 2, 3, 4));

TEST_F(IdentityCheck, MissingBoardFailsTheBoardStep) {
  // Bexa (variant C) without a dashboard answer: register 104 stays 0.
  auto v = addVehicle(50, "Bexa-0050", 2);
  v->mainBoard().setWord(104, 0);
  connectTo(v);
  ZVCmdMap.zero();
  auto outcome = run(10.0);
  EXPECT_EQ(outcome->failure, 1);
  // The missing value is asked for with a read starting at 103, and the check gives up after 20 of
  // them.
  EXPECT_EQ(readsOf(*v, 103), 20);
}

TEST_F(IdentityCheck, PivloNeedsBatteryAndBluetoothBoards) {
  auto v = addVehicle(51, "Pivlo-0051", 4);
  v->mainBoard().setWord(104, 0);  // Bluetooth board silent
  connectTo(v);
  ZVCmdMap.zero();
  auto outcome = run(10.0);
  EXPECT_EQ(outcome->failure, 1);
  // A single read shows that the battery step passed, so the failure comes from the Bluetooth
  // board's register.
  EXPECT_EQ(readsOf(*v, 102), 1);  // the battery board answered at once
}

// ---- mileage -------------------------------------------------------------------

TEST_F(Link, MileageWriteIsConfirmedByReadBack) {
  for (int line : {2, 4}) {
    auto v = addVehicle(60 + line, "Bexa-M", line);
    connectTo(v);
    EXPECT_EQ(offMain([] { return ZVRobotAdaptor::writeMileageIntoVehicle("12345"); }, 3.0), 1) << line;
    // The argument is in kilometres and the vehicle stores metres: "12345" becomes 12345000, a
    // 32-bit value starting at register 183.
    EXPECT_EQ(v->mainBoard().u32(183), 12345000u);
    // Frames the vehicle refused are taken off, so exactly one write must have been accepted.
    EXPECT_EQ(mileageFrames(*v) - v->refusedMileageWrites(), 1);
    EXPECT_FLOAT_EQ(ZVRobotAdaptor::total_Distance(), 12345.0f);
    manager->disconnectDevice();
    Clock::advance(0.5);
  }
}

TEST_F(Link, MileageWithZeroLowWordIsStillConfirmed) {
  // 65.536 km is 0x00010000 m: a zeroed register 183 alone would "match".
  auto v = addVehicle(70, "Bexa-0070", 2);
  connectTo(v);
  v->setSilent(true);
  // With this register non-zero the write gets past its first wait, the one the next test sees
  // fail, and goes on to the read-back.
  ZVCmdMap.set(218, 1);  // identity words already read
  // 65536 km is 65536000 m, or 0x03E80000: the low word is 0 and only the high word, 1000, tells
  // it from a cleared mirror. With no reply the result must be 0.
  EXPECT_EQ(offMain([] { return ZVRobotAdaptor::writeMileageIntoVehicle("65536"); }, 5.0), 0);
}

TEST_F(Link, MileageWriteToASilentVehicleFailsAfterTwentyRequests) {
  auto v = addVehicle(90, "Bexa-0090", 2);
  connectTo(v);
  v->setSilent(true);
  const double start = Clock::now();
  // Written out instead of using offMain, because the moment the operation ended is needed as well
  // as its result.
  auto result = std::make_shared<std::atomic<int>>(-1);
  auto endedAt = std::make_shared<std::atomic<double>>(0);
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [result, endedAt] {
    *result = ZVRobotAdaptor::writeMileageIntoVehicle("100");
    *endedAt = Clock::now();
  });
  Clock::advance(5.0);
  EXPECT_EQ(result->load(), 0);
  EXPECT_EQ(readsOf(*v, 218), 20);
  EXPECT_NEAR(endedAt->load() - start, 2.0, 0.05);
  // The mileage is not sent until register 218 has been answered, so a silent vehicle never sees
  // the write.
  EXPECT_EQ(mileageFrames(*v), 0);  // no command 92 sent
}

TEST_F(Link, TotalMileageRead) {
  auto v = addVehicle(91, "Pivlo-0091", 4);
  v->mainBoard().setU32(183, 7654321);
  connectTo(v);
  std::atomic<int> success{0}, failure{0};
  ZVRobotAdaptor::getTotalMileageSuccess([&] { ++success; }, [&] { ++failure; });
  Clock::advance(2.0);
  EXPECT_EQ(success.load(), 1);
  EXPECT_EQ(failure.load(), 0);
  // 7654321 m read from the vehicle is reported as 7654.321 km.
  EXPECT_FLOAT_EQ(ZVRobotAdaptor::total_Distance(), 7654.321f);

  v->setSilent(true);
  const int before = readsOf(*v, 183);
  ZVRobotAdaptor::getTotalMileageSuccess([&] { ++success; }, [&] { ++failure; });
  Clock::advance(3.0);
  // The counters carry over from the first read, so success staying at 1 shows that the silent
  // attempt did not report success as well.
  EXPECT_EQ(success.load(), 1);
  EXPECT_EQ(failure.load(), 1);
  EXPECT_EQ(readsOf(*v, 183) - before, 15);
}

TEST_F(Link, FirmwareAnswerWait) {
  auto v = addVehicle(92, "Tessar-0092", 3);
  connectTo(v);
  v->setFirmwareResult(9, 3);
  // Discards any earlier answer, which the wait below would otherwise take for the reply to this
  // request.
  manager->clearIAPSig();
  EXPECT_EQ(offMain(
                [this] {
                  manager->PushFrameWith(4, 0, 9, 0, nullptr);
                  // Returns 1 because an answer came, whatever it said. The answer's own result,
                  // 3, is an error and is checked separately below.
                  return manager->isIAPResponseDuring(1000);
                },
                2.0),
            1);
  EXPECT_TRUE(manager->isIAPresultError());
  v->setSilent(true);
  manager->clearIAPSig();
  // Nothing arrives, so the wait runs out after 500 ms. That is within the 1 s allowed, and the
  // result is therefore a real 0 and not the unfinished -1.
  EXPECT_EQ(offMain([this] { return manager->isIAPResponseDuring(500); }, 1.0), 0);
}

}  // namespace
