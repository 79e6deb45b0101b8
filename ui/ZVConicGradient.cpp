/*
 * Fills a sector with colours that turn around a centre, one flat colour per thin wedge. addColor
 * keeps the stops sorted, and colorAtPosition relies on that order to find a position's two
 * neighbours and mix them. drawInContext asks it for each wedge's colour, so a custom interpolater
 * shapes the whole sweep. Stops and a radius above zero must be set before drawing, or nothing is
 * painted.
 */
#include "ui/ZVConicGradient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/uikit/UIColor.h"

namespace {

// A null colour reads as transparent black, because the components start at 0.
void components(const std::shared_ptr<UIColor>& color, double out[4]) {
  CGFloat r = 0, g = 0, b = 0, a = 0;
  if (color) color->getRed(&r, &g, &b, &a);
  out[0] = r;
  out[1] = g;
  out[2] = b;
  out[3] = a;
}

}  // namespace

ZVConicGradient::ZVConicGradient() : endAngle_(2 * std::numbers::pi) {}

void ZVConicGradient::addColor(std::shared_ptr<UIColor> color, double atPosition) {
  stops_.push_back(GradientPosition::initWithColor(std::move(color), atPosition));
  // The sort is stable, so two stops at 0.5 make a hard edge: 0.5 itself shows the one added
  // first, and positions just past it start from the one added last.
  std::stable_sort(stops_.begin(), stops_.end(),
                   [](const auto& a, const auto& b) { return a->position() < b->position(); });
}

void ZVConicGradient::linearInterpolation(const double lower[4], const double upper[4], double out[4],
                                          double fraction) {
  for (int i = 0; i < 4; ++i) out[i] = lower[i] + (upper[i] - lower[i]) * fraction;
}

CGColor ZVConicGradient::colorAtPosition(double position) const {
  if (stops_.empty()) return {};
  double out[4];
  if (position <= stops_.front()->position()) {
    components(stops_.front()->color(), out);
  } else if (position >= stops_.back()->position()) {
    components(stops_.back()->color(), out);
  } else {
    // Finds the first stop at or past the position. With stops at 0, 0.4 and 1, position 0.7 mixes
    // the last two at fraction 0.5.
    size_t upper = 1;
    while (stops_[upper]->position() < position) ++upper;
    const auto& lo = stops_[upper - 1];
    const auto& hi = stops_[upper];
    double a[4], b[4];
    components(lo->color(), a);
    components(hi->color(), b);
    const double span = hi->position() - lo->position();
    const double fraction = span > 0 ? (position - lo->position()) / span : 1.0;
    if (interpolater_) {
      out[0] = out[1] = out[2] = out[3] = 0;
      interpolater_(a, b, out, fraction);
    } else {
      linearInterpolation(a, b, out, fraction);
    }
  }
  // A custom interpolater may write values outside the range or not finite; these are cut to 0..1
  // or become 0.
  for (double& c : out) c = std::clamp(std::isfinite(c) ? c : 0.0, 0.0, 1.0);
  return {out[0], out[1], out[2], out[3]};
}

void ZVConicGradient::drawInContext(CGContextRef context) const {
  // Written as a negated comparison so that a NaN radius is turned away too.
  if (!context || stops_.empty() || !(radius_ > 0) || interstices_ == 0) return;
  const double sweep = endAngle_ - startAngle_;
  if (!std::isfinite(sweep) || sweep == 0) return;
  // Each wedge reaches under the next one, which is drawn over it, so that no
  // antialiased seam lets the background through.
  const double step = sweep / interstices_;
  CGContextSaveGState(context);
  // The whole sector first, so that the thin wedges' antialiased edges sit on
  // paint rather than on the background.
  CGContextSetFillColorWithColor(context, colorAtPosition(0.5));
  CGContextBeginPath(context);
  CGContextMoveToPoint(context, center_.x, center_.y);
  CGContextAddArc(context, center_.x, center_.y, radius_, startAngle_, endAngle_, sweep > 0 ? 0 : 1);
  CGContextClosePath(context);
  CGContextFillPath(context);
  for (unsigned i = 0; i < interstices_; ++i) {
    const double from = startAngle_ + step * i;
    const double to = i + 1 == interstices_ ? endAngle_ : from + 2 * step;
    // Samples the wedge's middle: 4 wedges take positions 0.125, 0.375, 0.625 and 0.875.
    CGContextSetFillColorWithColor(context, colorAtPosition((i + 0.5) / interstices_));
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, center_.x, center_.y);
    // The direction flag follows the sign of the sweep, so an end angle below the start angle is
    // traced backwards.
    CGContextAddArc(context, center_.x, center_.y, radius_, from, to, sweep > 0 ? 0 : 1);
    CGContextClosePath(context);
    CGContextFillPath(context);
  }
  CGContextRestoreGState(context);
}
