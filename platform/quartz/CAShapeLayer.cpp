/*
 * Keeps the shape properties and ties them to the base layer's string-keyed property system. Typed
 * calls and writes by key meet in the setters: setBuiltinValue converts the CAValue and calls the
 * matching setter, which drops an unchanged value and otherwise assigns inside changeProperty
 * under the property's key. Key lookups that match nothing here go on to CALayer. A new property
 * therefore needs a setter, a branch in both getBuiltinValue and setBuiltinValue, and an entry in
 * isAnimatableKey if it is to animate.
 */
#include "platform/quartz/CAShapeLayer.h"

#include <algorithm>

#define ZV_SHAPE_SETTER(Name, Key, Type, member) \
  void CAShapeLayer::Name(Type v) {              \
    if (member == v) return;                     \
    changeProperty(Key, [&] { member = v; });    \
  }

void CAShapeLayer::setPath(CGPathRef p) {
  // Compares the references, not the outlines, so a different object with the same geometry still
  // counts as a change.
  if (p == path_) return;
  changeProperty("path", [&] { path_ = std::move(p); });
}
ZV_SHAPE_SETTER(setFillColor, "fillColor", CGColor, fillColor_)
ZV_SHAPE_SETTER(setFillRule, "fillRule", const CAShapeLayerFillRule&, fillRule_)
ZV_SHAPE_SETTER(setStrokeColor, "strokeColor", CGColor, strokeColor_)
ZV_SHAPE_SETTER(setLineWidth, "lineWidth", CGFloat, lineWidth_)
ZV_SHAPE_SETTER(setMiterLimit, "miterLimit", CGFloat, miterLimit_)
ZV_SHAPE_SETTER(setLineCap, "lineCap", const CAShapeLayerLineCap&, lineCap_)
ZV_SHAPE_SETTER(setLineJoin, "lineJoin", const CAShapeLayerLineJoin&, lineJoin_)
ZV_SHAPE_SETTER(setLineDashPhase, "lineDashPhase", CGFloat, lineDashPhase_)
ZV_SHAPE_SETTER(setStrokeStart, "strokeStart", CGFloat, strokeStart_)
ZV_SHAPE_SETTER(setStrokeEnd, "strokeEnd", CGFloat, strokeEnd_)
#undef ZV_SHAPE_SETTER

void CAShapeLayer::setLineDashPattern(std::vector<double> p) {
  if (p == lineDashPattern_) return;
  changeProperty("lineDashPattern", [&] { lineDashPattern_ = std::move(p); });
}

bool CAShapeLayer::isAnimatableKey(const std::string& key) const {
  static const char* keys[] = {"path", "fillColor", "strokeColor", "lineWidth", "miterLimit", "lineDashPhase",
                               "strokeStart", "strokeEnd"};
  // Matches only the part before the first dot; without a dot, find gives npos and substr keeps
  // the whole key. The base class still gets the full key.
  const std::string root = key.substr(0, key.find('.'));
  for (const char* k : keys)
    if (root == k) return true;
  return CALayer::isAnimatableKey(key);
}

bool CAShapeLayer::containsPoint(CGPoint p) const { return CALayer::containsPoint(p); }

bool CAShapeLayer::getBuiltinValue(const std::string& k, CAValue& out) const {
  // The rule, cap and join strings travel as wrapped objects, which stringOf unpacks on the way
  // back in.
  if (k == "path") out = path_;
  else if (k == "fillColor") out = fillColor_;
  else if (k == "fillRule") out = CAValue::object(fillRule_);
  else if (k == "strokeColor") out = strokeColor_;
  else if (k == "lineWidth") out = lineWidth_;
  else if (k == "miterLimit") out = miterLimit_;
  else if (k == "lineCap") out = CAValue::object(lineCap_);
  else if (k == "lineJoin") out = CAValue::object(lineJoin_);
  else if (k == "lineDashPattern") out = lineDashPattern_;
  else if (k == "lineDashPhase") out = lineDashPhase_;
  else if (k == "strokeStart") out = strokeStart_;
  else if (k == "strokeEnd") out = strokeEnd_;
  else return CALayer::getBuiltinValue(k, out);
  return true;
}

namespace {
// Callers pass the current value as fallback, so writing a value that holds no string leaves the
// property alone: the setter sees an equal value and returns.
std::string stringOf(const CAValue& v, const std::string& fallback) {
  if (auto o = v.toObject())
    if (auto s = std::any_cast<std::string>(o)) return *s;
  return fallback;
}
}  // namespace

bool CAShapeLayer::setBuiltinValue(const std::string& k, const CAValue& v) {
  // A value of the wrong type is not rejected here: it becomes the converter's default, such as a
  // null path or a width of 0.
  if (k == "path") setPath(v.toPath());
  else if (k == "fillColor") setFillColor(v.toColor());
  else if (k == "fillRule") setFillRule(stringOf(v, fillRule_));
  else if (k == "strokeColor") setStrokeColor(v.toColor());
  else if (k == "lineWidth") setLineWidth(v.toDouble());
  else if (k == "miterLimit") setMiterLimit(v.toDouble());
  else if (k == "lineCap") setLineCap(stringOf(v, lineCap_));
  else if (k == "lineJoin") setLineJoin(stringOf(v, lineJoin_));
  else if (k == "lineDashPattern") setLineDashPattern(v.toDoubles());
  else if (k == "lineDashPhase") setLineDashPhase(v.toDouble());
  else if (k == "strokeStart") setStrokeStart(v.toDouble());
  else if (k == "strokeEnd") setStrokeEnd(v.toDouble());
  else return CALayer::setBuiltinValue(k, v);
  return true;
}
