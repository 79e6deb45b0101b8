#include "app/ZVChartLineVC.h"

#include <cmath>
#include <limits>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "ui/ZVLineChart.h"

namespace {
const std::vector<std::string> kTwoKm = {"0", ".4", ".8", "1.2", "1.6", "2km"};
const std::vector<std::string> kFiveKm = {"0", "1", "2", "3", "4", "5km"};
const std::vector<std::string> kSpeeds = {"0", "5", "10", "15", "20", "25"};
constexpr double kTopSpeed = 25;  // the last y label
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
  chart->setYFixedValueMin(0);
  chart->setYFixedValueMax(kTopSpeed);
  view()->addSubview(segmentedControl());
  view()->addSubview(chart);
  segmentedControl()->setSelectedSegmentIndex(1);

  const CGRect plot = chart->frame();
  emptyLabel_ = std::make_shared<UILabel>(
      CGRectMake(plot.origin.x + chart->chartMarginLeft(), plot.origin.y, chart->chartCavanWidth(), chart->chartCavanHeight()));
  emptyLabel_->setText(NSLocalizedString("s_chart_no_ride"));
  emptyLabel_->setTextAlignment(NSTextAlignmentCenter);
  emptyLabel_->setFont(UIFont::systemFontOfSize(15));
  emptyLabel_->setTextColor(UIColor::colorWithRed(141 / 255.0, 145 / 255.0, 147 / 255.0, 1));
  emptyLabel_->setUserInteractionEnabled(false);
  view()->addSubview(emptyLabel_);
  showSpan();
}

void ZVChartLineVC::setRideSpeeds(const std::vector<double>& speeds) {
  rideSpeeds_ = speeds;
  if (isViewLoaded()) showSpan();
}

void ZVChartLineVC::showSpan() {
  // One value every 100 m over the span; where the ride ends the line ends.
  const int samples = static_cast<int>(std::lround((twoKm_ ? 2 : 5) / kSampleKm)) + 1;
  std::vector<double> shown(static_cast<size_t>(samples), std::numeric_limits<double>::quiet_NaN());
  bool any = false;
  for (size_t k = 0; k < shown.size() && k < rideSpeeds_.size(); ++k) {
    shown[k] = rideSpeeds_[k];
    any = any || std::isfinite(rideSpeeds_[k]);
  }
  lineChart()->setYValues(any ? shown : std::vector<double>{});
  if (emptyLabel_) emptyLabel_->setHidden(any);
}

void ZVChartLineVC::segmentAction(UISegmentedControl* control) {
  if (!control) return;
  twoKm_ = control->selectedSegmentIndex() == 0;
  lineChart()->setXLabels(twoKm_ ? kTwoKm : kFiveKm);
  showSpan();
}
