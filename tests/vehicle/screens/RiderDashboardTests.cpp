// The dashboard and its speed settings as a rider meets them, over the search
// screen: the lock display ends camera mode, the speed page keeps to the
// vehicle's speed registers, and on a first use a speed row offers the
// beginner tutorial.
#include <gtest/gtest.h>

#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "tests/vehicle/screens/RiderTestSupport.h"
#include "tests/vehicle/screens/SheetMenuSupport.h"
#include "vehicle/screens/ZVBackgroundCameraView.h"
#include "vehicle/screens/ZVNewHandVC.h"
#include "vehicle/screens/ZVProgressView.h"
#include "vehicle/screens/ZVSpeedVC.h"

namespace zv::test {
namespace {

using Row = ZVRobotAdaptor::MoreRow;

class RiderDashboard : public RiderTest {
 protected:
  // Chooses an entry of the sheet on screen.
  void choose(int64_t index) {
    auto cell = sheetEntry(index);
    ASSERT_TRUE(cell) << "no sheet or no entry " << index;
    tap(cell);
    Clock::advance(0.6);
  }
  std::string detail(const std::shared_ptr<ZVSpeedVC>& page, int64_t row) {
    auto cell = page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
    return cell ? cell->detailTextLabel()->text() : "(no cell)";
  }
  // Whether the vehicle was asked for `bytes` bytes from `index`.
  static bool asked(const sim::SimulatedVehicle& vehicle, int index, int bytes) {
    for (const auto& f : vehicle.receivedFrames())
      if (f.command == 1 && f.index == index && !f.data.empty() && f.data[0] == bytes) return true;
    return false;
  }
};

TEST_F(RiderDashboard, TheLockDisplayEndsCameraMode) {
  auto dashboard = rideOn(0);
  ASSERT_TRUE(dashboard);
  settleDashboard();
  tap(dashboard->ShowZVProgressViewNumber());  // the speed digits
  Clock::advance(1.1);
  ASSERT_TRUE(dashboard->is_openCamera());

  tap(dashboard->progressView()->btnLock());
  Clock::advance(0.5);
  ASSERT_TRUE(alertWith(NSLocalizedString("s_lock_ask")));
  tapAlertButton(NSLocalizedString("Sure"));
  Clock::advance(1.5);  // the vehicle locks, the poll reads it
  ASSERT_TRUE(dashboard->is_showLock());
  EXPECT_FALSE(dashboard->is_openCamera());
  EXPECT_TRUE(dashboard->backgroundCamera()->isHidden());
  EXPECT_TRUE(dashboard->progressView()->zvOpenCameraRoundLayer()->isHidden());
  shoot("rider-dashboard-locked");
}

// The normal top speed lives in 0x73 and the limit-mode top speed in 0x74,
// read together; switching limit mode on the dashboard leaves both alone.
TEST_F(RiderDashboard, TheSpeedPageAndTheLimitButtonKeepToTheSpeedRegisters) {
  auto keld = vehicleOfLine(0);
  auto dashboard = rideOn(0);
  ASSERT_TRUE(dashboard);
  settleDashboard();
  keld->clearReceivedFrames();
  openFromMenu(Row::Speed);
  auto page = std::dynamic_pointer_cast<ZVSpeedVC>(top());
  ASSERT_TRUE(page);
  Clock::advance(0.5);
  EXPECT_TRUE(asked(*keld, 0x73, 4));
  EXPECT_EQ(detail(page, ZVSpeedVC::kNormalSpeedRow), "18.0 km/h");

  tapRow(page->tableView(), 0, ZVSpeedVC::kNormalSpeedRow);
  choose(4);  // 11 km/h is the first
  EXPECT_EQ(keld->mainBoard().word(0x73), 15000);
  tapRow(page->tableView(), 0, ZVSpeedVC::kLimitSpeedRow);
  choose(2);  // 4 km/h is the first
  EXPECT_EQ(keld->mainBoard().word(0x74), 6000);
  Clock::advance(0.5);
  EXPECT_EQ(detail(page, ZVSpeedVC::kNormalSpeedRow), "15.0 km/h");
  EXPECT_EQ(detail(page, ZVSpeedVC::kLimitSpeedRow), "6.0 km/h");

  tapBack();  // the menu
  tapBack();  // the dashboard
  ASSERT_EQ(top(), dashboard);
  for (bool on : {true, false}) {
    tap(dashboard->btnLimitSpeed());
    Clock::advance(1.5);
    EXPECT_EQ((keld->mainBoard().unsignedWord(178) >> 3) & 1, on ? 1 : 0);
    EXPECT_EQ(dashboard->lablimitMode()->text(), on ? NSLocalizedString("s_limte_speed") : "");
    EXPECT_EQ(keld->mainBoard().word(0x73), 15000);
    EXPECT_EQ(keld->mainBoard().word(0x74), 6000);
  }
}

// The speed page sits over the menu, the dashboard and the search screen:
// its offer finds the dashboard all the same.
TEST_F(RiderDashboard, OnAFirstUseASpeedRowOffersTheTutorial) {
  auto& main = vehicleOfLine(2)->mainBoard();
  main.setWord(178, static_cast<int16_t>(main.unsignedWord(178) | 1 << 8));
  ASSERT_TRUE(rideOn(2));
  settleDashboard();  // the dashboard's own offer, declined
  openFromMenu(Row::Speed);
  auto page = std::dynamic_pointer_cast<ZVSpeedVC>(top());
  ASSERT_TRUE(page);
  tapRow(page->tableView(), 0, ZVSpeedVC::kNormalSpeedRow);
  ASSERT_TRUE(alertWith(NSLocalizedString("m_TeachTip_speed")));
  EXPECT_FALSE(shownSheet());
  shoot("rider-speed-tutorial-offer");
  tapAlertButton(NSLocalizedString("Sure"));
  Clock::advance(0.6);
  EXPECT_TRUE(std::dynamic_pointer_cast<ZVNewHandVC>(top()));
}

}  // namespace
}  // namespace zv::test
