// One vehicle at a time, as a rider meets it: the pairing prompt of one
// vehicle cancelled (which leaves it connected), another chosen from the list
// and ridden, and the first one lost afterwards.
#include <gtest/gtest.h>

#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UILabel.h"
#include "common/ZVLocationManager.h"
#include "tests/vehicle/screens/RiderTestSupport.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace zv::test {
namespace {

using RiderLink = RiderTest;

TEST_F(RiderLink, ChoosingAnotherVehicleEndsTheFirstLinkAndTheFirstOnesLossChangesNothing) {
  auto bexa = vehicleOfLine(2);
  auto pivlo = vehicleOfLine(4);
  searchToTheEnd();
  tapRowOf(bexa);
  ASSERT_TRUE(alertWith(NSLocalizedString("connect_Code")));
  tapAlertButton(NSLocalizedString("Cancel"));
  Clock::advance(1.0);
  ASSERT_TRUE(bexa->isConnected());  // as the cancelled prompt leaves it

  // The Pivlo from the same list: the Bexa's link ends before the Pivlo's
  // comes up, and the connecting HUD stays until it has.
  tap(cellAt(rowOf(pivlo)));
  Clock::advance(0.3);
  EXPECT_FALSE(bexa->isConnected());
  EXPECT_TRUE(ProgressHUDOverlay::isVisible());
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("s_isConnecting"));
  Clock::advance(2.0);
  auto dashboard = std::dynamic_pointer_cast<ZVMainVC>(top());
  ASSERT_TRUE(dashboard);
  settleDashboard();
  EXPECT_TRUE(pivlo->isConnected());
  EXPECT_EQ(ZVRobotAdaptor::robotSerialNumber(), pivlo->serial());

  // The Bexa goes out of range: the Pivlo's ride goes on as before.
  bexa->dropLink();
  bexa->uninstall();
  Clock::advance(2.0);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  EXPECT_TRUE(BLEComunicationManager::sharedManager()->isConnect());
  EXPECT_EQ(top(), dashboard);
  pivlo->clearReceivedFrames();
  Clock::advance(1.0);
  size_t polls = 0;
  for (const auto& f : pivlo->receivedFrames()) polls += f.command == 1 && f.index == 31 ? 1 : 0;
  EXPECT_GE(polls, 8u) << "the dashboard's poll reaches the Pivlo";
  shoot("rider-link-second-vehicle");
}

// The dashboard's search-again button goes back to the list to choose: the
// vehicle ridden is not reconnected by itself, and another one can be taken,
// whose dashboard names the place as the first one did.
TEST_F(RiderLink, SearchAgainListsTheVehiclesWithoutReconnectingTheOneRidden) {
  auto keld = vehicleOfLine(0);
  auto uvar = vehicleOfLine(1);
  ZVLocationManager::sharedManager()->getLocationSuccess({}, {});  // as the app does when it becomes active
  auto dashboard = rideOn(0);
  ASSERT_TRUE(dashboard);
  settleDashboard();
  const std::string place = dashboard->locationName()->text();
  EXPECT_FALSE(place.empty()) << "the dashboard names where the rider is";
  tap(dashboard->btnRsearch());
  Clock::advance(12.0);  // back, the search a second later, to its end
  EXPECT_EQ(top(), screen);
  EXPECT_FALSE(screen->ZVSearchTableView()->isHidden());
  EXPECT_EQ(screen->peripheralArray()->size(), 5u);
  EXPECT_FALSE(keld->isConnected());
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  auto second = rideOn(1);
  ASSERT_TRUE(second);
  EXPECT_TRUE(uvar->isConnected());
  settleDashboard();
  EXPECT_EQ(second->locationName()->text(), place) << "the next dashboard names the place as well";
}

}  // namespace
}  // namespace zv::test
