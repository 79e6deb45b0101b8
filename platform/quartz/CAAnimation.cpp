/*
 * Turns media time into animated values in two stages. Sampling scales the time by speed, places
 * it before, inside or after the active span, and reduces it to an iteration number and an eased
 * progress from 0 to 1. Each concrete animation's valueAt then maps that pair, plus the layer's
 * underlying value, to a value: between two ends, along keyframes or a path, or along a damped
 * spring. Evaluation is const and keeps no state between calls, so times can be sampled in any
 * order. Copies are made by hand in the base class, and groups copy their children too.
 */
#include "platform/quartz/CAAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/quartz/CALayer.h"
#include "platform/quartz/detail/Engine.h"

// Counted from the start of 2026 so that doubles keep sub-microsecond precision.
NSTimeInterval CACurrentMediaTime() { return fromNanos(Clock::nowNanos() - toNanos(Clock::kVirtualEpoch)); }

// The shared_from_this base is default-built so that the copy gets its own owner. Of run_ only
// groups is carried over, in the body. A field added to the class must be listed here too, or
// copies silently lose it.
CAAnimation::CAAnimation(const CAAnimation& o)
    : CAAction(),
      std::enable_shared_from_this<CAAnimation>(),
      beginTime(o.beginTime),
      duration(o.duration),
      speed(o.speed),
      timeOffset(o.timeOffset),
      repeatCount(o.repeatCount),
      repeatDuration(o.repeatDuration),
      autoreverses(o.autoreverses),
      fillMode(o.fillMode),
      timingFunction(o.timingFunction),
      delegate(o.delegate),
      removedOnCompletion(o.removedOnCompletion),
      completion(o.completion) {
  run_.groups = o.run_.groups;
}

CAAnimation::~CAAnimation() = default;

// The animation must already be owned by a shared_ptr, otherwise shared_from_this throws. The
// event name serves as the animation's key on the layer.
void CAAnimation::runActionForKey(const std::string& event, CALayer& layer) {
  layer.addAnimation(shared_from_this(), event);
}

// The length is in local time, before speed is applied: an effective duration of 2 with
// autoreverses and a repeatCount of 3 gives 12, which passes in 6 seconds at speed 2. A positive
// repeatDuration overrides the count.
NSTimeInterval CAAnimation::activeDuration(NSTimeInterval inherited) const {
  const double d = effectiveDuration(inherited);
  const double cycle = autoreverses ? 2 * d : d;
  if (repeatDuration > 0) return repeatDuration;
  // The largest float counts as endless too. Returning infinity directly also avoids multiplying a
  // zero cycle by infinity, which would give NaN.
  if (std::isinf(repeatCount) || repeatCount >= std::numeric_limits<float>::max())
    return std::numeric_limits<double>::infinity();
  return cycle * (repeatCount > 0 ? repeatCount : 1);
}

CAAnimation::Sample CAAnimation::sampleAt(NSTimeInterval mediaTime, NSTimeInterval inherited) const {
  Sample s;
  const double d = effectiveDuration(inherited);
  const double cycle = autoreverses ? 2 * d : d;
  const double active = activeDuration(inherited);
  const double sp = speed;
  if (sp == 0) {
    s.phase = Phase::active;
    s.applies = true;
  }
  // With speed 0 the clock term vanishes and local is just timeOffset, so the animation stands
  // still at the moment timeOffset picks. The boundary tests below are skipped in that case.
  const double local = (mediaTime - beginTime) * sp + timeOffset;
  double t;
  // Times within 0.1 microsecond of a boundary count as reaching it, so the
  // engine's timer (in whole nanoseconds) never waits on a rounding error.
  if (sp != 0 && mediaTime < beginTime - 1e-7) {
    s.phase = Phase::before;
    s.applies = fillMode == kCAFillModeBackwards || fillMode == kCAFillModeBoth;
    t = 0;
  } else if (sp != 0 && local >= active - 1e-7) {
    // Time is pinned to the end of the active span, so a forward fill keeps showing the final
    // value. An infinite span never gets here.
    s.phase = Phase::after;
    s.applies = fillMode == kCAFillModeForwards || fillMode == kCAFillModeBoth;
    t = active;
  } else {
    s.phase = Phase::active;
    s.applies = true;
    // Local time can be negative, for example with a negative speed; it then holds at the start.
    t = std::max(0.0, local);
  }
  double iteration = 0, phase = t;
  if (std::isfinite(t) && cycle > 0) {
    iteration = std::floor(t / cycle);
    phase = t - iteration * cycle;
    // An end that falls on a cycle boundary belongs to the iteration just finished. With duration
    // 2 and three repeats, t is 6, which divides into iteration 3, phase 0; this turns it into
    // iteration 2, phase 2, so progress is 1. Otherwise a forward fill would jump back to the
    // first value.
    if (s.phase == Phase::after && phase < 1e-9 && iteration > 0) {
      iteration -= 1;
      phase = cycle;
    }
  }
  // A zero duration goes straight to the end value instead of dividing by zero.
  double p = d > 0 ? phase / d : 1;
  // The second half of an autoreversing cycle is folded back: phase 3 of duration 2 gives 1.5,
  // then 0.5. Folding before the timing function makes the way back retrace the same eased curve.
  if (autoreverses && p > 1) p = 2 - p;
  p = std::clamp(p, 0.0, 1.0);
  s.progress = timingFunction ? timingFunction->solve(p) : p;
  s.iteration = iteration;
  return s;
}

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const std::string& keyPath) {
  auto a = animation();
  a->keyPath = keyPath;
  return a;
}

std::shared_ptr<CAAnimation> CABasicAnimation::copy() const {
  return std::shared_ptr<CABasicAnimation>(new CABasicAnimation(*this));
}

// The order of the tests decides which values win: with all three set, byValue is ignored. A
// missing end is derived from byValue or taken from the underlying value.
CAValue CABasicAnimation::valueAt(double progress, double iteration, const CAValue& underlying) const {
  const bool f = !fromValue.isNull(), t = !toValue.isNull(), b = !byValue.isNull();
  CAValue from, to;
  if (f && t) {
    from = fromValue;
    to = toValue;
  } else if (f && b) {
    from = fromValue;
    to = CAValue::add(fromValue, byValue);
  } else if (b && t) {
    // With byValue 10 and toValue 30 the animation runs from 20 to 30.
    from = CAValue::subtract(toValue, byValue);
    to = toValue;
  } else if (f) {
    from = fromValue;
    to = underlying;
  } else if (t) {
    from = underlying;
    to = toValue;
  } else if (b) {
    from = underlying;
    to = CAValue::add(underlying, byValue);
  } else {
    from = to = underlying;
  }
  CAValue v = CAValue::interpolate(from, to, progress);
  // Each finished iteration adds the full from-to difference: from 0 to 10, at progress 0.5 of
  // iteration 2, gives 5 + 20 = 25.
  if (cumulative && iteration > 0) v = CAValue::add(v, CAValue::scaled(CAValue::subtract(to, from), iteration));
  return v;
}

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(const std::string& keyPath) {
  auto a = animation();
  a->keyPath = keyPath;
  return a;
}

std::shared_ptr<CAAnimation> CAKeyframeAnimation::copy() const {
  return std::shared_ptr<CAKeyframeAnimation>(new CAKeyframeAnimation(*this));
}

namespace {

// Which of n segments progress p falls in, and where within it, honouring keyTimes of n + 1 entries.
void locate(double p, size_t n, const std::vector<double>& keyTimes, size_t& index, double& local) {
  // Without this, n - 1 below would wrap around to a huge index.
  if (n == 0) {
    index = 0;
    local = 0;
    return;
  }
  // Key times count only when there is exactly one more than the segments; otherwise the segments
  // share the time evenly. With times 0, 0.25, 1 and p 0.5, the index is 1 and local is 0.25 /
  // 0.75, a third.
  if (keyTimes.size() == n + 1) {
    index = n - 1;
    for (size_t i = 0; i < n; ++i) {
      if (p < keyTimes[i + 1] || i == n - 1) {
        index = i;
        break;
      }
    }
    const double a = keyTimes[index], b = keyTimes[index + 1];
    // Two equal key times would divide by zero, so such a segment is either not begun or complete.
    local = b > a ? std::clamp((p - a) / (b - a), 0.0, 1.0) : (p >= b ? 1.0 : 0.0);
    return;
  }
  const double x = std::clamp(p, 0.0, 1.0) * n;
  // At p = 1 with four segments x is 4; the minimum keeps index 3, and local becomes 1, the end of
  // the last segment.
  index = std::min(n - 1, static_cast<size_t>(x));
  local = x - index;
}

// Spline arithmetic needs values that add and scale, all of one type. When this fails, the cubic
// modes fall back to straight lines between keyframes.
bool splineable(const std::vector<CAValue>& values) {
  for (const auto& v : values) {
    if (v.storage().index() != values.front().storage().index()) return false;
    if (!(v.is<double>() || v.is<CGPoint>() || v.is<CGSize>() || v.is<CGRect>() || v.is<CGColor>() ||
          v.is<std::vector<double>>()))
      return false;
  }
  return true;
}

double entry(const std::vector<double>& list, size_t i) { return i < list.size() ? std::clamp(list[i], -1.0, 1.0) : 0; }

// Kochanek-Bartels tangents of the values at the given times: the tangent
// leaving each keyframe and the one arriving at it.
void splineTangents(const CAKeyframeAnimation& a, const std::vector<double>& times, std::vector<CAValue>& out,
                    std::vector<CAValue>& in) {
  // At least two values are required, because times[1] is read even for the first keyframe;
  // valueAt returns earlier for fewer. The times must have one entry per value.
  const auto& v = a.values;
  const size_t n = v.size();
  out.assign(n, CAValue());
  in.assign(n, CAValue());
  for (size_t i = 0; i < n; ++i) {
    const CAValue& prev = v[i > 0 ? i - 1 : 0];
    const CAValue& next = v[i + 1 < n ? i + 1 : n - 1];
    const CAValue d0 = CAValue::subtract(v[i], prev), d1 = CAValue::subtract(next, v[i]);
    const double t = entry(a.tensionValues, i), c = entry(a.continuityValues, i), b = entry(a.biasValues, i);
    // Keyframes unevenly spaced in time keep their speed across the keyframe.
    const double before = i > 0 ? times[i] - times[i - 1] : times[1] - times[0];
    const double after = i + 1 < n ? times[i + 1] - times[i] : before;
    const double sum = before + after;
    // Tangents are per segment, not per second, so each is scaled by its segment's length. Gaps of
    // 0.2 before and 0.6 after give kIn 0.5 and kOut 1.5; divided by their gaps both come to 2.5,
    // the same speed on either side.
    const double kOut = sum > 0 ? 2 * after / sum : 1, kIn = sum > 0 ? 2 * before / sum : 1;
    out[i] = CAValue::scaled(CAValue::add(CAValue::scaled(d0, (1 - t) * (1 + b) * (1 + c) / 2),
                                          CAValue::scaled(d1, (1 - t) * (1 - b) * (1 - c) / 2)),
                             kOut);
    // Continuity enters with the opposite sign from the leaving tangent, so a nonzero value makes
    // a corner at the keyframe. A tension of 1 makes both tangents zero.
    in[i] = CAValue::scaled(CAValue::add(CAValue::scaled(d0, (1 - t) * (1 + b) * (1 - c) / 2),
                                         CAValue::scaled(d1, (1 - t) * (1 - b) * (1 + c) / 2)),
                            kIn);
  }
}

// The Hermite curve of segment i at u (0..1).
CAValue splinePoint(const std::vector<CAValue>& v, const std::vector<CAValue>& out, const std::vector<CAValue>& in,
                    size_t i, double u) {
  const double u2 = u * u, u3 = u2 * u;
  // The start value's weight is 1 - h01, which is why the curve is built as start plus difference.
  // At u = 0 only v[i] remains, at u = 1 only v[i + 1].
  const double h01 = -2 * u3 + 3 * u2, h10 = u3 - 2 * u2 + u, h11 = u3 - u2;
  CAValue r = CAValue::add(v[i], CAValue::scaled(CAValue::subtract(v[i + 1], v[i]), h01));
  r = CAValue::add(r, CAValue::scaled(out[i], h10));
  return CAValue::add(r, CAValue::scaled(in[i + 1], h11));
}

std::vector<double> evenTimes(size_t n) {
  std::vector<double> times(n);
  for (size_t i = 0; i < n; ++i) times[i] = n > 1 ? static_cast<double>(i) / (n - 1) : 0;
  return times;
}

}  // namespace

// A non-empty path takes precedence over values. Paced modes go by distance and consult neither
// keyTimes nor timingFunctions.
CAValue CAKeyframeAnimation::valueAt(double progress, double iteration, const CAValue& underlying) const {
  const bool paced = calculationMode == kCAAnimationPaced || calculationMode == kCAAnimationCubicPaced;
  const bool discrete = calculationMode == kCAAnimationDiscrete;
  CAValue v;
  CAValue first, last;
  if (path && !path->isEmpty()) {
    const size_t n = path->segmentCount();
    if (n == 0) {
      v = path->elements().front().points[0];
    } else if (paced) {
      v = path->pointAtFraction(progress);
    } else {
      size_t i;
      double t;
      locate(progress, n, keyTimes, i, t);
      // Discrete mode stays on the segment's start point until t reaches 1.
      if (discrete) t = t >= 1 ? 1 : 0;
      if (!discrete && i < timingFunctions.size() && timingFunctions[i]) t = timingFunctions[i]->solve(t);
      v = path->pointOnSegment(i, t);
    }
    // Without these ends first stays null, and the cumulative step at the bottom is skipped.
    if (cumulative && iteration > 0) {
      first = path->pointOnSegment(0, 0);
      last = path->currentPoint();
    }
  } else {
    const size_t n = values.size();
    if (n == 0) return underlying;
    if (n == 1) return values[0];
    first = values.front();
    last = values.back();
    const bool cubic = (calculationMode == kCAAnimationCubic || calculationMode == kCAAnimationCubicPaced) &&
                       splineable(values);
    if (cubic && paced) {
      // Even speed along the curve: its length measured in small steps.
      constexpr int kSteps = 24;
      std::vector<CAValue> out, in;
      splineTangents(*this, evenTimes(n), out, in);
      std::vector<CAValue> points;
      std::vector<double> acc;
      // The joint between two segments is stored once, so three keyframes give 49 points and
      // dividing a point's index by kSteps yields its segment.
      for (size_t i = 0; i + 1 < n; ++i)
        for (int k = (i == 0 ? 0 : 1); k <= kSteps; ++k) {
          points.push_back(splinePoint(values, out, in, i, static_cast<double>(k) / kSteps));
          acc.push_back(acc.empty() ? 0 : acc.back() + CAValue::distance(points[points.size() - 2], points.back()));
        }
      const double total = acc.back();
      if (total <= 0) return values.back();
      const double target = std::clamp(progress, 0.0, 1.0) * total;
      size_t j = 0;
      while (j + 2 < acc.size() && acc[j + 1] < target) ++j;
      const double seg = acc[j + 1] - acc[j];
      // The point within the small step, on the curve itself.
      const size_t i = j / kSteps;
      // With j = 30 and the target halfway through that step, the segment is 1 and u is (6 + 0.5)
      // / 24, about 0.27.
      const double u = (j % kSteps + (seg > 0 ? (target - acc[j]) / seg : 1)) / kSteps;
      v = splinePoint(values, out, in, std::min(i, n - 2), std::clamp(u, 0.0, 1.0));
    } else if (cubic) {
      const bool timed = keyTimes.size() == n;
      std::vector<CAValue> out, in;
      // Tangents and locate must use the same times, or the speed would jump at the keyframes.
      splineTangents(*this, timed ? keyTimes : evenTimes(n), out, in);
      size_t i;
      double t;
      locate(progress, n - 1, timed ? keyTimes : std::vector<double>{}, i, t);
      if (i < timingFunctions.size() && timingFunctions[i]) t = timingFunctions[i]->solve(t);
      v = splinePoint(values, out, in, i, t);
    } else if (paced) {
      std::vector<double> acc(n, 0);
      for (size_t i = 1; i < n; ++i) acc[i] = acc[i - 1] + CAValue::distance(values[i - 1], values[i]);
      const double total = acc.back();
      if (total <= 0) return values.back();
      // For distances 3 and 1, progress 0.5 gives target 2, two thirds of the way through the
      // first pair.
      const double target = std::clamp(progress, 0.0, 1.0) * total;
      size_t i = 0;
      while (i + 2 < n && acc[i + 1] < target) ++i;
      const double seg = acc[i + 1] - acc[i];
      v = CAValue::interpolate(values[i], values[i + 1], seg > 0 ? (target - acc[i]) / seg : 1);
    } else if (discrete) {
      size_t idx = n - 1;
      if (keyTimes.size() >= n) {
        for (size_t i = 0; i < n; ++i)
          if (progress >= keyTimes[i]) idx = i;
      } else {
        // Every value gets an equal share of the time: of four values, progress 0.5 shows index 2,
        // and progress 1 is held at index 3.
        idx = std::min(n - 1, static_cast<size_t>(std::clamp(progress, 0.0, 1.0) * n));
      }
      v = values[idx];
    } else {
      size_t i;
      double t;
      std::vector<double> kt = keyTimes.size() == n ? keyTimes : std::vector<double>{};
      locate(progress, n - 1, kt, i, t);
      if (i < timingFunctions.size() && timingFunctions[i]) t = timingFunctions[i]->solve(t);
      v = CAValue::interpolate(values[i], values[i + 1], t);
    }
  }
  if (cumulative && iteration > 0 && !first.isNull())
    v = CAValue::add(v, CAValue::scaled(CAValue::subtract(last, first), iteration));
  return v;
}

// Returns the path's direction in radians, or nothing when no rotation mode is set or the path has
// no segment to follow.
std::optional<double> CAKeyframeAnimation::rotationAt(double progress) const {
  if (rotationMode.empty() || !path || path->isEmpty() || path->segmentCount() == 0) return std::nullopt;
  const bool paced = calculationMode == kCAAnimationPaced || calculationMode == kCAAnimationCubicPaced;
  CGFloat angle = 0;
  if (paced) {
    path->pointAtFraction(progress, &angle);
  } else {
    size_t i;
    double t;
    locate(progress, path->segmentCount(), keyTimes, i, t);
    path->pointOnSegment(i, t, &angle);
  }
  if (rotationMode == kCAAnimationRotateAutoReverse) angle += std::numbers::pi;
  return angle;
}

// ---------------------------------------------------------------- spring

std::shared_ptr<CASpringAnimation> CASpringAnimation::animationWithKeyPath(const std::string& keyPath) {
  auto a = animation();
  a->keyPath = keyPath;
  return a;
}

std::shared_ptr<CAAnimation> CASpringAnimation::copy() const {
  return std::shared_ptr<CASpringAnimation>(new CASpringAnimation(*this));
}

namespace {

// The spring's displacement from rest (1 at the start, 0 at rest) and the
// size of what is left of it, for mass m, stiffness k, damping c and a start
// speed v0 toward rest.
struct Spring {
  // In all three damping cases x starts at 1 with slope -v0. The middle case needs its own formula
  // because wd and root would be zero there and divide by zero.
  double w0, zeta, v0;
  double x(double t) const {
    if (zeta < 1) {
      const double wd = w0 * std::sqrt(1 - zeta * zeta);
      const double b = (zeta * w0 - v0) / wd;
      return std::exp(-zeta * w0 * t) * (std::cos(wd * t) + b * std::sin(wd * t));
    }
    if (zeta == 1) return (1 + (w0 - v0) * t) * std::exp(-w0 * t);
    const double root = std::sqrt(zeta * zeta - 1);
    const double r1 = -w0 * (zeta - root), r2 = -w0 * (zeta + root);
    const double c2 = (-v0 - r1) / (r2 - r1);
    return (1 - c2) * std::exp(r1 * t) + c2 * std::exp(r2 * t);
  }
};

Spring makeSpring(double m, double k, double c, double v0) {
  // Mass and stiffness that are not positive become 1, which keeps the divisions valid, and
  // negative damping becomes 0, so the swing cannot grow. Mass 1, stiffness 100 and damping 10
  // give w0 10 and zeta 0.5.
  m = m > 0 ? m : 1;
  k = k > 0 ? k : 1;
  c = std::max(0.0, c);
  return {std::sqrt(k / m), c / (2 * std::sqrt(k * m)), v0};
}

}  // namespace

double CASpringAnimation::springProgress(NSTimeInterval t) const {
  // Written as a negation so that NaN also yields 0.
  if (!(t > 0)) return 0;
  return 1 - makeSpring(mass, stiffness, damping, initialVelocity).x(t);
}

NSTimeInterval CASpringAnimation::settlingDuration() const {
  const Spring s = makeSpring(mass, stiffness, damping, initialVelocity);
  // The last moment the spring is farther than a thousandth from rest, found
  // in frame steps; an undamped spring never settles.
  if (s.zeta <= 0) return std::numeric_limits<double>::infinity();
  constexpr double kStep = 1.0 / 240, kLimit = 600;
  // Quiet for two swings (or a second) after the last stray: settled.
  const double swing = s.zeta < 1 ? 2 * std::numbers::pi / (s.w0 * std::sqrt(1 - s.zeta * s.zeta)) : 0;
  // A swinging spring passes through rest at speed, so one small sample proves nothing. For w0 10
  // and zeta 0.5 a swing lasts about 0.73 s, and the scan goes on for about 1.45 s after the last
  // stray.
  const double quiet = std::max(1.0, 2 * swing);
  double last = 0;
  for (double t = 0; t < kLimit && t - last <= quiet; t += kStep)
    if (std::fabs(s.x(t)) > 1e-3) last = t;
  // Adds one step and rounds up to a whole millisecond.
  return std::ceil((last + kStep) * 1000) / 1000;
}

CAValue CASpringAnimation::valueAt(double progress, double iteration, const CAValue& underlying) const {
  // The base gives the straight line between the ends; the spring's own
  // progress (which may overshoot) picks the point on it.
  const CAValue from = CABasicAnimation::valueAt(0, 0, underlying);
  // Both ends are taken at iteration 0, so the cumulative part is added just once, below.
  const CAValue to = CABasicAnimation::valueAt(1, 0, underlying);
  // Progress is turned back into seconds, so the duration does not stretch the spring: a shorter
  // one cuts the motion off earlier.
  const double p = springProgress(progress * effectiveDuration());
  CAValue v = CAValue::add(from, CAValue::scaled(CAValue::subtract(to, from), p));
  if (!(from.is<double>() || from.is<CGPoint>() || from.is<CGSize>() || from.is<CGRect>() || from.is<CGColor>() ||
        from.is<std::vector<double>>()))
    v = CAValue::interpolate(from, to, p);
  if (cumulative && iteration > 0) v = CAValue::add(v, CAValue::scaled(CAValue::subtract(to, from), iteration));
  return v;
}

// ---------------------------------------------------------------- group

std::shared_ptr<CAAnimation> CAAnimationGroup::copy() const {
  // The copy constructor shares the children, so each is replaced by its own copy. The call goes
  // through the child's own copy(), which keeps its concrete type and descends into nested groups;
  // null entries stay null.
  auto g = std::shared_ptr<CAAnimationGroup>(new CAAnimationGroup(*this));
  for (auto& a : g->animations)
    if (a) a = a->copy();
  return g;
}
