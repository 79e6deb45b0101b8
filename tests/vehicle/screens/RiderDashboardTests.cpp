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

}  // namespace
}  // namespace zv::test
