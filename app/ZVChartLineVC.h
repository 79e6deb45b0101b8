#pragma once

#include <memory>

#include "app/ZVSecondLevelBaseVC.h"

class UISegmentedControl;
class ZVLineChart;

// A pushed screen with a segmented control over a line chart: the control
// picks the distance the x axis spans (2 km or 5 km).
class ZVChartLineVC : public ZVSecondLevelBaseVC {
 public:
  std::shared_ptr<UISegmentedControl> segmentedControl();
  std::shared_ptr<ZVLineChart> lineChart();

  void viewDidLoad() override;
  void segmentAction(UISegmentedControl* control);

 private:
  std::shared_ptr<UISegmentedControl> segmentedControl_;
  std::shared_ptr<ZVLineChart> lineChart_;
};
