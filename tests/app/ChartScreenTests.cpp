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
  EXPECT_EQ(chart->subviews().size(), 6u + chart->yChartLabels().size());
  EXPECT_EQ(screen->segmentedControl()->selectedSegmentIndex(), 1);
  zv::saveScreenshot("chart_screen", window);

  auto control = screen->segmentedControl();
  const CGRect r = control->convertRectToView(control->bounds(), nullptr);
  window->sendTouch(1, UITouchPhaseBegan, {r.origin.x + r.size.width / 4, CGRectGetMidY(r)});
  window->sendTouch(1, UITouchPhaseEnded, {r.origin.x + r.size.width / 4, CGRectGetMidY(r)});
  EXPECT_EQ(texts(chart), (std::vector<std::string>{"0", ".4", ".8", "1.2", "1.6", "2km"}));
  EXPECT_EQ(chart->subviews().size(), 6u + chart->yChartLabels().size()) << "the old labels went";
}
