/*
 * Draws a series of values as a line, optionally filled down to zero, with a value axis on the
 * right. The series is stored newest first and turned round in arrayOfPoints, so the newest value
 * ends up at the right edge. calculateHeight derives the range and vertical scale that zeroLine,
 * the points and the labels all share, so it has to run before any of them is used. Changes to the
 * series redraw the graph and refresh the labels, while drawRect works out the scale again for
 * itself.
 */
#include "ui/ZVCurveView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSString.h"
#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"

namespace {

std::shared_ptr<UILabel> axisLabel() {
  auto label = std::make_shared<UILabel>(CGRectZero);
  label->setFont(UIFont::systemFontOfSize(10));
  label->setTextColor(UIColor::colorWithRed(141 / 255.0, 145 / 255.0, 147 / 255.0, 1));
  label->setTextAlignment(NSTextAlignmentRight);
  return label;
}

std::string valueText(double v) { return NSString::stringWithFormat("%.1f", v); }

}  // namespace

// Leaves the view without colours or labels; setupGraph supplies them.
ZVCurveView::ZVCurveView(CGRect frame) : UIView(frame) {}

std::shared_ptr<ZVCurveView> ZVCurveView::initWithFrame(CGRect frame) {
  auto view = std::make_shared<ZVCurveView>(frame);
  view->setupGraph();
  return view;
}

// The labels are made before the series is set, because setting it calls updateLabels, which
// returns early while there are none.
void ZVCurveView::setupGraph() {
  setBackgroundColor(UIColor::whiteColor());
  strokeColor_ = UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1);
  fillColor_ = UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 0.2);
  zeroLineStrokeColor_ = UIColor::colorWithRed(200 / 255.0, 200 / 255.0, 200 / 255.0, 1);
  max_ = axisLabel();
  zero_ = axisLabel();
  min_ = axisLabel();
  addSubview(max_);
  addSubview(zero_);
  addSubview(min_);
  setNumberOfPointsInGraph(kDefaultPoints);
}

// Sets the values back to zero but keeps the length of the series.
void ZVCurveView::resetGraph() { setNumberOfPointsInGraph(static_cast<int>(pointArray_.size())); }

void ZVCurveView::setNumberOfPointsInGraph(int count) {
  pointArray_.assign(static_cast<size_t>(std::max(0, count)), 0.0);
  // dx_ holds the number of values, not a distance; arrayOfPoints turns it into the horizontal
  // step.
  dx_ = static_cast<float>(pointArray_.size());
  setNeedsDisplay();
  updateLabels();
}

void ZVCurveView::setPoint(float point) {
  if (pointArray_.empty()) return;  // the series keeps its length
  // A NaN or infinite value would spoil the scale of the whole graph, so it is stored as 0.
  pointArray_.insert(pointArray_.begin(), std::isfinite(point) ? point : 0.0f);
  pointArray_.pop_back();
  setNeedsDisplay();
  updateLabels();
}

// Expects the newest value first, as the drawing does, and takes on the array's length, unlike
// setPoint.
void ZVCurveView::setArray(const std::vector<double>& array) {
  pointArray_.clear();
  for (double v : array) pointArray_.push_back(std::isfinite(v) ? v : 0.0);
  dx_ = static_cast<float>(pointArray_.size());
  setNeedsDisplay();
  updateLabels();
}

void ZVCurveView::setSpacing(int spacing) {
  // The spacing is the margin kept both above and below the graph; a negative one counts as 0.
  spacing_ = std::max(0, spacing);
  setNeedsDisplay();
}

void ZVCurveView::setFill(bool fill) {
  fillGraph_ = fill;
  setNeedsDisplay();
}

// Null is accepted and draws the line in black, whereas a null zero line colour draws that line
// clear and a null fill colour leaves the fill out.
void ZVCurveView::setStrokeColor(const std::shared_ptr<UIColor>& color) {
  strokeColor_ = color;
  setNeedsDisplay();
}

void ZVCurveView::setZeroLineStrokeColor(const std::shared_ptr<UIColor>& color) {
  zeroLineStrokeColor_ = color;
  setNeedsDisplay();
}

void ZVCurveView::setFillColor(const std::shared_ptr<UIColor>& color) {
  fillColor_ = color;
  setNeedsDisplay();
}

void ZVCurveView::setLineWidth(int width) {
  lineWidth_ = std::max(1, width);
  setNeedsDisplay();
}

void ZVCurveView::setCurvedLines(bool curved) {
  curvedLines_ = curved;
  setNeedsDisplay();
}

void ZVCurveView::hideAxis(bool hide) {
  axisHidden_ = hide;
  updateLabels();
  setNeedsDisplay();
}

CGFloat ZVCurveView::plotWidth() const {
  // With the axis shown, a 320 point wide view leaves 280 for the graph.
  return std::max<CGFloat>(0, bounds().size.width - (axisHidden_ ? 0 : kLabelGutter));
}

void ZVCurveView::calculateHeight() {
  // The range always holds zero, so the zero line is on the graph.
  top_ = 0;
  bottom_ = 0;
  for (double v : pointArray_) {
    top_ = std::max(top_, v);
    bottom_ = std::min(bottom_, v);
  }
  // A series of zeros has no range to divide by, so it is drawn as if the top were 1, with its
  // line along the bottom.
  if (top_ - bottom_ < 1e-9) top_ = bottom_ + 1;
  // At least 1 point, so that a very low view or a large spacing cannot turn the scale zero or
  // negative.
  const CGFloat usable = std::max<CGFloat>(1, bounds().size.height - 2 * spacing_);
  // For values from -1 to 3 in a height of 100 with spacing 10, the scale is 80 / 4 = 20 points
  // per unit. The zero line then lies at 10 + 3 * 20 = 70, and -1 at 90.
  dy_ = static_cast<float>(usable / (top_ - bottom_));
  setZero_ = static_cast<int>(std::lround(zeroLine()));
}

CGFloat ZVCurveView::zeroLine() const { return spacing_ + top_ * dy_; }

std::vector<CGPoint> ZVCurveView::arrayOfPoints() {
  calculateHeight();
  std::vector<CGPoint> points;
  const size_t n = pointArray_.size();
  if (n == 0) return points;
  const CGFloat width = plotWidth();
  // One value spans the whole width; otherwise dx - 1 gaps do.
  const CGFloat step = dx_ > 1 ? width / (dx_ - 1) : 0;
  points.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const double value = pointArray_[n - 1 - i];  // oldest first
    // Five values over a width of 280 sit 70 apart, from 0 to 280. A single value goes to the
    // right edge, where the newest belongs.
    points.push_back({n == 1 ? width : step * static_cast<CGFloat>(i), spacing_ + (top_ - value) * dy_});
  }
  return points;
}

void ZVCurveView::updateLabels() {
  if (!max_) return;
  calculateHeight();
  const CGSize size = bounds().size;
  // The labels start 2 points right of the graph's edge: at 282 in a 320 wide view. Half of h is
  // taken off each y below to centre the text on its line.
  const CGFloat w = kLabelGutter - 4, h = 12, x = size.width - w - 2;
  max_->setText(valueText(top_));
  max_->setFrame(CGRectMake(x, spacing_ - h / 2, w, h));
  zero_->setText(valueText(0));
  zero_->setFrame(CGRectMake(x, zeroLine() - h / 2, w, h));
  min_->setText(valueText(bottom_));
  min_->setFrame(CGRectMake(x, size.height - spacing_ - h / 2, w, h));
  max_->setHidden(axisHidden_);
  min_->setHidden(axisHidden_);
  // Zero gets its own label only between the top and the bottom.
  zero_->setHidden(axisHidden_ || top_ == 0 || bottom_ == 0);
}

void ZVCurveView::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  // Has to come before the zeroLine calls, since it brings top_ and dy_ up to date.
  const auto points = arrayOfPoints();
  const CGFloat width = plotWidth();
  // The zero line.
  CGContextSetStrokeColorWithColor(c, zeroLineStrokeColor_ ? zeroLineStrokeColor_->CGColor() : kCGColorClear);
  CGContextSetLineWidth(c, 1);
  CGContextMoveToPoint(c, 0, zeroLine());
  CGContextAddLineToPoint(c, width, zeroLine());
  // The value axis beside its labels, from the top value to the bottom one.
  if (!axisHidden_) {
    CGContextMoveToPoint(c, width, spacing_);
    CGContextAddLineToPoint(c, width, bounds().size.height - spacing_);
  }
  CGContextStrokePath(c);
  // A single value makes no line, so only the zero line and the axis appear.
  if (points.size() < 2) return;

  // Called once for the fill and once for the stroke, because painting a path uses it up.
  auto addLine = [&] {
    CGContextMoveToPoint(c, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) {
      if (curvedLines_) {
        // A smooth curve: the control points sit halfway between neighbours.
        const CGFloat mx = (points[i - 1].x + points[i].x) / 2;
        // From (0, 50) to (70, 20) the control points are (35, 50) and (35, 20). The curve is
        // level at both values and does not overshoot them.
        CGContextAddCurveToPoint(c, mx, points[i - 1].y, mx, points[i].y, points[i].x, points[i].y);
      } else {
        CGContextAddLineToPoint(c, points[i].x, points[i].y);
      }
    }
  };
  // The fill goes first so that the line is painted on top of it.
  if (fillGraph_ && fillColor_) {
    addLine();
    // Closing along the zero line fills the area between the curve and zero, also where values are
    // negative.
    CGContextAddLineToPoint(c, points.back().x, zeroLine());
    CGContextAddLineToPoint(c, points.front().x, zeroLine());
    CGContextClosePath(c);
    CGContextSetFillColorWithColor(c, fillColor_->CGColor());
    CGContextFillPath(c);
  }
  addLine();
  CGContextSetStrokeColorWithColor(c, strokeColor_ ? strokeColor_->CGColor() : kCGColorBlack);
  CGContextSetLineWidth(c, lineWidth_);
  CGContextSetLineJoin(c, kCGLineJoinRound);
  CGContextSetLineCap(c, kCGLineCapRound);
  CGContextStrokePath(c);
}
