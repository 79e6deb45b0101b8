#include "app/ZVChartLineVC.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "ui/ZVLineChart.h"

namespace {
const std::vector<std::string> kTwoKm = {"0", ".4", ".8", "1.2", "1.6", "2km"};
const std::vector<std::string> kFiveKm = {"0", "1", "2", "3", "4", "5km"};
const std::vector<std::string> kSpeeds = {"0", "5", "10", "15", "20", "25"};
}  // namespace

std::shared_ptr<UISegmentedControl> ZVChartLineVC::segmentedControl() {
  if (!segmentedControl_) {
    const CGFloat width = view()->bounds().size.width;
    segmentedControl_ = std::make_shared<UISegmentedControl>(
        std::vector<std::string>{NSLocalizedString("s_chart_2km"), NSLocalizedString("s_chart_5km")});
    segmentedControl_->setFrame(CGRectMake(20, 80, width - 40, 30));
    segmentedControl_->setTintColor(UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1));
    std::weak_ptr<UIViewController> weak = self();
    segmentedControl_->addTarget(this, [weak](UIControl* sender) {
      if (auto me = std::dynamic_pointer_cast<ZVChartLineVC>(weak.lock())) me->segmentAction(static_cast<UISegmentedControl*>(sender));
    }, UIControlEventValueChanged);
  }
  return segmentedControl_;
}

std::shared_ptr<ZVLineChart> ZVChartLineVC::lineChart() {
  if (!lineChart_) {
    const CGFloat width = view()->bounds().size.width;
    lineChart_ = std::make_shared<ZVLineChart>(CGRectMake(0, 130, width, 220));
  }
  return lineChart_;
}

void ZVChartLineVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("s_chart_title"));
  view()->setBackgroundColor(UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1));
  auto chart = lineChart();
  chart->setXLabels(kTwoKm);
  chart->setXLabels(kFiveKm);  // the wider span is the one on show
  chart->setYLabels(kSpeeds);
  view()->addSubview(segmentedControl());
  view()->addSubview(chart);
  segmentedControl()->setSelectedSegmentIndex(1);
}

void ZVChartLineVC::segmentAction(UISegmentedControl* control) {
  if (!control) return;
  lineChart()->setXLabels(control->selectedSegmentIndex() == 0 ? kTwoKm : kFiveKm);
}
