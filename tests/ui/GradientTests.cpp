/*
 * Checks a conic gradient, which paints colour stops round a centre, and a progress bar whose fill
 * is a gradient layer. The conic tests paint into small bitmaps at one pixel per point and read
 * single pixels at known angles. The bar tests compare the three gradient locations with a table,
 * then step the test clock to watch the shown progress move towards its target. Both parts include
 * edge input: stops at equal positions, partial sweeps, values out of range and NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CAGradientLayer.h"
#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "ui/ProgressGradientView.h"
#include "ui/ZVConicGradient.h"

namespace {

using std::numbers::pi;

// Reduces the stops to their positions, in stored order, so that a whole sequence can be compared
// at once.
std::vector<double> positions(const ZVConicGradient& g) {
  std::vector<double> out;
  for (const auto& s : g.stops()) out.push_back(s->position());
  return out;
}

}  // namespace

TEST(ConicGradient, StopsStayOrderedByPosition) {
  ZVConicGradient g;
  g.addColor(UIColor::redColor(), 1.0);
  g.addColor(UIColor::greenColor(), 0.0);
  g.addColor(UIColor::blueColor(), 0.5);
  EXPECT_EQ(positions(g), (std::vector<double>{0.0, 0.5, 1.0}));
  // Equal positions keep the order they came in.
  auto second = UIColor::whiteColor();
  g.addColor(second, 0.5);
  EXPECT_EQ(positions(g), (std::vector<double>{0.0, 0.5, 0.5, 1.0}));
  // The newcomer at 0.5 stands at index 2, behind the blue stop that was there first. Matching
  // positions alone could not tell the two apart.
  EXPECT_EQ(g.stops()[2]->color(), second);
}

TEST(ConicGradient, PaintsStopsAtTheirAnglesAndMixesBetweenThem) {
  // Red at 0 (pointing right), blue at 1 (a full turn later), so a quarter
  // turn down (clockwise on screen) shows a quarter of the mix.
  ZVConicGradient g;
  g.addColor(UIColor::colorWithRed(1, 0, 0, 1), 0);
  g.addColor(UIColor::colorWithRed(0, 0, 1, 1), 1);
  g.setCenter(CGPointMake(50, 50));
  g.setRadius(40);
  g.setStartAngle(0);
  g.setEndAngle(2 * pi);
  auto ctx = CGContext::createBitmap(CGSizeMake(100, 100), 1);
  g.drawInContext(ctx.get());
  auto image = ctx->makeImage();

  // Reads the pixel at an angle and distance from the centre (50, 50). Image y grows downwards, so
  // angles turn clockwise just as the sweep does.
  auto at = [&](double angle, double r) {
    return image->pixelAt(static_cast<int>(50 + r * std::cos(angle)), static_cast<int>(50 + r * std::sin(angle)));
  };
  // The fractions stay off 0 and 1, since pure red and pure blue meet on that same ray and a pixel
  // there could show either.
  for (double fraction : {0.02, 0.25, 0.5, 0.75, 0.97}) {
    // At fraction 0.25 this is the pixel (50, 80), straight below the centre, with red 0.75 and
    // blue 0.25. At radius 30 one pixel spans about 0.005 of a turn, well within the 0.03
    // tolerance.
    CGColor c = at(2 * pi * fraction, 30);
    EXPECT_NEAR(c.red, 1 - fraction, 0.03) << fraction;
    EXPECT_NEAR(c.blue, fraction, 0.03) << fraction;
    EXPECT_NEAR(c.alpha, 1, 0.01) << fraction;
  }
  // Nothing beyond the radius.
  EXPECT_EQ(image->pixelAt(99, 50).alpha, 0);

  // The block mixes: one that always answers the upper colour paints the
  // first half of the sweep blue too.
  g.setInterpolater([](const double*, const double* upper, double* out, double) {
    // The block has to fill all four components of the result itself; the last argument, the
    // mixing fraction, is ignored here.
    for (int i = 0; i < 4; ++i) out[i] = upper[i];
  });
  // A fresh bitmap keeps the first painting from showing through in the check.
  auto ctx2 = CGContext::createBitmap(CGSizeMake(100, 100), 1);
  g.drawInContext(ctx2.get());
  // The same pixel was about a quarter blue with the default mix.
  EXPECT_NEAR(ctx2->makeImage()->pixelAt(50, 80).blue, 1, 0.01);
}

TEST(ConicGradient, APartialSweepLeavesTheRestEmpty) {
  ZVConicGradient g;
  // Both stops are the same green, so a pixel can differ just by being painted or left empty.
  g.addColor(UIColor::colorWithRed(0, 1, 0, 1), 0);
  g.addColor(UIColor::colorWithRed(0, 1, 0, 1), 1);
  g.setCenter(CGPointMake(50, 50));
  g.setRadius(40);
  g.setStartAngle(0);
  g.setEndAngle(pi / 2);  // the lower right quarter
  auto ctx = CGContext::createBitmap(CGSizeMake(100, 100), 1);
  g.drawInContext(ctx.get());
  auto image = ctx->makeImage();
  // All three pixels are about 28 from the centre, inside the radius of 40, so the two empty ones
  // are empty because of the sweep and not the radius.
  EXPECT_NEAR(image->pixelAt(70, 70).green, 1, 0.01);
  EXPECT_EQ(image->pixelAt(30, 30).alpha, 0);
  EXPECT_EQ(image->pixelAt(70, 30).alpha, 0);
}

TEST(ProgressGradient, LocationsFollowTheTableAndStayOrderedWithinZeroToOne) {
  auto bar = ProgressGradientView::initWithFrame(CGRectMake(0, 0, 200, 10));
  ASSERT_FALSE(bar->layer()->sublayers().empty());
  // The gradient layer has to be the lowest sublayer.
  EXPECT_EQ(bar->layer()->sublayers()[0], bar->gradientLayer());
  struct Case {
    double x;
    std::array<double, 3> want;
  };
  // The three locations are x - 0.2, x and x + 0.2, each held to 0 to 1, so 0.5 gives 0.3, 0.5,
  // 0.7. A low x is raised to 0 before the offsets: -0.5 gives 0, 0, 0.2 and not three zeros. A
  // high x is not lowered first: 1.3 gives 1, 1, 1, where x held at 1 would give 0.8, 1, 1. NaN
  // counts as 0.
  const Case cases[] = {{0, {0, 0, 0.2}},   {0.5, {0.3, 0.5, 0.7}}, {1, {0.8, 1, 1}},
                        {1.3, {1, 1, 1}},   {-0.5, {0, 0, 0.2}},    {0.1, {0, 0.1, 0.3}},
                        {NAN, {0, 0, 0.2}}, {1e9, {1, 1, 1}},       {-INFINITY, {0, 0, 0.2}}};
  for (const auto& c : cases) {
    bar->setGradientLocations(c.x);
    const auto shown = bar->gradientLayer()->locations();
    ASSERT_EQ(shown.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(bar->gradientLocations()[i], c.want[i], 1e-9) << c.x << " #" << i;
      EXPECT_NEAR(shown[i], c.want[i], 1e-6) << c.x << " #" << i;  // stored as floats
      EXPECT_GE(shown[i], 0);
      EXPECT_LE(shown[i], 1);
      if (i > 0) {
        // Gradient locations must not decrease from one stop to the next; equal ones, as at both
        // ends of the table, are fine.
        EXPECT_LE(shown[i - 1], shown[i]);
      }
    }
  }
}

TEST(ProgressGradient, LocationsChangeWithoutAnImplicitAnimation) {
  auto bar = ProgressGradientView::initWithFrame(CGRectMake(0, 0, 200, 10));
  Clock::advance(1);  // the layer is no longer fresh, so it would animate
  bar->setGradientLocations(0.5);
  EXPECT_TRUE(bar->gradientLayer()->animationKeys().empty());
  // The presentation layer holds what is on screen at this moment. An animation under way would
  // show a middle location short of 0.5 there, even though the layer itself already has the new
  // value.
  auto presented = std::dynamic_pointer_cast<CAGradientLayer>(bar->gradientLayer()->presentationLayer());
  ASSERT_TRUE(presented);
  EXPECT_NEAR(presented->locations()[1], 0.5, 1e-6);
}

TEST(ProgressGradient, ProgressMovesTheFillOverTheAnimationAndTakesTheColours) {
  auto bar = ProgressGradientView::initWithFrame(CGRectMake(0, 0, 200, 10));
  const CGColor teal{0, 119 / 255.0, 153 / 255.0, 1};
  // Using one colour for both ends makes the whole fill plain teal, so the pixel check further
  // down does not depend on where the gradient stops are.
  bar->setProgress(0.5f, teal, teal);
  EXPECT_EQ(bar->gradientLayer()->colors(), (std::vector<CGColor>{teal, teal, teal}));
  // progress() is the target and changes at once, while shownProgress() is what the animation
  // moves.
  EXPECT_FLOAT_EQ(bar->progress(), 0.5f);
  EXPECT_TRUE(bar->isAnimating());
  Clock::advance(ProgressGradientView::kAnimationDuration / 2);
  EXPECT_GT(bar->shownProgress(), 0);
  EXPECT_LT(bar->shownProgress(), 0.5f);
  // One and a half durations have now passed in total, so the end is reached with room to spare.
  Clock::advance(ProgressGradientView::kAnimationDuration);
  EXPECT_FLOAT_EQ(bar->shownProgress(), 0.5f);
  EXPECT_FALSE(bar->isAnimating());

  // The fill covers the left half: teal there, the track beyond.
  auto image = bar->snapshotImage()->CGImage();
  // Half of 200 points is 100, so x = 50 lies in the middle of the fill and x = 150 in the middle
  // of the track; y = 5 is halfway down the bar.
  const double scale = image->width() / 200.0;
  auto px = [&](double x) { return image->pixelAt(static_cast<int>(x * scale), static_cast<int>(5 * scale)); };
  EXPECT_NEAR(px(50).green, 119 / 255.0, 0.02);
  EXPECT_NEAR(px(150).green, 233 / 255.0, 0.02);

  // Out of range holds at the ends; not animated lands at once.
  struct Case {
    float in, want;
  };
  for (const Case& c : {Case{2.5f, 1}, Case{-1, 0}, Case{NAN, 0}, Case{0.25f, 0.25f}}) {
    // Each value is set on the same bar after the one before, so 0.25 coming last also shows that
    // NaN leaves nothing behind.
    bar->setProgress(c.in, false);
    EXPECT_FLOAT_EQ(bar->shownProgress(), c.want) << c.in;
    EXPECT_FALSE(bar->isAnimating());
  }
}

TEST(ProgressGradient, AViewGoneMidAnimationLeavesNoTimerBehind) {
  auto bar = ProgressGradientView::initWithFrame(CGRectMake(0, 0, 200, 10));
  // The view is dropped while its animation is still running. A timer that kept using it would do
  // so during the next clock step, so getting through that step is the whole test.
  bar->setProgress(1.0f, true);
  bar.reset();
  Clock::advance(1);  // nothing fires into a freed view
  SUCCEED();
}
