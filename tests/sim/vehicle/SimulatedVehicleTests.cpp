/*
 * Drives simulated vehicles from the app's end of the link and checks advertisements, frames,
 * registers and faults on the virtual clock. Most tests connect the fixture's app to a vehicle,
 * send read or write frames, advance the clock by a few link intervals, then compare the collected
 * replies with the vehicle's own registers. Some go past the link and call the vehicle, its black
 * box log or its rider directly, where results are there without waiting. Time steps matter
 * throughout: a check made before the clock has moved far enough sees the old state.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/bluetooth/CoreBluetooth.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/Clock.h"
#include "sim/vehicle/DefaultVehicles.h"
#include "sim/vehicle/SimulatedRider.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/sim/vehicle/VehicleTestApp.h"
#include "vehicle/link/BlackBoxBoards.h"
#include "vehicle/link/VehicleFrames.h"

using namespace zv::test;

TEST_F(VehicleTest, DefaultVehiclesAdvertiseEveryLineWithNameManufacturerDataAndRssi) {
  auto vehicles = zv::sim::installDefaultVehicles();
  ASSERT_EQ(vehicles.size(), 5u);
  app->central->scanForPeripheralsWithServices({});
  Clock::advance(0.1);
  ASSERT_EQ(app->seen.size(), 5u);
  const char* names[] = {"Keld-", "Uvar-", "Bexa-", "Tessar-", "Pivlo-"};
  std::set<int> rssis;
  std::set<SerialModule> modules;
  // The index serves as the line number too, so this loop also checks that the default vehicles
  // come in line order.
  for (int line = 0; line < 5; ++line) {
    const auto& v = vehicles[line];
    const auto& seen = app->seen.at(v->identifier());
    ASSERT_TRUE(seen.advertisement.localName);
    // rfind with position 0 can match only at the start, so this is a prefix test. The next check
    // leaves exactly four characters after the prefix, as in Tessar-77C2.
    EXPECT_EQ(seen.advertisement.localName->rfind(names[line], 0), 0u) << *seen.advertisement.localName;
    EXPECT_EQ(seen.advertisement.localName->size(), std::string(names[line]).size() + 4);
    EXPECT_EQ(seen.advertisement.manufacturerData, (Bytes{0x5A, 0x56, static_cast<uint8_t>(line)}));
    EXPECT_EQ(seen.peripheral->name(), *seen.advertisement.localName);
    EXPECT_EQ(seen.advertisement.serviceUUIDs.at(0), SimulatedVehicle::serviceUUID(v->config().module));
    EXPECT_EQ(seen.rssi, v->rssi());
    EXPECT_EQ(seen.peripheral->identifier().size(), 36u);
    rssis.insert(seen.rssi);
    modules.insert(v->config().module);
  }
  // Sets drop duplicates: five entries mean that no two vehicles share a signal strength, and two
  // mean that both serial modules occur among the defaults.
  EXPECT_EQ(rssis.size(), 5u);
  EXPECT_EQ(modules.size(), 2u);
}

TEST_F(VehicleTest, ConfiguredAdvertisementAndRssiAreWhatTheAppSees) {
  VehicleConfig config;
  config.line = 3;
  config.name = "Tessar-77C2";
  config.rssi = -90;
  config.manufacturerData = Bytes{0x5A, 0x56, 3, 0x01, 0x02};
  config.identifier = "11111111-2222-4333-8444-555555555555";
  auto vehicle = SimulatedVehicle::make(config);
  vehicle->install();
  app->central->scanForPeripheralsWithServices({});
  Clock::advance(0.1);
  const auto& seen = app->seen.at("11111111-2222-4333-8444-555555555555");
  EXPECT_EQ(seen.advertisement.localName, "Tessar-77C2");
  EXPECT_EQ(seen.advertisement.manufacturerData, config.manufacturerData);
  EXPECT_EQ(seen.rssi, -90);
  vehicle->setRSSI(-50);
  vehicle->setAdvertising(false);
  app->seen.clear();
  // Duplicates are allowed so that a peripheral already reported by the first scan would be
  // reported again. Without the option, an empty map would not prove that advertising had stopped.
  app->central->scanForPeripheralsWithServices({}, {{CBCentralManagerScanOptionAllowDuplicatesKey, true}});
  Clock::advance(0.3);
  EXPECT_TRUE(app->seen.empty());
  vehicle->setAdvertising(true);
  Clock::advance(0.1);
  EXPECT_EQ(app->seen.at(vehicle->identifier()).rssi, -50);
}

// Runs each TEST_P below once per serial module, so both kinds must split and join frames with the
// same results.
class ModuleKinds : public VehicleTest, public ::testing::WithParamInterface<SerialModule> {};

TEST_P(ModuleKinds, ReadFrameGetsItsReplySplitIntoTwentyByteNotifications) {
  auto vehicle = vehicleOf(2, GetParam());
  app->connect(vehicle);
  const uint8_t main = vehicle->line().mainBoard;

  app->read(main, 16, 14);  // the serial number
  // One crossing of the link takes 30 ms: nothing has arrived at 29 ms, the request is there at 30
  // ms, and the reply needs another 30 ms to come back.
  Clock::advance(0.029);
  EXPECT_TRUE(vehicle->receivedFrames().empty());
  Clock::advance(0.001);
  ASSERT_EQ(vehicle->receivedFrames().size(), 1u);
  // A read is command 1 with the first register as index and a single data byte, the number of
  // bytes wanted: 14 bytes are seven registers.
  EXPECT_EQ(vehicle->receivedFrames()[0], Frame(zv::frames::kAppBoardId, main, 1, 16, {14}));
  Clock::advance(0.03);
  ASSERT_EQ(app->replies.size(), 1u);
  const auto& reply = app->replies[0];
  EXPECT_EQ(reply.source, main);
  EXPECT_EQ(reply.target, zv::frames::kAppBoardId);
  EXPECT_EQ(reply.command, 1);
  EXPECT_EQ(reply.index, 16);
  EXPECT_EQ(std::string(reply.data.begin(), reply.data.end()), vehicle->serial());
  // A frame adds 10 bytes around its data, so 14 become 24, sent as 20 and 4. By the same sum the
  // 64 bytes read below become 74.
  EXPECT_EQ(app->chunks, (std::vector<size_t>{20, 4}));  // 24 wire bytes

  // The dashboard's block of 32 registers: 74 wire bytes.
  app->chunks.clear();
  app->read(main, 31, 64);
  Clock::advance(0.06);
  ASSERT_EQ(app->replies.size(), 2u);
  EXPECT_EQ(app->replies[1].data.size(), 64u);
  EXPECT_EQ(app->chunks, (std::vector<size_t>{20, 20, 20, 14}));
  // Register 34 (battery level) sits at bytes 6 and 7 of that run.
  EXPECT_EQ(app->replies[1].data[6], vehicle->mainBoard().unsignedWord(34) & 0xFF);
}

TEST_P(ModuleKinds, WritesChangeRegistersWithoutAnAnswer) {
  auto vehicle = vehicleOf(4, GetParam());
  app->connect(vehicle);
  const uint8_t main = vehicle->line().mainBoard;
  // Four sound words from 129, a 18-byte frame in one or more pieces.
  app->send(main, 3, 129, {1, 0, 2, 0, 3, 0, 0x34, 0x12});
  // Long enough for an answer to have come back as well, so the empty reply list means that none
  // was sent.
  Clock::advance(0.1);
  EXPECT_TRUE(app->replies.empty());
  EXPECT_EQ(vehicle->mainBoard().word(129), 1);
  EXPECT_EQ(vehicle->mainBoard().word(131), 3);
  // Words travel low byte first, so the last pair, 34 12, must read back as 0x1234 in register
  // 132, three registers after the first.
  EXPECT_EQ(vehicle->mainBoard().unsignedWord(132), 0x1234);
  ASSERT_EQ(vehicle->receivedFrames().size(), 1u);
  EXPECT_EQ(vehicle->receivedFrames()[0].command, 3);
  // Counts bytes rather than writes, so the figure holds however the module splits the frame: 8 of
  // data and 10 around them.
  EXPECT_EQ(vehicle->receivedByteCount(), 18u);

  // Lock (112) and limit mode (0x76) show in status word 178, bits 0 and 3.
  app->send(main, 3, 112, {1, 0});
  app->send(main, 3, 0x76, {1, 0});
  Clock::advance(0.1);
  EXPECT_EQ(vehicle->mainBoard().word(178), 0b1001);
  app->send(main, 3, 112, {0, 0});
  Clock::advance(0.1);
  // Unlocking clears bit 0 alone; the limit mode bit set before must survive, so the status word
  // goes from 9 to 8.
  EXPECT_EQ(vehicle->mainBoard().word(178), 0b1000);
}

INSTANTIATE_TEST_SUITE_P(BothModules, ModuleKinds, ::testing::Values(SerialModule::ffe0, SerialModule::nordicUart));

TEST_F(VehicleTest, EveryBoardOfTheLineAnswersForItselfAndOthersStaySilent) {
  auto vehicle = vehicleOf(3);  // Tessar: main 4, batteries 19 and 20, third board 14
  app->connect(vehicle);
  app->read(19, 16, 14);
  app->read(20, 16, 14);
  app->read(14, 26, 2);
  app->read(37, 16, 14);  // a Pivlo battery board: not on this vehicle
  app->read(4, 178, 2);
  app->read(4, 250, 20);  // runs past register 255: cut there
  Clock::advance(0.2);  // six requests and their answers take the link a few intervals
  // Six requests but five replies: the one to board 37 gets none. Replies come in the order of the
  // requests, which the indexes below rely on.
  ASSERT_EQ(app->replies.size(), 5u);
  EXPECT_EQ(app->replies[0].source, 19);
  EXPECT_EQ(std::string(app->replies[0].data.begin(), app->replies[0].data.begin() + 2), "BT");
  EXPECT_EQ(app->replies[1].source, 20);
  EXPECT_NE(app->replies[0].data, app->replies[1].data);
  EXPECT_EQ(app->replies[2].source, 14);
  EXPECT_EQ(app->replies[3].source, 4);
  // The status word arrives low byte first, so 00 02 is 0x0200, which is bit 9 alone.
  EXPECT_EQ(app->replies[3].data, (Bytes{0x00, 0x02}));  // handle available: bit 9
  // Registers 250 to 255 are six words, so 12 bytes come back of the 20 asked for.
  EXPECT_EQ(app->replies[4].data.size(), 12u);
  // The frame for board 37 is counted too: the vehicle records what it hears, whether or not a
  // board answers.
  EXPECT_EQ(vehicle->receivedFrames().size(), 6u);
}

TEST_F(VehicleTest, MileageWriteNeedsTheGuardWordOfTheIdentityWords) {
  auto vehicle = vehicleOf(2);
  app->connect(vehicle);
  auto& regs = vehicle->mainBoard();
  const uint8_t main = vehicle->line().mainBoard;

  // The app reads the identity words and derives the guard word itself.
  app->read(main, 218, 12);
  Clock::advance(0.06);
  ASSERT_EQ(app->replies.size(), 1u);
  const auto& id = app->replies[0].data;
  // Joins four bytes, lowest first, into one 32-bit value. The 12 bytes read from register 218
  // hold three of them, at offsets 0, 4 and 8.
  auto word = [&](size_t at) { return uint32_t(id[at]) | id[at + 1] << 8 | id[at + 2] << 16 | uint32_t(id[at + 3]) << 24; };
  const uint32_t guard = zv::vehicle::mileageGuardWord(word(0), word(4), word(8));
  EXPECT_EQ(guard, vehicle->mileageGuardWord());
  EXPECT_NE(regs.word(218), 0);

  // Stops the ride model, which would otherwise keep adding metres to register 183 between the
  // reading of `before` and the checks.
  vehicle->setRiding(false);
  const uint32_t before = regs.u32(183);
  // Flipping the lowest bit gives a guard word that is wrong by a single bit. The payload is the
  // guard word followed by the new mileage, both low byte first.
  Bytes wrong = u32le(guard ^ 1);
  for (uint8_t b : u32le(500000)) wrong.push_back(b);
  app->send(main, 92, 0, wrong);
  Clock::advance(0.1);
  EXPECT_EQ(regs.u32(183), before);
  EXPECT_EQ(vehicle->refusedMileageWrites(), 1);

  Bytes right = u32le(guard);
  for (uint8_t b : u32le(500000)) right.push_back(b);
  app->send(main, 92, 0, right);
  Clock::advance(0.1);
  EXPECT_EQ(regs.u32(183), 500000u);
  // The mileage lands in both distance counters, 183 and 41, which the ride model also keeps
  // equal.
  EXPECT_EQ(regs.u32(41), 500000u);
  EXPECT_TRUE(app->replies.size() == 1u);  // no answer to command 92

  // A line without the mileage write ignores the command.
  auto keld = SimulatedVehicle::make({});
  Frame f(zv::frames::kAppBoardId, keld->line().mainBoard, 92, 0, right);
  const uint32_t keldBefore = keld->mainBoard().u32(183);
  // Hands the encoded frame straight to the vehicle as a peripheral write, with no app connected,
  // so the check needs no clock time.
  keld->peripheralDidReceiveWrite(SimulatedVehicle::serviceUUID(SerialModule::ffe0),
                                  SimulatedVehicle::writeUUID(SerialModule::ffe0), zv::frames::encode(f));
  EXPECT_EQ(keld->mainBoard().u32(183), keldBefore);
}

using zv::sim::BlackBoxLog;

// `a` is taken by value and extended, so the caller's bytes stay as they are. joined({0x04},
// empty) gives nine bytes: the address byte, then eight of 0xFF.
Bytes joined(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The black box answers on the boards of the line's table, one record a
// request, and only while the vehicle is locked.
TEST_F(VehicleTest, BlackBoxBoardsAnswerOneRecordAtATimeWhileLocked) {
  auto vehicle = vehicleOf(0);
  app->connect(vehicle);
  auto* driver = vehicle->blackBox(254);
  ASSERT_TRUE(driver && vehicle->blackBox(6) && vehicle->blackBox(4));
  EXPECT_FALSE(vehicle->blackBox(vehicle->line().mainBoard));  // the register board keeps none
  // Leaves exactly one record in the log, at address 0x400, so the next address, 0x404, already
  // reads as empty flash.
  driver->setRecords({BlackBoxLog::record(0x00020001, 3, 0xFFFF)});

  // A request splits the record's address: the low byte is the frame's index, the high byte comes
  // first in the data, and the 8 after it is a record's length. Index 0x00 with 0x04 thus asks for
  // 0x400. Records lie four addresses apart, which is why 0x402 is refused.
  app->send(254, 5, 0x00, {0x04, 8});  // not locked yet: busy
  app->send(1, 3, 112, {1, 0});       // lock
  app->send(254, 5, 0x00, {0x04, 8});  // the first record
  app->send(254, 5, 0x04, {0x04, 8});  // past the last: empty flash
  app->send(254, 5, 0x02, {0x04, 8});  // not a record's address
  app->send(254, 5, 0x00, {0x0C, 8});  // 0xC00, the last address, still in the log
  app->send(254, 5, 0x04, {0x0C, 8});  // beyond the log
  app->send(254, 5, 0x00, {0x04});     // malformed
  app->send(1, 5, 0x00, {0x04, 8});    // the main board keeps no log: no answer
  Clock::advance(0.3);
  const Bytes empty = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  struct Expected {
    uint8_t index;
    Bytes data;
  };
  // A good answer repeats the address the same way, index low and first data byte high, and then
  // gives the record. Here 01 00 02 00 is 0x00020001, 03 00 is 3, and FF FF closes it. A refusal
  // carries its code in the index and no data.
  const std::vector<Expected> expected = {
      {zv::vehicle::kBlackBoxBusy, {}},
      {0x00, {0x04, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0xFF, 0xFF}},  // L = 11
      {0x04, joined({0x04}, empty)},
      {zv::vehicle::kBlackBoxNoSuchRecord, {}},
      {0x00, joined({0x0C}, empty)},
      {zv::vehicle::kBlackBoxNoSuchRecord, {}},
      {zv::vehicle::kBlackBoxBadRequest, {}},
  };
  // Nine frames went out and seven answers are due: the lock write gets none, and neither does the
  // request to the main board.
  ASSERT_EQ(app->replies.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(app->replies[i].source, 254);
    EXPECT_EQ(app->replies[i].command, 5);
    EXPECT_EQ(app->replies[i].index, expected[i].index);
    EXPECT_EQ(app->replies[i].data, expected[i].data);
  }
}

TEST_F(VehicleTest, BlackBoxBoardsPerLineAndTheirFailureControls) {
  const std::vector<std::vector<uint8_t>> boards = {{6, 254, 4}, {9}, {10}, {17}, {}};
  for (int line = 0; line < 5; ++line) {
    auto vehicle = vehicleOf(line);
    EXPECT_EQ(zv::vehicle::blackBoxBoards(line), boards[static_cast<size_t>(line)]) << line;
    for (uint8_t board : boards[static_cast<size_t>(line)]) {
      ASSERT_TRUE(vehicle->blackBox(board)) << line;
      EXPECT_FALSE(vehicle->blackBox(board)->records().empty());
    }
  }
  BlackBoxLog log;
  log.fillUp();
  // Addresses 0x400 to 0xC00 in steps of four make 0x800 / 4 + 1 = 513 places, all of them used.
  EXPECT_EQ(log.records().size(), 513u);
  const auto last = log.answer(0x00, {0x0C, 8}, true);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_NE(last[0].data[1], 0xFF);  // 0xC00 holds a record: no end marker
  log.setError(4);
  // With an error set, the index carries the error code even though the address asked for is good.
  // Setting 0 brings normal answers back.
  EXPECT_EQ(log.answer(0x00, {0x04, 8}, true).at(0).index, 4);
  log.setError(0);
  log.setStrayAnswers(true);
  const auto stray = log.answer(0x08, {0x04, 8}, true);
  ASSERT_EQ(stray.size(), 2u);  // another address first, then the one asked
  // Puts the address together again from its two halves: index 0x08 and data byte 0x04 give 0x408.
  EXPECT_EQ(stray[0].index | (stray[0].data[0] << 8), 0x448);
  EXPECT_EQ(stray[1].index | (stray[1].data[0] << 8), 0x408);
  // The controls stay on until cleared. Stray answers go off first, so that the single reply
  // expected next comes from the wrong-address control alone.
  log.setStrayAnswers(false);
  log.setWrongAddress(true);
  const auto wrong = log.answer(0x08, {0x04, 8}, true);
  ASSERT_EQ(wrong.size(), 1u);
  EXPECT_NE(wrong[0].index | (wrong[0].data[0] << 8), 0x408);
  log.setSilent(true);
  EXPECT_TRUE(log.answer(0x08, {0x04, 8}, true).empty());
}

TEST_F(VehicleTest, APairingCodeWriteIsTakenOrRefused) {
  auto vehicle = vehicleOf(2);
  app->connect(vehicle);
  const uint8_t main = vehicle->line().mainBoard;
  app->send(main, 3, 23, {'6', '5', '4', '3', '2', '1'});
  Clock::advance(0.1);
  // The code takes two characters a register, so it fills 23 to 25. The four bytes written at 22
  // below reach 23 and are refused for that.
  EXPECT_EQ(vehicle->mainBoard().text(23, 6), "654321");
  vehicle->setRefusesPairingCode(true);
  app->send(main, 3, 23, {'1', '1', '1', '1', '1', '1'});
  app->send(main, 3, 22, {'Z', 'Z', '9', '9'});  // reaches into the code: refused whole
  app->send(main, 3, 112, {1, 0});                // other writes still land
  Clock::advance(0.1);
  EXPECT_EQ(vehicle->mainBoard().text(23, 6), "654321");
  EXPECT_EQ(vehicle->mainBoard().word(112), 1);
}

TEST_F(VehicleTest, SilenceLatenessGarbageAndCorruptionControls) {
  auto vehicle = vehicleOf(1, SerialModule::nordicUart);
  app->connect(vehicle);
  const uint8_t main = vehicle->line().mainBoard;

  vehicle->setSilent(true);
  app->read(main, 26, 2);
  Clock::advance(1);
  EXPECT_TRUE(app->replies.empty());
  EXPECT_EQ(vehicle->receivedFrames().size(), 1u);  // heard, not answered
  vehicle->setSilent(false);

  vehicle->setReplyDelay(0.5);
  app->read(main, 26, 2);
  // The reply is due after 0.03 s out, 0.5 s of delay and 0.03 s back, 0.56 s in all: not there at
  // 0.55, there 0.01 later.
  Clock::advance(0.55);
  EXPECT_TRUE(app->replies.empty());
  Clock::advance(0.01);
  ASSERT_EQ(app->replies.size(), 1u);
  vehicle->setReplyDelay(0);

  // Garbage arrives as raw bytes; a good frame after it still gets through.
  app->chunks.clear();
  vehicle->sendGarbage(Bytes(30, 0x5A));
  app->read(main, 26, 2);
  Clock::advance(0.1);
  EXPECT_EQ(app->chunks.front(), 20u);
  // The 30 garbage bytes and the 12-byte reply, 2 of data and 10 around them, make three
  // notifications, the first a full 20.
  EXPECT_EQ(app->chunks.size(), 3u);
  ASSERT_EQ(app->replies.size(), 2u);
  EXPECT_EQ(app->replies[1].index, 26);

  vehicle->setCorruptReplies(true);
  app->read(main, 26, 2);
  Clock::advance(0.1);
  EXPECT_EQ(app->replies.size(), 2u);
  // The damaged reply reached the app as bytes, but the assembler did not pass it on, so its count
  // stays at the two good frames.
  EXPECT_EQ(app->assembler.framesDelivered(), 2u);
}

TEST_F(VehicleTest, DroppingTheLinkReachesTheAppAsAPeripheralDisconnect) {
  auto vehicle = vehicleOf(0);
  app->connect(vehicle);
  vehicle->dropLink();
  Clock::advance(0.03);
  EXPECT_EQ(app->disconnects, 1);
  EXPECT_EQ(app->disconnectError, CBErrorPeripheralDisconnected);
  EXPECT_FALSE(vehicle->isConnected());
  // Frames sent now go nowhere, and the vehicle advertises again.
  app->read(vehicle->line().mainBoard, 26, 2);
  Clock::advance(0.1);
  EXPECT_TRUE(vehicle->receivedFrames().empty());
  // Forgets the advertisement stored while connecting, so the entry found below can only come from
  // the new scan.
  app->seen.clear();
  app->central->scanForPeripheralsWithServices({});
  Clock::advance(0.1);
  EXPECT_EQ(app->seen.count(vehicle->identifier()), 1u);
}

TEST_F(VehicleTest, TheRideModelMovesSpeedDistanceAndBatteryOnlyWhileConnected) {
  auto vehicle = vehicleOf(2);
  auto& regs = vehicle->mainBoard();
  const uint32_t start = regs.u32(41);
  const int16_t battery = regs.word(34);
  // Ten seconds in range without a connection must add nothing; the same ten seconds after
  // connecting must move the counter.
  Clock::advance(10);
  EXPECT_EQ(regs.u32(41), start);  // parked while nobody is connected

  app->connect(vehicle);
  Clock::advance(10);
  EXPECT_GT(regs.word(39), 10000);  // metres per hour
  EXPECT_EQ(regs.word(39), regs.word(40));
  EXPECT_GT(regs.u32(41), start);
  EXPECT_EQ(regs.u32(183), regs.u32(41));  // both count the same metres
  Clock::advance(300);  // about 1.2 km
  EXPECT_LT(regs.word(34), battery);
  EXPECT_EQ(regs.word(37), regs.word(34) * 30);
  // Register 47 counts in steps of 10 m, so a value above 100 means more than 1 km.
  EXPECT_GT(regs.word(47), 100);  // this ride: more than 1 km
  EXPECT_GT(regs.word(59), 300);

  // A locked vehicle stands.
  regs.setWord(178, 1);
  Clock::advance(2);
  EXPECT_EQ(regs.word(39), 0);
  regs.setWord(178, 0);

  vehicle->dropLink();
  // Gives the vehicle time to notice the lost link and stop before the parked distance is read.
  Clock::advance(1);
  const uint32_t parked = regs.u32(41);
  EXPECT_EQ(regs.word(39), 0);
  Clock::advance(10);
  EXPECT_EQ(regs.u32(41), parked);
}

TEST_F(VehicleTest, ArbitraryBytesAndFramesNeverHurtTheVehicle) {
  auto vehicle = vehicleOf(3);
  app->connect(vehicle);
  const auto service = SimulatedVehicle::serviceUUID(SerialModule::ffe0);
  const auto characteristic = SimulatedVehicle::writeUUID(SerialModule::ffe0);
  // The fixed seed makes each run send the same bytes, so a failure can be repeated.
  std::mt19937 random(7);
  auto byte = [&] { return static_cast<uint8_t>(random() & 0xFF); };
  // Boards 37 and 0 are not on this vehicle, so frames to absent boards are mixed in with those to
  // real ones.
  const uint8_t targets[] = {4, 19, 20, 14, 37, 0};
  const uint8_t commands[] = {1, 3, 5, 7, 8, 9, 10, 92, 0, 255};
  size_t framesSent = 0;
  for (int i = 0; i < 2000; ++i) {
    Bytes data(random() % 260);
    for (auto& b : data) b = byte();
    if (i % 3 == 0) {
      vehicle->peripheralDidReceiveWrite(service, characteristic, data);  // junk
    } else {
      // Lengths run up to 259, so the data is cut to what one frame may carry before it is
      // encoded.
      data.resize(std::min<size_t>(data.size(), zv::frames::kMaxData));
      Frame f(zv::frames::kAppBoardId, targets[random() % 6], commands[random() % 10], byte(), data);
      vehicle->peripheralDidReceiveWrite(service, characteristic, zv::frames::encode(f));
      ++framesSent;
    }
    // Lets time pass every 50 writes, so the vehicle's timed work runs in between the writes and
    // not only at the end.
    if (i % 50 == 0) Clock::advance(0.1);
  }
  Clock::advance(1);
  // Two of three rounds send a proper frame, 1333 in all, and at least 1199 must have been
  // recognised. The margin allows for good frames lost to junk around them.
  EXPECT_GE(vehicle->receivedFrames().size(), framesSent * 9 / 10);
  EXPECT_TRUE(vehicle->isConnected());
  // Whatever happened to the registers, the vehicle still answers properly.
  app->replies.clear();
  app->read(4, 26, 2);
  Clock::advance(0.1);
  ASSERT_FALSE(app->replies.empty());
  // Looks at the last reply, so answers left over from the random frames do not disturb the check.
  EXPECT_EQ(app->replies.back().index, 26);
}

TEST_F(VehicleTest, ARiderMovesTheFeetAndTeachingStepBitsAndTheDistance) {
  for (int line : {2, 3}) {
    auto vehicle = vehicleOf(line);
    auto& regs = vehicle->mainBoard();
    // The cast to unsigned keeps a set top bit from spreading in the shift. The result reads 1 for
    // feet on but not steady, 2 for empty and steady, and 3 for feet on and steady.
    auto bits = [&] { return (static_cast<uint16_t>(regs.word(178)) >> 6) & 3; };  // bit 0 feet, bit 1 step done
    auto rider = zv::sim::SimulatedRider::attach(vehicle);
    app = std::make_shared<App>();
    app->start();
    app->connect(vehicle);
    const uint32_t start = regs.u32(183);
    Clock::advance(5);
    EXPECT_EQ(regs.u32(183), start) << "no rider riding: the vehicle stands";
    EXPECT_EQ(bits(), 2u) << "empty and steady";
    if (line == 3) {
      EXPECT_TRUE(regs.word(178) & (1 << 9)) << "the rider leaves the other bits alone";
    }

    rider->standOn();
    // No clock step before this check: the feet bit changes within the call, while steadiness
    // takes about a second, missing at 0.9 s and present at 1.1 s.
    EXPECT_EQ(bits(), 1u);  // feet on, not steady yet
    Clock::advance(0.9);
    EXPECT_EQ(bits(), 1u);
    Clock::advance(0.2);
    EXPECT_EQ(bits(), 3u);
    rider->wobble();
    EXPECT_EQ(bits(), 1u);
    Clock::advance(1.1);
    EXPECT_EQ(bits(), 3u);

    rider->ride(7200);  // 2 m/s once up to speed
    EXPECT_EQ(bits(), 1u);
    Clock::advance(10);
    EXPECT_EQ(bits(), 3u);
    const uint32_t ridden = regs.u32(183) - start;
    // Ten seconds at a full 2 m/s would be 20 m, the upper bound; getting up to speed costs some
    // of it, hence the lower bound of 12.
    EXPECT_GE(ridden, 12u);
    EXPECT_LE(ridden, 20u);

    rider->stepOff();
    Clock::advance(3);
    EXPECT_EQ(bits(), 2u);
    EXPECT_EQ(regs.u32(183) - start, ridden) << "stepping off stops";
    EXPECT_EQ(regs.word(39), 0);

    rider->advanceDistance(7);
    EXPECT_EQ(regs.u32(183) - start, ridden + 7);
    // Destroys the app's central and lets the clock run before the vehicle is taken away, so the
    // next line starts with no link left over.
    app->central.reset();
    Clock::advance(1);
    vehicle->uninstall();
  }
}
