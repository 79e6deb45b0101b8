/*
 * Drives a hue ring picker with simulated touches and checks the picked hue, the delegate's
 * reports and where the indicator ends up. Touches are given in the picker's own coordinates,
 * moved into the window's, and sent through the window so that normal hit testing applies. Hues
 * are fractions of a turn, starting at the right and growing clockwise, and are compared by
 * distance on the circle. Other tests read the ring's colours directly, from a snapshot or from
 * the gradient behind it, to show that the painted hue and the reported hue agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CGImage.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "ui/ZVColorPickerView.h"
#include "ui/ZVHueDonutLayer.h"
#include "ui/ZVPickerIndicator.h"

namespace {

using std::numbers::pi;

// Hues are a circle: 0.999 lies next to 0.
double hueDistance(double a, double b) {
  // Both hues must lie in 0 to 1. For 0.999 and 0 the plain difference is 0.999, and the way round
  // the other side gives 1 - 0.999 = 0.001.
  const double d = std::fabs(a - b);
  return std::min(d, 1 - d);
}

// Keeps the hue of each colour reported, in order, so that tests can count the reports as well as
// look at the last one.
struct Recorder : ZVColorPickerViewDelegate {
  std::vector<double> hues;
  void ZVColorPickerViewDidSelectColor(ZVColorPickerView*, const std::shared_ptr<UIColor>& color) override {
    hues.push_back(ZVColorPickerView::hueOf(color));
  }
};

// A 200-point picker at (20, 40) of a window, insets 10, ring 20 wide: its
// ring runs from radius 70 to 90 round (100, 100) of the picker.
struct PickerTest : testing::Test {
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<ZVColorPickerView> picker = std::make_shared<ZVColorPickerView>(CGRectMake(20, 40, 200, 200));
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

  // The ring's size depends on the insets and the thickness, so both are set before the layout
  // pass that closes the setup; tests can then read frames straight away.
  void SetUp() override {
    picker->setInsets(UIEdgeInsetsMake(10, 10, 10, 10));
    picker->setDonutThickness(20);
    picker->setDelegate(recorder);
    window->addSubview(picker);
    window->makeKeyAndVisible();
    Clock::advance(0.01);
    picker->layoutIfNeeded();
  }
  // The offset must match the picker's origin in the window: its centre (100, 100) becomes (120,
  // 140).
  CGPoint inWindow(CGPoint p) const { return CGPointMake(p.x + 20, p.y + 40); }
  void tap(CGPoint p) {
    window->sendTouch(0, UITouchPhaseBegan, inWindow(p));
    window->sendTouch(0, UITouchPhaseEnded, inWindow(p));
    // Half a second on the test clock lets timed work set off by the touch run before the test
    // looks at the result.
    Clock::advance(0.5);
  }
  // Needs at least one point, since the first and last are read without a check. The finger goes
  // down on the first, moves through the others 0.02 seconds apart, and lifts at the last.
  void drag(const std::vector<CGPoint>& points) {
    window->sendTouch(0, UITouchPhaseBegan, inWindow(points.front()));
    for (size_t i = 1; i < points.size(); ++i) {
      Clock::advance(0.02);
      window->sendTouch(0, UITouchPhaseMoved, inWindow(points[i]));
    }
    window->sendTouch(0, UITouchPhaseEnded, inWindow(points.back()));
    Clock::advance(0.5);
  }
  CGPoint indicator() const { return picker->hueIndicator()->center(); }
};

// A point at a given distance from the picker's centre in the direction of a hue. Because y grows
// downwards, a growing angle turns clockwise: polar(80, 0.25) is (100, 180), straight below the
// centre.
CGPoint polar(double radius, double hue) {
  return CGPointMake(100 + radius * std::cos(2 * pi * hue), 100 + radius * std::sin(2 * pi * hue));
}

}  // namespace

TEST_F(PickerTest, RingFrameAndIndicatorCentres) {
  // Insets of 10 on each side take 200 down to 180, and half of that is the outer radius of 90.
  const CGRect frame = picker->donutFrameForRect(CGRectMake(0, 0, 200, 200));
  EXPECT_EQ(frame, CGRectMake(10, 10, 180, 180));
  EXPECT_EQ(picker->donutLayer()->frame(), frame);
  EXPECT_DOUBLE_EQ(picker->donutLayer()->radius(), 90);

  struct Case {
    double hue;
    CGPoint centre;
  };
  // r = (180 - 20) / 2 - 6 = 74 round (100, 100); hue grows clockwise.
  for (const Case& c : std::vector<Case>{{0, {174, 100}},
                                         {0.25, {100, 174}},
                                         {0.5, {26, 100}},
                                         {0.75, {100, 26}},
                                         {0.125, {100 + 74 * std::sqrt(0.5), 100 + 74 * std::sqrt(0.5)}}}) {
    // For hue 0.125 the angle is 45 degrees, so both offsets are 74 * 0.7071, about 52.3, which
    // puts the centre near (152.3, 152.3).
    const CGPoint p = picker->indicatorCenterForHue(c.hue);
    EXPECT_NEAR(p.x, c.centre.x, 1e-3) << c.hue;
    EXPECT_NEAR(p.y, c.centre.y, 1e-3) << c.hue;
  }
}

TEST_F(PickerTest, ATouchOnTheRingPicksItsHueAndOffTheRingNothing) {
  struct Case {
    const char* where;
    CGPoint point;
    std::optional<double> hue;
  };
  // Both edges, 70 and 90, count as on the ring. The misses cover each side of it: radius 60 is in
  // the hole, 95 is outside the ring but within the view, and (3, 3) is about 137 from the centre.
  const std::vector<Case> cases = {
      {"right", {185, 100}, 0.0},
      {"bottom", {100, 185}, 0.25},
      {"left", {15, 100}, 0.5},
      {"top", {100, 15}, 0.75},
      {"lower right", polar(80, 0.125), 0.125},
      {"just below red", polar(75, 0.99), 0.99},
      {"inner edge", polar(70, 0.6), 0.6},
      {"outer edge", polar(90, 0.3), 0.3},
      {"centre", {100, 100}, std::nullopt},
      {"in the hole", polar(60, 0.2), std::nullopt},
      {"in the margin", polar(95, 0.0), std::nullopt},
      {"corner", {3, 3}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const auto hue = picker->hueForPoint(c.point);
    // Fatal on a mismatch, because the expected hue is dereferenced below whenever the picker
    // returned one.
    ASSERT_EQ(hue.has_value(), c.hue.has_value());
    if (hue) {
      EXPECT_LT(hueDistance(*hue, *c.hue), 1e-6);
    }

    // Hue 0.4 is none of the table's hues, so a tap that works must move the indicator. Setting it
    // this way must not reach the delegate: the list is cleared before the call and still has to
    // hold exactly one hue after a hit and none after a miss.
    recorder->hues.clear();
    picker->updateCurrentColor(UIColor::colorWithHue(0.4, 1, 1, 1));  // somewhere else first
    const CGPoint before = indicator();
    tap(c.point);
    if (c.hue) {
      ASSERT_EQ(recorder->hues.size(), 1u);
      EXPECT_LT(hueDistance(recorder->hues[0], *c.hue), 1e-3);
      EXPECT_LT(hueDistance(ZVColorPickerView::hueOf(picker->color()), *c.hue), 1e-3);
      // The touch radius does not matter for the indicator: a tap at radius 85 still puts it on
      // its own circle of radius 74.
      const CGPoint expected = picker->indicatorCenterForHue(*c.hue);
      EXPECT_NEAR(indicator().x, expected.x, 0.01);
      EXPECT_NEAR(indicator().y, expected.y, 0.01);
    } else {
      EXPECT_TRUE(recorder->hues.empty());
      EXPECT_EQ(indicator(), before);
    }
  }
}

TEST_F(PickerTest, ADragFollowsTheFingerRoundTheRingButOnlyFromTheRing) {
  drag({polar(80, 0.0), polar(80, 0.05), polar(80, 0.1), polar(80, 0.2)});
  ASSERT_FALSE(recorder->hues.empty());
  EXPECT_LT(hueDistance(recorder->hues.back(), 0.2), 1e-3);
  // Leaving the ring mid-drag keeps steering by the angle.
  recorder->hues.clear();
  // The last point is at radius 40, well inside the hole, where a fresh touch would pick nothing.
  drag({polar(80, 0.5), polar(80, 0.55), polar(40, 0.6)});
  ASSERT_FALSE(recorder->hues.empty());
  EXPECT_LT(hueDistance(recorder->hues.back(), 0.6), 1e-3);
  // A drag that starts in the hole picks nothing.
  recorder->hues.clear();
  // Crossing the ring later does not start a pick. The colour checked below is still the 0.6 left
  // by the drag before, so the order of these drags matters.
  drag({polar(30, 0.0), polar(80, 0.1), polar(80, 0.3)});
  EXPECT_TRUE(recorder->hues.empty());
  EXPECT_LT(hueDistance(ZVColorPickerView::hueOf(picker->color()), 0.6), 1e-3);
}

TEST_F(PickerTest, TheIndicatorSitsOnTheColourItShows) {
  // The indicator would cover the very pixels that are read; with it hidden the snapshot shows the
  // ring itself.
  picker->hueIndicator()->setHidden(true);
  for (double hue : {0.0, 1 / 6.0, 0.33, 0.5, 0.62, 0.9, 0.97}) {
    SCOPED_TRACE(hue);
    auto image = picker->snapshotImage()->CGImage();
    // A snapshot may hold more than one pixel per point, so point coordinates are scaled by the
    // image's width over the picker's 200 points.
    const double scale = image->width() / 200.0;
    const CGPoint p = picker->indicatorCenterForHue(hue);
    const CGColor c = image->pixelAt(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
    auto shown = UIColor::colorWithRed(c.red, c.green, c.blue, 1);
    CGFloat h = 0, s = 0, v = 0, a = 0;
    shown->getHue(&h, &s, &v, &a);
    // The tolerance leaves room for truncating to a whole pixel: at radius 74 one point along the
    // ring is about 1 / (2 * pi * 74) = 0.002 of a turn.
    EXPECT_LT(hueDistance(h, hue), 0.01);
    EXPECT_GT(s, 0.95);
    EXPECT_GT(v, 0.95);
  }
}

TEST_F(PickerTest, SetColorShowsThePureHueOfDarkAndPaleColours) {
  for (auto color : {UIColor::colorWithHue(0.6, 0.3, 0.2, 0.5), UIColor::colorWithHue(0.1, 0.1, 1, 1)}) {
    picker->setColor(color);
    picker->layoutIfNeeded();
    CGFloat h = 0, s = 0, v = 0, a = 0;
    picker->hueIndicator()->fillColor()->getHue(&h, &s, &v, &a);
    EXPECT_NEAR(h, ZVColorPickerView::hueOf(color), 1e-6);
    EXPECT_DOUBLE_EQ(s, 1);
    EXPECT_DOUBLE_EQ(v, 1);
    EXPECT_DOUBLE_EQ(a, 1);
    // The picker hands back the very object it was given, with its saturation, brightness and
    // alpha; just the indicator's fill is the pure hue.
    EXPECT_EQ(picker->color(), color);
    const CGPoint expected = picker->indicatorCenterForHue(h);
    EXPECT_NEAR(indicator().x, expected.x, 0.01);
  }
}

TEST_F(PickerTest, TheRingMixesHueStraightWithoutRunningBack) {
  auto gradient = picker->donutLayer()->conicGradient();
  // Positions close to 1 matter most: red is both hue 0 and hue 1, and a mix that headed for 0
  // there would run back through the whole circle.
  for (double p : {0.02, 0.1, 0.3, 0.45, 0.7, 0.88, 0.95, 0.999}) {
    const CGColor c = gradient->colorAtPosition(p);
    CGFloat h = 0, s = 0, v = 0, a = 0;
    UIColor::colorWithRed(c.red, c.green, c.blue, 1)->getHue(&h, &s, &v, &a);
    EXPECT_LT(hueDistance(h, p), 0.002) << p;
    EXPECT_NEAR(s, 1, 1e-6);
  }
}

TEST_F(PickerTest, ThePickerDoesNotKeepItsDelegate) {
  // The fixture holds the one strong reference the test knows of, so if the picker kept its own,
  // the weak pointer would not expire after the reset.
  std::weak_ptr<Recorder> gone = recorder;
  recorder.reset();
  EXPECT_TRUE(gone.expired());
  tap({185, 100});  // no one to tell; no crash
  EXPECT_LT(hueDistance(ZVColorPickerView::hueOf(picker->color()), 0), 1e-3);
}
