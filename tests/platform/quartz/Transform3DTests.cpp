// A layer tipped back about its x axis under perspective (m34 = -1/d): where
// its corners land, what is drawn, what a touch finds, and the frames of the
// window's renderer while the turn animates.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAMediaTimingFunction.h"
#include "platform/quartz/CARenderer.h"
#include "platform/quartz/CATransaction.h"
#include "platform/quartz/detail/QtBridge.h"
#include "tests/platform/quartz/QuartzTestSupport.h"

namespace {

using namespace zv::test;

using std::numbers::pi;
constexpr double kEye = 700;  // the dashboard's viewing distance

CATransform3D tipped(double angle) {
  CATransform3D t = CATransform3DIdentity;
  t.m34 = -1.0 / kEye;
  return CATransform3DRotate(t, angle, 1, 0, 0);
}

// Where a point of the layer (relative to its anchor, in the layer plane)
// lands, worked out by hand: the turn about x moves y to (y cos a, z = y sin a),
// and the eye at distance d scales by d / (d - z).
CGPoint projected(double x, double y, double angle, CGPoint anchor) {
  const double z = y * std::sin(angle);
  const double k = kEye / (kEye - z);
  return {anchor.x + x * k, anchor.y + y * std::cos(angle) * k};
}

std::shared_ptr<CALayer> makeLayer(CGRect frame, CGColor bg) {
  auto l = CALayer::layer();
  l->setFrame(frame);
  l->setBackgroundColor(bg);
  return l;
}

// Width of the run of white pixels through the middle column of a row.
int whiteRun(const CGImageRef& img, int row) {
  const QImage& q = zv::detail::qimage(*img);
  const int mid = q.width() / 2;
  auto white = [&](int x) { return qRed(q.pixel(x, row)) > 128; };
  if (!white(mid)) return 0;
  int l = mid, r = mid;
  while (l > 0 && white(l - 1)) --l;
  while (r + 1 < q.width() && white(r + 1)) ++r;
  return r - l + 1;
}

// The rows from the first white one to the last, down the middle column.
std::pair<int, int> whiteRows(const CGImageRef& img) {
  const QImage& q = zv::detail::qimage(*img);
  const int mid = q.width() / 2;
  int top = -1, bottom = -1;
  for (int y = 0; y < q.height(); ++y) {
    if (qRed(q.pixel(mid, y)) > 128) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  return {top, bottom};
}

struct Tipped : testing::Test {
  static constexpr double kSide = 300;
  std::shared_ptr<CALayer> root = makeLayer(CGRectMake(0, 0, kSide, kSide), kBlack);
  std::shared_ptr<CALayer> card = makeLayer(CGRectMake(50, 100, 200, 100), kWhite);
  const CGPoint anchor{150, 150};

  void SetUp() override { root->addSublayer(card); }

  CGImageRef draw() {
    auto ctx = CGContext::createBitmap(CGSizeMake(kSide, kSide), 1);
    root->renderInContext(ctx.get());
    return ctx->makeImage();
  }
};

// The drawn card is the trapezoid the hand projection gives: its top edge
// (the far one) shorter and lower, its bottom edge longer, for each angle.
TEST_F(Tipped, DrawnCardMatchesTheProjectionAtEachAngle) {
  for (double angle : {0.0, pi / 6, pi / 3, pi * 5 / 12}) {
    SCOPED_TRACE(angle);
    card->setTransform(tipped(angle));
    const CGImageRef img = draw();
    const CGPoint tl = projected(-100, -50, angle, anchor), tr = projected(100, -50, angle, anchor);
    const CGPoint bl = projected(-100, 50, angle, anchor), br = projected(100, 50, angle, anchor);
    const auto [top, bottom] = whiteRows(img);
    EXPECT_NEAR(top, tl.y, 1.0);
    EXPECT_NEAR(bottom + 1, bl.y, 1.0);
    // Two rows inside each edge the run is the edge's length, nearly.
    EXPECT_NEAR(whiteRun(img, top + 1), tr.x - tl.x, 2.0);
    EXPECT_NEAR(whiteRun(img, bottom - 1), br.x - bl.x, 2.0);
    if (angle > 0) {
      EXPECT_LT(tr.x - tl.x, br.x - bl.x);
    }
  }
}

// Seen edge-on the card draws nothing and catches no touch; nothing breaks.
TEST_F(Tipped, EdgeOnDrawsNothingAndCatchesNoTouch) {
  card->setTransform(tipped(pi / 2));
  const CGImageRef img = draw();
  EXPECT_EQ(whiteRows(img).first, -1);
  EXPECT_EQ(root->hitTest({150, 150}), root.get());
}

// Sublayers are flattened into the card's plane and go where the card goes;
// a touch inside the drawn trapezoid but outside the untipped card finds it.
TEST_F(Tipped, SublayersAndTouchesFollowTheTippedPlane) {
  auto corner = makeLayer(CGRectMake(180, 80, 20, 20), kRed);  // the card's bottom right corner
  card->addSublayer(corner);
  card->setTransform(tipped(pi / 3));
  const CGImageRef img = draw();
  const CGPoint br = projected(100, 50, pi / 3, anchor);
  EXPECT_TRUE(colorNear(img->pixelAt(static_cast<int>(br.x) - 3, static_cast<int>(br.y) - 3), kRed));
  // The near edge is wider than the card: x = 252 lies outside it untipped.
  ASSERT_GT(br.x, 253);
  EXPECT_EQ(root->hitTest({252, br.y - 2}), corner.get());
  EXPECT_EQ(root->hitTest({150, 150}), card.get());
  const CGPoint back = card->convertPointFromLayer({252, br.y - 2}, root.get());
  EXPECT_NEAR(back.x, 200 * (252 - 150) / (br.x - 150) / 2 + 100, 1.5);
}

// The frame is the box around the drawn trapezoid, as the platform gives it.
TEST_F(Tipped, FrameIsTheBoxOfTheProjectedCorners) {
  card->setTransform(tipped(pi / 3));
  const CGPoint tl = projected(-100, -50, pi / 3, anchor), br = projected(100, 50, pi / 3, anchor);
  const CGRect f = card->frame();
  EXPECT_NEAR(CGRectGetMinX(f), 300 - br.x, 1e-6);
  EXPECT_NEAR(CGRectGetMaxX(f), br.x, 1e-6);
  EXPECT_NEAR(CGRectGetMinY(f), tl.y, 1e-6);
  EXPECT_NEAR(CGRectGetMaxY(f), br.y, 1e-6);
  card->setTransform(tipped(0));
  EXPECT_TRUE(CGRectEqualToRect(card->frame(), CGRectMake(50, 100, 200, 100)));
}

// The turn animates by angle with the perspective kept: halfway through a
// linear turn to edge-on the card stands at 45 degrees, and each frame the
// window's renderer keeps matches the same tree drawn from nothing.
TEST_F(Tipped, AnimatedTurnKeepsPerspectiveAndTheRendererKeepsUp) {
  card->setTransform(tipped(0));
  CARenderer renderer;
  renderer.setLayer(root);
  renderer.setBounds(CGRectMake(0, 0, kSide, kSide));
  renderer.setScale(1);
  auto frame = [&] {
    renderer.beginFrameAtTime(CACurrentMediaTime());
    renderer.render();
    renderer.endFrame();
    return renderer.makeImage();
  };
  auto fresh = [&] {
    auto ctx = CGContext::createBitmap(CGSizeMake(kSide, kSide), 1);
    CGContextSetFillColorWithColor(ctx.get(), kBlack);
    CGContextFillRect(ctx.get(), CGRectMake(0, 0, kSide, kSide));
    root->renderPresentationInContext(ctx.get());
    return ctx->makeImage();
  };
  frame();
  auto turn = CABasicAnimation::animationWithKeyPath("transform");
  turn->setFromValue(CAValue(tipped(0)));
  turn->setToValue(CAValue(tipped(pi / 2)));
  turn->setDuration(1.0);
  turn->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
  quietly([&] { card->setTransform(tipped(pi / 2)); });
  card->addAnimation(turn, "turn");
  Clock::advance(0.5);
  const CATransform3D half = card->presentationLayer()->transform();
  const CATransform3D want = tipped(pi / 4);
  for (auto [got, expected] : {std::pair{half.m22, want.m22}, {half.m23, want.m23}, {half.m24, want.m24},
                               {half.m32, want.m32}, {half.m34, want.m34}, {half.m11, want.m11}})
    EXPECT_NEAR(got, expected, 1e-3);
  const CGImageRef mid = frame();
  const auto [top, bottom] = whiteRows(mid);
  EXPECT_NEAR(top, projected(0, -50, pi / 4, anchor).y, 1.0);
  EXPECT_NEAR(bottom + 1, projected(0, 50, pi / 4, anchor).y, 1.0);
  const QImage& a = zv::detail::qimage(*mid);
  const CGImageRef whole = fresh();
  const QImage& b = zv::detail::qimage(*whole);
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) worst = std::max(worst, std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))));
  EXPECT_LE(worst, 2);
  Clock::advance(1.0);
  EXPECT_EQ(whiteRows(frame()).first, -1);  // edge-on at the end: the old picture is gone
}

}  // namespace
