/*
 * Checks path building and measuring without drawing anything. Paths are made through the C-style
 * functions, then examined through their elements, current point, length, bounding box or
 * containment. Expected values come from plain geometry; curved shapes get wider tolerances
 * because arcs are stored as cubic curves that only approximate a circle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/quartz/CGPath.h"

namespace {

using std::numbers::pi;

void expectPoint(CGPoint p, double x, double y, double tol = 1e-6) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
}

TEST(CGPath, ArcStartsWithLineFromCurrentPointAndEndsAtEndAngle) {
  auto p = CGPathCreateMutable();
  CGPathMoveToPoint(p, nullptr, 0, 0);
  CGPathAddArc(p, nullptr, 50, 50, 10, 0, pi / 2, false);
  // Stops the test here if the elements read below by index don't exist. Element 0 is the move;
  // element 1 is the joining line to the arc's start, 50 + 10 = 60 along x.
  ASSERT_GE(p->elements().size(), 3u);
  EXPECT_EQ(p->elements()[1].type, kCGPathElementAddLineToPoint);
  expectPoint(p->elements()[1].points[0], 60, 50);
  expectPoint(p->currentPoint(), 50, 60);
}

TEST(CGPath, ArcDirectionFollowsClockwiseFlag) {
  // clockwise = false sweeps through growing angles: 0 -> pi/2 passes (r cos 45, r sin 45).
  auto ccw = CGPathCreateMutable();
  CGPathAddArc(ccw, nullptr, 0, 0, 10, 0, pi / 2, false);
  EXPECT_NEAR(ccw->length(), 10 * pi / 2, 0.01);  // cubic arcs are within 0.03% of a circle
  expectPoint(ccw->pointAtFraction(0.5), 10 * std::cos(pi / 4), 10 * std::sin(pi / 4), 1e-3);
  // The same angles with clockwise = true go the long way round (3/4 of the circle).
  auto cw = CGPathCreateMutable();
  CGPathAddArc(cw, nullptr, 0, 0, 10, 0, pi / 2, true);
  EXPECT_NEAR(cw->length(), 10 * 3 * pi / 2, 1e-2);
  // Going down from 0 to pi/2 means ending at -3pi/2, so half way is -3pi/4.
  expectPoint(cw->pointAtFraction(0.5), 10 * std::cos(-3 * pi / 4), 10 * std::sin(-3 * pi / 4), 1e-2);
}

TEST(CGPath, FullCircleSweepsOnceAndMoreThanATurnIsOneCircle) {
  struct Case {
    double start, end;
    bool clockwise;
    double turns;
  } cases[] = {{0, 2 * pi, false, 1}, {0, 5 * pi, false, 1}, {2 * pi, 0, true, 1}, {pi, 0, false, 0.5},
               {0, pi, true, 0.5},    {1, 1, false, 0}};
  for (const auto& c : cases) {
    auto p = CGPathCreateMutable();
    CGPathAddArc(p, nullptr, 0, 0, 10, c.start, c.end, c.clockwise);
    EXPECT_NEAR(p->length(), c.turns * 2 * pi * 10, 0.05) << c.start << " " << c.end << " " << c.clockwise;
  }
}

TEST(CGPath, ArcToPointIsTangentToBothLines) {
  auto p = CGPathCreateMutable();
  CGPathMoveToPoint(p, nullptr, 0, 0);
  // The lines meet at a right angle at (100, 0), so each tangent point is one radius, 20, away
  // from that corner.
  CGPathAddArcToPoint(p, nullptr, 100, 0, 100, 100, 20);
  // The arc meets the first line at (80, 0) and ends on the second at (100, 20).
  expectPoint(p->elements()[1].points[0], 80, 0, 1e-6);
  expectPoint(p->currentPoint(), 100, 20, 1e-6);
}

TEST(CGPath, ContainsPointHonoursFillRule) {
  auto p = CGPathCreateMutable();
  CGPathAddRect(p, nullptr, CGRectMake(0, 0, 100, 100));
  CGPathAddRect(p, nullptr, CGRectMake(25, 25, 50, 50));
  // The last argument picks the even-odd rule. Both rectangles run the same way, so the inner
  // point has a winding number of 2: inside by winding, outside by even-odd.
  EXPECT_TRUE(CGPathContainsPoint(p, nullptr, {50, 50}, false));
  EXPECT_FALSE(CGPathContainsPoint(p, nullptr, {50, 50}, true));
  EXPECT_TRUE(CGPathContainsPoint(p, nullptr, {10, 10}, true));
  EXPECT_FALSE(CGPathContainsPoint(p, nullptr, {150, 50}, false));
}

TEST(CGPath, BoundingBoxesAndTransforms) {
  auto p = CGPathCreateMutable();
  CGPathAddEllipseInRect(p, nullptr, CGRectMake(10, 20, 30, 40));
  const CGRect box = CGPathGetPathBoundingBox(p);
  EXPECT_NEAR(box.origin.x, 10, 1e-3);
  EXPECT_NEAR(box.origin.y, 20, 1e-3);
  EXPECT_NEAR(box.size.width, 30, 1e-3);
  EXPECT_NEAR(box.size.height, 40, 1e-3);
  const CGAffineTransform t = CGAffineTransformMakeTranslation(5, -5);
  auto q = CGPathCreateCopyByTransformingPath(p, &t);
  EXPECT_NEAR(CGPathGetPathBoundingBox(q).origin.x, 15, 1e-3);
  EXPECT_TRUE(CGPathIsEmpty(CGPathCreateMutable()));
  // A null path counts as empty, so callers may ask without checking first.
  EXPECT_TRUE(CGPathIsEmpty(nullptr));
}

TEST(CGPath, TrimmedKeepsTheRequestedShareOfLength) {
  auto p = CGPathCreateMutable();
  CGPathMoveToPoint(p, nullptr, 0, 0);
  CGPathAddLineToPoint(p, nullptr, 100, 0);
  CGPathAddLineToPoint(p, nullptr, 100, 100);
  // The whole length is 200, so the range runs from 50 to 150: it starts at (50, 0), turns the
  // corner and ends at (100, 50).
  const CGPath half = p->trimmed(0.25, 0.75);
  EXPECT_NEAR(half.length(), 100, 1e-6);
  expectPoint(half.elements().front().points[0], 50, 0);
  expectPoint(half.currentPoint(), 100, 50);
  // A range whose start is past its end gives an empty path; the ends aren't swapped.
  EXPECT_TRUE(p->trimmed(0.6, 0.4).isEmpty());
  // Curves trim too: half a circle of a circle.
  auto c = CGPathCreateMutable();
  CGPathAddArc(c, nullptr, 0, 0, 10, 0, 2 * pi, false);
  EXPECT_NEAR(c->trimmed(0, 0.5).length(), pi * 10, 0.05);
  expectPoint(c->trimmed(0, 0.5).currentPoint(), -10, 0, 0.05);
}

TEST(CGPath, LineWithoutCurrentPointIsIgnored) {
  auto p = CGPathCreateMutable();
  CGPathAddLineToPoint(p, nullptr, 10, 10);
  EXPECT_TRUE(p->isEmpty());
  // Closing has nothing to act on either, and must not leave a stray element behind.
  CGPathCloseSubpath(p);
  EXPECT_TRUE(p->isEmpty());
}

}  // namespace
