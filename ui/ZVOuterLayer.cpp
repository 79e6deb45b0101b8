/*
 * Draws an arc-shaped band whose properties are stored as keyed layer values, not as members. The
 * setters reach setValueForKey only for a changed value; needsDisplayForKey ties the arc keys to
 * redrawing, and actionForKey decides whether an angle change animates. Drawing reads the same
 * keys back, so a presentation copy is drawn by the same code from its own values. arcPath
 * supplies the geometry to both layers: ZVOuterLayer fills it with a colour, while
 * ZVGradientArcLayer clips a linear gradient to it and falls back to the plain fill when it has no
 * gradient.
 */
#include "ui/ZVOuterLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/quartz/CAAnimationContext.h"
#include "platform/quartz/CAMediaTimingFunction.h"
#include "platform/quartz/CATransaction.h"
#include "platform/uikit/UIColor.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Also the shortest time an angle change takes when actionForKey animates it.
constexpr NSTimeInterval kArcAnimationDuration = 0.1;

bool isAngleKey(const std::string& key) { return key == "startAngle" || key == "endAngle"; }

bool isArcKey(const std::string& key) {
  return isAngleKey(key) || key == "strokeWidth" || key == "arcThickness" || key == "fillColor" ||
         key == "strokeColor";
}

std::shared_ptr<UIColor> colorOf(const CAValue& v) {
  return v.is<CGColor>() ? UIColor::colorWithCGColor(v.toColor()) : nullptr;
}

// A null colour is stored as transparent black, so the key still holds a CGColor for the drawing
// code to read.
CAValue valueOf(const std::shared_ptr<UIColor>& color) {
  return color ? CAValue(color->CGColor()) : CAValue(CGColor{0, 0, 0, 0});
}

}  // namespace

ZVOuterLayer::ZVOuterLayer() {
  setNeedsDisplayOnBoundsChange(true);
  // Actions are off so that giving the keys their first values starts no animation.
  CATransaction::begin();
  CATransaction::setDisableActions(true);
  setValueForKey("startAngle", 0.0);
  setValueForKey("endAngle", 0.0);
  setValueForKey("strokeWidth", 0.0);
  setValueForKey("arcThickness", 10.0);
  setValueForKey("fillColor", CGColor{0, 0, 0, 0});
  setValueForKey("strokeColor", CGColor{0, 0, 0, 0});
  CATransaction::commit();
}

void ZVOuterLayer::setIfChanged(const std::string& key, const CAValue& value) {
  if (valueForKey(key) == value) return;
  setValueForKey(key, value);
}

void ZVOuterLayer::setStartAngle(double radians) { setIfChanged("startAngle", radians); }
void ZVOuterLayer::setEndAngle(double radians) { setIfChanged("endAngle", radians); }
void ZVOuterLayer::setStrokeWidth(double width) { setIfChanged("strokeWidth", width); }
void ZVOuterLayer::setArcThickness(double thickness) { setIfChanged("arcThickness", thickness); }
std::shared_ptr<UIColor> ZVOuterLayer::fillColor() const { return colorOf(valueForKey("fillColor")); }
void ZVOuterLayer::setFillColor(const std::shared_ptr<UIColor>& color) { setIfChanged("fillColor", valueOf(color)); }
std::shared_ptr<UIColor> ZVOuterLayer::strokeColor() const { return colorOf(valueForKey("strokeColor")); }
void ZVOuterLayer::setStrokeColor(const std::shared_ptr<UIColor>& color) {
  setIfChanged("strokeColor", valueOf(color));
}

bool ZVOuterLayer::needsDisplayForKey(const std::string& key) const {
  return isArcKey(key) || CALayer::needsDisplayForKey(key);
}

// The angles take part in block animations (so a block's duration and curve
// reach them); they never animate implicitly outside one.
bool ZVOuterLayer::isAnimatableKey(const std::string& key) const {
  return isAngleKey(key) || CALayer::isAnimatableKey(key);
}

std::shared_ptr<CAAction> ZVOuterLayer::defaultActionForKey(const std::string& key) {
  if (isAngleKey(key)) return nullptr;
  return CALayer::defaultActionForKey(key);
}

std::shared_ptr<CAAction> ZVOuterLayer::actionForKey(const std::string& key) {
  if (!isAngleKey(key)) return CALayer::actionForKey(key);
  if (!zv::CAAnimationContext::isOpen()) return nullptr;
  // The block's own action says how long it lasts; a block of no duration
  // has none, and the change lands at once.
  auto block = std::dynamic_pointer_cast<CAAnimation>(zv::CAAnimationContext::actionForLayer(this, key));
  if (!block) return nullptr;
  auto anim = makeAnimationForKey(key);
  // A block of 0.05 s is stretched to 0.1 s, while one of 0.3 s stays as it is. Start time, fill
  // mode and groups also come from the block's animation; the timing function remains the one set
  // by makeAnimationForKey.
  anim->duration = std::max(block->duration, kArcAnimationDuration);
  anim->beginTime = block->beginTime;
  anim->fillMode = block->fillMode;
  anim->runState().groups = block->runState().groups;
  return anim;
}

std::shared_ptr<CABasicAnimation> ZVOuterLayer::makeAnimationForKey(const std::string& key) {
  auto anim = CABasicAnimation::animationWithKeyPath(key);
  // Starting from the presentation value lets a change made in mid-animation carry on from the
  // visible angle without a jump.
  anim->fromValue = presentationValueForKey(key);
  anim->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
  anim->duration = kArcAnimationDuration;
  return anim;
}

// A stroke is centred on its path, so the radius gives up half the stroke width to keep the
// outline inside the bounds: 100 by 80 with a stroke of 4 gives 38. A stroke wider than the
// smaller side makes the result negative, and arcPath then returns an empty path.
double ZVOuterLayer::outerRadius() const {
  const CGRect b = bounds();
  return std::min(b.size.width, b.size.height) / 2 - strokeWidth() / 2;
}

// With bounds of 100 by 100 at the origin, no stroke, a thickness of 10 and a startAngle of 0,
// edge 0 gives (100, 50) on side 0 and (90, 50) on side 1. Unlike arcPath, this neither sorts the
// angles nor limits the sweep.
CGPoint ZVOuterLayer::pointForZVArcEdge(int edge, int side) const {
  const CGRect b = bounds();
  const CGPoint c{CGRectGetMidX(b), CGRectGetMidY(b)};
  const double r = side == 0 ? outerRadius() : std::max(0.0, outerRadius() - arcThickness());
  const double a = edge == 0 ? startAngle() : endAngle();
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

CGPathRef ZVOuterLayer::arcPath() const {
  auto path = CGPathCreateMutable();
  double a = startAngle(), b = endAngle();
  if (!std::isfinite(a) || !std::isfinite(b)) return path;
  // Angles in falling order describe the same band as in rising order, and a longer sweep is cut
  // to one full turn: 0 to 7 becomes 0 to about 6.283.
  if (b < a) std::swap(a, b);
  b = std::min(b, a + kTwoPi);
  const double outer = outerRadius();
  const double inner = std::max(0.0, outer - arcThickness());
  if (b - a < 1e-6 || outer <= 0 || outer - inner <= 0) return path;
  const CGRect bounds = this->bounds();
  const CGPoint c{CGRectGetMidX(bounds), CGRectGetMidY(bounds)};
  // Follows the outer rim from a to b and the inner rim back from b to a, so close() joins the two
  // rims at a. When the thickness reaches the outer radius there is no inner rim, and the line to
  // the centre makes a wedge.
  path->addArc(c, outer, a, b, false);
  if (inner > 0)
    path->addArc(c, inner, b, a, true);
  else
    path->lineTo(c);
  path->close();
  return path;
}

void ZVOuterLayer::drawZVArcInContext(CGContextRef ctx) {
  CGPathRef path = arcPath();
  if (path->isEmpty()) return;
  CGContextAddPath(ctx, path);
  CGContextSetFillColorWithColor(ctx, valueForKey("fillColor").toColor());
  CGContextSetStrokeColorWithColor(ctx, valueForKey("strokeColor").toColor());
  CGContextSetLineWidth(ctx, strokeWidth());
  CGContextDrawPath(ctx, strokeWidth() > 0 ? kCGPathFillStroke : kCGPathFill);
}

void ZVOuterLayer::drawInContext(CGContextRef ctx) { drawZVArcInContext(ctx); }

// ---------------------------------------------------------------- gradient arc

CGGradientRef ZVGradientArcLayer::defaultGradient() {
  const CGFloat components[] = {0.23, 0.56, 0.75, 1, 0.48, 0.71, 0.84, 1};
  const CGFloat locations[] = {0, 1};
  return CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), components, locations, 2);
}

CGGradientRef ZVGradientArcLayer::gradient() const {
  const CAValue v = valueForKey("gradient");
  if (const std::any* o = v.toObject()) {
    // The pointer form of any_cast yields null instead of throwing when the object is of another
    // type, which leads to the null return below.
    if (const auto* g = std::any_cast<CGGradientRef>(o)) return *g;
  }
  return nullptr;
}

void ZVGradientArcLayer::setGradient(const CGGradientRef& gradient) {
  if (gradient == this->gradient()) return;
  setValueForKey("gradient", gradient ? CAValue::object(gradient) : CAValue());
}

bool ZVGradientArcLayer::needsDisplayForKey(const std::string& key) const {
  return key == "gradient" || ZVOuterLayer::needsDisplayForKey(key);
}

void ZVGradientArcLayer::drawInContext(CGContextRef ctx) {
  CGGradientRef g = gradient();
  if (!g) {
    ZVOuterLayer::drawInContext(ctx);
    return;
  }
  CGPathRef path = arcPath();
  if (path->isEmpty()) return;
  CGContextSaveGState(ctx);
  CGContextAddPath(ctx, path);
  CGContextClip(ctx);
  // The colours run along the straight line between the two outer corners, not along the curve.
  // Parts of the band can lie beyond the ends of that line, as the rim at pi/4 does on a band from
  // 0 to 3 pi/2; the two flags paint them in the end colours.
  CGContextDrawLinearGradient(ctx, g, pointForZVArcEdge(0, 0), pointForZVArcEdge(1, 0),
                              kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
  // The clip has to be gone before the outline is stroked, or it would cut off the half of the
  // stroke that lies outside the band.
  CGContextRestoreGState(ctx);
  if (strokeWidth() > 0) {
    // Clipping used up the context's path, so it is added again for the stroke.
    CGContextAddPath(ctx, path);
    CGContextSetStrokeColorWithColor(ctx, valueForKey("strokeColor").toColor());
    CGContextSetLineWidth(ctx, strokeWidth());
    CGContextStrokePath(ctx);
  }
}
