/*
 * Checks layer behaviour through small trees built by hand: geometry, key paths, tree edits, hit
 * testing and drawing. Drawing tests build layers, render them into a bitmap context and compare
 * single pixels with expected colours. Pixel positions count in bitmap pixels while frames count
 * in points, so at scale 2 a point coordinate doubles. Probes sit away from antialiased edges,
 * except where softness is itself the subject. Each test builds its own layers and contexts, so
 * none depends on another's state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CAGradientLayer.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/quartz/CATransaction.h"
#include "tests/platform/quartz/QuartzTestSupport.h"

namespace {

using namespace zv::test;
using std::numbers::pi;

// Sets the frame on a fresh layer, before any transform or anchor change, so the frame's size goes
// straight into the bounds and its origin is where the layer sits in its parent.
std::shared_ptr<CALayer> makeLayer(CGRect frame, CGColor bg = {}) {
  auto l = CALayer::layer();
  l->setFrame(frame);
  l->setBackgroundColor(bg);
  return l;
}

TEST(CALayer, FramePositionBoundsAndAnchor) {
  auto l = CALayer::layer();
  l->setFrame(CGRectMake(10, 20, 100, 50));
  // Position is where the anchor point lies in the parent. With the anchor in the middle that is
  // 10 + 100/2 = 60 and 20 + 50/2 = 45.
  EXPECT_EQ(l->position(), CGPointMake(60, 45));
  EXPECT_EQ(l->bounds(), CGRectMake(0, 0, 100, 50));
  // Moving the anchor leaves position and bounds alone, so the frame moves instead: its top left
  // corner now lies at the position, (60, 45).
  l->setAnchorPoint({0, 0});
  EXPECT_EQ(l->frame(), CGRectMake(60, 45, 100, 50));
  // The scale works about the anchor, now the top left corner, so the frame's origin stays and its
  // size doubles. The bounds are untouched by a transform, which is why the width read next is
  // still 100.
  l->setTransform(CATransform3DMakeScale(2, 2, 1));
  EXPECT_EQ(l->frame(), CGRectMake(60, 45, 200, 100));
  EXPECT_EQ(l->valueForKeyPath("bounds.size.width").toDouble(), 100);
  l->setValueForKeyPath("position.x", 5.0);
  EXPECT_EQ(l->position(), CGPointMake(5, 45));
  // Writing one component of the transform must leave the others as they were. The matrix has to
  // be taken apart to read an angle or a scale back, hence the small tolerance.
  l->setValueForKeyPath("transform.rotation.z", pi / 2);
  EXPECT_NEAR(l->valueForKeyPath("transform.rotation.z").toDouble(), pi / 2, 1e-12);
  EXPECT_NEAR(l->valueForKeyPath("transform.scale.x").toDouble(), 2, 1e-12);  // the scale is kept
}

TEST(CALayer, CustomKeysAreStoredAndCopiedIntoThePresentation) {
  auto l = CALayer::layer();
  // A key that is no built-in property reads as null until it is set; it doesn't fail.
  EXPECT_TRUE(l->valueForKey("startAngle").isNull());
  l->setValue(1.5, "startAngle");
  EXPECT_EQ(l->valueForKey("startAngle").toDouble(), 1.5);
  EXPECT_EQ(l->presentationLayer()->valueForKey("startAngle").toDouble(), 1.5);
  EXPECT_EQ(l->presentationLayer()->modelLayer(), l);
}

TEST(CALayer, SublayerTreeOrderAndReparenting) {
  auto root = CALayer::layer(), a = CALayer::layer(), b = CALayer::layer(), c = CALayer::layer();
  root->addSublayer(a);
  root->addSublayer(b);
  // Inserting below a puts c first, so the order is c, a, b; the first sublayer is the rearmost.
  root->insertSublayerBelow(c, a.get());
  ASSERT_EQ(root->sublayers().size(), 3u);
  EXPECT_EQ(root->sublayers()[0], c);
  EXPECT_EQ(root->sublayers()[2], b);
  // c is already a child of root, so this moves it and adds no second entry: the order becomes a,
  // b, c.
  root->insertSublayerAbove(c, b.get());
  EXPECT_EQ(root->sublayers()[2], c);
  root->addSublayer(a);  // moving to the top
  EXPECT_EQ(root->sublayers().back(), a);
  // Adding a layer to a new parent takes it out of the old one. Root is left with b and c.
  b->addSublayer(a);
  EXPECT_EQ(root->sublayers().size(), 2u);
  EXPECT_EQ(a->superlayer(), b.get());
  // At this point a is inside b, which is inside root, so accepting root as a child of a would
  // close a loop and leave the tree without a top.
  a->addSublayer(root);  // a cycle is refused
  EXPECT_EQ(root->superlayer(), nullptr);
  a->removeFromSuperlayer();
  EXPECT_TRUE(b->sublayers().empty());
  EXPECT_EQ(a->superlayer(), nullptr);
  // The new layer takes the old one's slot: b, c becomes b, a. The replaced layer must also lose
  // its link to the parent.
  root->replaceSublayer(c.get(), a);
  EXPECT_EQ(root->sublayers().back(), a);
  EXPECT_EQ(c->superlayer(), nullptr);
}

TEST(CALayer, ConvertAndHitTestThroughTransforms) {
  auto root = makeLayer(CGRectMake(0, 0, 200, 200));
  auto child = makeLayer(CGRectMake(50, 50, 100, 100));
  auto grandchild = makeLayer(CGRectMake(10, 10, 20, 20));
  root->addSublayer(child);
  child->addSublayer(grandchild);
  // With no transforms the offsets simply add up: 50 + 10 = 60 on both axes.
  const CGPoint p = root->convertPointFromLayer({0, 0}, grandchild.get());
  EXPECT_NEAR(p.x, 60, 1e-9);
  EXPECT_NEAR(p.y, 60, 1e-9);
  // The deepest layer under the point wins. (65, 65) is (15, 15) in child, inside grandchild's 10
  // to 30 span; (55, 55) is (5, 5) in child and misses it. A point outside root gives null.
  EXPECT_EQ(root->hitTest({65, 65}), grandchild.get());
  EXPECT_EQ(root->hitTest({55, 55}), child.get());
  EXPECT_EQ(root->hitTest({5, 5}), root.get());
  EXPECT_EQ(root->hitTest({500, 5}), nullptr);
  // The turn is about (100, 100) in root, so child's own (0, 0) corner lands at (150, 150).
  // Grandchild's 10 to 30 span maps to 140 down to 120, which puts its origin at 140 and makes
  // (135, 135) hit it.
  child->setTransform(CATransform3DMakeRotation(pi, 0, 0, 1));  // half turn about the centre
  const CGPoint q = root->convertPointFromLayer({0, 0}, child.get());
  EXPECT_NEAR(q.x, 150, 1e-9);
  EXPECT_NEAR(q.y, 150, 1e-9);
  EXPECT_EQ(root->hitTest({135, 135}), grandchild.get());
  const CGPoint back = grandchild->convertPointToLayer({0, 0}, root.get());
  EXPECT_NEAR(back.x, 140, 1e-9);
  // A hidden layer can't be hit, so the same point falls through to its parent.
  grandchild->setHidden(true);
  EXPECT_EQ(root->hitTest({135, 135}), child.get());
  // The corners 0 and 10 land at 150 and 140. The result is the box around the mapped corners, so
  // its origin is the smaller value, 140, and its width stays positive.
  const CGRect r = child->convertRectToLayer(CGRectMake(0, 0, 10, 10), root.get());
  EXPECT_NEAR(r.origin.x, 140, 1e-9);
  EXPECT_NEAR(r.size.width, 10, 1e-9);
}

TEST(CALayer, RenderBackgroundCornersBorderAndClipping) {
  auto root = makeLayer(CGRectMake(0, 0, 40, 40), kWhite);
  auto box = makeLayer(CGRectMake(0, 0, 40, 40), kRed);
  box->setCornerRadius(15);
  box->setBorderWidth(4);
  box->setBorderColor(kBlue);
  box->setMasksToBounds(true);
  auto inner = makeLayer(CGRectMake(20, 20, 40, 40), kGreen);  // spills past the box
  box->addSublayer(inner);
  root->addSublayer(box);
  // At scale 2, pixel (40, 2) is point (20, 1), within the 4 point border, and pixel (60, 60) is
  // point (30, 30), inside inner. Pixel (78, 78) is about point (39, 39), some 20 points from the
  // corner circle's centre at (25, 25) and so beyond its radius of 15.
  auto ctx = CGContext::createBitmap(CGSizeMake(40, 40), 2);
  root->renderInContext(ctx.get());
  EXPECT_TRUE(colorNear(pixel(ctx, 1, 1), kWhite));    // cut corner
  EXPECT_TRUE(colorNear(pixel(ctx, 40, 2), kBlue));    // border along the top
  EXPECT_TRUE(colorNear(pixel(ctx, 20, 20), kRed));
  EXPECT_TRUE(colorNear(pixel(ctx, 60, 60), kGreen));  // inner, inside the box
  EXPECT_TRUE(colorNear(pixel(ctx, 78, 78), kWhite));  // inner clipped by the rounded corner
}

TEST(CALayer, OpacityGroupsHiddenAndZOrder) {
  auto root = makeLayer(CGRectMake(0, 0, 30, 10), kWhite);
  auto group = makeLayer(CGRectMake(0, 0, 30, 10));
  // Black at half opacity over white gives 0.5. If the opacity were applied to each child by
  // itself, the overlap from x = 10 to 20 would be darkened twice, to 0.25.
  group->setOpacity(0.5);
  auto under = makeLayer(CGRectMake(0, 0, 20, 10), kBlack);
  auto over = makeLayer(CGRectMake(10, 0, 20, 10), kBlack);
  group->addSublayer(under);
  group->addSublayer(over);
  root->addSublayer(group);
  auto hidden = makeLayer(CGRectMake(0, 0, 5, 5), kRed);
  hidden->setHidden(true);
  root->addSublayer(hidden);
  auto ctx = CGContext::createBitmap(CGSizeMake(30, 10), 1);
  root->renderInContext(ctx.get());
  // The overlap is as grey as the rest: the group is flattened before its opacity applies.
  EXPECT_TRUE(colorNear(pixel(ctx, 15, 5), {0.5, 0.5, 0.5, 1}, 0.03));
  EXPECT_TRUE(colorNear(pixel(ctx, 5, 8), {0.5, 0.5, 0.5, 1}, 0.03));
  // This pixel also lies within the hidden red layer, so grey here shows that hidden layers are
  // skipped in drawing.
  EXPECT_TRUE(colorNear(pixel(ctx, 2, 2), {0.5, 0.5, 0.5, 1}, 0.03));
  // zPosition draws a layer above later siblings.
  auto a = makeLayer(CGRectMake(0, 0, 10, 10), kRed);
  auto b = makeLayer(CGRectMake(0, 0, 10, 10), kBlue);
  a->setZPosition(1);
  auto r2 = makeLayer(CGRectMake(0, 0, 10, 10));
  r2->addSublayer(a);
  r2->addSublayer(b);
  auto ctx2 = CGContext::createBitmap(CGSizeMake(10, 10), 1);
  r2->renderInContext(ctx2.get());
  EXPECT_TRUE(colorNear(pixel(ctx2, 5, 5), kRed));
}

TEST(CALayer, MaskLayerCutsTheContent) {
  auto root = makeLayer(CGRectMake(0, 0, 40, 40), kWhite);
  auto content = makeLayer(CGRectMake(0, 0, 40, 40), kRed);
  // Only the mask's coverage matters, not its colour: the content stays red inside the ellipse.
  // (2, 2) is about 25 points from the centre, past the radius of 20, so the white root shows
  // there.
  auto mask = CAShapeLayer::layer();
  mask->setFrame(CGRectMake(0, 0, 40, 40));
  mask->setPath(CGPathCreateWithEllipseInRect(CGRectMake(0, 0, 40, 40), nullptr));
  content->setMask(mask);
  root->addSublayer(content);
  auto ctx = CGContext::createBitmap(CGSizeMake(40, 40), 1);
  root->renderInContext(ctx.get());
  EXPECT_TRUE(colorNear(pixel(ctx, 20, 20), kRed));
  EXPECT_TRUE(colorNear(pixel(ctx, 2, 2), kWhite));
}

// Counts its calls and fills the bounds with one colour, so a test can tell a fresh drawing from
// reused contents and see that the drawing reached the bitmap.
class RecordingDelegate : public CALayerDelegate {
 public:
  int draws = 0;
  void drawLayerInContext(CALayer* layer, CGContextRef ctx) override {
    ++draws;
    CGContextSetFillColorWithColor(ctx, kBlue);
    CGContextFillRect(ctx, layer->bounds());
  }
};

TEST(CALayer, DelegateDrawsOnlyWhenMarkedForDisplay) {
  auto delegate = std::make_shared<RecordingDelegate>();
  auto l = makeLayer(CGRectMake(0, 0, 10, 10));
  l->setDelegate(delegate);
  // The contents are made at the layer's own scale: 10 points at scale 2 give the 20 pixel wide
  // image checked below.
  l->setContentsScale(2);
  auto ctx = CGContext::createBitmap(CGSizeMake(10, 10), 2);
  l->renderInContext(ctx.get());
  // Having a delegate isn't enough to be drawn; the layer must first be marked with
  // setNeedsDisplay.
  EXPECT_EQ(delegate->draws, 0);
  l->setNeedsDisplay();
  l->renderInContext(ctx.get());
  l->renderInContext(ctx.get());
  EXPECT_EQ(delegate->draws, 1);  // cached in contents until the next setNeedsDisplay
  ASSERT_NE(l->contents(), nullptr);
  EXPECT_EQ(CGImageGetWidth(l->contents()), 20u);
  EXPECT_TRUE(colorNear(pixel(ctx, 10, 10), kBlue));
  l->setNeedsDisplay();
  // Redraws a marked layer straight away, without a render pass.
  l->displayIfNeeded();
  EXPECT_EQ(delegate->draws, 2);
}

TEST(CALayer, ContentsImageWithGravity) {
  auto src = CGContext::createBitmap(CGSizeMake(10, 10), 1);
  CGContextSetFillColorWithColor(src.get(), kRed);
  CGContextFillRect(src.get(), CGRectMake(0, 0, 10, 10));
  auto root = makeLayer(CGRectMake(0, 0, 40, 20), kWhite);
  root->setContents(src->makeImage());
  // The 10 x 10 image grows by 2, the largest factor that fits a 40 x 20 box, and is centred from
  // x = 10 to 30. The background shows through on either side.
  root->setContentsGravity(kCAGravityResizeAspect);
  auto ctx = CGContext::createBitmap(CGSizeMake(40, 20), 1);
  root->renderInContext(ctx.get());
  EXPECT_TRUE(colorNear(pixel(ctx, 20, 10), kRed));
  EXPECT_TRUE(colorNear(pixel(ctx, 2, 10), kWhite));  // letterboxed
}

TEST(CALayer, ShapeLayerFillRuleStrokeAndStrokeEnd) {
  auto shape = CAShapeLayer::layer();
  shape->setFrame(CGRectMake(0, 0, 40, 40));
  auto path = CGPathCreateMutable();
  CGPathAddRect(path, nullptr, CGRectMake(0, 0, 40, 40));
  // A point in the inner rectangle is enclosed twice. Under the even-odd rule two is outside, so
  // the inner rectangle becomes a hole.
  CGPathAddRect(path, nullptr, CGRectMake(10, 10, 20, 20));
  shape->setPath(path);
  shape->setFillColor(kRed);
  shape->setFillRule(kCAFillRuleEvenOdd);
  auto ctx = whiteCanvas(40, 40);
  shape->renderInContext(ctx.get());
  EXPECT_TRUE(colorNear(pixel(ctx, 5, 5), kRed));
  EXPECT_TRUE(colorNear(pixel(ctx, 20, 20), kWhite));

  auto line = CAShapeLayer::layer();
  line->setFrame(CGRectMake(0, 0, 100, 10));
  auto lp = CGPathCreateMutable();
  CGPathMoveToPoint(lp, nullptr, 0, 5);
  CGPathAddLineToPoint(lp, nullptr, 100, 5);
  line->setPath(lp);
  line->setFillColor(kCGColorClear);
  line->setStrokeColor(kBlue);
  line->setLineWidth(6);
  // The stroke stops at half the path's length, x = 50, so x = 25 is painted and x = 75 isn't.
  line->setStrokeEnd(0.5);
  auto c2 = whiteCanvas(100, 10);
  line->renderInContext(c2.get());
  EXPECT_TRUE(colorNear(pixel(c2, 25, 5), kBlue));
  EXPECT_TRUE(colorNear(pixel(c2, 75, 5), kWhite));
}

TEST(CALayer, GradientLayerEndpointsAndLocations) {
  auto g = CAGradientLayer::layer();
  g->setFrame(CGRectMake(0, 0, 100, 10));
  g->setColors({kRed, kBlue});
  // Start and end are in unit coordinates of the bounds, so this pair runs level from the left
  // edge to the right edge whatever the layer's size.
  g->setStartPoint({0, 0.5});
  g->setEndPoint({1, 0.5});
  auto ctx = whiteCanvas(100, 10);
  g->renderInContext(ctx.get());
  EXPECT_TRUE(colorNear(pixel(ctx, 0, 5), kRed, 0.03));
  EXPECT_TRUE(colorNear(pixel(ctx, 99, 5), kBlue, 0.03));
  // The blend now takes place only between x = 40 and x = 60; outside that range the nearest end
  // colour fills the rest.
  g->setLocations({0.4, 0.6});
  auto c2 = whiteCanvas(100, 10);
  g->renderInContext(c2.get());
  EXPECT_TRUE(colorNear(pixel(c2, 20, 5), kRed, 0.03));
  EXPECT_TRUE(colorNear(pixel(c2, 80, 5), kBlue, 0.03));
}

TEST(CALayer, RadialAndConicGradientLayers) {
  auto radial = CAGradientLayer::layer();
  radial->setFrame(CGRectMake(0, 0, 100, 100));
  radial->setType(kCAGradientLayerRadial);
  radial->setColors({kRed, kBlue});
  // For a radial gradient the start is the centre and the end sets the radii, here 50 points each
  // way. (99, 50) is almost at the full radius; (2, 2) is about 68 points out and keeps the last
  // colour.
  radial->setStartPoint({0.5, 0.5});
  radial->setEndPoint({1, 1});
  auto c1 = whiteCanvas(100, 100);
  radial->renderInContext(c1.get());
  EXPECT_TRUE(colorNear(pixel(c1, 50, 50), kRed, 0.05));
  EXPECT_TRUE(colorNear(pixel(c1, 99, 50), kBlue, 0.05));
  EXPECT_TRUE(colorNear(pixel(c1, 2, 2), kBlue, 0.05));  // extended past the end

  // Conic: sweeping clockwise on screen from the end point's direction (3 o'clock here).
  auto conic = CAGradientLayer::layer();
  conic->setFrame(CGRectMake(0, 0, 100, 100));
  conic->setType(kCAGradientLayerConic);
  conic->setColors({kRed, kBlue});
  conic->setStartPoint({0.5, 0.5});
  conic->setEndPoint({1, 0.5});
  auto c2 = whiteCanvas(100, 100);
  conic->renderInContext(c2.get());
  // This pixel is about 6 degrees into the sweep, under 2% of the turn, so it is still nearly red.
  // Its mirror image above the axis is as close to the end, so the two together fix the direction
  // of the sweep.
  EXPECT_TRUE(colorNear(pixel(c2, 90, 54), kRed, 0.1));   // just past the start, below
  EXPECT_TRUE(colorNear(pixel(c2, 90, 46), kBlue, 0.1));  // just before the end, above
  EXPECT_TRUE(colorNear(pixel(c2, 10, 50), {0.5, 0, 0.5, 1}, 0.1));  // half way round
}

TEST(CALayer, ShadowFallsOutsideTheLayerOffsetAndBlurred) {
  auto root = makeLayer(CGRectMake(0, 0, 60, 60), kWhite);
  auto card = makeLayer(CGRectMake(10, 10, 30, 30), kWhite);
  card->setShadowOpacity(1);
  card->setShadowColor(kBlack);
  // The shadow is the card's 10 to 40 square moved to 20 to 50. (45, 45) is outside the card but
  // well within the shadow, and x = 50 is right on its edge, where the blur leaves a middle grey.
  card->setShadowOffset({10, 10});
  card->setShadowRadius(2);
  root->addSublayer(card);
  auto ctx = CGContext::createBitmap(CGSizeMake(60, 60), 1);
  root->renderInContext(ctx.get());
  EXPECT_TRUE(colorNear(pixel(ctx, 25, 25), kWhite));   // the card covers its own shadow
  EXPECT_LT(pixel(ctx, 45, 45).red, 0.2);               // shadow below and right
  EXPECT_TRUE(colorNear(pixel(ctx, 5, 5), kWhite));     // none above and left
  const double edge = pixel(ctx, 50, 45).red;           // soft at the shadow's edge
  EXPECT_GT(edge, 0.2);
  EXPECT_LT(edge, 0.8);
}

TEST(CALayer, NonsenseGeometryDrawsNothingAndDoesNotCrash) {
  // Each layer below carries a different kind of bad value: not-a-number, infinite, huge or
  // collapsed. Rendering and hit testing must get through all of them in one tree.
  const double nan = std::nan(""), inf = HUGE_VAL;
  auto root = makeLayer(CGRectMake(0, 0, 20, 20), kWhite);
  auto a = makeLayer(CGRectMake(nan, 0, 10, 10), kRed);
  auto b = makeLayer(CGRectMake(0, 0, inf, 10), kRed);
  auto c = CAShapeLayer::layer();
  auto path = CGPathCreateMutable();
  CGPathMoveToPoint(path, nullptr, nan, 0);
  CGPathAddLineToPoint(path, nullptr, inf, -inf);
  CGPathAddArc(path, nullptr, 0, 0, nan, 0, inf, false);
  c->setPath(path);
  c->setStrokeColor(kBlue);
  c->setStrokeEnd(nan);
  // At scale 3 this would need contents of 30 million pixels a side. The layer must still get
  // contents, but cut down to the limit checked at the end, about 17.8 million pixels in total.
  auto d = makeLayer(CGRectMake(0, 0, 1e7, 1e7));
  d->setContentsScale(3);
  d->setDelegate(std::make_shared<CALayerDelegate>());
  d->setNeedsDisplay();
  auto e = makeLayer(CGRectMake(0, 0, 10, 10), kRed);
  // A scale of zero has no inverse, so hit testing can't map a point back into this layer and has
  // to cope with that.
  e->setTransform(CATransform3DMakeScale(0, 0, 1));
  for (auto& l : {a, b, std::static_pointer_cast<CALayer>(c), d, e}) root->addSublayer(l);
  auto ctx = CGContext::createBitmap(CGSizeMake(20, 20), 1);
  root->renderInContext(ctx.get());
  EXPECT_NE(root->hitTest({5, 5}), nullptr);
  ASSERT_NE(d->contents(), nullptr);
  EXPECT_LE(CGImageGetWidth(d->contents()) * CGImageGetHeight(d->contents()), 17u * 1024 * 1024);
}

TEST(CALayer, PerspectiveTransformNarrowsTheFarSide) {
  auto root = makeLayer(CGRectMake(0, 0, 100, 100), kWhite);
  auto card = makeLayer(CGRectMake(20, 20, 60, 60), kBlack);
  CATransform3D t = CATransform3DIdentity;
  // This entry makes the divisor 1 - z/100, which gives the perspective. It is set before the
  // rotation is added so that the card is turned first and projected afterwards; without it both
  // vertical edges would be equally tall.
  t.m34 = -1.0 / 100;
  t = CATransform3DRotate(t, pi / 3, 0, 1, 0);
  card->setTransform(t);
  root->addSublayer(card);
  auto ctx = CGContext::createBitmap(CGSizeMake(100, 100), 1);
  root->renderInContext(ctx.get());
  // Turned about y the card is narrower than 60 points; one vertical edge is taller than the other.
  EXPECT_TRUE(colorNear(pixel(ctx, 50, 50), kBlack));
  // The half width of 30 shrinks to 15 at 60 degrees. With depths of about 26 either way, the
  // divisors are 0.74 and 1.26, so the edges land about 20 and 12 points from the centre. Columns
  // 22 and 78 were covered before the turn and are now clear.
  EXPECT_TRUE(colorNear(pixel(ctx, 22, 50), kWhite));
  EXPECT_TRUE(colorNear(pixel(ctx, 78, 50), kWhite));
  // Counts the black pixels in two columns equally far from the centre. Both still cross the card,
  // and differing counts show the taper.
  int left = 0, right = 0;
  for (int y = 0; y < 100; ++y) {
    left += colorNear(pixel(ctx, 42, y), kBlack) ? 1 : 0;
    right += colorNear(pixel(ctx, 58, y), kBlack) ? 1 : 0;
  }
  EXPECT_NE(left, right);
}

}  // namespace
