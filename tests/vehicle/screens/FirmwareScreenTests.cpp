// The firmware update screen as the rider meets it: opened from the settings
// menu or the dashboard, against the simulated vehicles and the stand-in
// server, taps through the window, on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/host/DesktopHost.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "tests/app/AppWindowTest.h"
#include "tests/vehicle/screens/FirmwareTestSupport.h"
#include "platform/kits/CheckCodeKit.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/FirmwareBoards.h"
#include "vehicle/screens/ZVFirmwareNotesVC.h"
#include "vehicle/screens/ZVFirmwareUpdateVC.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVMoreVC.h"
#include "vehicle/screens/ZVProgressUpdateView.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace fw = zv::firmware;
using State = ZVFirmwareUpdateVC::State;

namespace {

std::string L(const char* key) { return NSLocalizedString(key); }

// Drives one update through the screen in a fixed order: a vehicle is connected, checks is taken,
// then open(), accept() and finish() follow. Clock::advance moves the virtual clock for timers,
// animations and the link, while waitFor runs the main run loop in real time until a server reply
// has arrived.
class FirmwareScreen : public zv::test::OverDashboardTest {
 public:
  // Each check first reads the boards' versions from the vehicle: one round
  // of reads when every board answers.
  static constexpr double kVersionsRead = 0.2;

  // Opens the screen as the settings menu (or the dashboard) does and waits for the first check.
  std::shared_ptr<ZVFirmwareUpdateVC> open(bool fromMore) {
    // With the menu pushed first, the update screen has ZVMoreVC under it; otherwise it lies
    // directly on the dashboard. Leaving the screen ends in a different place in each case.
    if (fromMore) {
      nav()->pushViewController(std::make_shared<ZVMoreVC>(), false);
      Clock::advance(0.1);
    }
    ZVRobotAdaptor::settingRobot_UpdateVC(nav());
    Clock::advance(0.5);
    auto screen = std::dynamic_pointer_cast<ZVFirmwareUpdateVC>(nav()->topViewController());
    EXPECT_TRUE(screen);
    if (!screen) return screen;
    EXPECT_TRUE(zv::test::waitFor([&] { return screen->state() != State::checking; }));
    Clock::advance(0.3);  // the alert fades in
    return screen;
  }

  // Confirms the offer and waits until the update runs.
  void accept(const std::shared_ptr<ZVFirmwareUpdateVC>& screen) {
    // A failed ASSERT leaves just this helper and the calling test runs on, so callers check the
    // screen's state themselves.
    ASSERT_TRUE(screen->alertView());
    screen->alertView()->tapButtonAtIndex(1);
    Clock::advance(kVersionsRead);
    // The first check is one request and the download is the second, both counted from checks. The
    // versions are read from the vehicle again before the download is asked for, hence the advance
    // above.
    ASSERT_TRUE(zv::test::waitFor([&] { return server.requestCount() >= checks + 2; }));
    // The request count rises before the reply has been parsed. The offer's model has a mask too,
    // so a filled image is what shows that the download is in place.
    ASSERT_TRUE(zv::test::waitFor([&] {
      auto m = screen->versionModel();
      return m && m->firmMask && (!m->ctrl.empty() || !m->bms.empty() || !m->dash.empty() || !m->driv.empty());
    }));
    Clock::advance(0.5);  // status read, lock, the two waits
  }

  // Advances until the update is over (or `seconds` passed).
  void finish(const std::shared_ptr<ZVFirmwareUpdateVC>& screen, double seconds = 120) {
    // Small steps stop the clock soon after the update ends; the half second after that lets the
    // closing alert appear. Running out of time is not reported here, so the caller has to assert
    // the state.
    for (double t = 0; t < seconds && screen->state() == State::updating; t += 0.1) Clock::advance(0.1);
    Clock::advance(0.5);
  }

  std::vector<std::string> alertMessages() {
    std::vector<std::string> out;
    for (const auto& a : UIAlertView::visibleAlerts()) {
      if (a->isVisible()) out.push_back(a->message());
    }
    return out;
  }

  // A tap, and the recognisers settle.
  void tap(const std::shared_ptr<UIView>& view) {
    // The qualified call is needed: this method hides the base class's tap, and a plain call would
    // recurse.
    AppWindowTest::tap(view);
    Clock::advance(0.05);
  }

  // Writes of the lock register 112 the vehicle received, by value.
  int lockWrites(int value) {
    int n = 0;
    for (const auto& f : vehicle->receivedFrames()) {
      // The comparison adds 0 or 1 for each frame. Command 3 on index 112 is the lock write, with
      // 1 to lock and 0 to unlock; the size test comes before the first data byte is read.
      n += f.command == 3 && f.index == 112 && f.data.size() >= 2 && f.data[0] == value;
    }
    return n;
  }

  void shoot(const std::string& name) { zv::saveScreenshot(name, window); }

  // Until the screen's requests (the update record among them) have had their replies.
  void settle(const std::shared_ptr<ZVFirmwareUpdateVC>& screen) {
    // An idle operation queue means no reply is still on its way when the test moves on or ends.
    ASSERT_TRUE(zv::test::waitFor(
        [&] { return screen->request().adaptor()->manager()->operationQueue()->operationCount() == 0; }));
  }

  // The server's request count before the first check; accept() waits for two more than this. Take
  // it again before each new open().
  size_t checks = 0;
  // Held here so that the test can stop the repeating timer, whose block refers to this fixture.
  std::shared_ptr<NSTimer> holdUnlocked;
};

}  // namespace

TEST_F(FirmwareScreen, EveryLineIsOfferedItsFirmwareUpdatesWithTheRingAndReportsTheNewVersions) {
  // With the test-device mark off, this vehicle gets the info item alone on the right of its bar,
  // as the check on the bar items below expects.
  server.firmwareCatalogue().setTestDevice("ZV3A0000000001", false);
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE(line);
    const bool fromMore = line % 2 == 0;
    connectVehicle(line);
    checks = server.requestCount();
    auto screen = open(fromMore);
    ASSERT_TRUE(screen);

    // The offer: the ring's new-firmware picture, the boards in the alert and the rows.
    ASSERT_EQ(screen->state(), State::offering);
    EXPECT_EQ(screen->progressView()->updateImg()->image(), UIImage::imageNamed("ic_update_new"));
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItems(),
              (std::vector<std::shared_ptr<UIBarButtonItem>>{screen->infoItem()}));
    const auto model = screen->versionModel();
    ASSERT_TRUE(model);
    // The alert has to name the version of each board that will be written, not just the first.
    for (int channel : model->plannedChannels()) {
      EXPECT_NE(screen->alertView()->message().find("V" + model->latestVersion(channel)), std::string::npos);
    }
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0),
              static_cast<int64_t>(fw::boardsOfLine(line).size()));
    if (line == 3) shoot("firmware-offer");

    accept(screen);
    ASSERT_EQ(screen->state(), State::updating);
    EXPECT_TRUE(screen->IAPupdateUITimer());
    EXPECT_TRUE(vehicleLocked());
    EXPECT_FALSE(nav()->canDragBack());
    EXPECT_FALSE(screen->leftItem()->isEnabled());
    EXPECT_FALSE(screen->updateButton()->isEnabled() && !screen->updateButton()->isHidden());

    // The ring and the percentage move while the boards take their images.
    const auto planned = model->plannedChannels();
    std::vector<int> percents;
    bool shotHalf = false;
    // 1200 steps of 0.1 are at most 120 virtual seconds. Just the values strictly between 0 and 1
    // are collected; their sorted order below proves that progress does not run backwards from one
    // board to the next.
    for (int i = 0; i < 1200 && screen->state() == State::updating; ++i) {
      Clock::advance(0.1);
      const float p = screen->versionModel()->fPrg2.load();
      if (p > 0 && p < 1) percents.push_back(static_cast<int>(p * 100));
      if (line == 3 && !shotHalf && p >= 0.45f && p < 0.55f) {
        Clock::advance(0.1);  // a tick of the screen's timer
        // Progress has moved on during the extra tick, so it is read again and the ring is
        // compared with this value, not with p. The label cuts off the fraction: 0.507 shows as
        // 50%.
        const float shown = screen->versionModel()->fPrg2.load();
        EXPECT_FLOAT_EQ(static_cast<float>(screen->progressView()->progress()), shown);
        EXPECT_EQ(screen->labVerson()->text(), L("s_progress") + " " + std::to_string(int(shown * 100.0f)) + "%");
        shoot("firmware-progress-half");
        shotHalf = true;
      }
    }
    ASSERT_EQ(screen->state(), State::finished);
    EXPECT_GT(percents.size(), 10u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_FALSE(screen->IAPupdateUITimer()) << "the timer stops on success";
    EXPECT_EQ(screen->labVerson()->text(), L("s_progress") + " 100%");
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{L("ZelvaneUpdateSuccess")}));
    Clock::advance(0.2);  // the unlock on its way
    EXPECT_FALSE(vehicleLocked());
    // The vehicle answers with the new versions: the mirror shows the catalogue's.
    for (int channel : planned) {
      // currentVersion reads the register mirror, so this passes only when the screen has read the
      // versions again after the boards restarted with their new images.
      EXPECT_EQ(ZVFirmwareCheckModel::currentVersion(channel), screen->versionModel()->latestVersion(channel))
          << fw::keyOfChannel(channel);
    }
    ASSERT_TRUE(zv::test::waitFor([&] { return server.lastRequest("Firmware/record").has_value(); }));
    const auto record = server.lastRequest("Firmware/record")->fields();
    // The record carries the versions before and after the update; they must differ, or the old
    // ones were taken too late.
    EXPECT_EQ(record.at("new_version"), screen->versionModel()->updatedVersions(true));
    EXPECT_EQ(record.at("old_version"), screen->versionModel()->updatedVersions(false));
    EXPECT_NE(record.at("new_version"), record.at("old_version"));
    settle(screen);
    if (line == 3) shoot("firmware-success");

    // Leaving the alert leaves the screen: one step back from the menu, to the root from the dashboard.
    screen->alertView()->tapButtonAtIndex(0);
    Clock::advance(1.0);
    if (fromMore) {
      EXPECT_TRUE(std::dynamic_pointer_cast<ZVMoreVC>(nav()->topViewController()));
      nav()->popToRootViewControllerAnimated(false);
    } else {
      EXPECT_EQ(nav()->viewControllers().size(), 1u);
    }
    EXPECT_TRUE(nav()->canDragBack());
    // Without this, the wait for Firmware/record in the next round would be met at once by this
    // line's record.
    server.clearReceivedRequests();
    // The link goes down before the vehicle leaves the radio, and the pause lets the disconnect
    // play out before the next line connects.
    manager->disconnectDevice();
    vehicle->uninstall();
    Clock::advance(1.5);
  }
}

TEST_F(FirmwareScreen, AnUpToDateVehicleShowsItsVersionAndATestDeviceItsTwoBarItems) {
  server.firmwareCatalogue().setTestDevice("ZV2A0000000001", true);
  connectVehicle(2);
  for (const auto& board : fw::boardsOfLine(2)) {
    // Each board gets the version that the catalogue offers a test device: the test release where
    // there is one, otherwise the official one. Nothing then differs, and the check ends in
    // upToDate.
    const auto release = server.firmwareCatalogue().release(2, fw::keyOfChannel(board.channel));
    vehicle->mainBoard().setWord(board.versionRegister, static_cast<int16_t>(release->test ? release->test : release->official));
  }
  auto screen = open(true);
  ASSERT_EQ(screen->state(), State::upToDate);
  EXPECT_EQ(screen->progressView()->updateImg()->image(), UIImage::imageNamed("ic_update_ok"));
  EXPECT_EQ(screen->labVerson()->text(), "V1.3.5\n");
  EXPECT_EQ(screen->labIntro()->text(), L("UpdateFWTip"));
  EXPECT_TRUE(screen->updateButton()->isHidden());
  EXPECT_TRUE(alertMessages().empty());
  EXPECT_EQ(screen->navigationItem()->rightBarButtonItems(),
            (std::vector<std::shared_ptr<UIBarButtonItem>>{screen->infoItem(), screen->backToOfficialItem()}));
  shoot("firmware-up-to-date");

  // Back to the official firmware: the test release's controller goes back to 1.3.4.
  tap(screen->backToOfficialItem()->viewForBar());
  Clock::advance(kVersionsRead);
  ASSERT_TRUE(zv::test::waitFor([&] { return screen->state() == State::offering; }));
  Clock::advance(0.3);
  EXPECT_TRUE(screen->markBackToOfficial());
  EXPECT_NE(screen->alertView()->message().find("V1.3.4"), std::string::npos);
  EXPECT_EQ(server.lastRequest("VersionCheck/check")->field("return_official"), "1");
  // The check for the official firmware has been counted already, so one is taken off: accept()
  // then waits for just one more request, the download.
  checks = server.requestCount() - 1;
  accept(screen);
  EXPECT_EQ(server.lastRequest("VersionCheck/check")->field("download"), "1");
  finish(screen);
  ASSERT_EQ(screen->state(), State::finished);
  // 0x0134 is 1.3.4, below the 1.3.5 the vehicle had: going back writes an older version like any
  // other update.
  EXPECT_EQ(vehicle->mainBoard().word(0x1A), 0x0134);
  settle(screen);
}

// Offline, the check gets no answer: the screen says so instead of an empty
// ring, and its button checks again, which ends in the offer once the server answers.
TEST_F(FirmwareScreen, ACheckWithoutConnectionSaysSoAndChecksAgain) {
  connectVehicle(1, 5);
  // Scripted before the screen opens, so the first check is the one that loses its connection; the
  // later check gets the catalogue's normal reply.
  server.scriptNextReply("VersionCheck/check", zv::sim::ScriptedReply::dropConnection());
  auto screen = open(true);
  ASSERT_EQ(screen->state(), State::unchecked);
  EXPECT_EQ(screen->progressView()->updateImg()->image(), UIImage::imageNamed("ic_update_offline"));
  EXPECT_EQ(screen->labVerson()->text(), L("no_network"));
  EXPECT_EQ(screen->labIntro()->text(), L("UpdateCheckAgainTip"));
  EXPECT_GT(screen->labIntro()->frame().size.height, 0);
  EXPECT_FALSE(screen->updateButton()->isHidden());
  EXPECT_EQ(screen->updateButton()->titleForState(UIControlStateNormal), L("UpdateCheckAgain"));
  EXPECT_TRUE(screen->leftItem()->isEnabled());
  Clock::advance(3);  // the request layer's message goes
  shoot("firmware-offline");

  tap(screen->updateButton());
  Clock::advance(kVersionsRead);
  ASSERT_TRUE(zv::test::waitFor([&] { return screen->state() == State::offering; }));
  Clock::advance(0.3);
  ASSERT_TRUE(screen->alertView());
  // The same button serves both states, so its title has to change back once there is an offer.
  EXPECT_EQ(screen->updateButton()->titleForState(UIControlStateNormal), L("UpdateNow"));
}

TEST_F(FirmwareScreen, AnAlreadyLockedVehicleIsNotLockedAgainAndTheTimerShowsWholePercents) {
  connectVehicle(0);
  ZVRobotAdaptor::lock();
  Clock::advance(0.2);
  // Drops the frame of the lock made above, so lockWrites counts just what the update itself
  // sends.
  vehicle->clearReceivedFrames();
  auto screen = open(false);
  accept(screen);
  EXPECT_EQ(lockWrites(1), 0);
  ASSERT_EQ(screen->state(), State::updating);
  // The text is cut, not rounded: 0.999 gives 99, and 100 appears at 1.0 alone. IAP_UpdateUI is
  // called directly, so no clock step can overwrite the value between setting and reading it.
  for (const auto& [p, text] : std::vector<std::pair<float, std::string>>{{0.999f, "99"}, {1.0f, "100"}, {0.5f, "50"}}) {
    screen->versionModel()->fPrg2 = p;
    screen->IAP_UpdateUI();
    EXPECT_EQ(screen->labVerson()->text(), L("s_progress") + " " + text + "%");
  }
  finish(screen);
  EXPECT_EQ(screen->state(), State::finished);
  // The update ends with an unlock even though the vehicle was locked before it began.
  EXPECT_EQ(lockWrites(0), 1) << "unlocked once, at the end";
  settle(screen);
  // 20 is the height for a short text; 400 characters have to wrap and need more.
  EXPECT_EQ(ZVFirmwareUpdateVC::labHeightWithStr("x"), 20);
  EXPECT_GT(ZVFirmwareUpdateVC::labHeightWithStr(std::string(400, 'x')), 20);
}

TEST_F(FirmwareScreen, FailuresTellTheRiderAndLeaveTheVehicleUnlocked) {
  // The fault is put in after the offer is up and before it is accepted, so the failure falls into
  // the update and not into the check. A null shot takes no screenshot.
  struct Case {
    const char* what;
    int line;
    std::function<void(FirmwareScreen&)> fault;
    std::function<std::vector<std::string>()> alerts;
    const char* shot;
  };
  const Case cases[] = {
      {"a step answers an error", 4,
       [](FirmwareScreen& t) { t.vehicle->setFirmwareResult(fw::kVerify, fw::kResultCodeMismatch); },
       [] { return std::vector<std::string>{"BMS" + L("UpdateErrorOne")}; }, "firmware-failure"},
      {"the vehicle does not stand still", 1,
       [](FirmwareScreen& t) {
         // Someone rides on: the vehicle will not take the lock.
         t.vehicle->setRiding(true);
         // Every 0.01 seconds the lock register and bit 0 of register 178, the lock bit, are
         // cleared again. A lock from the app is thus undone before the screen can find it held,
         // and the update ends with StopFirst.
         t.holdUnlocked = NSTimer::scheduledTimerWithTimeInterval(0.01, true, [&t](NSTimer*) {
           t.vehicle->mainBoard().setWord(112, 0);
           t.vehicle->mainBoard().setWord(178, static_cast<int16_t>(t.vehicle->mainBoard().word(178) & ~1));
         });
       },
       [] { return std::vector<std::string>{L("StopFirst")}; }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    connectVehicle(c.line, 5);
    checks = server.requestCount();
    auto screen = open(true);
    c.fault(*this);
    accept(screen);
    finish(screen);
    // Stopped before the lock is checked below, and before the vehicle it writes to is taken away.
    if (holdUnlocked) holdUnlocked->invalidate();
    ASSERT_EQ(screen->state(), State::failed);
    EXPECT_EQ(alertMessages(), c.alerts()) << "one alert, never an empty one";
    EXPECT_FALSE(screen->IAPupdateUITimer());
    EXPECT_TRUE(screen->leftItem()->isEnabled());
    EXPECT_TRUE(nav()->canDragBack());
    EXPECT_FALSE(screen->updateButton()->isHidden());
    EXPECT_EQ(screen->updateButton()->titleForState(UIControlStateNormal), L("UpdateRetry"));
    EXPECT_FALSE(vehicleLocked());
    if (c.shot) shoot(c.shot);
    screen->alertView()->tapButtonAtIndex(0);
    Clock::advance(0.5);
    tap(screen->leftItem()->customView());
    Clock::advance(1.0);
    // Two controllers are left: the dashboard at the root and the menu above it.
    EXPECT_EQ(nav()->viewControllers().size(), 2u) << "back to the menu";
    nav()->popToRootViewControllerAnimated(false);
    manager->disconnectDevice();
    vehicle->uninstall();
    Clock::advance(1.5);
  }
}

TEST_F(FirmwareScreen, AnImageThatFailsItsCheckIsNeverSent) {
  connectVehicle(3);
  checks = server.requestCount();
  auto screen = open(false);
  // The download comes with a damaged code for the second battery's image.
  auto reply = server.fixtureReply("VersionCheck/check", [&] {
    zv::sim::ReceivedRequest r;
    r.form = {{"wnumber", vehicle->serial()}, {"is_small", "3"}, {"ctrl", "323"}, {"bms", "274"},
              {"bms1", "261"}, {"dash", "257"}, {"download", "1"}};
    return r;
  }());
  nlohmann::json entries = nlohmann::json::parse(CheckCodeKit::decode(reply["data"].get<std::string>()));
  for (auto& e : entries) {
    // Flipping the lowest bit is enough to make the code wrong while it stays a valid number.
    if (e["key"] == "bms1") e["bms1_verify"] = e["bms1_verify"].get<int64_t>() ^ 1;
  }
  // The changed list is check-coded again so that the reply itself still decodes; what fails is
  // the image check of one board.
  reply["data"] = CheckCodeKit::encode(entries.dump(), 2);
  // Scripted after open(), so the first check has had its normal reply and this one goes to the
  // download.
  server.scriptNextReply("VersionCheck/check", zv::sim::ScriptedReply::rawBody(reply.dump(), "application/json"));
  vehicle->clearReceivedFrames();
  accept(screen);
  finish(screen, 10);
  ASSERT_EQ(screen->state(), State::failed);
  EXPECT_EQ(alertMessages(), (std::vector<std::string>{"BMS" + L("UpdateErrorOne")}));
  // One bad image holds back the whole update: no board is opened, not even those whose images are
  // sound.
  for (const auto& f : vehicle->receivedFrames()) EXPECT_NE(f.command, fw::kOpen);
  EXPECT_FALSE(vehicleLocked());
}

TEST_F(FirmwareScreen, WhileUpdatingTheWayBackIsShutAndLeavingAnywayStopsTheUpdateAndUnlocks) {
  connectVehicle(4);
  checks = server.requestCount();
  auto screen = open(true);
  accept(screen);
  // Waits until a fifth of the update is done, so that leaving falls in the middle of a transfer.
  // The step limit of 60 virtual seconds keeps a stalled update from looping forever.
  for (int i = 0; i < 600 && screen->versionModel()->fPrg2.load() < 0.2f; ++i) Clock::advance(0.1);
  // The back item and a swipe do nothing.
  tap(screen->leftItem()->customView());
  // A slow drag from the left edge, 15 moves of 20 points, is the gesture that would pop the
  // screen if canDragBack allowed it.
  window->sendTouch(2, UITouchPhaseBegan, CGPointMake(10, 300));
  for (int x = 20; x <= 300; x += 20) {
    Clock::advance(0.02);
    window->sendTouch(2, UITouchPhaseMoved, CGPointMake(x, 300));
  }
  window->sendTouch(2, UITouchPhaseEnded, CGPointMake(300, 300));
  Clock::advance(1.0);
  ASSERT_EQ(nav()->topViewController(), screen);
  EXPECT_EQ(screen->state(), State::updating);

  // Something else takes the rider away (here: to the first screen).
  nav()->popToRootViewControllerAnimated(true);
  Clock::advance(0.5);
  EXPECT_FALSE(screen->IAPupdateUITimer());
  // The screen's timer stops as it leaves, but the update itself needs a little longer to wind
  // down. The test's own pointer keeps the screen and its model alive to watch that.
  for (int i = 0; i < 100 && screen->versionModel()->isUpdating(); ++i) Clock::advance(0.1);
  EXPECT_FALSE(screen->versionModel()->isUpdating());
  Clock::advance(1.0);
  EXPECT_FALSE(vehicleLocked());
  EXPECT_TRUE(alertMessages().empty()) << "nothing is reported after leaving";
  // No board may be left waiting in its boot loader after an update that was cut off.
  for (const auto& board : fw::boardsOfLine(4)) EXPECT_FALSE(vehicle->bootLoader(board.boardId)->isOpen());
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey("Notification_FirmNewVersion"), nullptr);
}

TEST_F(FirmwareScreen, ALostLinkEndsTheUpdateAndAFreshConnectionUpdatesAgain) {
  connectVehicle(3);
  checks = server.requestCount();
  auto screen = open(true);
  accept(screen);
  for (int i = 0; i < 600 && screen->versionModel()->fPrg2.load() < 0.3f; ++i) Clock::advance(0.1);
  vehicle->dropLink();
  finish(screen, 30);
  ASSERT_EQ(screen->state(), State::failed);
  // Two alerts are up, one from the lost link and one from the failed board. They are looked up
  // one by one because their order does not matter.
  const auto messages = alertMessages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), L("s_ble_disconnected")), messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "BMS" + L("UpdateErrorOne")), messages.end());
  EXPECT_TRUE(vehicleLocked()) << "no link to unlock it with";

  // The disconnect alert's button takes the rider to the first screen.
  for (const auto& a : UIAlertView::visibleAlerts()) {
    if (a->isVisible() && a->message() == L("s_ble_disconnected")) a->tapButtonAtIndex(0);
  }
  Clock::advance(1.0);
  EXPECT_EQ(nav()->viewControllers().size(), 1u);

  // The same simulated vehicle connects again, still locked from the broken update; connectVehicle
  // would make a new one and lose that state.
  connect();
  Clock::advance(0.5);
  EXPECT_FALSE(vehicleLocked()) << "the owed unlock arrives with the new connection";
  checks = server.requestCount();
  auto again = open(true);
  ASSERT_EQ(again->state(), State::offering);
  accept(again);
  finish(again);
  EXPECT_EQ(again->state(), State::finished);
  EXPECT_EQ(vehicle->mainBoard().word(0x66), 0x0113);
  settle(again);
}

TEST_F(FirmwareScreen, TheInfoItemOpensTheReleaseNotesOfTheLine) {
  connectVehicle(1);
  auto screen = open(true);
  // Declining closes the alert but keeps the offer, so the button stays on screen as the way to
  // take it later.
  screen->alertView()->tapButtonAtIndex(0);  // not now
  Clock::advance(0.5);
  EXPECT_EQ(screen->state(), State::offering);
  EXPECT_FALSE(screen->updateButton()->isHidden());
  tap(screen->infoItem()->viewForBar());
  Clock::advance(0.5);
  auto notes = std::dynamic_pointer_cast<ZVFirmwareNotesVC>(nav()->topViewController());
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->address(), server.baseAddress() + "files/firmware_Uvar.html");
  // The page loads over a real connection, so the title is read once loading has ended.
  ASSERT_TRUE(zv::test::waitFor([&] { return !notes->webView()->isLoading(); }));
  Clock::advance(0.1);
  EXPECT_EQ(notes->webView()->stringByEvaluatingJavaScriptFromString("document.title"), "Uvar firmware");
  shoot("firmware-notes");
  nav()->popViewControllerAnimated(false);
  Clock::advance(0.5);
  EXPECT_EQ(nav()->topViewController(), screen);
  EXPECT_EQ(screen->state(), State::offering) << "coming back asks nothing again";

  // The update button offers again.
  tap(screen->updateButton());
  Clock::advance(0.3);
  // Exactly one alert: the declined one is gone and the tap has raised a single new offer.
  EXPECT_EQ(alertMessages().size(), 1u);
}
