#pragma once

#include <memory>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"

class UILabel;
class UISegmentedControl;
class ZVLineChart;

// A pushed screen with a segmented control over a line chart: the control
// picks the distance the x axis spans (2 km or 5 km). The line is the ride's
// speed in km/h, one value every 100 m from the start; without one the plot
// says there is nothing to show yet.
class ZVChartLineVC : public ZVSecondLevelBaseVC {
 public:
  std::shared_ptr<UISegmentedControl> segmentedControl();
  std::shared_ptr<ZVLineChart> lineChart();

  void viewDidLoad() override;
  void segmentAction(UISegmentedControl* control);

  const std::vector<double>& rideSpeeds() const { return rideSpeeds_; }
  void setRideSpeeds(const std::vector<double>& speeds);
  std::shared_ptr<UILabel> emptyLabel() const { return emptyLabel_; }

  static constexpr double kSampleKm = 0.1;

 private:
  std::shared_ptr<UISegmentedControl> segmentedControl_;
  std::shared_ptr<ZVLineChart> lineChart_;
  std::shared_ptr<UILabel> emptyLabel_;
  std::vector<double> rideSpeeds_;
  bool twoKm_ = false;

  void showSpan();
};
