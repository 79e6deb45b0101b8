/*
 * Gives a gradient layer its setters and its part in key-value access and animation. A setter
 * ignores an equal value and otherwise hands the assignment to changeProperty in CALayer, which
 * finds and runs the action and marks the change. The key hooks try the gradient's keys first and
 * leave the rest to the base class.
 */
#include "platform/quartz/CAGradientLayer.h"

void CAGradientLayer::setColors(std::vector<CGColor> c) {
  if (c == colors_) return;
  changeProperty("colors", [&] { colors_ = std::move(c); });
}
void CAGradientLayer::setLocations(std::vector<double> l) {
  if (l == locations_) return;
  changeProperty("locations", [&] { locations_ = std::move(l); });
}
void CAGradientLayer::setStartPoint(CGPoint p) {
  if (p == startPoint_) return;
  changeProperty("startPoint", [&] { startPoint_ = p; });
}
void CAGradientLayer::setEndPoint(CGPoint p) {
  if (p == endPoint_) return;
  changeProperty("endPoint", [&] { endPoint_ = p; });
}
void CAGradientLayer::setType(const CAGradientLayerType& t) {
  if (t == type_) return;
  changeProperty("type", [&] { type_ = t; });
}

// The part before the first dot decides, so "startPoint.x" is animatable too; "type" falls through
// to the base list.
bool CAGradientLayer::isAnimatableKey(const std::string& key) const {
  const std::string root = key.substr(0, key.find('.'));
  if (root == "colors" || root == "locations" || root == "startPoint" || root == "endPoint") return true;
  return CALayer::isAnimatableKey(key);
}

bool CAGradientLayer::getBuiltinValue(const std::string& k, CAValue& out) const {
  if (k == "colors") out = colors_;
  else if (k == "locations") out = locations_;
  else if (k == "startPoint") out = startPoint_;
  else if (k == "endPoint") out = endPoint_;
  else if (k == "type") out = CAValue::object(type_);
  else return CALayer::getBuiltinValue(k, out);
  return true;
}

bool CAGradientLayer::setBuiltinValue(const std::string& k, const CAValue& v) {
  if (k == "colors") setColors(v.toColors());
  else if (k == "locations") setLocations(v.toDoubles());
  else if (k == "startPoint") setStartPoint(v.toPoint());
  else if (k == "endPoint") setEndPoint(v.toPoint());
  else if (k == "type") {
    // A value that holds no string leaves the type as it was, yet the key still counts as handled.
    if (auto o = v.toObject())
      if (auto s = std::any_cast<std::string>(o)) setType(*s);
  } else return CALayer::setBuiltinValue(k, v);
  return true;
}
