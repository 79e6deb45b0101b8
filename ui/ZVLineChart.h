#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

class UIColor;
class UIFont;
class UILabel;

// A line chart's frame: axes with their labels. The plot area is the frame
// less chartMarginLeft on the left (the y labels) and chartMarginBottom
// below (the x labels). Label i of n sits under the tick at
// chartMarginLeft + i * chartCavanWidth / n; y label j of n beside the line
// j / n of the plot height above the x axis.
class ZVLineChart : public UIView {
 public:
  explicit ZVLineChart(CGRect frame);

  const std::vector<std::string>& xLabels() const { return xLabels_; }
  const std::vector<std::string>& yLabels() const { return yLabels_; }
  const std::vector<std::shared_ptr<UILabel>>& xChartLabels() const { return xChartLabels_; }
  const std::vector<std::shared_ptr<UILabel>>& yChartLabels() const { return yChartLabels_; }

  std::shared_ptr<UIColor> axisColor() const { return axisColor_; }
  void setAxisColor(const std::shared_ptr<UIColor>& color);
  double axisWidth() const { return axisWidth_; }
  void setAxisWidth(double width);
  double chartMarginLeft() const { return chartMarginLeft_; }
  void setChartMarginLeft(double margin);
  double chartMarginBottom() const { return chartMarginBottom_; }
  void setChartMarginBottom(double margin);
  double chartCavanWidth() const { return chartCavanWidth_; }
  double chartCavanHeight() const { return chartCavanHeight_; }
  double xLabelWidth() const { return xLabelWidth_; }
  double yLabelHeight() const { return yLabelHeight_; }
  int64_t yLabelNum() const { return yLabelNum_; }

  std::shared_ptr<UIFont> xLabelFont() const { return xLabelFont_; }
  void setXLabelFont(const std::shared_ptr<UIFont>& font) { xLabelFont_ = font; }
  std::shared_ptr<UIColor> xLabelColor() const { return xLabelColor_; }
  void setXLabelColor(const std::shared_ptr<UIColor>& color) { xLabelColor_ = color; }
  std::shared_ptr<UIFont> yLabelFont() const { return yLabelFont_; }
  void setYLabelFont(const std::shared_ptr<UIFont>& font) { yLabelFont_ = font; }
  std::shared_ptr<UIColor> yLabelColor() const { return yLabelColor_; }
  void setYLabelColor(const std::shared_ptr<UIColor>& color) { yLabelColor_ = color; }

  double yValueMax() const { return yValueMax_; }
  void setYValueMax(double v) { yValueMax_ = v; }  // the data's; setYValues sets both
  double yValueMin() const { return yValueMin_; }
  void setYValueMin(double v) { yValueMin_ = v; }
  double yFixedValueMax() const { return yFixedValueMax_; }
  void setYFixedValueMax(double v) {
    yFixedValueMax_ = v;
    setNeedsDisplay();
  }
  double yFixedValueMin() const { return yFixedValueMin_; }
  void setYFixedValueMin(double v) {
    yFixedValueMin_ = v;
    setNeedsDisplay();
  }

  void setupDefaultValues();
  // Replaces the x labels (the old label views go first); each is
  // chartCavanWidth / n + 5 wide. An empty list leaves no labels.
  void setXLabels(const std::vector<std::string>& xLabels);
  void setXLabels(const std::vector<std::string>& xLabels, double withWidth);
  // Replaces the y labels, bottom first; each is chartCavanHeight / n high.
  void setYLabels(const std::vector<std::string>& yLabels);
  void setYLabels(const std::vector<std::string>& yLabels, double withHeight);
  // The line drawn over the plot: value k of m sits k / (m - 1) of the way
  // from the first x label to the last, and the y range (the fixed one when
  // yFixedValueMax is above yFixedValueMin, else the data's) spans the first
  // to the last y label. A value that is not finite leaves a gap.
  const std::vector<double>& yValues() const { return yValues_; }
  void setYValues(const std::vector<double>& values);
  std::shared_ptr<UIColor> lineColor() const { return lineColor_; }
  void setLineColor(const std::shared_ptr<UIColor>& color);
  // Where value k is drawn, in the view's coordinates (nothing for a gap).
  std::optional<CGPoint> pointForValue(size_t index) const;
  void setCustomStyleForXLabel(const std::shared_ptr<UILabel>& label);
  void setCustomStyleForYLabel(const std::shared_ptr<UILabel>& label);

  // Where the ticks of the axes sit, in the view's coordinates.
  CGFloat xTickPosition(size_t index) const;
  CGFloat yTickPosition(size_t index) const;

  void setFrame(CGRect frame) override;
  void drawRect(CGRect rect) override;

 private:
  void updateCanvas();

  std::vector<double> yValues_;
  std::shared_ptr<UIColor> lineColor_;
  std::vector<std::string> xLabels_;
  std::vector<std::string> yLabels_;
  std::vector<std::shared_ptr<UILabel>> xChartLabels_;
  std::vector<std::shared_ptr<UILabel>> yChartLabels_;
  std::shared_ptr<UIColor> axisColor_;
  double axisWidth_ = 1;
  double chartMarginLeft_ = 30;
  double chartMarginBottom_ = 25;
  double chartCavanWidth_ = 0;
  double chartCavanHeight_ = 0;
  double xLabelWidth_ = 0;
  std::shared_ptr<UIFont> xLabelFont_;
  std::shared_ptr<UIColor> xLabelColor_;
  std::shared_ptr<UIFont> yLabelFont_;
  std::shared_ptr<UIColor> yLabelColor_;
  double yValueMax_ = 0;
  double yValueMin_ = 0;
  double yFixedValueMax_ = 0;
  double yFixedValueMin_ = 0;
  int64_t yLabelNum_ = 0;
  double yLabelHeight_ = 0;
};
