#include "platform/quartz/CAValue.h"

#include <algorithm>
#include <cmath>

#include "platform/quartz/detail/TransformParts.h"

namespace zv::detail {

bool isPlanar(const CATransform3D& t) {
  return t.m13 == 0 && t.m23 == 0 && t.m31 == 0 && t.m32 == 0 && t.m43 == 0;
}

TransformParts decompose(const CATransform3D& t) {
  TransformParts p;
  p.tx = t.m41;
  p.ty = t.m42;
  p.tz = t.m43;
  p.sz = t.m33;
  p.m14 = t.m14;
  p.m24 = t.m24;
  p.m34 = t.m34;
  p.m44 = t.m44;
  p.rotation = std::atan2(t.m12, t.m11);
  p.sx = std::hypot(t.m11, t.m12);
  const double ux = std::cos(p.rotation), uy = std::sin(p.rotation);
  p.sy = -uy * t.m21 + ux * t.m22;
  p.shear = ux * t.m21 + uy * t.m22;
  return p;
}

CATransform3D recompose(const TransformParts& p) {
  const double ux = std::cos(p.rotation), uy = std::sin(p.rotation);
  CATransform3D t;
  t.m11 = p.sx * ux;
  t.m12 = p.sx * uy;
  t.m21 = -p.sy * uy + p.shear * ux;
  t.m22 = p.sy * ux + p.shear * uy;
  t.m33 = p.sz;
  t.m41 = p.tx;
  t.m42 = p.ty;
  t.m43 = p.tz;
  t.m14 = p.m14;
  t.m24 = p.m24;
  t.m34 = p.m34;
  t.m44 = p.m44;
  return t;
}

}  // namespace zv::detail

namespace {

constexpr double kPi = 3.14159265358979323846;

double lerp(double a, double b, double t) { return a + (b - a) * t; }
CGColor lerp(CGColor a, CGColor b, double t) {
  return {lerp(a.red, b.red, t), lerp(a.green, b.green, t), lerp(a.blue, b.blue, t), lerp(a.alpha, b.alpha, t)};
}

CATransform3D lerpMatrix(const CATransform3D& a, const CATransform3D& b, double t) {
  const double* pa = &a.m11;
  const double* pb = &b.m11;
  CATransform3D r;
  double* pr = &r.m11;
  for (int i = 0; i < 16; ++i) pr[i] = lerp(pa[i], pb[i], t);
  return r;
}

CATransform3D lerpTransform(const CATransform3D& a, const CATransform3D& b, double t) {
  using namespace zv::detail;
  if (!isPlanar(a) || !isPlanar(b)) return lerpMatrix(a, b, t);
  TransformParts pa = decompose(a), pb = decompose(b), r;
  double dr = pb.rotation - pa.rotation;
  while (dr > kPi) dr -= 2 * kPi;
  while (dr < -kPi) dr += 2 * kPi;
  r.rotation = pa.rotation + dr * t;
  r.tx = lerp(pa.tx, pb.tx, t);
  r.ty = lerp(pa.ty, pb.ty, t);
  r.tz = lerp(pa.tz, pb.tz, t);
  r.sx = lerp(pa.sx, pb.sx, t);
  r.sy = lerp(pa.sy, pb.sy, t);
  r.sz = lerp(pa.sz, pb.sz, t);
  r.shear = lerp(pa.shear, pb.shear, t);
  r.m14 = lerp(pa.m14, pb.m14, t);
  r.m24 = lerp(pa.m24, pb.m24, t);
  r.m34 = lerp(pa.m34, pb.m34, t);
  r.m44 = lerp(pa.m44, pb.m44, t);
  return recompose(r);
}

template <class T, class F>
std::vector<T> zipWith(const std::vector<T>& a, const std::vector<T>& b, F f) {
  std::vector<T> out(std::max(a.size(), b.size()));
  for (size_t i = 0; i < out.size(); ++i) {
    const T& x = i < a.size() ? a[i] : (a.empty() ? T{} : a.back());
    const T& y = i < b.size() ? b[i] : (b.empty() ? T{} : b.back());
    out[i] = f(x, y);
  }
  return out;
}

bool samePathShape(const CGPath& a, const CGPath& b) {
  if (a.elements().size() != b.elements().size()) return false;
  for (size_t i = 0; i < a.elements().size(); ++i)
    if (a.elements()[i].type != b.elements()[i].type) return false;
  return true;
}

}  // namespace

double CAValue::toDouble() const {
  if (auto p = std::get_if<double>(&v_)) return *p;
  if (auto p = std::get_if<bool>(&v_)) return *p ? 1 : 0;
  return 0;
}
bool CAValue::toBool() const {
  if (auto p = std::get_if<bool>(&v_)) return *p;
  if (auto p = std::get_if<double>(&v_)) return *p != 0;
  return false;
}
CGPoint CAValue::toPoint() const {
  if (auto p = std::get_if<CGPoint>(&v_)) return *p;
  if (auto s = std::get_if<CGSize>(&v_)) return {s->width, s->height};
  return {};
}
CGSize CAValue::toSize() const {
  if (auto p = std::get_if<CGSize>(&v_)) return *p;
  if (auto s = std::get_if<CGPoint>(&v_)) return {s->x, s->y};
  return {};
}
CGRect CAValue::toRect() const {
  if (auto p = std::get_if<CGRect>(&v_)) return *p;
  return {};
}
CATransform3D CAValue::toTransform() const {
  if (auto p = std::get_if<CATransform3D>(&v_)) return *p;
  return CATransform3DIdentity;
}
CGColor CAValue::toColor() const {
  if (auto p = std::get_if<CGColor>(&v_)) return *p;
  return {};
}
CGPathRef CAValue::toPath() const {
  if (auto p = std::get_if<CGPathRef>(&v_)) return *p;
  return nullptr;
}
CGImageRef CAValue::toImage() const {
  if (auto p = std::get_if<CGImageRef>(&v_)) return *p;
  return nullptr;
}
std::vector<double> CAValue::toDoubles() const {
  if (auto p = std::get_if<std::vector<double>>(&v_)) return *p;
  return {};
}
std::vector<CGColor> CAValue::toColors() const {
  if (auto p = std::get_if<std::vector<CGColor>>(&v_)) return *p;
  return {};
}

bool CAValue::operator==(const CAValue& o) const {
  if (v_.index() != o.v_.index()) return false;
  if (std::holds_alternative<std::any>(v_)) return false;
  if (auto a = std::get_if<CGPathRef>(&v_)) {
    const auto& b = std::get<CGPathRef>(o.v_);
    return (!*a || !b) ? *a == b : **a == *b;
  }
  return std::visit(
      [&](const auto& a) -> bool {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, std::any>) {
          return false;
        } else {
          return a == std::get<T>(o.v_);
        }
      },
      v_);
}

CAValue CAValue::interpolate(const CAValue& a, const CAValue& b, double t) {
  if (a.isNull()) return t < 0.5 ? a : b;
  if (b.isNull()) return t < 0.5 ? a : b;
  if (a.v_.index() != b.v_.index()) {
    if (a.is<double>() && b.is<bool>()) return lerp(a.toDouble(), b.toDouble(), t);
    return t < 0.5 ? a : b;
  }
  if (a.is<double>()) return lerp(a.toDouble(), b.toDouble(), t);
  if (a.is<CGPoint>()) {
    const CGPoint p = a.toPoint(), q = b.toPoint();
    return CGPoint{lerp(p.x, q.x, t), lerp(p.y, q.y, t)};
  }
  if (a.is<CGSize>()) {
    const CGSize p = a.toSize(), q = b.toSize();
    return CGSize{lerp(p.width, q.width, t), lerp(p.height, q.height, t)};
  }
  if (a.is<CGRect>()) {
    const CGRect p = a.toRect(), q = b.toRect();
    return CGRectMake(lerp(p.origin.x, q.origin.x, t), lerp(p.origin.y, q.origin.y, t),
                      lerp(p.size.width, q.size.width, t), lerp(p.size.height, q.size.height, t));
  }
  if (a.is<CATransform3D>()) return lerpTransform(a.toTransform(), b.toTransform(), t);
  if (a.is<CGColor>()) return lerp(a.toColor(), b.toColor(), t);
  if (a.is<std::vector<double>>())
    return zipWith(a.toDoubles(), b.toDoubles(), [t](double x, double y) { return lerp(x, y, t); });
  if (a.is<std::vector<CGColor>>())
    return zipWith(a.toColors(), b.toColors(), [t](CGColor x, CGColor y) { return lerp(x, y, t); });
  if (a.is<CGPathRef>()) {
    const CGPathRef p = a.toPath(), q = b.toPath();
    if (!p || !q || !samePathShape(*p, *q)) return t < 0.5 ? a : b;
    auto r = std::make_shared<CGPath>();
    for (size_t i = 0; i < p->elements().size(); ++i) {
      CGPathElement e = p->elements()[i];
      const CGPathElement& f = q->elements()[i];
      for (int k = 0; k < e.pointCount(); ++k)
        e.points[k] = {lerp(e.points[k].x, f.points[k].x, t), lerp(e.points[k].y, f.points[k].y, t)};
      switch (e.type) {
        case CGPathElementType::moveToPoint: r->moveTo(e.points[0]); break;
        case CGPathElementType::addLineToPoint: r->lineTo(e.points[0]); break;
        case CGPathElementType::addQuadCurveToPoint: r->quadTo(e.points[0], e.points[1]); break;
        case CGPathElementType::addCurveToPoint: r->curveTo(e.points[0], e.points[1], e.points[2]); break;
        case CGPathElementType::closeSubpath: r->close(); break;
      }
    }
    return CGPathRef(r);
  }
  return t < 0.5 ? a : b;
}

CAValue CAValue::add(const CAValue& a, const CAValue& b) {
  if (a.isNull()) return b;
  if (b.isNull()) return a;
  if (a.is<double>() || a.is<bool>()) return a.toDouble() + b.toDouble();
  if (a.is<CGPoint>()) return CGPoint{a.toPoint().x + b.toPoint().x, a.toPoint().y + b.toPoint().y};
  if (a.is<CGSize>()) return CGSize{a.toSize().width + b.toSize().width, a.toSize().height + b.toSize().height};
  if (a.is<CGRect>()) {
    const CGRect p = a.toRect(), q = b.toRect();
    return CGRectMake(p.origin.x + q.origin.x, p.origin.y + q.origin.y, p.size.width + q.size.width,
                      p.size.height + q.size.height);
  }
  if (a.is<CATransform3D>()) return CATransform3DConcat(b.toTransform(), a.toTransform());
  if (a.is<CGColor>()) {
    const CGColor p = a.toColor(), q = b.toColor();
    return CGColor{p.red + q.red, p.green + q.green, p.blue + q.blue, p.alpha + q.alpha};
  }
  if (a.is<std::vector<double>>()) return zipWith(a.toDoubles(), b.toDoubles(), [](double x, double y) { return x + y; });
  return b;
}

CAValue CAValue::scaled(const CAValue& a, double k) {
  if (a.is<double>()) return a.toDouble() * k;
  if (a.is<CGPoint>()) return CGPoint{a.toPoint().x * k, a.toPoint().y * k};
  if (a.is<CGSize>()) return CGSize{a.toSize().width * k, a.toSize().height * k};
  if (a.is<CGRect>()) {
    const CGRect p = a.toRect();
    return CGRectMake(p.origin.x * k, p.origin.y * k, p.size.width * k, p.size.height * k);
  }
  if (a.is<CGColor>()) {
    const CGColor p = a.toColor();
    return CGColor{p.red * k, p.green * k, p.blue * k, p.alpha * k};
  }
  if (a.is<std::vector<double>>()) {
    auto v = a.toDoubles();
    for (double& x : v) x *= k;
    return v;
  }
  if (a.is<CATransform3D>()) {
    // k whole turns of the transform: used for cumulative repeats.
    CATransform3D r = CATransform3DIdentity;
    const int n = static_cast<int>(std::lround(k));
    for (int i = 0; i < std::abs(n) && i < 1000; ++i)
      r = CATransform3DConcat(r, n > 0 ? a.toTransform() : CATransform3DInvert(a.toTransform()));
    return r;
  }
  return a;
}

CAValue CAValue::subtract(const CAValue& a, const CAValue& b) {
  if (a.is<CATransform3D>()) return CATransform3DConcat(CATransform3DInvert(b.toTransform()), a.toTransform());
  return add(a, scaled(b, -1));
}

double CAValue::distance(const CAValue& a, const CAValue& b) {
  if (a.is<double>() && b.is<double>()) return std::fabs(a.toDouble() - b.toDouble());
  if (a.is<CGPoint>() && b.is<CGPoint>()) return std::hypot(a.toPoint().x - b.toPoint().x, a.toPoint().y - b.toPoint().y);
  if (a.is<CGSize>() && b.is<CGSize>())
    return std::hypot(a.toSize().width - b.toSize().width, a.toSize().height - b.toSize().height);
  if (a.is<CGRect>() && b.is<CGRect>()) {
    const CGRect p = a.toRect(), q = b.toRect();
    return std::hypot(std::hypot(p.origin.x - q.origin.x, p.origin.y - q.origin.y),
                      std::hypot(p.size.width - q.size.width, p.size.height - q.size.height));
  }
  return a == b ? 0 : 1;
}
