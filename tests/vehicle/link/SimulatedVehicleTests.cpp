// End to end against the simulated vehicles of every line: the link as the
// search screen and the dashboard drive it, on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ZVHelper.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/security/Keychain.h"
#include "sim/vehicle/DefaultVehicles.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "ui/ZVProgressHUD.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

using zv::sim::SimulatedVehicle;
using zv::sim::VehicleConfig;

// Whole exchanges are played between the app's link code and simulated vehicles: a vehicle is
// installed, found by a search and connected, then `ZVRobotAdaptor` calls are made and both ends
// are compared. Nothing moves until the virtual clock is advanced, so a check follows an advance
// long enough for the replies or the timeout it is about. The delegate here logs its callbacks by
// name, and the fixture counts disconnect alerts separately, which lets a case tell an intended
// disconnect from a lost link. Replies land in the shared `ZVCmdMap`, so cases clear it when a
// value must be proved fresh.
class Screen : public BLEComunicationManagerDelegate {
 public:
  void discoverDevices(const std::shared_ptr<ZVBLEDeviceList>& devices) override {
    events.push_back("discoverDevices");
    list = devices;
  }
  void discoverNoDevices() override { events.push_back("discoverNoDevices"); }
  void reDiscover() override { events.push_back("reDiscover"); }
  void deviceWillConnect() override { events.push_back("deviceWillConnect"); }
  void deviceDidConnected() override { events.push_back("deviceDidConnected"); }
  void deviceDidDisconnected() override { events.push_back("deviceDidDisconnected"); }
  void deviceFailedConnected() override { events.push_back("deviceFailedConnected"); }
  int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }

  std::vector<std::string> events;
  std::shared_ptr<ZVBLEDeviceList> list;
};

class WithVehicles : public testing::Test {
 protected:
  void SetUp() override {
    manager = BLEComunicationManager::sharedManager();
    screen = std::make_shared<Screen>();
    manager->setDelegate(screen);
    // The block captures the fixture, so `TearDown` has to remove it: the notification center
    // outlives the test object.
    NSNotificationCenter::defaultCenter()->addObserver(this, ZVHelper::kDisconnectAlertShowNotification,
                                                       [this](const NSNotification&) { ++alerts; });
  }
  void TearDown() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }

  std::shared_ptr<SimulatedVehicle> install(int line, bool nordic = false) {
    VehicleConfig config;
    config.line = line;
    config.number = 100 + line;
    config.module = nordic ? zv::sim::SerialModule::nordicUart : zv::sim::SerialModule::ffe0;
    auto v = SimulatedVehicle::make(config);
    v->install();
    return v;
  }

  // Gives null when the search has not listed the vehicle, so callers assert on the result before
  // using it.
  std::shared_ptr<ZVBLEDevice> listed(const std::string& identifier) {
    for (const auto& d : *manager->discoverdDevices()) {
      if (d->identifier() == identifier) return d;
    }
    return nullptr;
  }

  // As the search screen does on a tap.
  void connect(const std::shared_ptr<SimulatedVehicle>& v) {
    // The count is taken first because some cases connect several times. A failed assertion here
    // returns from this helper alone; the calling test runs on.
    const int before = screen->count("deviceDidConnected");
    ASSERT_TRUE(zv::test::connectListed(*v)) << v->name();
    ASSERT_EQ(screen->count("deviceDidConnected"), before + 1) << v->name();
  }

  template <class F>
  int offMain(F f, double seconds) {
    // The blocking call runs on a worker so that this thread is free to advance the clock it waits
    // on. The result is 1 or 0 for the call's answer and -1 if it has not returned in time. It is
    // held by a shared pointer because a late worker may still write to it after this function has
    // returned.
    auto result = std::make_shared<std::atomic<int>>(-1);
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [result, f] { *result = f() ? 1 : 0; });
    Clock::advance(seconds);
    return result->load();
  }

  std::shared_ptr<BLEComunicationManager> manager;
  std::shared_ptr<Screen> screen;
  int alerts = 0;
};

TEST_F(WithVehicles, SearchListsEveryLineThenReDiscover) {
  const auto vehicles = zv::sim::installDefaultVehicles();
  manager->searchDevices();
  Clock::advance(1.0);
  ASSERT_TRUE(screen->list);
  EXPECT_EQ(screen->list->size(), vehicles.size());
  for (const auto& v : vehicles) {
    auto d = listed(v->identifier());
    ASSERT_TRUE(d) << v->name();
    EXPECT_EQ(d->line(), v->config().line) << v->name();
  }
  EXPECT_EQ(screen->count("reDiscover"), 0);
  // Nine seconds in total since the search began. The search ends with devices listed but none
  // chosen, which is reported as `reDiscover`, once, and without any attempt to connect.
  Clock::advance(8.0);
  EXPECT_EQ(screen->count("reDiscover"), 1);
  EXPECT_EQ(screen->count("deviceWillConnect"), 0);
}

TEST_F(WithVehicles, NothingInRangeEndsWithDiscoverNoDevices) {
  manager->searchDevices();
  Clock::advance(9.0);
  EXPECT_EQ(screen->events, std::vector<std::string>{"discoverNoDevices"});
}

TEST_F(WithVehicles, RememberedVehicleConnectsByItself) {
  const auto vehicles = zv::sim::installDefaultVehicles();
  auto tessar = vehicles[3];
  // The identifier has to be stored before the search starts, since a match during discovery is
  // what triggers the connection without a tap.
  NSUserDefaults::standardUserDefaults()->setObject(tessar->identifier(), "zv_ble_identifier");
  manager->searchDevices();
  Clock::advance(2.0);
  EXPECT_EQ(screen->count("deviceDidConnected"), 1);
  EXPECT_TRUE(tessar->isConnected());
  EXPECT_EQ(gRobotType.load(), 3);
  EXPECT_FALSE(manager->sensor()->manager()->isScanning());
  EXPECT_NE(ZVCmdMap[26], 0);
}

TEST_F(WithVehicles, IdentityCheckOfEveryLine) {
  for (int line = 0; line < 5; ++line) {
    auto v = install(line, line % 2 == 1);
    connect(v);
    // Connecting has already filled the mirror. Clearing it means the check can succeed only on
    // words the vehicle sends now.
    ZVCmdMap.zero();
    std::atomic<int> ok{0}, failed{0};
    ZVRobotAdaptor::checkRobotInfoSuccess([&] { ++ok; }, [&] { ++failed; });
    Clock::advance(5.0);
    EXPECT_EQ(ok.load(), 1) << "line " << line;
    EXPECT_EQ(failed.load(), 0) << "line " << line;
    EXPECT_EQ(ZVRobotAdaptor::robotSerialNumber(), v->serial()) << "line " << line;
    ZVRobotAdaptor::robotSendReadCmd(23, 6);
    Clock::advance(0.1);
    EXPECT_EQ(ZVRobotAdaptor::blePairingCode(), v->pairingCode()) << "line " << line;

    v->setSilent(true);
    ZVCmdMap.zero();
    // The counters are not reset for the silent half: `ok` must stay at 1 from the first check
    // while `failed` rises to 1. The five-second advance outlasts both timeouts, 3 seconds for
    // variant B and 2 otherwise, so the callbacks have run before the locals they capture go out
    // of scope.
    const double start = Clock::now();
    double failedAt = 0;
    ZVRobotAdaptor::checkRobotInfoSuccess([&] { ++ok; }, [&] {
      ++failed;
      failedAt = Clock::now() - start;
    });
    Clock::advance(5.0);
    EXPECT_EQ(ok.load(), 1) << "line " << line;
    EXPECT_EQ(failed.load(), 1) << "line " << line;
    EXPECT_NEAR(failedAt, ZVRobotAdaptor::identityCheckVariant() == 'B' ? 3.0 : 2.0, 0.05) << "line " << line;

    manager->disconnectDevice();
    Clock::advance(0.5);
    v->uninstall();
  }
}

TEST_F(WithVehicles, MileageWriteAndRead) {
  for (int line : {2, 4}) {
    auto v = install(line);
    v->setRiding(false);  // the odometer stays where the app put it
    connect(v);
    EXPECT_EQ(offMain([] { return ZVRobotAdaptor::writeMileageIntoVehicle("4321"); }, 3.0), 1) << line;
    // The app takes kilometres and the vehicle stores metres: 4321 becomes 4321000, too large for
    // one 16-bit register, so it is read as a 32-bit value starting at 183.
    EXPECT_EQ(v->mainBoard().u32(183), 4321000u) << line;

    std::atomic<int> ok{0}, failed{0};
    ZVCmdMap.zero();
    ZVRobotAdaptor::getTotalMileageSuccess([&] { ++ok; }, [&] { ++failed; });
    Clock::advance(2.0);
    EXPECT_EQ(ok.load(), 1);
    EXPECT_FLOAT_EQ(ZVRobotAdaptor::total_Distance(), 4321.0f) << line;

    // The mirror still holds the mileage from the successful read. Failure is expected all the
    // same, because success depends on a new answer and not on a leftover value.
    v->setSilent(true);
    ZVRobotAdaptor::getTotalMileageSuccess([&] { ++ok; }, [&] { ++failed; });
    Clock::advance(2.0);
    EXPECT_EQ(ok.load(), 1);
    EXPECT_EQ(failed.load(), 1);

    manager->disconnectDevice();
    Clock::advance(0.5);
    v->uninstall();
  }
}

TEST_F(WithVehicles, MileageThatDoesNotFitInThirtyTwoBitMetresIsNotWritten) {
  auto v = install(2);
  v->setRiding(false);
  connect(v);
  // The rows run in order on one vehicle, so a refused row expects the odometer left by the row
  // before. The limit is 4294967295 metres: 4294967 km gives 4294967000 and fits, while 4294968 km
  // gives 4294968000, which would wrap round to 704. The twenty-digit row does not even fit in 64
  // bits.
  struct Case {
    const char* km;
    int ok;
    uint32_t metres;  // the odometer afterwards
  } cases[] = {
      {"4294967", 1, 4294967000u},  // the largest that fits
      {"-1", 0, 4294967000u},
      {"4294968", 0, 4294967000u},
      {"9999999", 0, 4294967000u},
      {"99999999999999999999", 0, 4294967000u},
      {"0", 1, 0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.km);
    // Clearing the log drops the frames of the connection and of earlier rows, so an empty log
    // after a refusal shows that the value was turned down before anything was sent.
    v->clearReceivedFrames();
    const std::string km = c.km;
    EXPECT_EQ(offMain([km] { return ZVRobotAdaptor::writeMileageIntoVehicle(km); }, 3.0), c.ok);
    EXPECT_EQ(v->mainBoard().u32(183), c.metres);
    if (!c.ok) {
      EXPECT_TRUE(v->receivedFrames().empty());
    }
  }
}

TEST_F(WithVehicles, MileageWriteWithAWrongGuardWordIsRefused) {
  auto v = install(2);
  connect(v);
  auto result = std::make_shared<std::atomic<int>>(-1);
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [result] { *result = ZVRobotAdaptor::writeMileageIntoVehicle("777") ? 1 : 0; });
  // The identity words reach the app; then the vehicle's change, so the
  // guard word the app derived is no longer the one it expects.
  Clock::advance(0.08);
  // Timing matters here: the identity words must have arrived, or the app has nothing to derive a
  // guard word from, yet the vehicle must change before it accepts the write.
  ASSERT_NE(ZVCmdMap[218], 0);
  // Exclusive-or with 0x0404 flips one bit in each byte of the word, so the new value differs from
  // the old whatever it was.
  v->mainBoard().setWord(220, static_cast<int16_t>(v->mainBoard().word(220) ^ 0x0404));
  Clock::advance(4.0);
  EXPECT_EQ(result->load(), 0);
  // That is 1 first frame plus 10 read-back rounds, all refused, after which the call gives up and
  // returns false within the four seconds.
  EXPECT_EQ(v->refusedMileageWrites(), 11);  // the first frame and one a read-back round
  EXPECT_NE(v->mainBoard().u32(183), 777000u);
}

TEST_F(WithVehicles, MileageWriteSkipsLinesWithoutIt) {
  for (int line : {0, 1, 3}) {
    auto v = install(line);
    connect(v);
    v->clearReceivedFrames();
    // On lines without the feature a valid mileage counts as success with nothing sent, so 0.2
    // seconds is ample: there is no reply to wait for.
    EXPECT_EQ(offMain([] { return ZVRobotAdaptor::writeMileageIntoVehicle("10"); }, 0.2), 1) << line;
    // A mileage that cannot be written fails on these lines too.
    EXPECT_EQ(offMain([] { return ZVRobotAdaptor::writeMileageIntoVehicle("-5"); }, 0.2), 0) << line;
    EXPECT_TRUE(v->receivedFrames().empty()) << line;  // not even the identity words are read
    manager->disconnectDevice();
    Clock::advance(0.5);
    v->uninstall();
  }
}

TEST_F(WithVehicles, NewPairingCodeIsConfirmedByTheVehicle) {
  auto v = install(3);
  connect(v);
  EXPECT_EQ(offMain([] { return ZVRobotAdaptor::bleCodePairFromVehicle("654321"); }, 1.0), 1);
  EXPECT_EQ(v->mainBoard().text(23, 6), "654321");
  EXPECT_EQ(ZVRobotAdaptor::blePairingCode(), "654321");
  EXPECT_EQ(offMain([] { return ZVRobotAdaptor::bleCodePairFromVehicle("12345"); }, 0.5), 0);
  v->setSilent(true);
  // The expected 0, as opposed to -1, shows that the call gives up by itself when no confirmation
  // comes, and does so within three seconds.
  EXPECT_EQ(offMain([] { return ZVRobotAdaptor::bleCodePairFromVehicle("111111"); }, 3.0), 0);
}

TEST_F(WithVehicles, AppDisconnectVersusDroppedLink) {
  auto v = install(1, true);
  connect(v);
  // A disconnect asked for by the app reaches the delegate and raises no alert. The dropped link
  // below does the reverse: one alert, and the delegate count stays at 1.
  manager->disconnectDevice();
  Clock::advance(0.5);
  EXPECT_EQ(screen->count("deviceDidDisconnected"), 1);
  EXPECT_EQ(alerts, 0);

  connect(v);
  v->dropLink();
  Clock::advance(0.5);
  EXPECT_EQ(alerts, 1);
  EXPECT_EQ(screen->count("deviceDidDisconnected"), 1);

  connect(v);
  // In the user centre a lost link is not announced, so the alert count stays where the previous
  // drop left it.
  g_inUserCenter = true;
  v->dropLink();
  Clock::advance(0.5);
  EXPECT_EQ(alerts, 1);
}

TEST_F(WithVehicles, ALinkDroppedDuringTheConnectionCheckIsAFailedConnection) {
  auto v = install(1);
  // With a remembered vehicle the search would connect by itself. Forgetting it leaves the vehicle
  // merely listed, so the case can silence it first and then start the connection.
  manager->removelastPeripheralIdentifier();
  manager->searchDevices();
  Clock::advance(1.0);
  auto device = listed(v->identifier());
  ASSERT_TRUE(device);
  device->checkRobotType();

  // Connects, never answers, and ends the link while the check still waits.
  v->setSilent(true);
  manager->connectDevice(device->peripheral());
  Clock::advance(1.0);
  // The radio link is up but the connection check has had no answer yet. This is the window the
  // case needs: a drop now has to count as a failed connection and not as a lost one.
  ASSERT_TRUE(v->isConnected());
  v->dropLink();
  Clock::advance(0.5);
  EXPECT_EQ(screen->count("deviceFailedConnected"), 1);
  EXPECT_FALSE(manager->connTimer());
  EXPECT_FALSE(manager->sensor()->initiator());
  EXPECT_FALSE(manager->sensor()->disconnectByNoData());
  // Runs the clock through the full length of the check, at 0.1 seconds a tick. A timer left
  // running would report the failure a second time here.
  Clock::advance(BLEComunicationManager::kConnTicksMax * 0.1);
  EXPECT_EQ(screen->count("deviceFailedConnected"), 1);  // once

  // The next connection of the same search that is lost is a lost link:
  // the disconnect alert, not another failed connection.
  v->setSilent(false);
  manager->connectDevice(device->peripheral());
  Clock::advance(1.0);
  ASSERT_EQ(screen->count("deviceDidConnected"), 1);
  // The comparison is relative because this case is about what the second drop adds, whatever the
  // failed attempt before it did to the count.
  const int alertsBefore = alerts;
  v->dropLink();
  Clock::advance(0.5);
  EXPECT_EQ(alerts, alertsBefore + 1);
  EXPECT_EQ(screen->count("deviceFailedConnected"), 1);
}

TEST_F(WithVehicles, DamagedAndJunkBytesDoNotReachTheMirror) {
  auto v = install(0);
  connect(v);
  ZVCmdMap.zero();
  v->setCorruptReplies(true);
  ZVRobotAdaptor::robotSendReadCmd(16, 14);
  Clock::advance(0.3);
  EXPECT_EQ(ZVRobotAdaptor::robotSerialNumber(), "");
  v->setCorruptReplies(false);
  // The header is well formed: 0x40 and its complement 0xBF announce 64 data bytes, but a single
  // byte follows. The assembler must not wait for the rest and swallow the genuine reply that
  // comes next.
  v->sendGarbage({0x5A, 0xA5, 0x40, 0xBF, 0x01});  // a start that never completes
  ZVRobotAdaptor::robotSendReadCmd(16, 14);
  Clock::advance(0.3);
  EXPECT_EQ(ZVRobotAdaptor::robotSerialNumber(), v->serial());
}

// Switches the phone's radio back on however a case ends.
struct RadioBackOn {
  // Being a destructor, it also runs when a fatal assertion leaves the test early. The simulated
  // radio is shared, and later cases would find no vehicle if it stayed off.
  ~RadioBackOn() { zv::SimulatedRadio::shared().setPoweredOn(true); }
};

// The radio switched off ends the link without a disconnect report: the
// transport still holds the peripheral, and only the watchdog can notice.
TEST_F(WithVehicles, WatchdogNoticesALossTheTransportNeverHeard) {
  RadioBackOn restore;
  auto v = install(2);
  connect(v);
  auto sensor = manager->sensor();
  ASSERT_TRUE(sensor && sensor->activePeripheral());
  Clock::advance(2.0);  // ticks while connected say nothing
  EXPECT_EQ(alerts, 0);

  zv::SimulatedRadio::shared().setPoweredOn(false);
  // Half a second after the loss the watchdog has not spoken yet; by one and a half seconds it
  // has. The alert is thus due somewhere between the two.
  Clock::advance(0.5);
  EXPECT_TRUE(sensor->activePeripheral()) << "the transport was told nothing";
  EXPECT_EQ(alerts, 0);
  Clock::advance(1.0);
  EXPECT_EQ(alerts, 1);
  Clock::advance(5.0);
  EXPECT_EQ(alerts, 1) << "one alert per loss, not one per tick";
}

TEST_F(WithVehicles, WatchdogStaysQuietInTheUserCentreAndAfterAReportedDrop) {
  RadioBackOn restore;
  auto v = install(3);
  connect(v);
  // The radio loss is the same as in the case above, but with the user centre open the watchdog
  // must let it pass. Radio and flag are both restored before the next connection, which needs
  // them.
  g_inUserCenter = true;
  zv::SimulatedRadio::shared().setPoweredOn(false);
  Clock::advance(3.0);
  EXPECT_EQ(alerts, 0);
  zv::SimulatedRadio::shared().setPoweredOn(true);
  g_inUserCenter = false;

  // A drop the transport hears is its alert alone; the watchdog adds none.
  connect(v);
  v->dropLink();
  Clock::advance(3.0);
  // Three seconds give the watchdog time to add an alert of its own. The count of 1 shows that a
  // drop already reported is not announced twice.
  EXPECT_EQ(alerts, 1);

  // A silent vehicle keeps the link up: neither speaks.
  connect(v);
  v->setSilent(true);
  Clock::advance(3.0);
  EXPECT_EQ(alerts, 1);
}

TEST_F(WithVehicles, ConfirmedPairCodeSkipsThePromptUntilTheVehicleChangesIt) {
  auto v = install(2);
  // What the search screen sees when it hears deviceDidConnected: the
  // connection's own read brought the serial and the pairing code.
  std::string serialAtConnect, codeAtConnect;
  bool askAtConnect = false;
  // The base method is called first so that the event is still logged, since `connect` relies on
  // that count. The hook then runs inside the callback and samples the mirror at the very moment
  // the search screen would look at it.
  struct Probe : Screen {
    std::function<void()> onConnected;
    void deviceDidConnected() override {
      Screen::deviceDidConnected();
      if (onConnected) onConnected();
    }
  };
  auto probe = std::make_shared<Probe>();
  probe->onConnected = [&] {
    serialAtConnect = ZVRobotAdaptor::robotSerialNumber();
    codeAtConnect = ZVRobotAdaptor::blePairingCode();
    askAtConnect = !ZVRobotAdaptor::noNeedToInputPairCode();
  };
  // Both steps are needed before connecting: the manager has to call the probe, and the fixture's
  // helper counts events on whatever `screen` points to.
  screen = probe;
  manager->setDelegate(screen);
  connect(v);
  EXPECT_EQ(serialAtConnect, v->serial());
  EXPECT_EQ(codeAtConnect, v->mainBoard().text(23, 6));
  EXPECT_TRUE(askAtConnect);

  // What the search screen stores once the rider typed the right code.
  ASSERT_TRUE(zv::Keychain::setString(codeAtConnect, "ble_paircode_" + v->serial()));
  EXPECT_TRUE(ZVRobotAdaptor::noNeedToInputPairCode());
  // The next connection skips the prompt.
  manager->disconnectDevice();
  Clock::advance(0.5);
  connect(v);
  // The first connection left this true, so finding it false also proves that the hook ran again.
  EXPECT_FALSE(askAtConnect);

  EXPECT_EQ(offMain([] { return ZVRobotAdaptor::bleCodePairFromVehicle("246810"); }, 1.0), 1);
  // The Keychain still holds the old code while the mirror now has 246810. The mismatch brings the
  // prompt back.
  EXPECT_FALSE(ZVRobotAdaptor::noNeedToInputPairCode());
}

TEST_F(WithVehicles, LockAndSpeedLimitReadBackInTheStatusWord) {
  auto v = install(4);
  connect(v);
  ZVRobotAdaptor::lock();
  ZVRobotAdaptor::limitMode();
  Clock::advance(0.2);
  // Wiping the status word discards whatever the commands left in the app's copy, so the two flags
  // can only come from the read that follows.
  ZVCmdMap.set(178, 0);
  ZVRobotAdaptor::readBool();
  Clock::advance(0.3);
  EXPECT_TRUE(ZVRobotAdaptor::isLock());
  EXPECT_TRUE(ZVRobotAdaptor::isLimitspeed());
  EXPECT_TRUE(ZVRobotAdaptor::unlock());
  Clock::advance(0.2);
  ZVRobotAdaptor::readBool();
  Clock::advance(0.3);
  EXPECT_FALSE(ZVRobotAdaptor::isLock());
  // Lock and limit share one status word, so releasing the lock must leave the limit flag as it
  // was.
  EXPECT_TRUE(ZVRobotAdaptor::isLimitspeed());
}

TEST_F(WithVehicles, TenPollsASecondAreAnsweredWithinTheLinksCapacity) {
  // The dashboard asks for its 64 bytes ten times a second; each answer is 4
  // notifications, well inside what the link carries, so none lags behind.
  for (bool nordic : {false, true}) {
    SCOPED_TRACE(nordic ? "nordic" : "ffe0");
    auto v = install(nordic ? 1 : 2, nordic);
    connect(v);
    Clock::advance(1.0);
    int late = 0;
    // Fifty polls at 0.1 seconds make five seconds of riding. An answer is 74 bytes on the wire
    // (64 of data and 10 around it), hence four notifications of at most 20 bytes. A poll is late
    // if the frame count has not grown by the time the next one is due.
    for (int poll = 0; poll < 50; ++poll) {
      const int before = manager->frameCount();
      ZVRobotAdaptor::sendUpdateCmd();
      Clock::advance(0.1);
      if (manager->frameCount() <= before) ++late;
    }
    EXPECT_EQ(late, 0);
    EXPECT_EQ(ZVCmdMap.get(34), 86);  // battery level, from the last answer
    manager->disconnectDevice();
    v->uninstall();
    Clock::advance(1.5);
  }
}

}  // namespace
