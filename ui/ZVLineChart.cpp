/*
 * Draws a line chart from two kinds of parts: label subviews for the tick texts, and a grid, axes
 * and data line stroked in drawRect. Both are placed through xTickPosition and yTickPosition,
 * which work from the plot size cached by updateCanvas and from the number of stored labels. So
 * the plot size has to be current before labels are built, and the label strings have to be stored
 * before a tick position is asked for. setYValues records the data's range, which pointForValue
 * maps onto the plot for drawRect.
 */
#include "ui/ZVLineChart.h"

#include <algorithm>
#include <cmath>

#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"

ZVLineChart::ZVLineChart(CGRect frame) : UIView(frame) { setupDefaultValues(); }

void ZVLineChart::setupDefaultValues() {
  setBackgroundColor(UIColor::whiteColor());
  setClipsToBounds(true);
  setUserInteractionEnabled(true);
  axisColor_ = UIColor::colorWithRed(0.4, 0.4, 0.4, 1);
  axisWidth_ = 1;
  xLabelFont_ = yLabelFont_ = UIFont::systemFontOfSize(10);
  xLabelColor_ = yLabelColor_ = UIColor::colorWithRed(0.4, 0.4, 0.4, 1);
  lineColor_ = UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1);
  updateCanvas();
}

// A frame smaller than a margin gives a plot size of 0, not a negative one. With the default
// margins a frame of 330 by 225 gives a plot of 300 by 200.
void ZVLineChart::updateCanvas() {
  const CGSize size = frame().size;
  chartCavanWidth_ = std::max(0.0, size.width - chartMarginLeft_);
  chartCavanHeight_ = std::max(0.0, size.height - chartMarginBottom_);
}

// Refreshes the plot size before rebuilding the labels, as their frames are computed from it. The
// rebuild goes through the one-argument setters, so a width or height passed earlier to the
// two-argument ones gives way to the computed size.
void ZVLineChart::setFrame(CGRect frame) {
  UIView::setFrame(frame);
  updateCanvas();
  // Labels follow the new plot size.
  if (!xLabels_.empty()) setXLabels(std::vector<std::string>(xLabels_));
  if (!yLabels_.empty()) setYLabels(std::vector<std::string>(yLabels_));
  setNeedsDisplay();
}

void ZVLineChart::setAxisColor(const std::shared_ptr<UIColor>& color) {
  axisColor_ = color;
  setNeedsDisplay();
}

void ZVLineChart::setAxisWidth(double width) {
  axisWidth_ = width;
  setNeedsDisplay();
}

void ZVLineChart::setChartMarginLeft(double margin) {
  chartMarginLeft_ = margin;
  updateCanvas();
  setNeedsDisplay();
}

void ZVLineChart::setChartMarginBottom(double margin) {
  chartMarginBottom_ = margin;
  updateCanvas();
  setNeedsDisplay();
}

// The plot is divided by the number of labels, not of gaps, so the last tick stops one slot short
// of the right edge: 5 labels on a plot 300 wide with a left margin of 30 give 30, 90, 150, 210
// and 270.
CGFloat ZVLineChart::xTickPosition(size_t index) const {
  const double slot = xLabels_.empty() ? 0 : chartCavanWidth_ / static_cast<double>(xLabels_.size());
  return chartMarginLeft_ + slot * static_cast<double>(index);
}

// y grows downwards, so index 0 lies on the x axis and higher indices move up: 4 labels on a
// height of 200 give 200, 150, 100 and 50.
CGFloat ZVLineChart::yTickPosition(size_t index) const {
  const double step = yLabels_.empty() ? 0 : chartCavanHeight_ / static_cast<double>(yLabels_.size());
  return chartCavanHeight_ - step * static_cast<double>(index);
}

void ZVLineChart::setXLabels(const std::vector<std::string>& xLabels) {
  const double width = xLabels.empty() ? 0 : chartCavanWidth_ / static_cast<double>(xLabels.size()) + 5;
  setXLabels(xLabels, width);
}

void ZVLineChart::setXLabels(const std::vector<std::string>& xLabels, double withWidth) {
  // The old views leave the screen before the list that tracks them is cleared; otherwise they
  // would stay visible among the new ones.
  for (const auto& label : xChartLabels_) label->removeFromSuperview();
  xChartLabels_.clear();
  // Has to be stored before the loop, since xTickPosition divides by the size of xLabels_.
  xLabels_ = xLabels;
  xLabelWidth_ = withWidth;
  for (size_t i = 0; i < xLabels_.size(); ++i) {
    auto label = std::make_shared<UILabel>(
        CGRectMake(xTickPosition(i) - withWidth / 2, chartCavanHeight_ + 2, withWidth, chartMarginBottom_ - 2));
    label->setText(xLabels_[i]);
    label->setTextAlignment(NSTextAlignmentCenter);
    setCustomStyleForXLabel(label);
    addSubview(label);
    xChartLabels_.push_back(label);
  }
  setNeedsDisplay();
}

void ZVLineChart::setYLabels(const std::vector<std::string>& yLabels) {
  const double height = yLabels.empty() ? 0 : chartCavanHeight_ / static_cast<double>(yLabels.size());
  setYLabels(yLabels, height);
}

void ZVLineChart::setYLabels(const std::vector<std::string>& yLabels, double withHeight) {
  for (const auto& label : yChartLabels_) label->removeFromSuperview();
  yChartLabels_.clear();
  yLabels_ = yLabels;
  yLabelNum_ = static_cast<int64_t>(yLabels_.size());
  yLabelHeight_ = withHeight;
  // The label view is at most 20 high and centred on its tick, while yLabelHeight_ keeps the full
  // requested value.
  const double height = std::min(withHeight, 20.0);
  for (size_t j = 0; j < yLabels_.size(); ++j) {
    auto label = std::make_shared<UILabel>(
        CGRectMake(0, yTickPosition(j) - height / 2, std::max(0.0, chartMarginLeft_ - 4), height));
    label->setText(yLabels_[j]);
    label->setTextAlignment(NSTextAlignmentRight);
    setCustomStyleForYLabel(label);
    addSubview(label);
    yChartLabels_.push_back(label);
  }
  setNeedsDisplay();
}

void ZVLineChart::setYValues(const std::vector<double>& values) {
  yValues_ = values;
  bool any = false;
  for (double v : yValues_) {
    if (!std::isfinite(v)) continue;
    // The first finite value replaces the range left by the previous series, and later ones widen
    // it.
    yValueMax_ = any ? std::max(yValueMax_, v) : v;
    yValueMin_ = any ? std::min(yValueMin_, v) : v;
    any = true;
  }
  if (!any) yValueMax_ = yValueMin_ = 0;
  setNeedsDisplay();
}

void ZVLineChart::setLineColor(const std::shared_ptr<UIColor>& color) {
  lineColor_ = color;
  setNeedsDisplay();
}

std::optional<CGPoint> ZVLineChart::pointForValue(size_t index) const {
  if (index >= yValues_.size() || !std::isfinite(yValues_[index])) return std::nullopt;
  // Across: from the first x label to the last (the whole plot without two).
  const CGFloat left = xLabels_.size() >= 2 ? xTickPosition(0) : chartMarginLeft_;
  const CGFloat right = xLabels_.size() >= 2 ? xTickPosition(xLabels_.size() - 1) : chartMarginLeft_ + chartCavanWidth_;
  const size_t count = yValues_.size();
  // A single value sits at the left end, which also avoids a division by zero. With x labels from
  // 30 to 270, value 1 of 3 lands at 150.
  const CGFloat x = count > 1 ? left + (right - left) * static_cast<double>(index) / static_cast<double>(count - 1) : left;
  // Up: the range from the first y label to the last (the whole plot height without two).
  const CGFloat bottom = yLabels_.size() >= 2 ? yTickPosition(0) : chartCavanHeight_;
  const CGFloat top = yLabels_.size() >= 2 ? yTickPosition(yLabels_.size() - 1) : 0;
  // The default fixed limits are both 0, so this is false until a real range is set.
  const bool fixed = yFixedValueMax_ > yFixedValueMin_;
  const double lo = fixed ? yFixedValueMin_ : yValueMin_, hi = fixed ? yFixedValueMax_ : yValueMax_;
  // A flat series lies halfway up; values outside a fixed range stay on the plot.
  const double t = hi > lo ? std::clamp((yValues_[index] - lo) / (hi - lo), 0.0, 1.0) : 0.5;
  // With y ticks from 200 up to 50, a value of 5 in a range of 0 to 10 gives t = 0.5 and y = 125.
  return CGPoint{x, bottom - (bottom - top) * t};
}

// A null font or colour leaves the label's own setting in place.
void ZVLineChart::setCustomStyleForXLabel(const std::shared_ptr<UILabel>& label) {
  if (xLabelFont_) label->setFont(xLabelFont_);
  if (xLabelColor_) label->setTextColor(xLabelColor_);
}

void ZVLineChart::setCustomStyleForYLabel(const std::shared_ptr<UILabel>& label) {
  if (yLabelFont_) label->setFont(yLabelFont_);
  if (yLabelColor_) label->setTextColor(yLabelColor_);
}

void ZVLineChart::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  const CGFloat left = chartMarginLeft_, bottom = chartCavanHeight_;
  const CGFloat right = left + chartCavanWidth_;
  // Light lines across the plot at the y labels.
  CGContextSetRGBStrokeColor(c, 233 / 255.0, 233 / 255.0, 233 / 255.0, 1);
  CGContextSetLineWidth(c, 0.5);
  // Starts at 1 because tick 0 coincides with the x axis drawn below.
  for (size_t j = 1; j < yLabels_.size(); ++j) {
    CGContextMoveToPoint(c, left, yTickPosition(j));
    CGContextAddLineToPoint(c, right, yTickPosition(j));
  }
  // Stroking empties the current path, so the axes get their own colour and width without
  // repainting these lines.
  CGContextStrokePath(c);
  // Axes with ticks under the x labels.
  CGContextSetStrokeColorWithColor(c, axisColor_ ? axisColor_->CGColor() : kCGColorBlack);
  CGContextSetLineWidth(c, axisWidth_);
  CGContextMoveToPoint(c, left, 0);
  CGContextAddLineToPoint(c, left, bottom);
  CGContextAddLineToPoint(c, right, bottom);
  for (size_t i = 1; i < xLabels_.size(); ++i) {
    CGContextMoveToPoint(c, xTickPosition(i), bottom);
    CGContextAddLineToPoint(c, xTickPosition(i), bottom - 3);
  }
  CGContextStrokePath(c);

  // The data line, broken where a value is missing.
  if (yValues_.empty() || !lineColor_) return;
  CGContextSetStrokeColorWithColor(c, lineColor_->CGColor());
  CGContextSetLineWidth(c, 2);
  CGContextSetLineJoin(c, kCGLineJoinRound);
  CGContextSetLineCap(c, kCGLineCapRound);
  bool drawing = false;
  for (size_t k = 0; k < yValues_.size(); ++k) {
    const auto p = pointForValue(k);
    if (!p) {
      drawing = false;
      continue;
    }
    if (drawing) {
      CGContextAddLineToPoint(c, p->x, p->y);
    } else {
      CGContextMoveToPoint(c, p->x, p->y);
      CGContextAddLineToPoint(c, p->x, p->y);  // a lone value still shows as a dot
    }
    drawing = true;
  }
  CGContextStrokePath(c);
}
