/*
 * Shared helpers for the drawing tests: a white canvas, pixel reading, colour comparison with a
 * readable failure message, and pure colours to compare against.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/quartz/CATransaction.h"
#include "platform/quartz/CGContext.h"

namespace zv::test {

// A small scale-1 bitmap filled white, for pixel checks.
inline std::shared_ptr<CGContext> whiteCanvas(int w, int h, CGFloat scale = 1) {
  auto ctx = CGContext::createBitmap(CGSizeMake(w, h), scale);
  CGContextSetRGBFillColor(ctx.get(), 1, 1, 1, 1);
  // The size is in points, so this covers the whole bitmap at any scale.
  CGContextFillRect(ctx.get(), CGRectMake(0, 0, w, h));
  return ctx;
}

// Compares by the largest difference in any one channel, alpha included, so one wrong channel
// can't be averaged away by three good ones.
inline ::testing::AssertionResult colorNear(const CGColor& actual, const CGColor& expected, double tol = 0.02) {
  const double d = std::max({std::fabs(actual.red - expected.red), std::fabs(actual.green - expected.green),
                             std::fabs(actual.blue - expected.blue), std::fabs(actual.alpha - expected.alpha)});
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << actual.red << ", " << actual.green << ", " << actual.blue << ", "
                                       << actual.alpha << ") want (" << expected.red << ", " << expected.green << ", "
                                       << expected.blue << ", " << expected.alpha << ")";
}

// Changes without implicit animations.
template <class F>
void quietly(F f) {
  // The transaction is opened first so that the setting applies to it and covers the changes made
  // by f.
  CATransaction::begin();
  CATransaction::setDisableActions(true);
  f();
  CATransaction::commit();
}

// Takes a new image on each call, so it shows what has been drawn so far. Here x and y are bitmap
// pixels, not points.
inline CGColor pixel(const std::shared_ptr<CGContext>& ctx, int x, int y) { return ctx->makeImage()->pixelAt(x, y); }

inline constexpr CGColor kRed{1, 0, 0, 1};
inline constexpr CGColor kGreen{0, 1, 0, 1};
inline constexpr CGColor kBlue{0, 0, 1, 1};
inline constexpr CGColor kWhite{1, 1, 1, 1};
inline constexpr CGColor kBlack{0, 0, 0, 1};

}  // namespace zv::test
