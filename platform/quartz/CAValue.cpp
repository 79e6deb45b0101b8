/*
 * Implements the arithmetic that animations need on a value of varying type: blending, adding,
 * scaling, subtracting and measuring distance. Each operation looks at the type held, unpacks it
 * with the lenient converters, computes per component and wraps the result again. Transforms are
 * the exception, since blending raw entries would distort rotations: they are split into parts,
 * the parts are blended, and the matrix is rebuilt. Planar transforms use a 2D split with one
 * angle, others a 3D split with a quaternion, and plain entry blending remains for matrices that
 * cannot be split. Types without a meaningful blend switch from one value to the other at the
 * halfway point.
 */
#include "platform/quartz/CAValue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/quartz/detail/TransformParts.h"

namespace zv::detail {

// True when x and y do not mix with z. Entries m33, m34, m14, m24 and m44 may hold anything,
// because decompose carries them along as separate numbers.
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
  // The first row gives the angle and a scale that cannot be negative, so a reflection ends up in
  // sy. Mirroring x (m11 = -1, m22 = 1) reads as rotation pi, sx = 1, sy = -1.
  p.rotation = std::atan2(t.m12, t.m11);
  p.sx = std::hypot(t.m11, t.m12);
  const double ux = std::cos(p.rotation), uy = std::sin(p.rotation);
  // Splits the second row along the rotated axes: the part perpendicular to the first row is sy,
  // the part parallel to it is shear.
  p.sy = -uy * t.m21 + ux * t.m22;
  p.shear = ux * t.m21 + uy * t.m22;
  return p;
}

// Exact counterpart of decompose; a change to the meaning of a part must be made in both. The
// entries it does not set, m13, m23, m31 and m32, stay 0 as isPlanar requires.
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

namespace {

using M4 = double[4][4];

void toArray(const CATransform3D& t, M4 m) {
  // Relies on the members of CATransform3D lying in row order, so entry 6 (m23) lands in m[1][2].
  const double* p = &t.m11;
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = p[i];
}

CATransform3D fromArray(const M4 m) {
  CATransform3D t;
  double* p = &t.m11;
  for (int i = 0; i < 16; ++i) p[i] = m[i / 4][i % 4];
  return t;
}

double length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Splits t into perspective, translation, rotation, skew and scale for recompose3D. Returns false
// when m44 is 0 or not finite, or when the matrix is singular; out may then be partly written and
// must not be used.
bool decompose3D(const CATransform3D& t, Transform3DParts& out) {
  M4 m;
  toArray(t, m);
  if (m[3][3] == 0 || !std::isfinite(m[3][3])) return false;
  for (auto& row : m)
    for (double& v : row) v /= t.m44;
  // The perspective part.
  CATransform3D pm = fromArray(m);
  // With the last column cleared, what remains is the transform without perspective, whose inverse
  // isolates the perspective factor below.
  pm.m14 = pm.m24 = pm.m34 = 0;
  pm.m44 = 1;
  const CATransform3D inv = CATransform3DInvert(pm);
  if (inv == pm && !CATransform3DIsIdentity(pm)) return false;  // singular
  if (m[0][3] != 0 || m[1][3] != 0 || m[2][3] != 0) {
    const double rhs[4] = {m[0][3], m[1][3], m[2][3], m[3][3]};
    M4 iv;
    toArray(inv, iv);
    // rhs * transpose(inverse): component i is the dot of rhs with row i of the inverse.
    for (int i = 0; i < 4; ++i)
      out.perspective[i] = rhs[0] * iv[i][0] + rhs[1] * iv[i][1] + rhs[2] * iv[i][2] + rhs[3] * iv[i][3];
  } else {
    // Without perspective the solution is just (0, 0, 0, 1), so the multiplication is skipped.
    out.perspective[0] = out.perspective[1] = out.perspective[2] = 0;
    out.perspective[3] = 1;
  }
  for (int i = 0; i < 3; ++i) out.translate[i] = m[3][i];
  double row[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) row[i][j] = m[i][j];
  // Orthogonalises the rows one after another: each row loses its components along the earlier
  // ones, which become skews, and its remaining length becomes the scale. The order matters, since
  // each step needs the earlier rows already at unit length.
  out.scale[0] = length3(row[0]);
  if (out.scale[0] == 0) return false;
  for (double& v : row[0]) v /= out.scale[0];
  out.skew[0] = dot3(row[0], row[1]);
  for (int j = 0; j < 3; ++j) row[1][j] -= out.skew[0] * row[0][j];
  out.scale[1] = length3(row[1]);
  if (out.scale[1] == 0) return false;
  for (double& v : row[1]) v /= out.scale[1];
  // Skews are stored relative to the row's own scale because recompose3D applies the scale outside
  // the skews.
  out.skew[0] /= out.scale[1];
  out.skew[1] = dot3(row[0], row[2]);
  for (int j = 0; j < 3; ++j) row[2][j] -= out.skew[1] * row[0][j];
  out.skew[2] = dot3(row[1], row[2]);
  for (int j = 0; j < 3; ++j) row[2][j] -= out.skew[2] * row[1][j];
  out.scale[2] = length3(row[2]);
  if (out.scale[2] == 0) return false;
  for (double& v : row[2]) v /= out.scale[2];
  out.skew[1] /= out.scale[2];
  out.skew[2] /= out.scale[2];
  const double cross[3] = {row[1][1] * row[2][2] - row[1][2] * row[2][1], row[1][2] * row[2][0] - row[1][0] * row[2][2],
                           row[1][0] * row[2][1] - row[1][1] * row[2][0]};
  // A negative triple product means the rows mirror space, which no quaternion can express.
  // Negating all three rows and scales leaves a proper rotation, and the skews stay valid because
  // the signs cancel. Mirroring x becomes scale (-1, -1, -1) with a half turn about x.
  if (dot3(row[0], cross) < 0) {
    for (int i = 0; i < 3; ++i) {
      out.scale[i] = -out.scale[i];
      for (double& v : row[i]) v = -v;
    }
  }
  double* q = out.quaternion;
  // The diagonal gives the magnitudes; max keeps rounding from putting a negative number under the
  // root. A quarter turn about z has diagonal (0, 0, 1) and gives (0, 0, 0.707, 0.707).
  q[0] = 0.5 * std::sqrt(std::max(1 + row[0][0] - row[1][1] - row[2][2], 0.0));
  q[1] = 0.5 * std::sqrt(std::max(1 - row[0][0] + row[1][1] - row[2][2], 0.0));
  q[2] = 0.5 * std::sqrt(std::max(1 - row[0][0] - row[1][1] + row[2][2], 0.0));
  q[3] = 0.5 * std::sqrt(std::max(1 + row[0][0] + row[1][1] + row[2][2], 0.0));
  // The last component is kept non-negative, so the sign of each other one follows from comparing
  // a mirrored pair of entries, in the layout recompose3D writes.
  if (row[2][1] > row[1][2]) q[0] = -q[0];
  if (row[0][2] > row[2][0]) q[1] = -q[1];
  if (row[1][0] > row[0][1]) q[2] = -q[2];
  return true;
}

// Multiplies the parts back in the order scale, skew, rotation, translation, perspective, as seen
// by a row vector. Each step puts its matrix on the left, so the code runs from the last factor to
// the first.
CATransform3D recompose3D(const Transform3DParts& p) {
  M4 m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int i = 0; i < 4; ++i) m[i][3] = p.perspective[i];
  // Running i up to 3 also carries the translation through the perspective column, so m[3][3]
  // becomes perspective[3] plus the translation's share.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) m[3][i] += p.translate[j] * m[j][i];
  const double x = p.quaternion[0], y = p.quaternion[1], z = p.quaternion[2], w = p.quaternion[3];
  CATransform3D r;
  r.m11 = 1 - 2 * (y * y + z * z);
  r.m12 = 2 * (x * y + z * w);
  r.m13 = 2 * (x * z - y * w);
  r.m21 = 2 * (x * y - z * w);
  r.m22 = 1 - 2 * (x * x + z * z);
  r.m23 = 2 * (y * z + x * w);
  r.m31 = 2 * (x * z + y * w);
  r.m32 = 2 * (y * z - x * w);
  r.m33 = 1 - 2 * (x * x + y * y);
  CATransform3D t = CATransform3DConcat(r, fromArray(m));
  // The skews go on in the order 2, 1, 0. Putting skew[0] on before skew[2] would add skew[0] *
  // skew[2] to m31, and the result would no longer match decompose3D.
  if (p.skew[2] != 0) {
    CATransform3D k;
    k.m32 = p.skew[2];
    t = CATransform3DConcat(k, t);
  }
  if (p.skew[1] != 0) {
    CATransform3D k;
    k.m31 = p.skew[1];
    t = CATransform3DConcat(k, t);
  }
  if (p.skew[0] != 0) {
    CATransform3D k;
    k.m21 = p.skew[0];
    t = CATransform3DConcat(k, t);
  }
  return CATransform3DConcat(CATransform3DMakeScale(p.scale[0], p.scale[1], p.scale[2]), t);
}

// Blends the plain parts linearly and the rotation along the arc between the two quaternions, so
// that the turn has an even speed.
Transform3DParts interpolate3D(const Transform3DParts& a, const Transform3DParts& b, double t) {
  Transform3DParts r;
  auto lerp = [t](double x, double y) { return x + (y - x) * t; };
  for (int i = 0; i < 4; ++i) r.perspective[i] = lerp(a.perspective[i], b.perspective[i]);
  for (int i = 0; i < 3; ++i) {
    r.translate[i] = lerp(a.translate[i], b.translate[i]);
    r.skew[i] = lerp(a.skew[i], b.skew[i]);
    r.scale[i] = lerp(a.scale[i], b.scale[i]);
  }
  double qb[4] = {b.quaternion[0], b.quaternion[1], b.quaternion[2], b.quaternion[3]};
  double d = a.quaternion[0] * qb[0] + a.quaternion[1] * qb[1] + a.quaternion[2] * qb[2] + a.quaternion[3] * qb[3];
  // A quaternion and its negative describe the same rotation; flipping one when the dot product is
  // negative takes the shorter way round.
  if (d < 0) {
    for (double& v : qb) v = -v;
    d = -d;
  }
  double wa = 1 - t, wb = t;
  // Nearly equal rotations keep the linear weights, as the sine would be close to 0 as a divisor.
  // Otherwise, halfway from no turn to a quarter turn, theta is pi / 4 and both weights are 0.541,
  // which gives an eighth of a turn.
  if (d < 0.9995) {
    const double theta = std::acos(std::min(d, 1.0)), s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  // Linear weights shorten the quaternion slightly, and recompose3D expects unit length.
  double n = 0;
  for (int i = 0; i < 4; ++i) {
    r.quaternion[i] = wa * a.quaternion[i] + wb * qb[i];
    n += r.quaternion[i] * r.quaternion[i];
  }
  n = std::sqrt(n);
  if (n > 0)
    for (double& v : r.quaternion) v /= n;
  return r;
}

}  // namespace zv::detail

namespace {


// Does not clamp t, so a t outside 0..1 extrapolates past the end values.
double lerp(double a, double b, double t) { return a + (b - a) * t; }
CGColor lerp(CGColor a, CGColor b, double t) {
  return {lerp(a.red, b.red, t), lerp(a.green, b.green, t), lerp(a.blue, b.blue, t), lerp(a.alpha, b.alpha, t)};
}

// Fallback for matrices that decompose3D refuses. It always yields a result, but intermediate
// steps of a rotation can shrink or shear.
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
  // Both ends must be planar to take the 2D route, since the parts of the two splits cannot be
  // mixed.
  if (!isPlanar(a) || !isPlanar(b)) {
    Transform3DParts pa, pb;
    if (!decompose3D(a, pa) || !decompose3D(b, pb)) return lerpMatrix(a, b, t);
    return recompose3D(interpolate3D(pa, pb, t));
  }
  TransformParts pa = decompose(a), pb = decompose(b), r;
  // Brings the difference into -pi..pi to turn the shorter way: from 170 to -170 degrees it is
  // -340, which becomes 20, so halfway is 180 and not 0.
  double dr = pb.rotation - pa.rotation;
  while (dr > std::numbers::pi) dr -= 2 * std::numbers::pi;
  while (dr < -std::numbers::pi) dr += 2 * std::numbers::pi;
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
  // The result has the longer list's length; the shorter list repeats its last element, and an
  // empty one supplies default values. Zipping {0, 1} with {0, 0.5, 1} pairs 0 with 0, 1 with 0.5
  // and 1 with 1.
  std::vector<T> out(std::max(a.size(), b.size()));
  for (size_t i = 0; i < out.size(); ++i) {
    const T& x = i < a.size() ? a[i] : (a.empty() ? T{} : a.back());
    const T& y = i < b.size() ? b[i] : (b.empty() ? T{} : b.back());
    out[i] = f(x, y);
  }
  return out;
}

// Paths can be blended point by point only if they have the same element types in the same order;
// the coordinates are free to differ.
bool samePathShape(const CGPath& a, const CGPath& b) {
  if (a.elements().size() != b.elements().size()) return false;
  for (size_t i = 0; i < a.elements().size(); ++i)
    if (a.elements()[i].type != b.elements()[i].type) return false;
  return true;
}

}  // namespace

// The converters do not fail: a value of an unsuitable type gives a neutral default, here 0. Only
// numbers with booleans and points with sizes convert into each other.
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
  // The identity is the neutral value here, so that a missing transform leaves a product
  // unchanged.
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
  // Wrapped objects have no comparison to call, so a value holding one is unequal even to itself.
  if (std::holds_alternative<std::any>(v_)) return false;
  if (auto a = std::get_if<CGPathRef>(&v_)) {
    const auto& b = std::get<CGPathRef>(o.v_);
    // Paths compare by content when both are present; if either is null, the references decide.
    return (!*a || !b) ? *a == b : **a == *b;
  }
  return std::visit(
      [&](const auto& a) -> bool {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, std::any>) {
          // Not reached after the test above, but std::visit instantiates this lambda for std::any
          // too, which has no operator==.
          return false;
        } else {
          return a == std::get<T>(o.v_);
        }
      },
      v_);
}

CAValue CAValue::interpolate(const CAValue& a, const CAValue& b, double t) {
  // A null end has nothing to blend with, so the value jumps at t = 0.5.
  if (a.isNull()) return t < 0.5 ? a : b;
  if (b.isNull()) return t < 0.5 ? a : b;
  if (a.v_.index() != b.v_.index()) {
    // A number blends towards a boolean as towards 0 or 1; other pairs of different types jump
    // halfway.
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
    // Without a one-to-one match of elements there are no point pairs to blend, so the outline
    // switches halfway.
    if (!p || !q || !samePathShape(*p, *q)) return t < 0.5 ? a : b;
    auto r = std::make_shared<CGPath>();
    for (size_t i = 0; i < p->elements().size(); ++i) {
      // A copy, whose points are overwritten below; the sources stay untouched because other
      // holders may share them.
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
  // Booleans, images and wrapped objects end up here.
  return t < 0.5 ? a : b;
}

// Null acts as zero. The type of a decides the sum; a b that cannot convert contributes its
// converter's default.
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
  // For transforms adding means combining: b acts first, then a, so swapping the arguments can
  // change the result.
  if (a.is<CATransform3D>()) return CATransform3DConcat(b.toTransform(), a.toTransform());
  if (a.is<CGColor>()) {
    const CGColor p = a.toColor(), q = b.toColor();
    // Sums are not clamped, so a component may exceed 1.
    return CGColor{p.red + q.red, p.green + q.green, p.blue + q.blue, p.alpha + q.alpha};
  }
  if (a.is<std::vector<double>>()) return zipWith(a.toDoubles(), b.toDoubles(), [](double x, double y) { return x + y; });
  // Types without a sum, such as paths and images, take b in place of a.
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
    // A matrix can only be repeated whole times, so k is rounded: 2.4 gives two copies, 0.4 the
    // identity, -1 the inverse. The loop stops at 1000 copies to bound the work.
    const int n = static_cast<int>(std::lround(k));
    for (int i = 0; i < std::abs(n) && i < 1000; ++i)
      r = CATransform3DConcat(r, n > 0 ? a.toTransform() : CATransform3DInvert(a.toTransform()));
    return r;
  }
  // Types that cannot be scaled come back unchanged.
  return a;
}

// Chosen so that add(subtract(a, b), b) gives a back. For an invertible transform b that sum is b,
// then its inverse, then a, which is why the inverse stands on the left.
CAValue CAValue::subtract(const CAValue& a, const CAValue& b) {
  if (a.is<CATransform3D>()) return CATransform3DConcat(CATransform3DInvert(b.toTransform()), a.toTransform());
  return add(a, scaled(b, -1));
}

// Straight-line distance for numbers, points, sizes and rectangles, and otherwise just 0 for equal
// and 1 for different, however far apart two transforms or colours are.
double CAValue::distance(const CAValue& a, const CAValue& b) {
  if (a.is<double>() && b.is<double>()) return std::fabs(a.toDouble() - b.toDouble());
  if (a.is<CGPoint>() && b.is<CGPoint>()) return std::hypot(a.toPoint().x - b.toPoint().x, a.toPoint().y - b.toPoint().y);
  if (a.is<CGSize>() && b.is<CGSize>())
    return std::hypot(a.toSize().width - b.toSize().width, a.toSize().height - b.toSize().height);
  if (a.is<CGRect>() && b.is<CGRect>()) {
    const CGRect p = a.toRect(), q = b.toRect();
    // Treats the rectangle as four coordinates: an origin off by (3, 4) and a size off by (0, 12)
    // give hypot(5, 12) = 13.
    return std::hypot(std::hypot(p.origin.x - q.origin.x, p.origin.y - q.origin.y),
                      std::hypot(p.size.width - q.size.width, p.size.height - q.size.height));
  }
  return a == b ? 0 : 1;
}
