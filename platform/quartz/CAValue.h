#pragma once

#include <any>
#include <string>
#include <variant>
#include <vector>

#include "platform/quartz/CATransform3D.h"
#include "platform/quartz/CGColor.h"
#include "platform/quartz/CGGeometry.h"
#include "platform/quartz/CGImage.h"
#include "platform/quartz/CGPath.h"

// A value of a layer property or an animation end point: what the platform
// boxes in NSNumber / NSValue / CGColor / CGPath objects. Numbers, points,
// sizes, rects, transforms, colours, number lists and colour lists
// interpolate; paths interpolate when both have the same elements; the rest
// (images, flags, objects) switch at the half-way point.
class CAValue {
 public:
  using Storage = std::variant<std::monostate, double, CGPoint, CGSize, CGRect, CATransform3D, CGColor, CGPathRef,
                               CGImageRef, bool, std::vector<double>, std::vector<CGColor>, std::any>;

  CAValue() = default;
  CAValue(double v) : v_(v) {}
  CAValue(float v) : v_(static_cast<double>(v)) {}
  CAValue(int v) : v_(static_cast<double>(v)) {}
  CAValue(long v) : v_(static_cast<double>(v)) {}
  CAValue(long long v) : v_(static_cast<double>(v)) {}
  CAValue(unsigned v) : v_(static_cast<double>(v)) {}
  CAValue(unsigned long v) : v_(static_cast<double>(v)) {}
  CAValue(unsigned long long v) : v_(static_cast<double>(v)) {}
  // Text is an object (CAValue::object(std::string(...))), never a flag by accident.
  CAValue(const char*) = delete;
  CAValue(bool v) : v_(v) {}
  CAValue(CGPoint v) : v_(v) {}
  CAValue(CGSize v) : v_(v) {}
  CAValue(CGRect v) : v_(v) {}
  CAValue(const CATransform3D& v) : v_(v) {}
  CAValue(CGColor v) : v_(v) {}
  CAValue(CGPathRef v) : v_(std::move(v)) {}
  CAValue(const CGMutablePathRef& v) : v_(CGPathRef(v)) {}
  CAValue(CGImageRef v) : v_(std::move(v)) {}
  CAValue(std::vector<double> v) : v_(std::move(v)) {}
  CAValue(std::vector<CGColor> v) : v_(std::move(v)) {}
  // Any other object (a UIColor, a gradient, ...): stored, compared by nothing, never interpolated.
  static CAValue object(std::any o) {
    CAValue v;
    v.v_ = std::move(o);
    return v;
  }

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v_);
  }
  // Each getter gives a neutral value (0, zero, identity, clear, null) for another type.
  double toDouble() const;
  bool toBool() const;
  CGPoint toPoint() const;
  CGSize toSize() const;
  CGRect toRect() const;
  CATransform3D toTransform() const;
  CGColor toColor() const;
  CGPathRef toPath() const;
  CGImageRef toImage() const;
  std::vector<double> toDoubles() const;
  std::vector<CGColor> toColors() const;
  const std::any* toObject() const { return std::get_if<std::any>(&v_); }

  const Storage& storage() const { return v_; }
  // Equal types and values; objects are never equal.
  bool operator==(const CAValue& o) const;

  // a + (b - a) * t for the interpolating types; otherwise a before t = 0.5 and b after.
  static CAValue interpolate(const CAValue& a, const CAValue& b, double t);
  static CAValue add(const CAValue& a, const CAValue& b);       // a + b (transforms: b then a)
  static CAValue subtract(const CAValue& a, const CAValue& b);  // a - b
  static CAValue scaled(const CAValue& a, double k);            // a * k
  // Distance between two values, for paced keyframes.
  static double distance(const CAValue& a, const CAValue& b);

 private:
  Storage v_;
};
