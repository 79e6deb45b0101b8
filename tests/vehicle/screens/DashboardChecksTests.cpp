// The dashboard's start-up checks and prompts, against a simulated vehicle
// and the stand-in server on the virtual clock: what is stored, what is asked
// of the server and which prompt the rider meets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/host/DesktopHost.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "sim/server/ApiServer.h"
#include "sim/server/FirmwareCatalogue.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/app/AppWindowTest.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVFirmwareUpdateVC.h"
#include "vehicle/screens/ZVMainVC+Rules.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVNewHandTessarVC.h"
#include "vehicle/screens/ZVNewHandVC.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace {

using namespace zv::test;

// Stands in for the account library's pairing-code form.
class PairFormStandIn : public UIViewController {};

class DashboardChecks : public AppWindowTest {
 protected:
  void SetUp() override {
    UIScreen::mainScreen()->setBoundsAndScale({320, 480}, 2);
    AppWindowTest::SetUp();
    ZVRegisterVehicleScreens();
    ZVScreenMakers::registerScreen<PairFormStandIn>(ZVScreenKind::PairCodeForm);
    ASSERT_TRUE(server.start());
    zv::setAPIBaseAddress(server.baseAddress());
    ZVHelper::setRootVC(root);
    Clock::advance(0.1);
  }

  void TearDown() override {
    for (auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    AppWindowTest::TearDown();
  }

  // A vehicle of the line connected as the search screen does it; `prepare`
  // sets its registers first.
  void connect(int line, const std::function<void(zv::sim::SimulatedVehicle&)>& prepare = {},
               const std::string& serial = "") {
    zv::sim::VehicleConfig config;
    config.line = line;
    config.number = 5;
    config.serial = serial;
    vehicle = zv::sim::SimulatedVehicle::make(config);
    if (prepare) prepare(*vehicle);
    vehicle->install();
    ASSERT_TRUE(connectListed(*vehicle));
  }

  // The dashboard pushed over the search screen, as after a connection; its
  // information check and the server's replies run to their end.
  void openDashboard(bool removeTip = true) {
    dashboard = std::make_shared<ZVMainVC>();
    if (removeTip) dashboard->RemoveTip();
    nav()->pushViewController(dashboard, false);
    for (int i = 0; i < 60; ++i) Clock::advance(0.1);
    settle();
  }

  // Lets the server's replies arrive (real time) and the clock move on.
  void settle() {
    for (int round = 0; round < 5; ++round) {
      NSRunLoop::mainRunLoop()->runUntil([] { return false; }, 0.05);
      Clock::advance(0.2);
    }
  }

  bool requested(const std::string& action) const { return server.lastRequest(action).has_value(); }

  std::shared_ptr<UIAlertView> topAlert() {
    auto alerts = UIAlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
  }

  // The dashboard's prompt with this text, once those before it are answered
  // (Cancel): the dashboard shows one at a time.
  std::shared_ptr<UIAlertView> promptSaying(const std::string& key) {
    for (int i = 0; i < 5; ++i) {
      auto alert = topAlert();
      if (!alert || alert->message() == NSLocalizedString(key)) return alert;
      press(alert, "Cancel");
    }
    return nullptr;
  }

  // Taps an alert's button by title, and lets what it starts run.
  void press(const std::shared_ptr<UIAlertView>& alert, const std::string& key) {
    ASSERT_TRUE(alert);
    for (int64_t i = 0; i < alert->numberOfButtons(); ++i) {
      if (alert->buttonTitleAtIndex(i) == NSLocalizedString(key)) {
        alert->tapButtonAtIndex(i);
        Clock::advance(0.5);
        return;
      }
    }
    FAIL() << "no button " << key;
  }

  // Firmware on the server no newer than what the vehicle holds.
  void serverFirmwareCurrent(int line) {
    for (const char* key : {"ctrl", "driv", "ahrs", "bms", "bms1", "dash"}) server.firmwareCatalogue().removeRelease(line, key);
  }

  zv::sim::ApiServer server;
  // The search screen's place on the stack, without its radar and searches.
  std::shared_ptr<SearchScreen> root = std::make_shared<SearchScreen>();
  std::shared_ptr<ZVMainVC> dashboard;
  std::shared_ptr<zv::sim::SimulatedVehicle> vehicle;
};

TEST_F(DashboardChecks, StoresTheSerialUploadsMileageAndOffersNewerFirmware) {
  connect(2);
  NSUserDefaults::standardUserDefaults()->setObject("old", zv::dashboard::kSerialNumberKey);
  int marks = 0;
  NSNotificationCenter::defaultCenter()->addObserver(this, zv::dashboard::kFirmNewVersion, [&](const auto&) { ++marks; });
  openDashboard();
  NSNotificationCenter::defaultCenter()->removeObserver(this);
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey(zv::dashboard::kSerialNumberKey), vehicle->serial());
  EXPECT_TRUE(requested("Errorcode/error"));
  EXPECT_TRUE(requested("Errorcode/warning"));
  EXPECT_TRUE(requested("ConnectMedal/areaconnect"));
  EXPECT_TRUE(requested("VersionCheck/check"));
  EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey(zv::dashboard::kFirmNewVersion));
  EXPECT_EQ(marks, 2);  // removed by the search screen's RemoveTip, then set
  auto alert = promptSaying("s_is_up");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), NSLocalizedString("s_is_up"));
  zv::saveScreenshot("dashboard-firmware-offer", window);
  alert->tapButtonAtIndex(1);  // Sure
  EXPECT_TRUE(std::dynamic_pointer_cast<ZVFirmwareUpdateVC>(nav()->topViewController()));
  nav()->popViewControllerAnimated(false);
}

TEST_F(DashboardChecks, LockedVehicleIsToldToUnlockForTheUpdate) {
  connect(2, [](zv::sim::SimulatedVehicle& v) { v.mainBoard().setWord(178, v.mainBoard().word(178) | 1); });
  openDashboard();
  auto alert = promptSaying("s_is_up2");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), NSLocalizedString("s_is_up2"));
}

// Declining the update: an old line-2 controller leaves the dashboard.
TEST_F(DashboardChecks, CancelOnAnOldLineTwoControllerLeavesTheDashboard) {
  for (const auto& [word, leaves] : {std::pair{0x064, true}, std::pair{0x065, false}}) {
    SCOPED_TRACE(word);
    nav()->popToRootViewControllerAnimated(false);
    server.clearReceivedRequests();
    connect(2, [w = word](zv::sim::SimulatedVehicle& v) { v.mainBoard().setWord(26, static_cast<int16_t>(w)); });
    openDashboard();
    ASSERT_EQ(ZVCmdMap[26], word);
    press(promptSaying("s_is_up"), "Cancel");
    EXPECT_EQ(nav()->topViewController() == dashboard, !leaves);
    vehicle->uninstall();
  }
}

TEST_F(DashboardChecks, FirmwareUpToDateChangesNothing) {
  serverFirmwareCurrent(2);
  connect(2);
  for (const bool mark : {false, true}) {
    SCOPED_TRACE(mark);
    nav()->popToRootViewControllerAnimated(false);
    server.clearReceivedRequests();
    if (mark)
      NSUserDefaults::standardUserDefaults()->setBool(true, zv::dashboard::kFirmNewVersion);
    else
      NSUserDefaults::standardUserDefaults()->removeObjectForKey(zv::dashboard::kFirmNewVersion);
    openDashboard(false);
    EXPECT_TRUE(requested("VersionCheck/check"));
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey(zv::dashboard::kFirmNewVersion).is_null() == false, mark);
  }
  // The factory pairing code of line 2 is still the only prompt.
  auto alert = topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), NSLocalizedString("s_conn_tip"));
}

TEST_F(DashboardChecks, PlaceholderSerialStopsEverythingAfterItsAlert) {
  connect(2, {}, zv::dashboard::kPlaceholderSerial);
  NSUserDefaults::standardUserDefaults()->removeObjectForKey(zv::dashboard::kSerialNumberKey);
  openDashboard();
  auto alert = topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), NSLocalizedString("s_tip"));
  EXPECT_EQ(alert->message(), NSLocalizedString("s_snError"));
  EXPECT_EQ(alert->numberOfButtons(), 1);
  zv::saveScreenshot("dashboard-placeholder-serial", window);
  EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey(zv::dashboard::kSerialNumberKey).is_null() == false);
  EXPECT_FALSE(requested("VersionCheck/check"));
  EXPECT_FALSE(requested("ConnectMedal/areaconnect"));
  EXPECT_TRUE(requested("Errorcode/error"));
}

// A first use offers the tutorial of the line instead of the firmware.
TEST_F(DashboardChecks, FirstUseOffersTheTutorialOfTheLine) {
  struct Case {
    int line;
    bool pushes;
  };
  for (const Case c : {Case{2, true}, Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE(c.line);
    nav()->popToRootViewControllerAnimated(false);
    server.clearReceivedRequests();
    connect(c.line, [](zv::sim::SimulatedVehicle& v) { v.mainBoard().setWord(178, v.mainBoard().word(178) | (1 << 8)); });
    openDashboard();
    EXPECT_FALSE(requested("VersionCheck/check"));
    EXPECT_FALSE(requested("ConnectMedal/areaconnect"));
    auto offer = promptSaying("s_teach");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->message(), NSLocalizedString("s_teach"));
    if (c.line == 2) zv::saveScreenshot("dashboard-tutorial-offer", window);
    press(offer, "Sure");
    auto top = nav()->topViewController();
    if (c.line == 2) {
      EXPECT_TRUE(std::dynamic_pointer_cast<ZVNewHandVC>(top));
    } else if (c.line == 3) {
      EXPECT_TRUE(std::dynamic_pointer_cast<ZVNewHandTessarVC>(top));
    }
    if (!c.pushes) {
      EXPECT_EQ(top, dashboard);
    }
    for (auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    vehicle->uninstall();
  }
}

TEST_F(DashboardChecks, SpeedPageAsksWithItsOwnText) {
  serverFirmwareCurrent(4);
  connect(4);
  openDashboard();
  dashboard->ZVNewHandTeachIsFromSpeedSet(true);
  auto alert = promptSaying("m_TeachTip_speed");
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), NSLocalizedString("m_TeachTip_speed"));
  press(alert, "Cancel");
  EXPECT_EQ(nav()->topViewController(), dashboard);
}

// The vehicle's information cannot be read: the rider is told, the
// dashboard stays, and nothing that needs the serial follows.
TEST_F(DashboardChecks, FailedInformationCheckIsToldAndTheDashboardStays) {
  connect(2);
  vehicle->setSilent(true);
  dashboard = std::make_shared<ZVMainVC>();
  nav()->pushViewController(dashboard, false);
  bool told = false;
  for (int i = 0; i < 100 && !told; ++i) {
    Clock::advance(0.1);
    told = ProgressHUDOverlay::kind() == ProgressHUDOverlay::Kind::error &&
           ProgressHUDOverlay::status() == NSLocalizedString("s_infoReadFail");
  }
  EXPECT_TRUE(told);
  zv::saveScreenshot("dashboard-info-check-failed", window);
  settle();
  EXPECT_EQ(nav()->topViewController(), dashboard);
  EXPECT_FALSE(requested("VersionCheck/check"));
}

// The factory pairing code: the invitation leads to the form of the code.
TEST_F(DashboardChecks, FactoryPairCodeInvitesToChangeIt) {
  serverFirmwareCurrent(3);
  connect(3);
  openDashboard();
  auto alert = topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), NSLocalizedString("s_conn_tip"));
  zv::saveScreenshot("dashboard-pair-code-invitation", window);
  press(alert, "Sure");
  auto form = std::dynamic_pointer_cast<PairFormStandIn>(nav()->topViewController());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->navigationItem()->title(), NSLocalizedString("s_changeBLE_name"));
}

// A vehicle on the factory code with newer firmware on the server: the
// invitation and the offer come one after the other, never both at once; the
// offer waits while the rider is in the form the invitation opened.
TEST_F(DashboardChecks, OneAlertAtATimeTheNextWaitsForTheAnswer) {
  connect(3);
  openDashboard();
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(topAlert()->message(), NSLocalizedString("s_conn_tip"));
  EXPECT_EQ(dashboard->waitingPromptCount(), 1u);  // the offer came meanwhile
  press(topAlert(), "Sure");
  ASSERT_TRUE(std::dynamic_pointer_cast<PairFormStandIn>(nav()->topViewController()));
  Clock::advance(2);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());  // not over the form
  nav()->popViewControllerAnimated(false);
  Clock::advance(0.5);
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(topAlert()->message(), NSLocalizedString("s_is_up"));
  EXPECT_EQ(dashboard->waitingPromptCount(), 0u);

  // The vehicle's error while the offer is up waits for it too.
  vehicle->mainBoard().setWord(180, 5);
  Clock::advance(1);
  EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  press(topAlert(), "Cancel");
  Clock::advance(0.5);
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  EXPECT_NE(topAlert()->message(), NSLocalizedString("s_is_up"));
}

// The firmware reply held back until after the request objects are gone: a
// dashboard still up offers the update; one that left meanwhile shows and
// marks nothing, and neither it nor the firmware screen left during its own
// check is kept alive by the request in flight.
TEST_F(DashboardChecks, AReplyAfterTheScreenLeftIsDroppedAndKeepsNothingAlive) {
  connect(3, [](zv::sim::SimulatedVehicle& v) { v.mainBoard().setText(23, "908172", 6); });
  openDashboard();
  const auto asked = server.lastRequest("VersionCheck/check");
  ASSERT_TRUE(asked);
  const std::string offer = server.firmwareCatalogue().reply(*asked).dump();
  press(topAlert(), "Cancel");
  for (const bool leaves : {false, true}) {
    SCOPED_TRACE(leaves);
    nav()->popToRootViewControllerAnimated(false);
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(zv::dashboard::kFirmNewVersion);
    server.clearReceivedRequests();
    server.scriptNextReply("VersionCheck/check", zv::sim::ScriptedReply::halves(offer, "application/json"));
    dashboard = std::make_shared<ZVMainVC>();
    nav()->pushViewController(dashboard, false);
    // The check goes out on the clock; the server sees it in real time.
    bool asked = false;
    for (int i = 0; i < 60 && !asked; ++i) {
      Clock::advance(0.1);
      asked = NSRunLoop::mainRunLoop()->runUntil([&] { return requested("VersionCheck/check"); }, 0.2);
    }
    ASSERT_TRUE(asked);
    std::weak_ptr<ZVMainVC> weak = dashboard;
    if (leaves) {
      nav()->popToRootViewControllerAnimated(false);
      dashboard.reset();
    }
    server.sendNextHalves();
    server.sendNextHalves();
    settle();
    auto alert = topAlert();
    if (leaves) {
      EXPECT_EQ(alert, nullptr);
      EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey(zv::dashboard::kFirmNewVersion));
      EXPECT_TRUE(weak.expired());
    } else {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message(), NSLocalizedString("s_is_up"));
      EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey(zv::dashboard::kFirmNewVersion));
      press(alert, "Sure");
      auto screen = std::dynamic_pointer_cast<ZVFirmwareUpdateVC>(nav()->topViewController());
      ASSERT_TRUE(screen);
      // Its own check is on its way; leaving now lets both go at once.
      std::weak_ptr<ZVFirmwareUpdateVC> weakScreen = screen;
      std::weak_ptr<ZVHttpAdaptor> weakAdaptor = screen->request().adaptor();
      nav()->popViewControllerAnimated(false);
      screen.reset();
      EXPECT_TRUE(weakScreen.expired());
      EXPECT_TRUE(weakAdaptor.expired());
      settle();
    }
  }
}

TEST_F(DashboardChecks, ChangedPairCodeIsNotAskedAgain) {
  serverFirmwareCurrent(3);
  connect(3, [](zv::sim::SimulatedVehicle& v) { v.mainBoard().setText(23, "908172", 6); });
  openDashboard();
  EXPECT_EQ(topAlert(), nullptr);
}

}  // namespace
