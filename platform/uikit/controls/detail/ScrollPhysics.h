#pragma once

#include <cstdint>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CGGeometry.h"

namespace zv::detail {

// The arithmetic of scrolling, one axis at a time. Speeds in points per
// second, times in seconds.
struct ScrollPhysics {
  // Fraction of speed kept per millisecond while coasting.
  static constexpr double kNormalRate = 0.998;
  static constexpr double kFastRate = 0.99;
  // Coasting stops below this speed.
  static constexpr double kStopSpeed = 5;
  // Duration of the spring back from beyond an edge and of paging snaps.
  static constexpr NSTimeInterval kSnapDuration = 0.3;
  // A lift-off faster than this throws a page onwards.
  static constexpr double kPageFlickSpeed = 200;

  // Distance coasted t seconds after lift-off at speed v.
  static double coastDistance(double v, double rate, double t);
  // Time until the coast falls below kStopSpeed.
  static double coastDuration(double v, double rate);
  // Speed t seconds after lift-off at v.
  static double coastSpeed(double v, double rate, double t);

  // Where a drag shows an offset beyond the edge: resistance grows with the
  // distance, so the content never leaves more than half the view uncovered.
  static double rubberBand(double overshoot, double dimension);

  // The page a lift-off comes to rest on: the nearest one, or the next one in
  // the direction of a flick; pages are `pageSize` apart, 0 ..< pageCount.
  static int64_t restingPage(double offset, double pageSize, double velocity, int64_t pageCount);

  // Ease-out progress (0..1) of a snap at fraction f of its duration.
  static double easeOut(double f);

  static double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
};

}  // namespace zv::detail
