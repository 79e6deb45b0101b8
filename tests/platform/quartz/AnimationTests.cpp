/*
 * Checks layer animation on a clock that the tests step by hand, so that values at exact moments
 * can be compared. The usual course is to make a layer, attach an animation or let a property
 * change start one, advance Clock, then compare the presentation layer with the model. Callbacks
 * arrive on later turns of the run loop, so Clock::flush() or Clock::advance() has to come before
 * a check on them. Small helper classes plug in as layer delegate, animation delegate or
 * self-drawing layer, and some log their calls into vectors that the tests read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CAAnimationContext.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/quartz/CATransaction.h"
#include "tests/platform/quartz/QuartzTestSupport.h"

namespace {

using namespace zv::test;
using std::numbers::pi;

// A layer that has been on screen: made in an earlier turn of the run loop.
template <class T = CALayer>
std::shared_ptr<T> committed() {
  auto l = std::make_shared<T>();
  // The frame is set before the flush, while the layer still counts as new, so this change starts
  // no implicit animation. Property changes after the flush do.
  l->setFrame(CGRectMake(0, 0, 10, 10));
  Clock::flush();
  return l;
}

TEST(CAAnimation, ModelChangesAtOncePresentationMovesOnTheClock) {
  auto l = committed();
  auto a = CABasicAnimation::animationWithKeyPath("position");
  a->fromValue = CGPointMake(0, 0);
  a->toValue = CGPointMake(100, 0);
  a->duration = 1;
  l->addAnimation(a, "move");
  // Sets the model without an implicit animation, which leaves "move" as the sole one on the
  // layer.
  quietly([&] { l->setPosition({100, 0}); });
  EXPECT_EQ(l->position(), CGPointMake(100, 0));
  Clock::advance(0.5);
  EXPECT_NEAR(l->presentationLayer()->position().x, 50, 1e-6);
  EXPECT_EQ(l->position(), CGPointMake(100, 0));
  Clock::advance(0.5);
  // At its full duration the animation is removed and the presentation falls back to the model. It
  // stays at 100 only because the model was set to 100 above.
  EXPECT_TRUE(l->animationKeys().empty());
  EXPECT_EQ(l->presentationLayer()->position(), CGPointMake(100, 0));
  EXPECT_FALSE(zv::hasRunningAnimations());
}

TEST(CAAnimation, ImplicitActionsAndDisabledTransactions) {
  auto l = committed();
  l->setOpacity(0);
  EXPECT_EQ(l->opacity(), 0);
  ASSERT_NE(l->animationForKey("opacity"), nullptr);
  EXPECT_DOUBLE_EQ(l->animationForKey("opacity")->effectiveDuration(), 0.25);
  Clock::advance(0.125);
  const double mid = l->presentationLayer()->opacity();
  // Half of 0.25 s has passed. The wide bounds prove that the value is on its way without fixing
  // the shape of the default curve.
  EXPECT_GT(mid, 0.05);
  EXPECT_LT(mid, 0.95);
  // 0.125 + 0.2 = 0.325 s, past the 0.25 s duration.
  Clock::advance(0.2);
  EXPECT_TRUE(l->animationKeys().empty());

  quietly([&] {
    l->setOpacity(1);
    l->setPosition({40, 40});
  });
  EXPECT_TRUE(l->animationKeys().empty());
  EXPECT_EQ(l->presentationLayer()->opacity(), 1);

  CATransaction::begin();
  // Has to come before the property change, as the implicit animation takes its duration from the
  // transaction open at that moment: 2 s here in place of 0.25.
  CATransaction::setAnimationDuration(2);
  l->setBounds(CGRectMake(0, 0, 50, 50));
  CATransaction::commit();
  EXPECT_DOUBLE_EQ(l->animationForKey("bounds")->effectiveDuration(), 2);

  // A layer made in this turn of the run loop is not yet on screen: no implicit animation.
  auto fresh = CALayer::layer();
  fresh->setOpacity(0.2);
  EXPECT_TRUE(fresh->animationKeys().empty());
  // Nor do custom keys animate by default.
  l->setValue(3.0, "custom");
  EXPECT_EQ(l->animationForKey("custom"), nullptr);
}

class NoActionDelegate : public CALayerDelegate {
 public:
  std::optional<std::shared_ptr<CAAction>> actionForLayer(CALayer*, const std::string& key) override {
    keys.push_back(key);
    // The optional has a value and the pointer in it is null, which the layer takes as "no
    // animation". That is a different answer from an empty optional.
    return std::shared_ptr<CAAction>();
  }
  // Keys in the order the layer asked for them. The test compares the whole list, so a second
  // query for one change would fail it.
  std::vector<std::string> keys;
};

TEST(CAAnimation, DelegateNullActionMeansNone) {
  auto l = committed();
  auto d = std::make_shared<NoActionDelegate>();
  l->setDelegate(d);
  l->setOpacity(0.5);
  EXPECT_TRUE(l->animationKeys().empty());
  EXPECT_EQ(d->keys, std::vector<std::string>{"opacity"});
}

// A layer with an animatable custom property that it draws.
class ArcLayer : public CALayer {
 public:
  ArcLayer() = default;
  // Copies share the frames vector through its pointer, so what a presentation copy draws shows up
  // in the model layer's log.
  ArcLayer(const ArcLayer& o) : CALayer(o), frames(o.frames) {}
  // The copy must be an ArcLayer too, or the drawInContext below would not run for presentation
  // values.
  std::shared_ptr<CALayer> presentationCopy() const override { return std::make_shared<ArcLayer>(*this); }

  // Goes through the layer's key-value store and not a C++ field, so on a presentation copy it
  // gives the animated value.
  double endAngle() { return valueForKey("endAngle").toDouble(); }
  void setEndAngle(double v) { setValue(v, "endAngle"); }

  bool needsDisplayForKey(const std::string& key) const override {
    return key == "endAngle" || CALayer::needsDisplayForKey(key);
  }
  // Supplies the animation for a change of endAngle, which as a custom key would get none by
  // default. With no toValue it runs from the value now on screen to the new model value.
  std::shared_ptr<CAAction> actionForKey(const std::string& key) override {
    if (key != "endAngle") return CALayer::actionForKey(key);
    auto a = CABasicAnimation::animationWithKeyPath(key);
    a->fromValue = presentationLayer()->valueForKey(key);
    a->duration = 0.1;
    return a;
  }
  void drawInContext(CGContextRef ctx) override {
    // Logs the angle of each draw, so the vector holds the sequence of values that reached the
    // screen.
    frames->push_back(endAngle());
    CGContextAddArc(ctx, 5, 5, 4, 0, endAngle(), false);
    CGContextStrokePath(ctx);
  }
  std::shared_ptr<std::vector<double>> frames = std::make_shared<std::vector<double>>();
};

TEST(CAAnimation, CustomPropertyRedrawsFromPresentationValuesEachFrame) {
  auto l = committed<ArcLayer>();
  l->setEndAngle(1);
  Clock::advance(0.2);
  // Drops the frames of the first change, from 0 to 1, which ended after 0.1 s of the 0.2 s
  // advance.
  l->frames->clear();
  l->setEndAngle(2);
  EXPECT_EQ(l->endAngle(), 2);
  Clock::advance(0.2);
  // A reference to the live vector, so the draw made by displayIfNeeded further down is seen
  // through it as well.
  const auto& f = *l->frames;
  ASSERT_GE(f.size(), 5u);  // about six frames at 60 Hz in 0.1 s
  // From the first frame that differs from what is shown (1 is drawn already).
  EXPECT_GT(f.front(), 1);
  // One frame at 60 Hz is a sixth of 0.1 s, so the first new value is near 1.17. A start from 0 or
  // a jump to 2 falls outside these bounds.
  EXPECT_LT(f.front(), 1.25);
  for (size_t i = 1; i < f.size(); ++i) EXPECT_GE(f[i], f[i - 1]);
  EXPECT_TRUE(std::any_of(f.begin(), f.end(), [](double v) { return v > 1.2 && v < 1.8; }));
  EXPECT_TRUE(l->animationKeys().empty());
  // The model layer redraws at its final value.
  l->displayIfNeeded();
  EXPECT_EQ(f.back(), 2);
}

TEST(CAAnimation, KeyframeOrbitAlongAnAdditivePacedPath) {
  auto l = committed();
  quietly([&] { l->setPosition({100, 100}); });
  auto orbit = CAKeyframeAnimation::animationWithKeyPath("position");
  // The circle has centre (10, 10) and radius 10, and its path starts at the rightmost point, (20,
  // 10).
  orbit->path = CGPathCreateWithEllipseInRect(CGRectMake(0, 0, 20, 20), nullptr);
  // Path points are added to the model position: at the start (100, 100) + (20, 10) gives (120,
  // 110).
  orbit->additive = true;
  orbit->calculationMode = kCAAnimationPaced;
  orbit->repeatCount = HUGE_VALF;
  orbit->duration = 4;
  l->addAnimation(orbit, "ani-track");
  // The object may change afterwards without touching what the layer got.
  orbit->duration = 100;
  const struct {
    // One turn takes 4 s, so each second is a quarter circle. At 41 s ten turns are done and one
    // second of the next, which gives the same point as 1 s.
    double t, x, y;
  } expected[] = {{0, 120, 110}, {1, 110, 120}, {2, 100, 110}, {3, 110, 100}, {4, 120, 110}, {41, 110, 120}};
  double now = 0;
  for (const auto& e : expected) {
    // The table holds absolute times while the clock takes steps, so the time already spent is
    // subtracted.
    Clock::advance(e.t - now);
    now = e.t;
    const CGPoint p = l->presentationLayer()->position();
    EXPECT_NEAR(p.x, e.x, 0.05) << e.t;
    EXPECT_NEAR(p.y, e.y, 0.05) << e.t;
  }
  EXPECT_EQ(l->position(), CGPointMake(100, 100));
  EXPECT_TRUE(zv::hasRunningAnimations());
  l->removeAnimationForKey("ani-track");
  EXPECT_EQ(l->presentationLayer()->position(), CGPointMake(100, 100));
}

TEST(CAAnimation, RotationModeAutoTurnsAlongTheTangent) {
  auto l = committed();
  auto a = CAKeyframeAnimation::animationWithKeyPath("position");
  auto path = CGPathCreateMutable();
  CGPathMoveToPoint(path, nullptr, 0, 0);
  CGPathAddLineToPoint(path, nullptr, 100, 0);
  CGPathAddLineToPoint(path, nullptr, 100, 100);
  a->path = path;
  a->rotationMode = kCAAnimationRotateAuto;
  // Two segments in 2 s make one second each. At 0.5 s the layer is halfway along the first,
  // heading right with angle 0; at 1.5 s it is halfway down the second, turned by pi / 2.
  a->duration = 2;
  l->addAnimation(a, "follow");
  Clock::advance(0.5);
  EXPECT_NEAR(l->presentationLayer()->position().x, 50, 1e-6);
  EXPECT_NEAR(l->presentationLayer()->valueForKeyPath("transform.rotation.z").toDouble(), 0, 1e-9);
  Clock::advance(1);
  EXPECT_NEAR(l->presentationLayer()->position().y, 50, 1e-6);
  EXPECT_NEAR(l->presentationLayer()->valueForKeyPath("transform.rotation.z").toDouble(), pi / 2, 1e-9);
}

TEST(CAAnimation, CumulativeRotationRepeatsForever) {
  auto l = committed();
  quietly([&] { l->setTransform(CATransform3DMakeScale(0.5, 0.5, 1)); });
  auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  // No fromValue is given, so the turn starts from the model's own rotation, which is 0.
  spin->toValue = 2 * pi;
  spin->duration = 5;
  spin->cumulative = true;
  spin->repeatCount = HUGE_VALF;
  l->addAnimation(spin, "rotationAnimation");
  Clock::advance(1.25);
  auto p = l->presentationLayer();
  EXPECT_NEAR(p->valueForKeyPath("transform.rotation.z").toDouble(), pi / 2, 1e-6);
  // The key path replaces just the rotation part of the transform; the scale set on the model has
  // to survive.
  EXPECT_NEAR(p->valueForKeyPath("transform.scale.x").toDouble(), 0.5, 1e-9);
  // Seven whole periods later the phase is the same. The angle read back from a matrix does not
  // count full turns, so it is pi / 2 again.
  Clock::advance(5 * 7);
  EXPECT_NEAR(l->presentationLayer()->valueForKeyPath("transform.rotation.z").toDouble(), pi / 2, 1e-6);
  EXPECT_EQ(l->animationKeys(), std::vector<std::string>{"rotationAnimation"});
}

TEST(CAAnimation, TimingRepeatAutoreverseFillAndBeginTime) {
  auto l = committed();
  auto a = CABasicAnimation::animationWithKeyPath("opacity");
  a->fromValue = 0.0;
  a->toValue = 1.0;
  a->duration = 1;
  a->autoreverses = true;
  a->repeatCount = 2;
  // Starts one second from now. Two runs of one second forward and one back take 4 s, so the
  // animation is active from 1 s to 5 s.
  a->beginTime = CACurrentMediaTime() + 1;
  a->fillMode = kCAFillModeForwards;
  a->removedOnCompletion = false;
  l->setOpacity(0.3);
  // Removes the implicit animation that setOpacity has just started, which would otherwise disturb
  // the early samples.
  l->removeAllAnimations();
  l->addAnimation(a, "pulse");
  const struct {
    // At 0.5 s it has not begun, and the forwards fill mode does not cover that time, so the
    // model's 0.3 shows. At 2.5 s it is 1.5 s in and halfway back, at 0.5. From 5 s on it holds 0,
    // where the last reverse ended.
    double t, v;
  } expected[] = {{0.5, 0.3}, {1.25, 0.25}, {2.5, 0.5}, {3.25, 0.25}, {4.75, 0.25}, {6, 0.0}, {9, 0.0}};
  double now = 0;
  for (const auto& e : expected) {
    Clock::advance(e.t - now);
    now = e.t;
    EXPECT_NEAR(l->presentationLayer()->opacity(), e.v, 1e-5) << e.t;
  }
  EXPECT_NE(l->animationForKey("pulse"), nullptr);  // kept, holding its end value
  EXPECT_FALSE(zv::hasRunningAnimations());         // but it needs no more frames

  auto eased = CABasicAnimation::animationWithKeyPath("opacity");
  eased->fromValue = 0.0;
  eased->toValue = 1.0;
  eased->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
  // Reuses the key, so the held animation is replaced. No duration is set and the default of 0.25
  // s applies; linear timing would give 0.5 at the halfway check, and ease-in has to lag behind
  // that.
  l->addAnimation(eased, "pulse");
  Clock::advance(0.125);
  EXPECT_LT(l->presentationLayer()->opacity(), 0.4);
  EXPECT_GT(l->presentationLayer()->opacity(), 0.0);
}

class Recorder : public CAAnimationDelegate {
 public:
  explicit Recorder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void animationDidStart(CAAnimation*) override { log_->push_back(name_ + " start"); }
  void animationDidStop(CAAnimation*, bool finished) override {
    log_->push_back(name_ + (finished ? " stop finished" : " stop cancelled"));
  }

 private:
  // Not owned. The vector belongs to the test and must outlive the animations that report to this
  // recorder.
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(CAAnimation, DelegateCompletionAndTransactionCallsChainInOrder) {
  auto l = committed();
  std::vector<std::string> log;
  CATransaction::begin();
  // Set before the animation is added, so that the block waits for it. The order checked below is
  // the delegate's stop, the animation's own completion, then this block.
  CATransaction::setCompletionBlock([&] {
    log.push_back("transaction done");
    // Chain a second animation from the completion.
    auto b = CABasicAnimation::animationWithKeyPath("position.x");
    b->fromValue = 0.0;
    b->toValue = 10.0;
    b->duration = 0.5;
    // Nothing else holds this recorder, so the animation itself must keep its delegate alive. A
    // layer's delegate, in contrast, is weak.
    b->delegate = std::make_shared<Recorder>(&log, "b");
    l->addAnimation(b, "b");
  });
  auto a = CABasicAnimation::animationWithKeyPath("opacity");
  a->fromValue = 0.0;
  a->toValue = 1.0;
  a->duration = 1;
  a->delegate = std::make_shared<Recorder>(&log, "a");
  a->completion = [&](bool finished) { log.push_back(std::string("a completion ") + (finished ? "1" : "0")); };
  l->addAnimation(a, "a");
  CATransaction::commit();
  EXPECT_TRUE(log.empty());  // nothing is called from inside the call
  Clock::advance(0.01);
  EXPECT_EQ(log, std::vector<std::string>{"a start"});
  Clock::advance(0.99);
  // Gives the run loop another turn, so that the animation added from the completion block can
  // report its start.
  Clock::flush();
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a stop finished", "a completion 1", "transaction done", "b start"}));
  Clock::advance(0.1);
  // Removed 0.1 s into a 0.5 s run, so its stop must be reported as not finished.
  l->removeAnimationForKey("b");
  EXPECT_EQ(log.back(), "b start");  // the stop comes later, on the run loop
  Clock::flush();
  EXPECT_EQ(log.back(), "b stop cancelled");
}

TEST(CAAnimation, TransactionCompletionWithoutAnimationsRunsOnTheNextTurn) {
  bool done = false;
  CATransaction::begin();
  CATransaction::setCompletionBlock([&] { done = true; });
  CATransaction::commit();
  EXPECT_FALSE(done);
  Clock::flush();
  EXPECT_TRUE(done);
}

TEST(CAAnimation, ReplacingAKeyCancelsTheOldAnimation) {
  auto l = committed();
  std::vector<bool> results;
  for (int i = 0; i < 2; ++i) {
    auto a = CABasicAnimation::animationWithKeyPath("opacity");
    a->toValue = 0.0;
    a->completion = [&](bool finished) { results.push_back(finished); };
    // Both passes use the key "fade" in the same turn. The second add cancels the first animation,
    // giving false, and the second runs out within the second that follows, giving true.
    l->addAnimation(a, "fade");
  }
  Clock::advance(1);
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

TEST(CAAnimation, ShapeStrokeEndAnimationDrawsPartOfThePath) {
  auto shape = committed<CAShapeLayer>();
  // The layer is already committed, so this change animates implicitly. That is over well before
  // the drawing is checked at 1 s.
  shape->setFrame(CGRectMake(0, 0, 100, 10));
  auto path = CGPathCreateMutable();
  CGPathMoveToPoint(path, nullptr, 0, 5);
  CGPathAddLineToPoint(path, nullptr, 100, 5);
  shape->setPath(path);
  shape->setStrokeColor(kRed);
  shape->setLineWidth(4);
  auto a = CABasicAnimation::animationWithKeyPath("strokeEnd");
  a->fromValue = 0.0;
  a->toValue = 1.0;
  a->duration = 2;
  shape->addAnimation(a, "draw");
  Clock::advance(1);
  auto p = shape->presentationLayer();
  // One second of two gives 0.5. The cast relies on the presentation copy having the same class as
  // its model.
  EXPECT_NEAR(std::static_pointer_cast<CAShapeLayer>(p)->strokeEnd(), 0.5, 1e-6);
  auto ctx = whiteCanvas(100, 10);
  shape->renderPresentationInContext(ctx.get());
  // Half of the 100 point line is drawn, from x = 0 to 50, so 30 is inside and 70 is not. The 4
  // point width covers rows 3 to 6.
  EXPECT_TRUE(colorNear(pixel(ctx, 30, 5), kRed));
  EXPECT_TRUE(colorNear(pixel(ctx, 70, 5), kWhite));
  auto model = whiteCanvas(100, 10);
  shape->renderInContext(model.get());  // the model is drawn in full
  EXPECT_TRUE(colorNear(pixel(model, 70, 5), kRed));
}

TEST(CAAnimation, KeyframeValuesWithKeyTimesAndModes) {
  // The uneven gaps, 10 and then 30, make the modes give different results at the same time.
  const std::vector<CAValue> values = {0.0, 10.0, 40.0};
  const struct {
    CAAnimationCalculationMode mode;
    // When empty, linear mode spaces the values evenly at 0, 0.5 and 1, while discrete mode gives
    // each value a third of the duration. Paced mode ignores the times: the path is 40 long, so
    // 0.125 gives 5 even with {0, 0.9, 1}.
    std::vector<double> keyTimes;
    // With times {0, 0.8, 1}, 0.4 is halfway to the second value and gives 5, and 0.9 is halfway
    // from 10 to 40 and gives 25.
    double at, expected;
  } cases[] = {
      {kCAAnimationLinear, {}, 0.25, 5},          {kCAAnimationLinear, {}, 0.75, 25},
      {kCAAnimationLinear, {0, 0.8, 1}, 0.4, 5},  {kCAAnimationLinear, {0, 0.8, 1}, 0.9, 25},
      {kCAAnimationPaced, {}, 0.5, 20},           {kCAAnimationPaced, {0, 0.9, 1}, 0.125, 5},
      {kCAAnimationDiscrete, {}, 0.2, 0},         {kCAAnimationDiscrete, {}, 0.5, 10},
      {kCAAnimationDiscrete, {0, 0.1, 0.2}, 0.5, 40},
  };
  for (const auto& c : cases) {
    // A new layer for each case, so no animation or position carries over from the one before.
    auto l = committed();
    auto a = CAKeyframeAnimation::animationWithKeyPath("position.x");
    a->values = values;
    a->keyTimes = c.keyTimes;
    a->calculationMode = c.mode;
    a->duration = 1;
    l->addAnimation(a, "k");
    Clock::advance(c.at);
    EXPECT_NEAR(l->presentationLayer()->position().x, c.expected, 1e-6) << c.mode << " at " << c.at;
  }
}

TEST(CAAnimation, TransformsInterpolateByRotationAndScale) {
  const CATransform3D from = CATransform3DIdentity;
  const CATransform3D to = CATransform3DScale(CATransform3DMakeRotation(pi / 2, 0, 0, 1), 2, 2, 1);
  const CATransform3D mid = CAValue::interpolate(from, to, 0.5).toTransform();
  auto l = committed();
  // The matrix goes through a layer to use its key paths, which split it into angle and scale.
  quietly([&] { l->setTransform(mid); });
  EXPECT_NEAR(l->valueForKeyPath("transform.rotation.z").toDouble(), pi / 4, 1e-9);
  EXPECT_NEAR(l->valueForKeyPath("transform.scale.x").toDouble(), 1.5, 1e-9);
  // A matrix blend would have shrunk the layer half way; the decomposed one keeps its size.
  EXPECT_GT(std::hypot(mid.m11, mid.m12), 1.4);
}

TEST(CAAnimation, TurnsOutOfThePlaneInterpolateAsRotations) {
  CATransform3D perspective = CATransform3DIdentity;
  perspective.m34 = -1.0 / 700;
  const CATransform3D flat = perspective;
  const CATransform3D tipped = CATransform3DRotate(perspective, pi / 2, 1, 0, 0);
  const struct {
    double t, angle;
  } cases[] = {{0, 0}, {0.25, pi / 8}, {0.5, pi / 4}, {1, pi / 2}};
  for (const auto& c : cases) {
    // Both ends share the same perspective, so the blend must keep it and turn by t times pi / 2:
    // a quarter of the way is pi / 8.
    const CATransform3D got = CAValue::interpolate(flat, tipped, c.t).toTransform();
    const CATransform3D want = CATransform3DRotate(perspective, c.angle, 1, 0, 0);
    const double* g = &got.m11;
    const double* w = &want.m11;
    // Matrices that differ by a common factor project alike, so both sides are divided by m44
    // before they are compared.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(g[i] / got.m44, w[i] / want.m44, 1e-9) << c.t << " element " << i;
  }
  // A general transform comes back from a blend with itself unchanged.
  const CATransform3D t = CATransform3DTranslate(
      CATransform3DScale(CATransform3DRotate(perspective, 0.8, 1, 2, 3), 1.5, 0.5, 1), 10, -20, 3);
  // With equal ends the result shows just what taking the matrix apart and rebuilding it does.
  // Uneven scale, a skew axis, translation and perspective are all present, so a lost part would
  // show.
  const CATransform3D same = CAValue::interpolate(t, t, 0.5).toTransform();
  const double* a = &t.m11;
  const double* b = &same.m11;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i] / t.m44, b[i] / same.m44, 1e-9) << i;
}

TEST(CAAnimation, CompletionOfAnAnimationWhoseLayerGoesAwayIsUnfinished) {
  std::vector<int> results;
  {
    auto l = committed();
    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { results.push_back(1); });
    l->setOpacity(0);
    CATransaction::commit();
    // The 0.25 s fade is still running when the scope ends and the layer is destroyed.
    Clock::advance(0.1);
  }
  Clock::flush();
  EXPECT_EQ(results, std::vector<int>{1});  // the transaction still completes
  // Starts as true, so the false expected at the end can only come from the completion.
  bool finished = true;
  {
    auto l = committed();
    l->setDelegate(nullptr);
    zv::CAAnimationContext::Options o;
    o.duration = 1;
    o.completion = [&](bool f) { finished = f; };
    zv::CAAnimationContext::begin(o);
    // The layer has no delegate to ask the context, so the test asks for the action itself and
    // then runs it by hand.
    auto anim = zv::CAAnimationContext::actionForLayer(l.get(), "opacity");
    zv::CAAnimationContext::commit();
    ASSERT_NE(anim, nullptr);
    anim->runActionForKey("opacity", *l);
    // Gives up the test's own reference, so that it does not keep the animation alive beyond the
    // layer.
    anim.reset();
    Clock::advance(0.1);
  }
  Clock::flush();
  EXPECT_FALSE(finished);
}

// What UIView does for its backing layer.
class ViewLike : public CALayerDelegate {
 public:
  std::optional<std::shared_ptr<CAAction>> actionForLayer(CALayer* layer, const std::string& key) override {
    // Within begin and commit this yields an animation with the context's options. Outside, the
    // answer suppresses the implicit one.
    return zv::CAAnimationContext::actionForLayer(layer, key);
  }
};

TEST(CAAnimationContext, BlockAnimationsWithCompletion) {
  auto l = committed();
  auto view = std::make_shared<ViewLike>();
  l->setDelegate(view);
  l->setPosition({0, 0});
  EXPECT_TRUE(l->animationKeys().empty());  // outside a context a view's layer does not animate

  // Each completion adds its own number, 1, 10 or 3, when finished and 0 when not, so the list
  // shows which ones ran and how they ended.
  std::vector<int> finished;
  zv::CAAnimationContext::Options o;
  o.duration = 0.5;
  o.timingFunction = kCAMediaTimingFunctionLinear;
  o.completion = [&](bool f) { finished.push_back(f ? 1 : 0); };
  zv::CAAnimationContext::begin(o);
  l->setPosition({100, 0});
  l->setOpacity(0.5);
  zv::CAAnimationContext::commit();
  EXPECT_EQ(l->position(), CGPointMake(100, 0));
  Clock::advance(0.25);
  EXPECT_NEAR(l->presentationLayer()->position().x, 50, 1e-6);
  // Halfway through the linear 0.5 s, opacity has gone from 1 to 0.75.
  EXPECT_NEAR(l->presentationLayer()->opacity(), 0.75, 1e-6);
  EXPECT_TRUE(finished.empty());

  // Interrupted from the current state: the first completion reports unfinished.
  zv::CAAnimationContext::Options o2 = o;
  // Starts from the 50 on screen and not from the model's 100. After 0.01 s of 0.5 s, a fiftieth
  // of the way back to 0, x is 49.
  o2.beginFromCurrentState = true;
  o2.completion = [&](bool f) { finished.push_back(f ? 10 : 0); };
  zv::CAAnimationContext::begin(o2);
  l->setPosition({0, 0});
  zv::CAAnimationContext::commit();
  Clock::advance(0.01);
  EXPECT_NEAR(l->presentationLayer()->position().x, 49, 0.1);
  Clock::advance(1);
  // The first context also animated opacity, which nothing interrupted, but one replaced animation
  // is enough to make its completion report unfinished.
  EXPECT_EQ(finished, (std::vector<int>{0, 10}));

  // Nothing animated, or a zero duration: complete on the next turn, finished.
  zv::CAAnimationContext::Options o3;
  o3.duration = 0;
  o3.completion = [&](bool f) { finished.push_back(f ? 3 : 0); };
  zv::CAAnimationContext::begin(o3);
  l->setPosition({5, 5});
  zv::CAAnimationContext::commit();
  EXPECT_TRUE(l->animationKeys().empty());
  Clock::flush();
  EXPECT_EQ(finished.back(), 3);
}

TEST(CAAnimationContext, DelayHoldsTheOldValueAndRepeatsAutoreverse) {
  auto l = committed();
  auto view = std::make_shared<ViewLike>();  // a layer's delegate is weak
  l->setDelegate(view);
  zv::CAAnimationContext::Options o;
  o.duration = 1;
  o.delay = 1;
  o.timingFunction = kCAMediaTimingFunctionLinear;
  o.autoreverses = true;
  o.repeatCount = 2;
  zv::CAAnimationContext::begin(o);
  l->setOpacity(0);
  zv::CAAnimationContext::commit();
  Clock::advance(0.5);
  // The model is already 0, yet the old value 1 has to stay on screen during the delay.
  EXPECT_NEAR(l->presentationLayer()->opacity(), 1, 1e-6);
  Clock::advance(1);
  EXPECT_NEAR(l->presentationLayer()->opacity(), 0.5, 1e-6);
  // 2.5 s in all, less the 1 s delay, is 1.5 s: halfway through the first reverse.
  Clock::advance(1);
  EXPECT_NEAR(l->presentationLayer()->opacity(), 0.5, 1e-6);
  // The delay and two runs there and back end at 1 + 2 * 2 = 5 s. At 5.5 s the model's 0 shows.
  Clock::advance(3);
  EXPECT_EQ(l->presentationLayer()->opacity(), 0);
}

}  // namespace
