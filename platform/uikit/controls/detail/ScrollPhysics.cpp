/*
 * Stateless formulas for scrolling: an exponentially slowing coast, edge resistance, the choice of
 * a page and easing. Each moment is computed directly from the lift-off speed, so frame timing
 * adds no error.
 */
#include "platform/uikit/controls/detail/ScrollPhysics.h"

#include <algorithm>
#include <cmath>

namespace zv::detail {

namespace {
// Turns the speed kept per millisecond into a decay per second: 0.998 gives about 2.
double decayConstant(double rate) { return -std::log(rate) * 1000.0; }
}  // namespace

double ScrollPhysics::coastDistance(double v, double rate, double t) {
  if (t <= 0) return 0;
  // Past the stopping time the distance stays constant.
  t = std::min(t, coastDuration(v, rate));
  double k = decayConstant(rate);
  return v / k * (1 - std::exp(-k * t));
}

double ScrollPhysics::coastDuration(double v, double rate) {
  double speed = std::fabs(v);
  if (speed <= kStopSpeed) return 0;
  return std::log(speed / kStopSpeed) / decayConstant(rate);
}

double ScrollPhysics::coastSpeed(double v, double rate, double t) {
  if (t >= coastDuration(v, rate)) return 0;
  return v * std::exp(-decayConstant(rate) * t);
}

double ScrollPhysics::rubberBand(double overshoot, double dimension) {
  if (dimension <= 0) return 0;
  double sign = overshoot < 0 ? -1 : 1;
  double x = std::fabs(overshoot);
  constexpr double c = 0.55;
  // An overshoot of 100 in a dimension of 400 shows as about 48.
  return sign * (1 - 1 / (x * c / dimension + 1)) * dimension;
}

int64_t ScrollPhysics::restingPage(double offset, double pageSize, double velocity, int64_t pageCount) {
  if (pageSize <= 0 || pageCount <= 0) return 0;
  double position = offset / pageSize;
  int64_t page;
  if (velocity > kPageFlickSpeed) {
    // At offset 240 with pages of 100, a forward flick gives 3, a backward flick or slow release
    // 2.
    page = static_cast<int64_t>(std::floor(position)) + 1;
  } else if (velocity < -kPageFlickSpeed) {
    page = static_cast<int64_t>(std::ceil(position)) - 1;
  } else {
    page = static_cast<int64_t>(std::llround(position));
  }
  return std::clamp<int64_t>(page, 0, pageCount - 1);
}

double ScrollPhysics::easeOut(double f) {
  f = clamp(f, 0, 1);
  return 1 - (1 - f) * (1 - f) * (1 - f);
}

}  // namespace zv::detail
