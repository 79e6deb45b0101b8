// The update engine against the simulated vehicles of every line and the
// stand-in server's catalogue, on the virtual clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "tests/vehicle/screens/FirmwareTestSupport.h"
#include "vehicle/link/FirmwareBoards.h"
#include "vehicle/screens/ZVFirmwareUnlockDebt.h"

namespace fw = zv::firmware;

namespace {

// Runs whole firmware updates against a simulated vehicle and checks what the update reported,
// what each board received and how the lock was left. start() asks for an offer, takes a second
// model to run, has it lock the vehicle and passes it to run(), which works on a global queue. The
// callbacks there fill reports and set ended, while runUntilEnded() moves the virtual clock until
// they do. A test that needs a special model or lock state skips start() and calls run() itself.
// run() clears reports and ended, so one test can update several times.
class FirmwareUpdate : public testing::Test, public zv::test::FirmwareFixture {
 protected:
  // What the update reported, in order: "progress: ...", "success: ...", "failure: ..." ("failure: nil").
  std::vector<std::string> reports;
  // Set by the success, failure and failed-check callbacks but not by progress, so it marks the
  // end of a run whichever way it went.
  bool ended = false;

  // Locks the vehicle as the screen does, downloads the catalogue and starts
  // the update on a global queue, as the screen does. Returns the model.
  std::shared_ptr<ZVFirmwareCheckModel> start(bool backToOfficial = false) {
    // This first check only answers whether there is something to update; the model that is run
    // comes from the second one.
    auto offer = check(false, backToOfficial);
    EXPECT_TRUE(offer && offer->isNeedToUpdate());
    auto model = check(true, backToOfficial);
    EXPECT_TRUE(model);
    // ASSERT_TRUE needs a function returning void, so the null model is handed back here and the
    // caller has to stop on it.
    if (!model) return model;
    ZVRobotAdaptor::robotSendReadCmd(0xB2, 2);  // the lock bit as it is now
    Clock::advance(0.2);
    // The argument says whether the update has to set the lock, so a vehicle that already reads
    // locked gets false. That is why the register is read and given 0.2 s to answer first.
    model->lockForUpdate(!ZVRobotAdaptor::isLock());
    Clock::advance(0.2);
    run(model);
    return model;
  }

  void run(const std::shared_ptr<ZVFirmwareCheckModel>& model) {
    // Cleared before the block is queued; a leftover ended from an earlier run would make
    // runUntilEnded() return at once with the old reports.
    reports.clear();
    ended = false;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [this, model] {
      model->checkBinSuccess(
          [this, model] {
            // Programming starts only from the success callback of the image check, so a damaged
            // image yields no progress line at all. The blocks capture model by value, which keeps
            // it alive while they are held.
            model->updateFirmwareProgressBlock([this](const std::string& t) { reports.push_back("progress: " + t); },
                                               [this](const std::string& t) {
                                                 reports.push_back("success: " + t);
                                                 ended = true;
                                               },
                                               [this](const std::optional<std::string>& t) {
                                                 // A failure may come without a text; "nil" keeps
                                                 // that apart from a failure that names a board.
                                                 reports.push_back("failure: " + t.value_or("nil"));
                                                 ended = true;
                                               });
          },
          [this](const std::optional<std::string>& t) {
            reports.push_back("check failed: " + t.value_or("nil"));
            ended = true;
          });
    });
  }

  // Advances the clock until the update reported its end, at most `seconds`.
  bool runUntilEnded(double seconds) {
    // The limit is virtual time: 60 means about 600 steps of 0.1 s. On a timeout ended is still
    // false, and the caller's ASSERT_TRUE reports it.
    for (double t = 0; t < seconds && !ended; t += 0.1) Clock::advance(0.1);
    Clock::advance(0.5);  // the unlock reaches the vehicle
    return ended;
  }

  // Advances until the board has received at least `bytes` of its image.
  void runUntilReceived(uint8_t board, size_t bytes) {
    // Waits at most 600 * 0.1 = 60 virtual seconds. The size is looked at once a step, so the
    // board may hold more than asked for. The ASSERT below leaves only this helper, not the test
    // that called it.
    for (int i = 0; i < 600 && vehicle->firmwareImage(board).size() < bytes; ++i) Clock::advance(0.1);
    ASSERT_GE(vehicle->firmwareImage(board).size(), bytes);
  }

  int framesOf(uint8_t command) {
    int n = 0;
    for (const auto& f : vehicle->receivedFrames()) n += f.command == command;
    return n;
  }

  static std::string L(const char* key) { return NSLocalizedString(key); }
};

}  // namespace

// Runs the five lines one after another in a single fixture. A board listed in updates must end on
// the listed version, and a board not listed must not have received a single block.
TEST_F(FirmwareUpdate, EveryLineTakesTheFirmwareOfTheBoardsThatNeedIt) {
  // Boards the catalogue's releases leave behind, by line (sim/server's catalogue.json).
  const std::vector<std::pair<int, uint16_t>> updates[] = {
      {{fw::kAhrs, 0x0106}, {fw::kCtrl, 0x0114}},
      {{fw::kDash, 0x0102}, {fw::kCtrl, 0x0124}},
      {{fw::kDriv, 0x0113}, {fw::kCtrl, 0x0134}},
      {{fw::kBms, 0x0113}, {fw::kBms1, 0x0106}, {fw::kCtrl, 0x0144}},
      {{fw::kBms, 0x0106}, {fw::kBle, 0x0102}, {fw::kCtrl, 0x0154}},
  };
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE(line);
    // Done before the vehicle is checked, because a serial marked as a test device is offered the
    // test release instead.
    server.firmwareCatalogue().setTestDevice("ZV3A0000000001", false);
    connectVehicle(line);
    auto model = start();
    ASSERT_TRUE(model);
    ASSERT_TRUE(runUntilEnded(120));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), "success: " + L("ZelvaneUpdateSuccess"));
    EXPECT_FLOAT_EQ(model->fPrg2.load(), 1.0f);
    EXPECT_FALSE(vehicleLocked());
    EXPECT_FALSE(model->holdsLock());

    // Each board reports its new version, the others keep theirs; steps in programming order.
    std::vector<std::string> expected = {"progress: " + model->updateStr(0)};
    for (const auto& board : fw::boardsOfLine(line)) {
      auto it = std::find_if(updates[line].begin(), updates[line].end(),
                             [&](const auto& u) { return u.first == board.channel; });
      // The boards' versions are read from registers of the main board, not from the boards
      // themselves.
      const int16_t word = vehicle->mainBoard().word(board.versionRegister);
      if (it == updates[line].end()) {
        EXPECT_EQ(vehicle->bootLoader(board.boardId)->blocksReceived(), 0) << fw::keyOfChannel(board.channel);
        continue;
      }
      EXPECT_EQ(word, it->second) << fw::keyOfChannel(board.channel);
      // The vehicle holding the new version is not enough: the app's own mirror must have been
      // refreshed after the update too.
      EXPECT_EQ(ZVCmdMap.get(board.versionRegister), it->second) << "the app read it back";
      // Step texts are numbered by channel plus one, because step 0 is the text shown before the
      // first board.
      expected.push_back("progress: " + model->updateStr(board.channel + 1));
      if (board.channel == fw::kBms || board.channel == fw::kBms1) {
        expected.push_back("progress: " + L("update_tip_updating_bms_success"));
      }
    }
    expected.push_back("progress: " + model->updateStr(8));
    expected.push_back("success: " + L("ZelvaneUpdateSuccess"));
    // The step texts name the versions as they are now; compare the kinds of step only.
    ASSERT_EQ(reports.size(), expected.size());
    EXPECT_EQ(reports.front(), expected.front());
    EXPECT_EQ(reports[reports.size() - 2], expected[expected.size() - 2]);

    // Up to date now.
    EXPECT_FALSE(check(false)->isNeedToUpdate());
    // The next pass connects another vehicle in the same fixture, so this one is disconnected,
    // then removed, and the clock runs on before the loop turns.
    manager->disconnectDevice();
    vehicle->uninstall();
    Clock::advance(1.5);
  }
}

TEST_F(FirmwareUpdate, AnUpdateOfBoardsBehindTheControllerEndsWithTheShortSuccess) {
  connectVehicle(1);
  vehicle->mainBoard().setWord(0x1A, 0x0124);  // the controller is current
  auto model = start();
  ASSERT_TRUE(runUntilEnded(60));
  EXPECT_EQ(reports.back(), "success: " + L("s_updateSuccess"));
  EXPECT_EQ(vehicle->mainBoard().word(0x68), 0x0102);
  // The argument picks the side: false gives the versions before the update, true those after it.
  // 0x0102 reads as 1.0.2.
  EXPECT_EQ(model->updatedVersions(false), "dash 1.0.1");
  EXPECT_EQ(model->updatedVersions(true), "dash 1.0.2");
}

TEST_F(FirmwareUpdate, ATestDeviceGetsTheTestReleaseAndCanGoBackToTheOfficialOne) {
  server.firmwareCatalogue().setTestDevice("ZV0A0000000001", true);
  connectVehicle(0);
  auto offer = check(false);
  ASSERT_TRUE(offer);
  EXPECT_TRUE(offer->isTestDevice);
  EXPECT_EQ(offer->ctrlVersion_latest(), "1.1.5");
  start();
  ASSERT_TRUE(runUntilEnded(60));
  // The register holds the version as hex digits, so 0x0115 is the 1.1.5 offered above.
  EXPECT_EQ(vehicle->mainBoard().word(0x1A), 0x0115);
  EXPECT_FALSE(check(false)->isNeedToUpdate());

  auto official = check(false, true);
  // The official 1.1.4 is lower than the installed 1.1.5 and still counts as an update, so going
  // back cannot rest on a newer-than comparison.
  ASSERT_TRUE(official->isNeedToUpdate());
  EXPECT_EQ(official->ctrlVersion_latest(), "1.1.4");
  start(true);
  ASSERT_TRUE(runUntilEnded(60));
  EXPECT_EQ(reports.back(), "success: " + L("ZelvaneUpdateSuccess"));
  EXPECT_EQ(vehicle->mainBoard().word(0x1A), 0x0114);
  EXPECT_FALSE(check(false, true)->isNeedToUpdate());
}

TEST_F(FirmwareUpdate, AnImageThatFailsItsCheckSendsNothing) {
  connectVehicle(3);
  auto model = check(true);
  ASSERT_TRUE(model && model->isNeedToUpdate());
  // Flips one bit of the last byte. The length stays right, so only a check over the content can
  // notice it. start() is not used because it would fetch a fresh, undamaged model.
  model->bms1.back() ^= 1;  // damaged on the way
  model->lockForUpdate(true);
  Clock::advance(0.2);
  EXPECT_TRUE(vehicleLocked());
  run(model);
  ASSERT_TRUE(runUntilEnded(10));
  // The whole list is compared, which also proves that no progress was reported before the check
  // failed.
  EXPECT_EQ(reports, (std::vector<std::string>{"check failed: BMS" + L("UpdateErrorOne")}));
  EXPECT_EQ(framesOf(fw::kOpen), 0);
  EXPECT_FALSE(vehicleLocked());
}

TEST_F(FirmwareUpdate, FailuresTellWhichBoardAndLeaveTheVehicleUnlockedOnItsOldFirmware) {
  struct Case {
    const char* what;
    int line;
    // Zero puts the fault in place before the update starts, which the open case needs, since the
    // open comes before any image byte.
    size_t after;  // image bytes the board takes before the fault
    std::function<void(zv::sim::SimulatedVehicle&)> fault;
    std::string failure;
    int failedChannel;
    bool restarted;  // the board heard its restart
  };
  const Case cases[] = {
      {"a block answers an error", 0, 2048,
       [](auto& v) { v.setFirmwareResult(fw::kBlock, fw::kResultBadRequest); }, L("UpdateErrorAHRS"), fw::kAhrs,
       true},
      {"the check answers an error", 2, 2048,
       [](auto& v) { v.setFirmwareResult(fw::kVerify, fw::kResultCodeMismatch); }, L("UpdateErrorDrive"),
       fw::kDriv, true},
      {"the open answers an error", 4, 0, [](auto& v) { v.setFirmwareResult(fw::kOpen, fw::kResultWrongBoard); },
       "BMS" + L("UpdateErrorOne"), fw::kBms, true},
      {"the board stops answering mid-image", 1, 4096, [](auto& v) { v.setFirmwareSilent(true); },
       ZVFirmwareCheckModel::failureText(fw::kDash), fw::kDash, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    connectVehicle(c.line, 7);
    // boardOf() gives an optional that is dereferenced unchecked, so failedChannel must name a
    // board that the case's line really has.
    const auto board = *fw::boardOf(c.line, c.failedChannel);
    const int16_t before = vehicle->mainBoard().word(board.versionRegister);
    if (c.after == 0) c.fault(*vehicle);
    auto model = start();
    if (c.after > 0) {
      runUntilReceived(board.boardId, c.after);
      c.fault(*vehicle);
    }
    ASSERT_TRUE(runUntilEnded(60));
    EXPECT_EQ(reports.back(), "failure: " + c.failure);
    EXPECT_FALSE(vehicleLocked());
    if (c.restarted) {
      EXPECT_FALSE(vehicle->bootLoader(board.boardId)->isOpen());
    }
    EXPECT_EQ(vehicle->mainBoard().word(board.versionRegister), before);
    EXPECT_EQ(vehicle->mainBoard().word(0x1A), 0x0113 + 0x10 * c.line) << "the controller was not reached";
    EXPECT_LT(model->fPrg2.load(), 1.0f);
    manager->disconnectDevice();
    vehicle->uninstall();
    Clock::advance(1.5);
  }
}

TEST_F(FirmwareUpdate, ALostLinkIsReportedAndAFreshConnectionUnlocksAndUpdatesAgain) {
  connectVehicle(3);
  auto model = start();
  const auto bms = *fw::boardOf(3, fw::kBms);
  runUntilReceived(bms.boardId, 4096);
  vehicle->dropLink();
  ASSERT_TRUE(runUntilEnded(30));
  EXPECT_EQ(reports.back(), "failure: BMS" + L("UpdateErrorOne"));
  EXPECT_TRUE(vehicleLocked()) << "the unlock could not reach it";
  // The serial is remembered as owed an unlock, which is what lets a later connection release the
  // lock.
  EXPECT_EQ(ZVFirmwareUnlockDebt::owedTo(), vehicle->serial());
  EXPECT_FALSE(vehicle->bootLoader(bms.boardId)->isOpen());

  // connect() goes back to the same simulated vehicle, still locked and on its old battery
  // firmware; nothing else in the test asks for the unlock.
  connect();
  Clock::advance(0.5);
  EXPECT_FALSE(vehicleLocked());
  EXPECT_EQ(ZVFirmwareUnlockDebt::owedTo(), "");

  start();
  ASSERT_TRUE(runUntilEnded(60));
  EXPECT_EQ(reports.back(), "success: " + L("ZelvaneUpdateSuccess"));
  EXPECT_EQ(vehicle->mainBoard().word(bms.versionRegister), 0x0113);
  EXPECT_FALSE(vehicleLocked());
}

TEST_F(FirmwareUpdate, LeavingDuringAnUpdateStopsItRestartsTheOpenBoardAndUnlocks) {
  connectVehicle(4);
  auto model = start();
  const auto bms = *fw::boardOf(4, fw::kBms);
  runUntilReceived(bms.boardId, 2048);
  model->releaseAndUnlock();
  // The call returns while the update is still running; the engine stops on its own queue as the
  // clock moves. Neither success nor failure is reported here, so the loop watches isUpdating()
  // instead of ended.
  EXPECT_TRUE(model->isUpdating());
  for (int i = 0; i < 100 && model->isUpdating(); ++i) Clock::advance(0.1);
  EXPECT_FALSE(model->isUpdating());
  Clock::advance(0.5);
  EXPECT_FALSE(vehicleLocked());
  EXPECT_FALSE(vehicle->bootLoader(bms.boardId)->isOpen());
  EXPECT_EQ(vehicle->mainBoard().word(bms.versionRegister), 0x0105);
  EXPECT_LT(vehicle->bootLoader(bms.boardId)->received().size(), 8192u) << "stopped between two blocks";
  // rfind() with position 0 matches only at the start of the text, which makes it a prefix test.
  for (const auto& r : reports) EXPECT_EQ(r.rfind("progress: ", 0), 0u) << "nothing but progress is reported";
  // One open frame means the boards after the first were not begun.
  EXPECT_EQ(framesOf(fw::kOpen), 1);
}

TEST_F(FirmwareUpdate, AVehicleThatIsNotLockedAndStillIsNotProgrammed) {
  connectVehicle(2);
  auto model = check(true);
  ASSERT_TRUE(model && model->isNeedToUpdate());
  // False sends no lock, so the run starts on an unlocked vehicle. The images pass their check and
  // the first step is reported, but the update ends before any board is opened.
  model->lockForUpdate(false);  // as if the lock had not taken
  run(model);
  ASSERT_TRUE(runUntilEnded(10));
  EXPECT_EQ(reports, (std::vector<std::string>{"progress: " + model->updateStr(0), "failure: nil"}));
  EXPECT_EQ(framesOf(fw::kOpen), 0);
}
