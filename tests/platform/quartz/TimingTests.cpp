// Animation groups, springs, cubic keyframes, a layer's own time, and
// shadows that follow what a layer draws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/quartz/CATransaction.h"
#include "tests/platform/quartz/QuartzTestSupport.h"

namespace {

using namespace zv::test;

std::shared_ptr<CALayer> committed() {
  auto l = CALayer::layer();
  l->setFrame(CGRectMake(0, 0, 10, 10));
  Clock::flush();
  return l;
}

double opacityNow(const std::shared_ptr<CALayer>& l) { return l->presentationLayer()->opacity(); }
double xNow(const std::shared_ptr<CALayer>& l) { return l->presentationLayer()->position().x; }

class Recorder : public CAAnimationDelegate {
 public:
  void animationDidStart(CAAnimation*) override { ++starts; }
  void animationDidStop(CAAnimation*, bool f) override {
    ++stops;
    finished = f;
  }
  int starts = 0, stops = 0;
  bool finished = false;
};

std::shared_ptr<CABasicAnimation> basic(const char* key, CAValue from, CAValue to, double duration = 0,
                                        double begin = 0) {
  auto a = CABasicAnimation::animationWithKeyPath(key);
  a->fromValue = std::move(from);
  a->toValue = std::move(to);
  a->duration = duration;
  a->beginTime = begin;
  return a;
}

TEST(AnimationGroup, ChildrenRunOnTheGroupsTimeAndEndWithIt) {
  auto l = committed();
  auto group = CAAnimationGroup::animation();
  group->duration = 2;
  // Inherits the group's 2 s; the second starts 1 s in and would run 4 s.
  group->animations = {basic("opacity", 0.0, 1.0), basic("position.x", 0.0, 100.0, 4, 1)};
  auto rec = std::make_shared<Recorder>();
  group->delegate = rec;
  l->addAnimation(group, "g");
  group->animations.clear();  // the layer keeps its own copy

  Clock::advance(0.5);
  EXPECT_NEAR(opacityNow(l), 0.25, 1e-6);
  EXPECT_NEAR(xNow(l), 5, 1e-6) << "not begun: the model value";
  Clock::advance(1.0);
  EXPECT_NEAR(opacityNow(l), 0.75, 1e-6);
  EXPECT_NEAR(xNow(l), 12.5, 1e-6);
  EXPECT_EQ(rec->starts, 1);
  Clock::advance(0.6);
  EXPECT_TRUE(l->animationKeys().empty()) << "cut off where the group ends";
  EXPECT_NEAR(opacityNow(l), 1, 1e-6);
  EXPECT_EQ(rec->stops, 1);
  EXPECT_TRUE(rec->finished);
}

TEST(AnimationGroup, GroupTimingReachesItsChildren) {
  auto l = committed();
  auto group = CAAnimationGroup::animation();
  group->duration = 1;
  group->autoreverses = true;
  group->repeatCount = 2;
  group->fillMode = kCAFillModeForwards;
  group->removedOnCompletion = false;
  group->animations = {basic("opacity", 0.0, 1.0)};
  l->addAnimation(group, "g");
  Clock::advance(0.25);
  EXPECT_NEAR(opacityNow(l), 0.25, 1e-6);
  Clock::advance(1.25);  // 1.5: on the way back
  EXPECT_NEAR(opacityNow(l), 0.5, 1e-6);
  Clock::advance(0.75);  // 2.25: second run, forth again
  EXPECT_NEAR(opacityNow(l), 0.25, 1e-6);
  Clock::advance(2.75);  // 5: ended, held at the end of the way back
  EXPECT_NEAR(opacityNow(l), 0, 1e-6);
  EXPECT_EQ(l->animationKeys().size(), 1u);
}

TEST(SpringAnimation, SettlesOnTheTargetAfterOvershooting) {
  auto spring = CASpringAnimation::animationWithKeyPath("position.x");
  spring->mass = 1;
  spring->stiffness = 100;
  spring->damping = 5;  // under-damped: it swings past the target
  spring->fromValue = 0.0;
  spring->toValue = 100.0;
  const double settle = spring->settlingDuration();
  EXPECT_GT(settle, 1);
  EXPECT_LT(settle, 4);
  double peak = 0;
  for (double t = 0; t < settle; t += 0.01) peak = std::max(peak, spring->springProgress(t));
  EXPECT_GT(peak, 1.2) << "overshoots";
  EXPECT_NEAR(spring->springProgress(settle), 1, 1e-3);
  EXPECT_NEAR(spring->springProgress(0), 0, 1e-12);

  // Critically damped and over-damped springs never pass the target.
  for (double damping : {20.0, 60.0}) {
    spring->damping = damping;
    double most = 0;
    for (double t = 0; t < 5; t += 0.01) most = std::max(most, spring->springProgress(t));
    EXPECT_LE(most, 1 + 1e-9) << damping;
  }
  spring->damping = 0;
  EXPECT_TRUE(std::isinf(spring->settlingDuration())) << "undamped never settles";

  // On a layer it runs on the clock with its own duration.
  auto l = committed();
  spring->damping = 5;
  spring->duration = settle;
  l->addAnimation(spring, "x");
  Clock::advance(0.3);
  EXPECT_NEAR(xNow(l), 100 * spring->springProgress(0.3), 1e-6);
}

TEST(KeyframeAnimation, CubicPassesThroughItsValuesSmoothly) {
  auto a = CAKeyframeAnimation::animationWithKeyPath("position.x");
  a->values = {0.0, 10.0, 0.0, 10.0};
  a->calculationMode = kCAAnimationCubic;
  // Through each value at its key time.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a->valueAt(i / 3.0, 0, 0.0).toDouble(), i % 2 ? 10 : 0, 1e-9) << i;
  // Curved, not straight: past the first value the curve keeps rising
  // towards the turn instead of running at a constant slope.
  const double linearMid = 5;
  EXPECT_NE(a->valueAt(1 / 6.0, 0, 0.0).toDouble(), linearMid);
  // No corner at the inner keyframes: the slope is the same on both sides.
  auto slope = [&](double p, double h) { return (a->valueAt(p + h, 0, 0.0).toDouble() - a->valueAt(p, 0, 0.0).toDouble()) / h; };
  EXPECT_NEAR(slope(1 / 3.0 - 1e-6, 1e-7), slope(1 / 3.0 + 1e-6, 1e-7), 1e-2);
  // Tension 1 at a keyframe stops the curve there (flat).
  a->tensionValues = {0, 1, 0, 0};
  EXPECT_NEAR(slope(1 / 3.0 + 1e-6, 1e-7), 0, 1e-2);

  // Cubic paced: even speed along the curve.
  auto paced = CAKeyframeAnimation::animationWithKeyPath("position");
  paced->values = {CGPointMake(0, 0), CGPointMake(100, 0), CGPointMake(100, 100)};
  paced->calculationMode = kCAAnimationCubicPaced;
  std::vector<CGPoint> pts;
  for (int i = 0; i <= 20; ++i) pts.push_back(paced->valueAt(i / 20.0, 0, CGPointMake(0, 0)).toPoint());
  double lo = 1e9, hi = 0;
  for (size_t i = 1; i < pts.size(); ++i) {
    const double d = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  EXPECT_LT(hi / lo, 1.1);
  EXPECT_NEAR(pts.back().y, 100, 1e-6);
}

TEST(LayerTime, SpeedAndTimeOffsetMoveItsAnimationsAndItsSublayers) {
  auto root = committed();
  auto child = CALayer::layer();
  root->addSublayer(child);
  Clock::flush();
  root->setSpeed(2);
  child->addAnimation(basic("opacity", 0.0, 1.0, 1), "fade");
  Clock::advance(0.25);
  EXPECT_NEAR(opacityNow(child), 0.5, 1e-6) << "twice as fast";

  // Paused: held where it is, and no frames are needed meanwhile.
  root->setTimeOffset(root->convertTimeFromLayer(CACurrentMediaTime(), nullptr));
  root->setSpeed(0);
  Clock::advance(5);
  EXPECT_NEAR(opacityNow(child), 0.5, 1e-6);
  EXPECT_FALSE(zv::hasRunningAnimations());

  // Scrubbed by the offset while paused.
  root->setTimeOffset(root->timeOffset() + 0.125);
  EXPECT_NEAR(opacityNow(child), 0.625, 1e-6);

  // Resumed at normal speed from where it stood.
  const NSTimeInterval held = root->timeOffset();
  root->setSpeed(1);
  root->setTimeOffset(0);
  root->setBeginTime(0);
  root->setBeginTime(root->convertTimeFromLayer(CACurrentMediaTime(), nullptr) - held);
  EXPECT_NEAR(opacityNow(child), 0.625, 1e-6);
  Clock::advance(0.125);
  EXPECT_NEAR(opacityNow(child), 0.75, 1e-6);
  Clock::advance(1);
  EXPECT_TRUE(child->animationKeys().empty()) << "ends at its own end";
}

TEST(LayerTime, ConvertTimeBetweenLayers) {
  auto a = CALayer::layer();
  auto b = CALayer::layer();
  a->addSublayer(b);
  a->setBeginTime(10);
  a->setSpeed(2);
  b->setTimeOffset(3);
  const NSTimeInterval t = 20;
  EXPECT_DOUBLE_EQ(a->convertTimeFromLayer(t, nullptr), 20);
  EXPECT_DOUBLE_EQ(b->convertTimeFromLayer(t, nullptr), 23);
  EXPECT_DOUBLE_EQ(b->convertTimeToLayer(23, nullptr), 20);
  EXPECT_DOUBLE_EQ(b->convertTimeFromLayer(20, a.get()), 23);
}

// A layer without background casts the shadow of what it draws: here a
// sublayer's square, not the layer's own (empty) bounds.
TEST(LayerShadow, FollowsTheSublayersWhenTheLayerHasNoShapeOfItsOwn) {
  auto holder = CALayer::layer();
  holder->setFrame(CGRectMake(0, 0, 20, 20));
  holder->setShadowColor(kBlack);
  holder->setShadowOpacity(1);
  holder->setShadowRadius(0);
  holder->setShadowOffset(CGSizeMake(0, 40));
  auto square = CALayer::layer();
  square->setFrame(CGRectMake(40, 0, 20, 20));  // outside the holder's bounds
  square->setBackgroundColor(kRed);
  holder->addSublayer(square);
  auto ctx = whiteCanvas(100, 100);
  holder->renderInContext(ctx.get());
  EXPECT_TRUE(colorNear(pixel(ctx, 50, 10), kRed));
  EXPECT_TRUE(colorNear(pixel(ctx, 50, 50), kBlack)) << "the square's shadow";
  EXPECT_TRUE(colorNear(pixel(ctx, 10, 50), kWhite)) << "nothing under the empty bounds";
  EXPECT_TRUE(colorNear(pixel(ctx, 10, 10), kWhite));
}

TEST(LayerShadow, FollowsAPicturesAlpha) {
  // A picture whose left half is clear: only its right half casts a shadow.
  auto pic = CGContext::createBitmap(CGSizeMake(20, 20), 1);
  CGContextSetFillColorWithColor(pic.get(), kBlue);
  CGContextFillRect(pic.get(), CGRectMake(10, 0, 10, 20));
  auto l = CALayer::layer();
  l->setFrame(CGRectMake(0, 0, 20, 20));
  l->setContents(pic->makeImage());
  l->setShadowOpacity(1);
  l->setShadowRadius(0);
  l->setShadowOffset(CGSizeMake(0, 30));
  auto ctx = whiteCanvas(60, 60);
  l->renderInContext(ctx.get());
  EXPECT_TRUE(colorNear(pixel(ctx, 15, 40), kBlack));
  EXPECT_TRUE(colorNear(pixel(ctx, 5, 40), kWhite));
}

}  // namespace
