// From the dashboard's invitation to the real pairing-code form and back to
// the root: the whole path with the app's own screen makers, against a
// simulated vehicle on the factory code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/ZVTextFieldCollectionVC.h"
#include "app/ZVAppScreens.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/security/Keychain.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/server/ApiServer.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/app/AppWindowTest.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVMainVC.h"

namespace {

using namespace zv::test;

class DashboardPairCode : public AppWindowTest {
 protected:
  void SetUp() override {
    UIScreen::mainScreen()->setBoundsAndScale({320, 480}, 2);
    AppWindowTest::SetUp();
    ZVRegisterAppScreens();
    ASSERT_TRUE(server.start());
    zv::setAPIBaseAddress(server.baseAddress());
    ZVHelper::setRootVC(root);
    Clock::advance(0.1);
  }

  void TearDown() override {
    for (auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    if (vehicle) vehicle->uninstall();
    AppWindowTest::TearDown();
  }

  zv::sim::ApiServer server;
  std::shared_ptr<TopScreen> root = std::make_shared<TopScreen>();
  std::shared_ptr<zv::sim::SimulatedVehicle> vehicle;
};

TEST_F(DashboardPairCode, InvitationLeadsToTheFormThatChangesTheCodeAndReturnsToTheRoot) {
  zv::sim::VehicleConfig config;
  config.line = 3;
  config.number = 4;
  const auto connected = installAndConnect(config);
  vehicle = connected.vehicle;
  ASSERT_TRUE(connected.device);
  const std::string codeKey = ZVRobotAdaptor::pairCodeKey(ZVRobotAdaptor::robotSerialNumber());
  zv::Keychain::setString("123456", codeKey);  // as the search screen leaves it

  auto dashboard = ZVScreenMakers::make(ZVScreenKind::Dashboard);
  ASSERT_TRUE(std::dynamic_pointer_cast<ZVMainVC>(dashboard));
  nav()->pushViewController(dashboard, false);
  std::shared_ptr<UIAlertView> invitation;
  for (int i = 0; i < 60 && !invitation; ++i) {
    Clock::advance(0.1);
    for (auto& a : UIAlertView::visibleAlerts())
      if (a->message() == NSLocalizedString("s_conn_tip")) invitation = a;
  }
  ASSERT_TRUE(invitation);
  // The dashboard's firmware check runs meanwhile (the versions read, then
  // the server): its reply, which marks the newer firmware for this Tessar
  // (the offer waits behind the invitation) and takes down whatever HUD is
  // up, comes before the rider turns to the invitation.
  Clock::advance(0.3);
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil(
      [] { return NSUserDefaults::standardUserDefaults()->boolForKey("Notification_FirmNewVersion"); }, 30));
  invitation->tapButtonAtIndex(1);  // Sure
  Clock::advance(0.5);
  for (auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);

  auto form = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(nav()->topViewController());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->type(), ZVTextFieldCollectionVC::kTypeBlePairCode);
  EXPECT_EQ(form->navigationItem()->title(), NSLocalizedString("s_changeBLE_name"));
  tap(form->codeField());
  form->codeField()->insertText("654321");
  tap(form->sureButton());
  for (int i = 0; i < 40 && ProgressHUDOverlay::kind() == ProgressHUDOverlay::Kind::spinner; ++i) Clock::advance(0.1);

  EXPECT_EQ(vehicle->mainBoard().text(23, 6), "654321");
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("lModifyDone"));
  EXPECT_FALSE(zv::Keychain::stringForKey(codeKey).has_value());
  EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->stringForKey("zv_ble_identifier").empty());
  Clock::advance(1.0);
  EXPECT_EQ(nav()->viewControllers().size(), 1u);
  EXPECT_EQ(nav()->topViewController(), root);
}

}  // namespace
