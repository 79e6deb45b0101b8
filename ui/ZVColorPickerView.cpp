/*
 * Draws a ring of hues with an indicator on it and turns taps and drags into a colour. A touch is
 * converted to an angle and then a hue, and pick stores the full-strength colour, moves the
 * indicator and tells the delegate. Setting a colour from code takes the same path without the
 * delegate call. Hue 0 lies to the right of the centre and, with y pointing down, hue grows
 * clockwise; drawing, indicator and touch all have to keep this convention. The indicator's place
 * is derived from color_ on each layout.
 */
#include "ui/ZVColorPickerView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/quartz/CATransaction.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "ui/ZVHueDonutLayer.h"
#include "ui/ZVPickerIndicator.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Hue stops of the ring; the last stands just short of red again so that
// mixing hue straight never runs back through every colour.
constexpr double kLastHue = 0.99999;

double wrapHue(double hue) {
  if (!std::isfinite(hue)) return 0;
  hue -= std::floor(hue);
  return hue >= 1 ? 0 : hue;
}

}  // namespace

ZVColorPickerView::ZVColorPickerView(CGRect frame) : UIView(frame) { defaultInitializer_(); }

void ZVColorPickerView::defaultInitializer_() {
  // The layer doubles as the sign that setup is done, so a second call adds no second ring or
  // recognizers.
  if (donutLayer_) return;
  setBackgroundColor(UIColor::clearColor());
  insets_ = UIEdgeInsetsMake(12, 12, 12, 12);

  donutLayer_ = ZVHueDonutLayer::layer();
  donutLayer_->setContentsScale(UIScreen::mainScreen()->scale());
  auto gradient = donutLayer_->conicGradient();
  for (int i = 0; i <= 6; ++i) {
    // Seven stops, one each sixth of the circle, with each colour placed at the position equal to
    // its hue.
    const double hue = i == 6 ? kLastHue : i / 6.0;
    gradient->addColor(UIColor::colorWithHue(hue, 1, 1, 1), hue);
  }
  gradient->setStartAngle(0);
  gradient->setEndAngle(kTwoPi);
  // Mixing in HSV keeps the colours between stops at full strength. Halfway from red (hue 0) to
  // yellow (1/6) the hue is 1/12, an orange of (1, 0.5, 0). Alpha is mixed on its own.
  gradient->setInterpolater([](const double lower[4], const double upper[4], double out[4], double t) {
    double a[3], b[3], mix[3];
    rgbToHsv(lower, a);
    rgbToHsv(upper, b);
    for (int i = 0; i < 3; ++i) mix[i] = a[i] + (b[i] - a[i]) * t;
    hsvToRgb(mix, out);
    out[3] = lower[3] + (upper[3] - lower[3]) * t;
  });
  layer()->addSublayer(donutLayer_);

  hueIndicator_ = std::make_shared<ZVPickerIndicator>(
      CGRectMake(0, 0, ZVPickerIndicator::kSide, ZVPickerIndicator::kSide));
  hueIndicators_.push_back(hueIndicator_);
  addSubview(hueIndicator_);

  // A tap picks at once; a drag follows the finger round the ring.
  auto tap = std::make_shared<UITapGestureRecognizer>();
  tap->addTarget(this, [this](UIGestureRecognizer* r) { onMoveHueIndicator(r); });
  addGestureRecognizer(tap);
  auto pan = std::make_shared<UIPanGestureRecognizer>();
  pan->addTarget(this, [this](UIGestureRecognizer* r) { onMoveHueIndicator(r); });
  addGestureRecognizer(pan);

  // Has to come last, since setColor uses the indicator made above.
  setColor(UIColor::colorWithHue(0, 1, 1, 1));
}

void ZVColorPickerView::setColor(const std::shared_ptr<UIColor>& color) {
  color_ = color;
  // The indicator shows the pure hue, while color_ keeps the colour as given, with its own
  // saturation and brightness.
  hueIndicator_->setFillColor(UIColor::colorWithHue(hueOf(color), 1, 1, 1));
  needsLayout_ = true;
  setNeedsLayout();
  setNeedsDisplay();
  hueIndicator_->setNeedsDisplay();
}

void ZVColorPickerView::updateCurrentColor(const std::shared_ptr<UIColor>& color) {
  setColor(color);
  // Moves the indicator now instead of at the next layout pass, so it keeps up with a drag.
  layoutIfNeeded();
}

void ZVColorPickerView::setInsets(UIEdgeInsets insets) {
  insets_ = insets;
  needsLayout_ = true;
  setNeedsLayout();
}

double ZVColorPickerView::donutThickness() const { return donutLayer_->donutThickness(); }

void ZVColorPickerView::setDonutThickness(double thickness) {
  donutLayer_->setDonutThickness(thickness);
  needsLayout_ = true;
  setNeedsLayout();
}

CGRect ZVColorPickerView::donutFrameForRect(CGRect rect) const { return UIEdgeInsetsInsetRect(rect, insets_); }

CGPoint ZVColorPickerView::indicatorCenterForHue(double hue) const {
  const CGRect frame = donutFrameForRect(bounds());
  // The middle of the ring's band, drawn in by kIndicatorInset. For a frame of 200 and a thickness
  // of 40 that is (200 - 40) / 2 = 80 less the inset.
  const double r = (std::min(frame.size.width, frame.size.height) - donutThickness()) * 0.5 - kIndicatorInset;
  const float angle = static_cast<float>(kTwoPi * hue);
  return CGPointMake(CGRectGetMidX(frame) + std::cos(angle) * r, CGRectGetMidY(frame) + std::sin(angle) * r);
}

std::optional<double> ZVColorPickerView::hueForPoint(CGPoint point) const {
  const CGRect frame = donutFrameForRect(bounds());
  const double outer = std::min(frame.size.width, frame.size.height) * 0.5;
  const double inner = outer - donutThickness();
  const double dx = point.x - CGRectGetMidX(frame);
  const double dy = point.y - CGRectGetMidY(frame);
  const double distance = std::hypot(dx, dy);
  // Only points on the band have a hue; with an outer radius of 100 and a thickness of 40 that
  // means distances from 60 to 100. The negated comparisons also turn away NaN values.
  if (!(outer > 0) || !(distance >= inner) || distance > outer) return std::nullopt;
  // A point straight above the centre gives atan2(-80, 0) / 2π = -0.25, which wraps to 0.75.
  return wrapHue(std::atan2(dy, dx) / kTwoPi);
}

void ZVColorPickerView::onMoveHueIndicator(UIGestureRecognizer* recognizer) {
  if (!recognizer) return;
  auto me = std::static_pointer_cast<UIView>(shared_from_this());
  const CGPoint p = recognizer->locationInView(me);
  const auto state = recognizer->state();
  if (dynamic_cast<UIPanGestureRecognizer*>(recognizer)) {
    if (state == UIGestureRecognizerState::Began) {
      // The drag counts from where the finger went down, on the ring or not.
      auto pan = static_cast<UIPanGestureRecognizer*>(recognizer);
      const CGPoint moved = pan->translationInView(me);
      // By the time a pan begins the finger has already moved, so the translation is subtracted to
      // recover the starting point. A drag that started off the ring is ignored until the next one
      // begins.
      tracking_ = hueForPoint(CGPointMake(p.x - moved.x, p.y - moved.y)).has_value();
    }
    if (!tracking_) return;
    // Tracking stops here, but this last event still goes on to pick its colour.
    if (state == UIGestureRecognizerState::Ended || state == UIGestureRecognizerState::Cancelled) tracking_ = false;
    // Off the ring the finger still steers the hue by its angle.
    const CGRect frame = donutFrameForRect(bounds());
    const double dx = p.x - CGRectGetMidX(frame), dy = p.y - CGRectGetMidY(frame);
    // The exact centre has no direction, so the current hue stays.
    if (dx == 0 && dy == 0) return;
    pick(wrapHue(std::atan2(dy, dx) / kTwoPi), true);
    return;
  }
  if (state != UIGestureRecognizerState::Ended) return;
  // Unlike a drag under way, a tap counts only on the ring itself.
  if (auto hue = hueForPoint(p)) pick(*hue, true);
}

void ZVColorPickerView::pick(double hue, bool report) {
  // The view is updated before the delegate is called, so a delegate that reads it back finds the
  // new colour.
  updateCurrentColor(UIColor::colorWithHue(hue, 1, 1, 1));
  if (!report) return;
  if (auto d = delegate()) d->ZVColorPickerViewDidSelectColor(this, color_);
}

void ZVColorPickerView::layoutSubviews() {
  UIView::layoutSubviews();
  const CGRect frame = donutFrameForRect(bounds());
  // The layer's frame is set only when it changes, but the indicator is placed on every pass
  // because the colour may have changed alone.
  if (!CGRectEqualToRect(frame, donutFrame_)) {
    donutFrame_ = frame;
    // The ring follows the view at once, never grows from its old frame.
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    donutLayer_->setFrame(frame);
    CATransaction::commit();
  }
  hueIndicator_->setCenter(indicatorCenterForHue(hueOf(color_)));
  needsLayout_ = false;
}

// The largest channel picks the third of the circle and the difference of the other two the place
// within it. For (0, 0.5, 1) blue leads, so h = (0 - 0.5) / 1 + 4 = 3.5, and 3.5 / 6 is about
// 0.583. Greys have no difference between channels and get hue 0 and saturation 0.
void ZVColorPickerView::rgbToHsv(const double rgb[3], double hsv[3]) {
  const double r = rgb[0], g = rgb[1], b = rgb[2];
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  const double delta = max - min;
  double h = 0;
  if (delta > 0) {
    if (max == r) {
      h = (g - b) / delta;
      // Reds leaning to blue come out negative and are moved to the end of the circle, so hue
      // stays within 0 to 1.
      if (h < 0) h += 6;
    } else if (max == g) {
      h = (b - r) / delta + 2;
    } else {
      h = (r - g) / delta + 4;
    }
    h /= 6;
  }
  hsv[0] = h;
  hsv[1] = max > 0 ? delta / max : 0;
  hsv[2] = max;
}

void ZVColorPickerView::hsvToRgb(const double hsv[3], double rgb[3]) {
  const double h = wrapHue(hsv[0]) * 6, s = std::clamp(hsv[1], 0.0, 1.0), v = std::clamp(hsv[2], 0.0, 1.0);
  // The sector selects a table row. The example above runs back as 3.5: sector 3, f = 0.5, p = 0
  // and q = 0.5, giving (p, q, v) = (0, 0.5, 1).
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  const double table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  for (int i = 0; i < 3; ++i) rgb[i] = table[sector][i];
}

// A missing colour, like a grey, counts as hue 0, so the indicator then stands at red.
double ZVColorPickerView::hueOf(const std::shared_ptr<UIColor>& color) {
  if (!color) return 0;
  CGFloat r = 0, g = 0, b = 0, a = 0;
  color->getRed(&r, &g, &b, &a);
  const double rgb[3] = {r, g, b};
  double hsv[3];
  rgbToHsv(rgb, hsv);
  return hsv[0];
}
