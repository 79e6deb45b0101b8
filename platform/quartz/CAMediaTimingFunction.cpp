/*
 * Maps a fraction of elapsed time to progress along a cubic Bezier whose ends are fixed at (0, 0)
 * and (1, 1). Both factories only choose the two inner control points; solve() then finds the
 * curve parameter t whose x equals the given time and returns the y at that t. The object does not
 * change after construction.
 */
#include "platform/quartz/CAMediaTimingFunction.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(const CAMediaTimingFunctionName& name) {
  if (name == kCAMediaTimingFunctionEaseIn) return std::make_shared<CAMediaTimingFunction>(0.42, 0, 1, 1);
  if (name == kCAMediaTimingFunctionEaseOut) return std::make_shared<CAMediaTimingFunction>(0, 0, 0.58, 1);
  if (name == kCAMediaTimingFunctionEaseInEaseOut) return std::make_shared<CAMediaTimingFunction>(0.42, 0, 0.58, 1);
  if (name == kCAMediaTimingFunctionDefault) return std::make_shared<CAMediaTimingFunction>(0.25, 0.1, 0.25, 1);
  return std::make_shared<CAMediaTimingFunction>(0, 0, 1, 1);
}

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithControlPoints(float c1x, float c1y, float c2x,
                                                                                       float c2y) {
  return std::make_shared<CAMediaTimingFunction>(c1x, c1y, c2x, c2y);
}

double CAMediaTimingFunction::solve(double x) const {
  // Written as a negation so that NaN also gives 0.
  if (!(x > 0)) return 0;
  if (x >= 1) return 1;
  // With both control points on the diagonal, x equals y for each t, so no search is needed.
  if (c1x_ == c1y_ && c2x_ == c2y_) return x;  // linear
  auto bez = [](double p1, double p2, double t) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
  };
  auto dbez = [](double p1, double p2, double t) {
    const double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
  };
  // Newton from a good start, then bisection if it strays.
  double t = x;
  for (int i = 0; i < 8; ++i) {
    const double err = bez(c1x_, c2x_, t) - x;
    if (std::fabs(err) < 1e-9) return bez(c1y_, c2y_, t);
    const double d = dbez(c1x_, c2x_, t);
    // A flat curve would make the step err / d huge, so bisection takes over.
    if (std::fabs(d) < 1e-9) break;
    t -= err / d;
    if (t < 0 || t > 1) break;
  }
  // Bisection relies on x rising with t, which holds while both control x values lie in 0..1.
  double lo = 0, hi = 1;
  t = x;
  for (int i = 0; i < 60; ++i) {
    const double v = bez(c1x_, c2x_, t);
    if (std::fabs(v - x) < 1e-10) break;
    (v < x ? lo : hi) = t;
    t = (lo + hi) / 2;
  }
  return bez(c1y_, c2y_, t);
}

void CAMediaTimingFunction::getControlPointAtIndex(int index, float point[2]) const {
  const double pts[4][2] = {{0, 0}, {c1x_, c1y_}, {c2x_, c2y_}, {1, 1}};
  index = std::clamp(index, 0, 3);
  point[0] = static_cast<float>(pts[index][0]);
  point[1] = static_cast<float>(pts[index][1]);
}
