/*
 * Checks the chart screen in a 320 x 480 window: the segmented control chooses between a 2 km and
 * a 5 km axis, and the ride's speeds are laid out over the chosen span. Touches go through the
 * window, so the control's own handling runs, and the results are read from the chart's labels,
 * values and point positions.
 */
#include <gtest/gtest.h>

#include "AppWindowTest.h"
#include "app/ZVChartLineVC.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/host/DesktopHost.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "ui/ZVLineChart.h"

using ChartScreenTest = zv::test::AppWindowTest;

namespace {
// Label texts in axis order, so one comparison covers their number, order and wording.
std::vector<std::string> texts(const std::shared_ptr<ZVLineChart>& chart) {
  std::vector<std::string> out;
  for (const auto& label : chart->xChartLabels()) out.push_back(label->text());
  return out;
}
}  // namespace

TEST_F(ChartScreenTest, TheSegmentPicksTheSpanOfTheXAxis) {
  UIScreen::mainScreen()->setBoundsAndScale({320, 480}, 2);  // the window's size
  ZVHelper::setRootVC(std::make_shared<UIViewController>());
  auto screen = std::make_shared<ZVChartLineVC>();
  nav()->pushViewController(screen, false);
  Clock::advance(0.5);
  auto chart = screen->lineChart();
  // The second list replaced the first.
  EXPECT_EQ(texts(chart), (std::vector<std::string>{"0", "1", "2", "3", "4", "5km"}));
  // Six x labels plus the y labels account for every subview, so a label left over from an earlier
  // list would show up here.
  EXPECT_EQ(chart->subviews().size(), 6u + chart->yChartLabels().size());
  EXPECT_EQ(screen->segmentedControl()->selectedSegmentIndex(), 1);
  zv::saveScreenshot("chart_screen", window);

  auto control = screen->segmentedControl();
  const CGRect r = control->convertRectToView(control->bounds(), nullptr);
  // A quarter of the way along the control lies in the 2 km segment, while the 5 km one is
  // selected at the start.
  window->sendTouch(1, UITouchPhaseBegan, {r.origin.x + r.size.width / 4, CGRectGetMidY(r)});
  window->sendTouch(1, UITouchPhaseEnded, {r.origin.x + r.size.width / 4, CGRectGetMidY(r)});
  EXPECT_EQ(texts(chart), (std::vector<std::string>{"0", ".4", ".8", "1.2", "1.6", "2km"}));
  EXPECT_EQ(chart->subviews().size(), 6u + chart->yChartLabels().size()) << "the old labels went";
}

TEST_F(ChartScreenTest, TheRideFillsTheSpanOnShow) {
  UIScreen::mainScreen()->setBoundsAndScale({320, 480}, 2);
  ZVHelper::setRootVC(std::make_shared<UIViewController>());
  auto screen = std::make_shared<ZVChartLineVC>();
  nav()->pushViewController(screen, false);
  Clock::advance(0.5);
  auto chart = screen->lineChart();
  ASSERT_TRUE(screen->emptyLabel());
  EXPECT_FALSE(screen->emptyLabel()->isHidden()) << "nothing ridden yet";
  EXPECT_TRUE(chart->yValues().empty());

  // 3 km at 100 m: 31 speeds; 5 km shows 51 places, the ride ends at 3 km.
  std::vector<double> ride(31, 18.0);
  // A standing start, which puts the first point on the x axis while the others stay at 18 km/h.
  ride[0] = 0;
  screen->setRideSpeeds(ride);
  EXPECT_TRUE(screen->emptyLabel()->isHidden());
  // One place every 100 m with both ends counted: 5 km / 0.1 km + 1 = 51. Places 31 to 50 lie
  // beyond the ride and have no point.
  ASSERT_EQ(chart->yValues().size(), 51u);
  EXPECT_TRUE(chart->pointForValue(30));
  EXPECT_FALSE(chart->pointForValue(31));
  // On the speed labels: 0 on the x axis, 25 km/h at the top label.
  EXPECT_EQ(chart->pointForValue(0)->y, chart->yTickPosition(0));
  // 18 of 25 km/h is 0.72 of the way up from the lowest tick to the top one; y grows downwards,
  // hence the subtraction.
  EXPECT_NEAR(chart->pointForValue(1)->y, chart->yTickPosition(0) - (chart->yTickPosition(0) - chart->yTickPosition(5)) * 18 / 25, 1e-9);
  EXPECT_NEAR(chart->pointForValue(30)->x, chart->xTickPosition(0) + (chart->xTickPosition(5) - chart->xTickPosition(0)) * 3 / 5,
              1e-9) << "3 km of the 5 under the labels";

  auto control = screen->segmentedControl();
  const CGRect r = control->convertRectToView(control->bounds(), nullptr);
  window->sendTouch(1, UITouchPhaseBegan, {r.origin.x + r.size.width / 4, CGRectGetMidY(r)});
  window->sendTouch(1, UITouchPhaseEnded, {r.origin.x + r.size.width / 4, CGRectGetMidY(r)});
  // The same ride is now cut to 2 km / 0.1 km + 1 = 21 places, so speed 20 falls on the last x
  // label.
  ASSERT_EQ(chart->yValues().size(), 21u) << "2 km";
  EXPECT_TRUE(chart->pointForValue(20));
  EXPECT_NEAR(chart->pointForValue(20)->x, chart->xTickPosition(5), 1e-9);

  // An empty ride clears the values drawn before and brings the empty label back.
  screen->setRideSpeeds({});
  EXPECT_FALSE(screen->emptyLabel()->isHidden());
  EXPECT_TRUE(chart->yValues().empty());
}
