/*
 * Checks the drawing context by painting on small bitmaps and reading single pixels back. Most
 * tests start from a white canvas, set state, draw, and compare pixels on both sides of an
 * expected edge, so that paint which is missing and paint which spills over both fail. The sample
 * points are in pixels while drawing is in points, which matters where a scale is set. The y axis
 * points down, and this decides which way arcs and rotations turn and how images land.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/quartz/CGContext.h"
#include "tests/platform/quartz/QuartzTestSupport.h"

namespace {

using namespace zv::test;
using std::numbers::pi;

TEST(CGContext, BitmapSizeFollowsScale) {
  // 10.5 by 4 points at scale 2 makes 21 by 8 pixels. Dividing by the scale again gives back the
  // fractional width.
  auto ctx = CGContext::createBitmap(CGSizeMake(10.5, 4), 2);
  EXPECT_EQ(ctx->pixelWidth(), 21u);
  EXPECT_EQ(ctx->pixelHeight(), 8u);
  auto image = ctx->makeImage();
  EXPECT_EQ(image->scale(), 2);
  EXPECT_DOUBLE_EQ(image->pointSize().width, 10.5);
  // A zero or nonsense size gives a context that ignores drawing.
  auto empty = CGContext::createBitmap(CGSizeMake(0, -3), 2);
  CGContextFillRect(empty.get(), CGRectMake(0, 0, 10, 10));
  EXPECT_EQ(empty->makeImage(), nullptr);
  CGContextFillRect(nullptr, CGRectMake(0, 0, 1, 1));
}

TEST(CGContext, FillRectInPointsCoversScaledPixels) {
  auto ctx = whiteCanvas(10, 10, 2);
  CGContextSetFillColorWithColor(ctx.get(), kRed);
  // Points 2 to 5 become pixels 4 to 9 at scale 2. The checks take the first and last pixel inside
  // and their neighbours outside.
  CGContextFillRect(ctx.get(), CGRectMake(2, 2, 3, 3));
  EXPECT_TRUE(colorNear(pixel(ctx, 4, 4), kRed));
  EXPECT_TRUE(colorNear(pixel(ctx, 9, 9), kRed));
  EXPECT_TRUE(colorNear(pixel(ctx, 10, 10), kWhite));
  EXPECT_TRUE(colorNear(pixel(ctx, 3, 3), kWhite));
}

TEST(CGContext, EvenOddFillLeavesTheHole) {
  for (bool evenOdd : {false, true}) {
    auto ctx = whiteCanvas(40, 40);
    CGContextAddRect(ctx.get(), CGRectMake(0, 0, 40, 40));
    // Both rectangles run the same way round, so the inner area has winding number 2, which the
    // default rule fills. It is enclosed twice, an even count, so the even-odd rule leaves it out.
    CGContextAddRect(ctx.get(), CGRectMake(10, 10, 20, 20));
    CGContextSetFillColorWithColor(ctx.get(), kBlue);
    if (evenOdd)
      CGContextEOFillPath(ctx.get());
    else
      CGContextFillPath(ctx.get());
    EXPECT_TRUE(colorNear(pixel(ctx, 5, 5), kBlue));
    EXPECT_TRUE(colorNear(pixel(ctx, 20, 20), evenOdd ? kWhite : kBlue));
    EXPECT_TRUE(CGContextIsPathEmpty(ctx.get()));  // painting consumes the path
  }
}

TEST(CGContext, ClipConfinesPaintingUntilRestore) {
  auto ctx = whiteCanvas(40, 40);
  // Set before the state is saved, so this is the colour that the restore must bring back.
  CGContextSetFillColorWithColor(ctx.get(), kBlack);
  CGContextSaveGState(ctx.get());
  CGContextAddEllipseInRect(ctx.get(), CGRectMake(0, 0, 40, 40));
  CGContextClip(ctx.get());
  // Clips intersect: what remains is the upper half of the circle, not the whole rectangle.
  CGContextClipToRect(ctx.get(), CGRectMake(0, 0, 40, 20));
  CGContextSetFillColorWithColor(ctx.get(), kGreen);
  CGContextFillRect(ctx.get(), CGRectMake(0, 0, 40, 40));
  CGContextRestoreGState(ctx.get());
  EXPECT_TRUE(colorNear(pixel(ctx, 20, 10), kGreen));
  EXPECT_TRUE(colorNear(pixel(ctx, 20, 30), kWhite));  // outside the rect clip
  EXPECT_TRUE(colorNear(pixel(ctx, 1, 1), kWhite));    // outside the circle
  // After restore the clip is gone and the fill colour is back to black.
  CGContextFillRect(ctx.get(), CGRectMake(0, 30, 40, 10));
  EXPECT_TRUE(colorNear(pixel(ctx, 20, 35), kBlack));
}

TEST(CGContext, EvenOddClip) {
  auto ctx = whiteCanvas(40, 40);
  CGContextAddRect(ctx.get(), CGRectMake(0, 0, 40, 40));
  CGContextAddRect(ctx.get(), CGRectMake(10, 10, 20, 20));
  CGContextEOClip(ctx.get());
  CGContextSetFillColorWithColor(ctx.get(), kRed);
  // The fill covers the whole canvas, so the white centre can only be due to the clip.
  CGContextFillRect(ctx.get(), CGRectMake(0, 0, 40, 40));
  EXPECT_TRUE(colorNear(pixel(ctx, 5, 5), kRed));
  EXPECT_TRUE(colorNear(pixel(ctx, 20, 20), kWhite));
}

TEST(CGContext, LinearGradientEndpointsAndExtension) {
  auto gradient = CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB(), {kRed, kBlue}, {0, 1});
  // Without options nothing is painted outside the span from x = 20 to 80. With both flags the end
  // colours run on to the edges.
  for (CGGradientDrawingOptions options : {0u, kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation}) {
    auto ctx = whiteCanvas(100, 10);
    CGContextDrawLinearGradient(ctx.get(), gradient, {20, 0}, {80, 0}, options);
    EXPECT_TRUE(colorNear(pixel(ctx, 20, 5), kRed, 0.04));
    // Samples 79 and not 80, as the span ends at 80 and the pixel there stays white without the
    // flags.
    EXPECT_TRUE(colorNear(pixel(ctx, 79, 5), kBlue, 0.04));
    EXPECT_TRUE(colorNear(pixel(ctx, 50, 5), {0.5, 0, 0.5, 1}, 0.06));
    const bool extended = options != 0;
    EXPECT_TRUE(colorNear(pixel(ctx, 5, 5), extended ? kRed : kWhite, 0.04));
    EXPECT_TRUE(colorNear(pixel(ctx, 95, 5), extended ? kBlue : kWhite, 0.04));
  }
}

TEST(CGContext, GradientClippedToAnArc) {
  auto ctx = whiteCanvas(100, 100);
  CGContextAddArc(ctx.get(), 50, 50, 40, 0, pi, false);  // lower half on screen
  CGContextClosePath(ctx.get());
  CGContextClip(ctx.get());
  auto gradient = CGGradientCreateWithColors(nullptr, {kGreen, kGreen});
  // Both stops are green and the span is the full width, so the white pixel in the upper half
  // tests the clip alone.
  CGContextDrawLinearGradient(ctx.get(), gradient, {0, 0}, {100, 0}, 3);
  EXPECT_TRUE(colorNear(pixel(ctx, 50, 70), kGreen));
  EXPECT_TRUE(colorNear(pixel(ctx, 50, 30), kWhite));
}

TEST(CGContext, RadialGradientCentreAndEdge) {
  auto ctx = whiteCanvas(100, 100);
  auto gradient = CGGradientCreateWithColors(nullptr, {kRed, kBlue});
  CGContextDrawRadialGradient(ctx.get(), gradient, {50, 50}, 0, {50, 50}, 40, 0);
  EXPECT_TRUE(colorNear(pixel(ctx, 50, 50), kRed, 0.05));
  // 38 of the 40 points of radius is about 95% of the way, not quite pure blue, hence the wider
  // tolerance.
  EXPECT_TRUE(colorNear(pixel(ctx, 88, 50), kBlue, 0.08));
  EXPECT_TRUE(colorNear(pixel(ctx, 97, 50), kWhite));  // not drawn after the end circle
}

TEST(CGContext, ArcDirectionOnScreen) {
  // clockwise = 0 from 0 to pi/2 is the bottom-right quarter on a y-down screen;
  // clockwise = 1 goes the other way round and leaves that quarter out.
  for (int clockwise : {0, 1}) {
    auto ctx = whiteCanvas(100, 100);
    // Starting at the centre joins it to the arc by a line, so that the closed shape is a pie
    // slice and not a segment cut off by a chord.
    CGContextMoveToPoint(ctx.get(), 50, 50);
    CGContextAddArc(ctx.get(), 50, 50, 40, 0, pi / 2, clockwise);
    CGContextClosePath(ctx.get());
    CGContextSetFillColorWithColor(ctx.get(), kRed);
    CGContextFillPath(ctx.get());
    EXPECT_TRUE(colorNear(pixel(ctx, 70, 70), clockwise ? kWhite : kRed)) << clockwise;
    EXPECT_TRUE(colorNear(pixel(ctx, 30, 30), clockwise ? kRed : kWhite)) << clockwise;
    EXPECT_TRUE(colorNear(pixel(ctx, 70, 30), clockwise ? kRed : kWhite)) << clockwise;
  }
}

TEST(CGContext, StrokeWidthScalesWithTheTransform) {
  auto ctx = whiteCanvas(100, 100);
  CGContextScaleCTM(ctx.get(), 2, 2);
  // The line at y = 25 lands on pixel row 50, and 20 pixels of width cover rows 40 to 59. So 41
  // and 58 are inside and 62 is outside.
  CGContextSetLineWidth(ctx.get(), 10);  // 20 pixels after scaling
  CGContextSetStrokeColorWithColor(ctx.get(), kBlack);
  CGContextMoveToPoint(ctx.get(), 0, 25);
  CGContextAddLineToPoint(ctx.get(), 50, 25);
  CGContextStrokePath(ctx.get());
  EXPECT_TRUE(colorNear(pixel(ctx, 50, 41), kBlack));
  EXPECT_TRUE(colorNear(pixel(ctx, 50, 58), kBlack));
  EXPECT_TRUE(colorNear(pixel(ctx, 50, 62), kWhite));
  const CGAffineTransform t = CGContextGetCTM(ctx.get());
  EXPECT_EQ(t.a, 2);
  EXPECT_EQ(t.d, 2);
}

TEST(CGContext, TransformsApplyInOrder) {
  auto ctx = whiteCanvas(100, 100);
  CGContextTranslateCTM(ctx.get(), 50, 50);
  CGContextRotateCTM(ctx.get(), pi / 2);
  CGContextSetFillColorWithColor(ctx.get(), kRed);
  // The later call acts on the coordinates first: (25, 0) turns to (0, 25) and then moves to (50,
  // 75). In the opposite order the bar would land elsewhere.
  CGContextFillRect(ctx.get(), CGRectMake(10, -5, 30, 10));  // x axis now points down
  EXPECT_TRUE(colorNear(pixel(ctx, 50, 75), kRed));
  EXPECT_TRUE(colorNear(pixel(ctx, 75, 50), kWhite));
  // Filling a rectangle leaves no path behind, and without a path the current point reads as zero.
  EXPECT_NEAR(CGContextGetPathCurrentPoint(ctx.get()).x, 0, 1e-9);
}

TEST(CGContext, AlphaAndDashesAndAntialiasingSwitch) {
  auto ctx = whiteCanvas(40, 10);
  CGContextSetAlpha(ctx.get(), 0.5);
  CGContextSetFillColorWithColor(ctx.get(), kBlack);
  CGContextFillRect(ctx.get(), CGRectMake(0, 0, 40, 10));
  // Black at alpha 0.5 over white gives mid grey. The canvas itself stays opaque.
  EXPECT_TRUE(colorNear(pixel(ctx, 5, 5), {0.5, 0.5, 0.5, 1}, 0.03));

  auto dashed = whiteCanvas(40, 10);
  const CGFloat dash[] = {10, 10};
  // Ten on, ten off, from phase 0: paint covers x = 0 to 10 and 20 to 30, and 10 to 20 stays
  // white.
  CGContextSetLineDash(dashed.get(), 0, dash, 2);
  CGContextSetLineWidth(dashed.get(), 4);
  CGContextMoveToPoint(dashed.get(), 0, 5);
  CGContextAddLineToPoint(dashed.get(), 40, 5);
  CGContextStrokePath(dashed.get());
  EXPECT_TRUE(colorNear(pixel(dashed, 5, 5), kBlack));
  EXPECT_TRUE(colorNear(pixel(dashed, 15, 5), kWhite));
  EXPECT_TRUE(colorNear(pixel(dashed, 25, 5), kBlack));

  // Without anti-aliasing a half-covered pixel is all or nothing.
  auto aliased = whiteCanvas(10, 10);
  CGContextSetShouldAntialias(aliased.get(), false);
  CGContextFillRect(aliased.get(), CGRectMake(0, 0, 4.5, 10));
  // The fill ends at x = 4.5, so pixel 4 is half covered. Either extreme is accepted, but a grey
  // would mean that smoothing is still on.
  const CGColor edge = pixel(aliased, 4, 5);
  EXPECT_TRUE(colorNear(edge, kBlack) || colorNear(edge, kWhite));
}

TEST(CGContext, ImagesUprightAndThePlatformsFlippedDraw) {
  auto src = CGContext::createBitmap(CGSizeMake(2, 2), 1);
  CGContextSetFillColorWithColor(src.get(), kRed);
  CGContextFillRect(src.get(), CGRectMake(0, 0, 2, 1));  // top row red
  CGContextSetFillColorWithColor(src.get(), kBlue);
  CGContextFillRect(src.get(), CGRectMake(0, 1, 2, 1));  // bottom row blue
  auto image = src->makeImage();

  auto upright = whiteCanvas(20, 20);
  CGContextDrawImageUpright(upright.get(), CGRectMake(0, 0, 20, 20), image);
  // Each source row is stretched to 10 rows. The samples keep away from the seam at 10, where
  // scaling may mix the colours.
  EXPECT_TRUE(colorNear(pixel(upright, 10, 2), kRed));
  EXPECT_TRUE(colorNear(pixel(upright, 10, 17), kBlue));

  auto flipped = whiteCanvas(20, 20);
  CGContextDrawImage(flipped.get(), CGRectMake(0, 0, 20, 20), image);
  EXPECT_TRUE(colorNear(pixel(flipped, 10, 2), kBlue));
  EXPECT_TRUE(colorNear(pixel(flipped, 10, 17), kRed));

  // Drawn one to one under a mirroring transform, the picture is still mirrored.
  auto mirrored = whiteCanvas(2, 2);
  // Together the two calls map y to 2 - y, so the top row of the image lands at the bottom.
  CGContextTranslateCTM(mirrored.get(), 0, 2);
  CGContextScaleCTM(mirrored.get(), 1, -1);
  CGContextDrawImageUpright(mirrored.get(), CGRectMake(0, 0, 2, 2), image);
  EXPECT_TRUE(colorNear(pixel(mirrored, 1, 0), kBlue));
  EXPECT_TRUE(colorNear(pixel(mirrored, 1, 1), kRed));

  // The rectangle reaches past the image and is cut down to the part that overlaps, the single
  // blue row. One fully outside gives null.
  auto cropped = CGImageCreateWithImageInRect(image, CGRectMake(0, 1, 5, 5));
  ASSERT_NE(cropped, nullptr);
  EXPECT_EQ(CGImageGetHeight(cropped), 1u);
  EXPECT_TRUE(colorNear(cropped->pixelAt(0, 0), kBlue));
  EXPECT_EQ(CGImageCreateWithImageInRect(image, CGRectMake(5, 5, 1, 1)), nullptr);
  EXPECT_EQ(CGImageCreateWithData({1, 2, 3}), nullptr);
  // The scale is passed in by the caller. pixelAt counts pixels, so (1, 0) is still in the red top
  // row.
  auto decoded = CGImageCreateWithData(image->pngData(), 2);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->scale(), 2);
  EXPECT_TRUE(colorNear(decoded->pixelAt(1, 0), kRed));
}

TEST(CGContext, ClearRectAndBlendModes) {
  auto ctx = whiteCanvas(10, 10);
  CGContextClearRect(ctx.get(), CGRectMake(0, 0, 5, 10));
  // Clearing removes the white as well and leaves transparent pixels.
  EXPECT_EQ(pixel(ctx, 2, 2).alpha, 0);
  EXPECT_TRUE(colorNear(pixel(ctx, 7, 2), kWhite));
  // Copy replaces colour and alpha together. Normal blending over the white would give an opaque
  // light blue instead.
  CGContextSetBlendMode(ctx.get(), kCGBlendModeCopy);
  CGContextSetFillColorWithColor(ctx.get(), {0, 0, 1, 0.5});
  CGContextFillRect(ctx.get(), CGRectMake(5, 0, 5, 10));
  EXPECT_TRUE(colorNear(pixel(ctx, 7, 2), {0, 0, 1, 0.5}, 0.02));
}

}  // namespace
