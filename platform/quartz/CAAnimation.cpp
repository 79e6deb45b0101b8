#include "platform/quartz/CAAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/quartz/CALayer.h"
#include "platform/quartz/detail/Engine.h"

// Counted from the start of 2026 so that doubles keep sub-microsecond precision.
NSTimeInterval CACurrentMediaTime() { return fromNanos(Clock::nowNanos() - toNanos(Clock::kVirtualEpoch)); }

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

void CAAnimation::runActionForKey(const std::string& event, CALayer& layer) {
  layer.addAnimation(shared_from_this(), event);
}

NSTimeInterval CAAnimation::activeDuration() const {
  const double d = effectiveDuration();
  const double cycle = autoreverses ? 2 * d : d;
  if (repeatDuration > 0) return repeatDuration;
  if (std::isinf(repeatCount) || repeatCount >= std::numeric_limits<float>::max())
    return std::numeric_limits<double>::infinity();
  return cycle * (repeatCount > 0 ? repeatCount : 1);
}

CAAnimation::Sample CAAnimation::sampleAt(NSTimeInterval mediaTime) const {
  Sample s;
  const double d = effectiveDuration();
  const double cycle = autoreverses ? 2 * d : d;
  const double active = activeDuration();
  const double sp = speed;
  if (sp == 0) {
    s.phase = Phase::active;
    s.applies = true;
  }
  const double local = (mediaTime - beginTime) * sp + timeOffset;
  double t;
  // Times within 0.1 microsecond of a boundary count as reaching it, so the
  // engine's timer (in whole nanoseconds) never waits on a rounding error.
  if (sp != 0 && mediaTime < beginTime - 1e-7) {
    s.phase = Phase::before;
    s.applies = fillMode == kCAFillModeBackwards || fillMode == kCAFillModeBoth;
    t = 0;
  } else if (sp != 0 && local >= active - 1e-7) {
    s.phase = Phase::after;
    s.applies = fillMode == kCAFillModeForwards || fillMode == kCAFillModeBoth;
    t = active;
  } else {
    s.phase = Phase::active;
    s.applies = true;
    t = std::max(0.0, local);
  }
  double iteration = 0, phase = t;
  if (std::isfinite(t) && cycle > 0) {
    iteration = std::floor(t / cycle);
    phase = t - iteration * cycle;
    if (s.phase == Phase::after && phase < 1e-9 && iteration > 0) {
      iteration -= 1;
      phase = cycle;
    }
  }
  double p = d > 0 ? phase / d : 1;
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
  if (n == 0) {
    index = 0;
    local = 0;
    return;
  }
  if (keyTimes.size() == n + 1) {
    index = n - 1;
    for (size_t i = 0; i < n; ++i) {
      if (p < keyTimes[i + 1] || i == n - 1) {
        index = i;
        break;
      }
    }
    const double a = keyTimes[index], b = keyTimes[index + 1];
    local = b > a ? std::clamp((p - a) / (b - a), 0.0, 1.0) : (p >= b ? 1.0 : 0.0);
    return;
  }
  const double x = std::clamp(p, 0.0, 1.0) * n;
  index = std::min(n - 1, static_cast<size_t>(x));
  local = x - index;
}

}  // namespace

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
      if (discrete) t = t >= 1 ? 1 : 0;
      if (!discrete && i < timingFunctions.size() && timingFunctions[i]) t = timingFunctions[i]->solve(t);
      v = path->pointOnSegment(i, t);
    }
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
    if (paced) {
      std::vector<double> acc(n, 0);
      for (size_t i = 1; i < n; ++i) acc[i] = acc[i - 1] + CAValue::distance(values[i - 1], values[i]);
      const double total = acc.back();
      if (total <= 0) return values.back();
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
  if (rotationMode == kCAAnimationRotateAutoReverse) angle += 3.14159265358979323846;
  return angle;
}
