/*
 * Draws a gauge as arc layers inside a container layer. Setters store their value and, if a layer
 * exists, push it there as well; a rebuild reads the stored fields, so changes survive it. Values
 * become gauge degrees in angleForValue and layer radians in layerRadians. Resizing the container
 * calls setupArcLayers, with which the subclasses build their layers: one gauge has the value arc
 * alone, the other puts a background arc beneath it.
 */
#include "ui/ZVSimpleGauge.h"

#include <cmath>
#include <numbers>

#include "platform/quartz/CATransaction.h"
#include "platform/uikit/UIColor.h"

namespace {
constexpr NSTimeInterval kGaugeAnimationDuration = 0.5;
}  // namespace

ZVArcGauge::ZVArcGauge(CGRect frame, float thickness) : UIView(frame), arcThickness_(thickness) {
  containerLayer_ = CALayer::layer();
  containerLayer_->setFrame(bounds());
  layer()->addSublayer(containerLayer_);
}

// Turns gauge degrees by half a circle: 0 becomes pi, 90 becomes 1.5 pi and 180 becomes 2 pi.
double ZVArcGauge::layerRadians(float degrees) { return (degrees + 180.0) * std::numbers::pi / 180.0; }

float ZVArcGauge::angleForValue(float v) const {
  const float range = maxValue_ - minValue_;
  // Avoids dividing by an empty range and keeps infinities and NaN out of the layer; the arc then
  // ends where it starts.
  if (range == 0 || !std::isfinite(range) || !std::isfinite(v)) return startAngle_;
  // Linear between the two angles: for 0 to 100 across 0 to 180 degrees, 25 gives 45. The result
  // isn't clamped, so 120 gives 216.
  return startAngle_ + (v - minValue_) / range * (endAngle_ - startAngle_);
}

void ZVArcGauge::fillUpToAngle(float degrees) {
  if (valueArcLayer_) valueArcLayer_->setEndAngle(layerRadians(degrees));
}

void ZVArcGauge::setValue(float v) {
  value_ = v;
  fillUpToAngle(angleForValue(v));
}

void ZVArcGauge::setMinValue(float v) {
  minValue_ = v;
  // The value stays the same, but its share of the range has changed, so the end of the arc has to
  // move.
  fillUpToAngle(angleForValue(value_));
}

void ZVArcGauge::setMaxValue(float v) {
  maxValue_ = v;
  fillUpToAngle(angleForValue(value_));
}

void ZVArcGauge::setStartAngle(float degrees) {
  startAngle_ = degrees;
  if (valueArcLayer_) valueArcLayer_->setStartAngle(layerRadians(degrees));
  updateBackgroundArc();
  // The value's angle is measured from the start angle, so both ends of the arc need updating.
  fillUpToAngle(angleForValue(value_));
}

void ZVArcGauge::setEndAngle(float degrees) {
  endAngle_ = degrees;
  updateBackgroundArc();
  fillUpToAngle(angleForValue(value_));
}

void ZVArcGauge::setArcThickness(float thickness) {
  arcThickness_ = thickness;
  if (valueArcLayer_) valueArcLayer_->setArcThickness(thickness);
  updateBackgroundArc();
}

void ZVArcGauge::setFillArcFillColor(const std::shared_ptr<UIColor>& c) {
  fillArcFillColor_ = c;
  if (valueArcLayer_) valueArcLayer_->setFillColor(c);
}

void ZVArcGauge::setFillArcStrokeColor(const std::shared_ptr<UIColor>& c) {
  fillArcStrokeColor_ = c;
  if (valueArcLayer_) valueArcLayer_->setStrokeColor(c);
}

void ZVArcGauge::setFillGradient(const CGGradientRef& g) {
  fillGradient_ = g;
  if (valueArcLayer_) valueArcLayer_->setGradient(g);
}

// Keys other than these three are ignored.
void ZVArcGauge::setByKey(const std::string& key, float v) {
  if (key == "value")
    setValue(v);
  else if (key == "startAngle")
    setStartAngle(v);
  else if (key == "endAngle")
    setEndAngle(v);
}

void ZVArcGauge::setValue(float v, const std::string& key, bool animated) {
  // The block uses this, so it also carries an owning pointer that keeps the view alive for as
  // long as the block exists.
  std::shared_ptr<UIView> keep = selfOrNull();
  UIView::animateWithDuration(
      animated ? kGaugeAnimationDuration : 0, 0,
      UIViewAnimationOptionBeginFromCurrentState | UIViewAnimationOptionCurveEaseOut,
      [this, keep, key, v] { setByKey(key, v); }, [](bool) {});
}

void ZVArcGauge::placeLayer(const std::shared_ptr<ZVOuterLayer>& layer, const std::shared_ptr<ZVOuterLayer>& old) {
  layer->setBounds(containerLayer_->bounds());
  // With the anchor in the corner, position means the layer's origin; the default centre anchor
  // would shift the arc by half its size.
  layer->setAnchorPoint({0, 0});
  layer->setPosition(containerLayer_->bounds().origin);
  layer->setContentsScale(this->layer()->contentsScale());
  // Replacing in place keeps the stacking order, so a rebuilt background stays under the value
  // arc. Without an old layer in this container, the new one goes on top.
  if (old && old->superlayer() == containerLayer_.get())
    containerLayer_->replaceSublayer(old.get(), layer);
  else
    containerLayer_->addSublayer(layer);
}

void ZVArcGauge::makeValueArcLayer() {
  CATransaction::begin();
  // Turns off the implicit animations that would otherwise accompany the layer changes and the
  // swap.
  CATransaction::setDisableActions(true);
  auto arc = ZVGradientArcLayer::layer();
  arc->setStrokeColor(fillArcStrokeColor_);
  arc->setFillColor(fillArcFillColor_);
  arc->setStrokeWidth(0);
  arc->setGradient(fillGradient_);
  arc->setArcThickness(arcThickness_);
  arc->setStartAngle(layerRadians(startAngle_));
  arc->setEndAngle(layerRadians(angleForValue(value_)));
  // Kept so that placeLayer can find the old layer's place after the member has moved on to the
  // new one.
  auto old = valueArcLayer_;
  valueArcLayer_ = arc;
  placeLayer(arc, old);
  CATransaction::commit();
}

void ZVArcGauge::setArcFrame(CGRect frame) {
  // From here on the container keeps the given frame, and setFrame no longer stretches it to the
  // bounds.
  containerFollowsBounds_ = false;
  containerLayer_->setFrame(frame);
  setupArcLayers();
}

void ZVArcGauge::setFrame(CGRect frame) {
  UIView::setFrame(frame);
  // Moving the view without resizing it leaves the bounds equal to the container's frame, so the
  // layers aren't rebuilt.
  if (containerLayer_ && containerFollowsBounds_ && !CGRectEqualToRect(containerLayer_->frame(), bounds())) {
    containerLayer_->setFrame(bounds());
    setupArcLayers();
  }
}

// ---------------------------------------------------------------- ZVSimpleGauge

ZVSimpleGauge::ZVSimpleGauge(CGRect frame, float thickness) : ZVArcGauge(frame, thickness) {
  fillArcFillColor_ = UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1);
  // Called here and not in the base constructor, where a virtual call wouldn't reach this class.
  // The colour must be set first, as the new layer reads it.
  setupArcLayers();
}

void ZVSimpleGauge::setupArcLayers() { makeValueArcLayer(); }

// ---------------------------------------------------------------- WqSimpleGauge

WqSimpleGauge::WqSimpleGauge(CGRect frame, float thickness) : ZVArcGauge(frame, thickness) {
  backgroundArcFillColor_ = UIColor::colorWithRed(10 / 255.0, 55 / 255.0, 80 / 255.0, 1);
  fillArcFillColor_ = UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1);
  setupArcLayers();
}

void WqSimpleGauge::setBackgroundArcFillColor(const std::shared_ptr<UIColor>& c) {
  backgroundArcFillColor_ = c;
  if (backgroundArcLayer_) backgroundArcLayer_->setFillColor(c);
}

void WqSimpleGauge::setBackgroundArcStrokeColor(const std::shared_ptr<UIColor>& c) {
  backgroundArcStrokeColor_ = c;
  if (backgroundArcLayer_) backgroundArcLayer_->setStrokeColor(c);
}

void WqSimpleGauge::setBackgroundGradient(const CGGradientRef& g) {
  backgroundGradient_ = g;
  if (backgroundArcLayer_) backgroundArcLayer_->setGradient(g);
}

// Builds the background before the value arc, so that on the first build it's added first and lies
// underneath. It spans the whole way from start to end angle, whatever the value.
void WqSimpleGauge::setupArcLayers() {
  CATransaction::begin();
  CATransaction::setDisableActions(true);
  auto back = ZVGradientArcLayer::layer();
  back->setStrokeColor(backgroundArcStrokeColor_);
  back->setFillColor(backgroundArcFillColor_);
  back->setStrokeWidth(0);
  back->setGradient(backgroundGradient_);
  back->setArcThickness(arcThickness_);
  back->setStartAngle(layerRadians(startAngle_));
  back->setEndAngle(layerRadians(endAngle_));
  auto old = backgroundArcLayer_;
  backgroundArcLayer_ = back;
  placeLayer(back, old);
  CATransaction::commit();
  makeValueArcLayer();
}

// Adjusts the existing layer without replacing it; the base setters call this when an angle or the
// thickness changes.
void WqSimpleGauge::updateBackgroundArc() {
  if (!backgroundArcLayer_) return;
  backgroundArcLayer_->setStartAngle(layerRadians(startAngle_));
  backgroundArcLayer_->setEndAngle(layerRadians(endAngle_));
  backgroundArcLayer_->setArcThickness(arcThickness_);
}
