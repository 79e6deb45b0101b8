/*
 * Builds line charts and rolling curves at fixed frames and checks the resulting label frames,
 * point coordinates and value ranges against hand-computed numbers. Most tests set labels or
 * values first and then read geometry back straight away, without a layout pass in between. Layout
 * and snapshots come afterwards, to run the drawing code on the same state, including empty and
 * non-finite data. The window comes from the shared fixture, and charts join it where a test needs
 * a view hierarchy or a picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "UiTestSupport.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIColor.h"
#include "ui/ZVCurveView.h"
#include "ui/ZVLineChart.h"

using zv::test::KitWindowTest;
using ChartTest = KitWindowTest;

TEST_F(ChartTest, LineChartPlotAreaAndLabelGeometry) {
  auto chart = std::make_shared<ZVLineChart>(CGRectMake(0, 100, 320, 200));
  EXPECT_EQ(chart->axisWidth(), 1);
  EXPECT_TRUE(chart->clipsToBounds());
  // The frame less the margins (30 left, 25 below).
  EXPECT_EQ(chart->chartCavanWidth(), 290);
  EXPECT_EQ(chart->chartCavanHeight(), 175);

  chart->setXLabels({"0", ".4", ".8", "1.2", "1.6", "2km"});
  // The plot width is shared by the number of labels, not by the gaps between them: 290 / 6 is
  // about 48.33. The last of the six labels is therefore centred at 30 + 5 * 48.33, about 271.67,
  // and not at the right edge of 320. Each label is 5 points wider than its slot, so neighbours
  // overlap slightly.
  const double slot = 290.0 / 6;
  EXPECT_DOUBLE_EQ(chart->xLabelWidth(), slot + 5);
  ASSERT_EQ(chart->xChartLabels().size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const CGRect f = chart->xChartLabels()[i]->frame();
    EXPECT_NEAR(CGRectGetMidX(f), 30 + slot * static_cast<double>(i), 1e-9) << i;  // under tick i
    // Labels start 2 points below the plot's bottom at 175 and are 23 high, so they end exactly at
    // the frame's height of 200.
    EXPECT_EQ(f.origin.y, 177);
    EXPECT_EQ(f.size.height, 23);
  }
  EXPECT_EQ(chart->xChartLabels()[5]->text(), "2km");

  chart->setYLabels({"0", "10", "20", "30", "40"});
  ASSERT_EQ(chart->yChartLabels().size(), 5u);
  EXPECT_EQ(chart->yLabelNum(), 5);
  // As with the x labels, the height is shared by the count: 175 / 5 = 35. Label 0 is centred on
  // the plot's bottom at 175 and label 4 at 175 - 4 * 35 = 35.
  EXPECT_DOUBLE_EQ(chart->yLabelHeight(), 35);
  for (size_t j = 0; j < 5; ++j) {
    const CGRect f = chart->yChartLabels()[j]->frame();
    EXPECT_NEAR(CGRectGetMidY(f), 175 - 35 * static_cast<double>(j), 1e-9) << j;  // bottom first
    // The label's right edge must stay inside the 30-point left margin, or the text would run into
    // the plot.
    EXPECT_LE(CGRectGetMaxX(f), 30);
  }
}

TEST_F(ChartTest, LineChartLabelsAreReplacedAndAnEmptyListDividesNothing) {
  auto chart = std::make_shared<ZVLineChart>(CGRectMake(0, 0, 320, 200));
  window->addSubview(chart);
  chart->setXLabels({"0", "1", "2"});
  // This is a copy of the list, so the three old labels stay alive after the replacement and can
  // still be asked for their superview.
  const auto old = chart->xChartLabels();
  chart->setXLabels({"0", "1", "2", "3", "4", "5km"});
  for (const auto& label : old) EXPECT_EQ(label->superview(), nullptr) << "old labels leave first";
  // Six means that just the new labels are attached; leftovers would make it nine.
  EXPECT_EQ(chart->subviews().size(), 6u);

  // With no labels the slot size would be a division by zero, so both sizes are expected to be
  // plain 0, without even the extra 5 points of a label's width.
  chart->setXLabels({});
  chart->setYLabels({});
  EXPECT_TRUE(chart->xChartLabels().empty());
  EXPECT_TRUE(chart->yChartLabels().empty());
  EXPECT_EQ(chart->xLabelWidth(), 0);
  EXPECT_EQ(chart->yLabelHeight(), 0);
  EXPECT_TRUE(chart->subviews().empty());
  window->layoutIfNeeded();
  chart->snapshotImage();  // draws the bare axes

  // A frame smaller than the margins leaves a zero plot, not a negative one.
  auto tiny = std::make_shared<ZVLineChart>(CGRectMake(0, 0, 10, 10));
  // 10 - 30 and 10 - 25 are both negative and are held at 0.
  EXPECT_EQ(tiny->chartCavanWidth(), 0);
  EXPECT_EQ(tiny->chartCavanHeight(), 0);
  tiny->setXLabels({"a"});
  // One label on a zero-wide plot has a slot of 0 / 1 = 0, which leaves just the extra 5 points.
  EXPECT_DOUBLE_EQ(tiny->xLabelWidth(), 5);
}

TEST_F(ChartTest, CurveViewRollsNewestFirstAndKeepsItsLength) {
  auto curve = ZVCurveView::initWithFrame(CGRectMake(0, 100, 300, 120));
  EXPECT_EQ(curve->pointArray().size(), static_cast<size_t>(ZVCurveView::kDefaultPoints));
  curve->setArray({1, 2, 3, 4});
  EXPECT_EQ(curve->dx(), 4);
  curve->setPoint(9);
  // A new value goes in at the front and the last one drops out, so {1, 2, 3, 4} becomes {9, 1, 2,
  // 3} and the length stays 4.
  EXPECT_EQ(curve->pointArray(), (std::vector<double>{9, 1, 2, 3}));
  curve->setPoint(std::nanf(""));  // not a number: drawn as 0
  EXPECT_EQ(curve->pointArray(), (std::vector<double>{0, 9, 1, 2}));

  // Oldest on the left, newest on the right; the range 0..9 fills the height
  // inside the spacing.
  const auto points = curve->arrayOfPoints();
  // The stored order {0, 9, 1, 2} is reversed for drawing, so the points stand for 2, 1, 9, 0 from
  // left to right. The view is 120 high with a spacing of 10 at top and bottom, which leaves 100
  // points for the range; value 2 lands at 10 + 7 * 100 / 9, about 87.8.
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points.front().x, 0);
  EXPECT_EQ(points.back().x, 300 - ZVCurveView::kLabelGutter);  // the labels have the rest
  EXPECT_NEAR(points[0].y, 10 + (9 - 2) * 100.0 / 9, 1e-4);  // value 2
  EXPECT_NEAR(points[2].y, 10, 1e-4);                       // value 9: the top
  EXPECT_NEAR(points[3].y, 110, 1e-4);                      // value 0: the bottom
  EXPECT_EQ(curve->max()->text(), "9.0");
  EXPECT_EQ(curve->min()->text(), "0.0");
  EXPECT_TRUE(curve->zero()->isHidden()) << "zero is the bottom here";
  curve->hideAxis(true);
  EXPECT_TRUE(curve->max()->isHidden() && curve->zero()->isHidden() && curve->min()->isHidden());
  // The points follow the hidden axis at once; no layout pass is needed before they are read.
  EXPECT_EQ(curve->arrayOfPoints().back().x, 300) << "the graph takes the whole width";
  curve->hideAxis(false);
  // Now zero lies strictly between the lowest and highest value, so its label has a place of its
  // own and must show.
  curve->setArray({-2, 4});
  EXPECT_FALSE(curve->zero()->isHidden());
  EXPECT_EQ(curve->min()->text(), "-2.0");
}

TEST_F(ChartTest, CurveViewCopesWithShortAndFlatSeries) {
  auto curve = ZVCurveView::initWithFrame(CGRectMake(0, 100, 300, 120));
  window->addSubview(curve);
  // The lengths run through the awkward cases: no points, one point with neither a gap nor a range
  // to divide by, and a range that crosses zero.
  for (const std::vector<double>& series : {std::vector<double>{}, {5}, {3, 3, 3}, {-2, 4}}) {
    curve->setArray(series);
    curve->setPoint(1);
    const auto points = curve->arrayOfPoints();
    // setPoint shifts the series and does not grow it: {} stays empty, {5} becomes {1}, and {-2,
    // 4} becomes {1, -2}.
    EXPECT_EQ(points.size(), series.size());
    // A division by zero in the x step or the y scale would show up here as NaN or infinity.
    for (const auto& p : points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    curve->setFill(true);
    curve->setCurvedLines(true);
    window->layoutIfNeeded();
    // No pixels are compared; the snapshot makes the filled, curved drawing run for each series
    // length.
    curve->snapshotImage();
  }
}

TEST_F(ChartTest, ChartsOnAPage) {
  window->setBackgroundColor(UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1));
  const CGFloat W = window->bounds().size.width;
  auto chart = std::make_shared<ZVLineChart>(CGRectMake(0, 40, W, 220));
  chart->setXLabels({"0", "1", "2", "3", "4", "5km"});
  chart->setYLabels({"0", "5", "10", "15", "20", "25"});
  window->addSubview(chart);
  auto curve = ZVCurveView::initWithFrame(CGRectMake(0, 300, W, 160));
  std::vector<double> speeds;
  // The two waves keep the series between 12 - 8 - 3 = 1 and 12 + 8 + 3 = 23, so it stays positive
  // while still having both slow and fast swings.
  for (int i = 0; i < 60; ++i) speeds.push_back(12 + 8 * std::sin(i / 6.0) + 3 * std::sin(i / 2.0));
  curve->setArray(speeds);
  curve->setFill(true);
  curve->setCurvedLines(true);
  window->addSubview(curve);
  shoot("charts");
}

TEST_F(ChartTest, LineChartPlotsItsValuesBetweenTheFirstAndLastLabels) {
  auto chart = std::make_shared<ZVLineChart>(CGRectMake(0, 0, 330, 225));  // plot 300 x 200
  chart->setXLabels({"0", "1", "2", "3"});                                 // ticks at 30, 105, 180, 255
  chart->setYLabels({"0", "10", "20", "30", "40"});                        // ticks at 200 up to 40
  // The seven values spread from the first tick to the last, so the step is (255 - 30) / 6 = 37.5.
  // The NaN keeps its slot: index 3 is still at 30 + 3 * 37.5 = 142.5. It takes no part in the
  // minimum and maximum.
  chart->setYValues({0, 20, std::nan(""), 40, 10, 30, 15});
  EXPECT_EQ(chart->yValueMin(), 0);
  EXPECT_EQ(chart->yValueMax(), 40);
  struct Case {
    size_t index;
    std::optional<CGPoint> at;
  };
  // The y values run from 200 at the lowest value to 40 at the highest. Index 6 holds 15 in the
  // range 0 to 40, so it lies at 200 - 160 * 15 / 40 = 140.
  const std::vector<Case> data = {
      {0, CGPoint{30, 200}}, {1, CGPoint{67.5, 120}}, {2, std::nullopt},  // a gap
      {3, CGPoint{142.5, 40}}, {6, CGPoint{255, 140}}, {7, std::nullopt},  // past the end
  };
  for (const auto& c : data) {
    const auto p = chart->pointForValue(c.index);
    // This has to be fatal: the lines below dereference the expected point whenever a real one
    // came back.
    ASSERT_EQ(p.has_value(), c.at.has_value()) << c.index;
    if (p) {
      EXPECT_NEAR(p->x, c.at->x, 1e-9) << c.index;
      EXPECT_NEAR(p->y, c.at->y, 1e-9) << c.index;
    }
  }
  // A fixed range overrides the data's; values beyond it stay on the plot.
  chart->setYFixedValueMin(0);
  chart->setYFixedValueMax(20);
  // Index 4 holds 10, half of the fixed range, so it lies at 200 - 160 / 2 = 120. Index 3 holds
  // 40, twice the fixed maximum, and is held at the top tick.
  EXPECT_NEAR(chart->pointForValue(4)->y, 120, 1e-9);
  EXPECT_NEAR(chart->pointForValue(3)->y, 40, 1e-9);
  // One value, a flat series, nothing finite: no division by zero.
  chart->setYFixedValueMax(0);
  chart->setYValues({7});
  // A single value has no step to the next one and sits on the first tick.
  EXPECT_NEAR(chart->pointForValue(0)->x, 30, 1e-9);
  EXPECT_NEAR(chart->pointForValue(0)->y, 120, 1e-9) << "halfway up";
  chart->setYValues({std::nan(""), INFINITY});
  EXPECT_FALSE(chart->pointForValue(0));
  // With nothing finite in the data the maximum falls back to 0, and the chart is then drawn in
  // that state.
  EXPECT_EQ(chart->yValueMax(), 0);
  window->addSubview(chart);
  window->layoutIfNeeded();
  chart->snapshotImage();
}
