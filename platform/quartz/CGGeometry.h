/*
 * Header-only arithmetic on plain value types, with no shared state, so the calls need no order
 * among themselves. Rectangle helpers mostly go through CGRectStandardize or the Min/Max getters,
 * which lets them accept negative sizes; equality and UIEdgeInsetsInsetRect work on the raw fields
 * instead. Transforms treat a point as a row vector multiplied from the left, and
 * CGAffineTransformConcat is the one place where two of them are multiplied; translate, scale and
 * rotate build a small transform and hand it over.
 */
#pragma once

#include <algorithm>
#include <cmath>

// Points, sizes, rectangles and affine transforms, as the platform has them.
// Values: copy them freely.

using CGFloat = double;

struct CGPoint {
  CGFloat x = 0;
  CGFloat y = 0;
  bool operator==(const CGPoint&) const = default;
};

struct CGSize {
  CGFloat width = 0;
  CGFloat height = 0;
  bool operator==(const CGSize&) const = default;
};

struct CGVector {
  CGFloat dx = 0;
  CGFloat dy = 0;
  bool operator==(const CGVector&) const = default;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
  bool operator==(const CGRect&) const = default;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return {x, y}; }
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return {width, height}; }
inline CGVector CGVectorMake(CGFloat dx, CGFloat dy) { return {dx, dy}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return {{x, y}, {width, height}};
}

// A rectangle with a negative size describes the same area as its standardised form.
inline CGRect CGRectStandardize(CGRect r) {
  // Moves the origin to the opposite edge and flips the sign: x 10 with width -4 becomes x 6 with
  // width 4.
  if (r.size.width < 0) {
    r.origin.x += r.size.width;
    r.size.width = -r.size.width;
  }
  if (r.size.height < 0) {
    r.origin.y += r.size.height;
    r.size.height = -r.size.height;
  }
  return r;
}

inline CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
inline CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
inline CGFloat CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
inline CGFloat CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }
// Built from the standardised minimum plus the absolute width, so x 10 with width -4 gives 10, not
// 6.
inline CGFloat CGRectGetMaxX(CGRect r) { return CGRectGetMinX(r) + CGRectGetWidth(r); }
inline CGFloat CGRectGetMaxY(CGRect r) { return CGRectGetMinY(r) + CGRectGetHeight(r); }
inline CGFloat CGRectGetMidX(CGRect r) { return CGRectGetMinX(r) + CGRectGetWidth(r) / 2; }
inline CGFloat CGRectGetMidY(CGRect r) { return CGRectGetMinY(r) + CGRectGetHeight(r) / 2; }

// Only a size of exactly zero counts as empty; a negative size still covers an area.
inline bool CGRectIsEmpty(CGRect r) { return r.size.width == 0 || r.size.height == 0; }
// Compares the raw fields, so a rectangle with a negative size differs from its standardised form
// although both cover the same area.
inline bool CGRectEqualToRect(CGRect a, CGRect b) { return a == b; }
inline bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a == b; }
inline bool CGSizeEqualToSize(CGSize a, CGSize b) { return a == b; }

// Half-open: a point on the maximum edges is outside, as on the platform.
inline bool CGRectContainsPoint(CGRect r, CGPoint p) {
  return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}

// Closed on the maximum edges, unlike CGRectContainsPoint, so a rectangle contains itself.
inline bool CGRectContainsRect(CGRect outer, CGRect inner) {
  return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) &&
         CGRectGetMinY(inner) >= CGRectGetMinY(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

inline CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) {
  r = CGRectStandardize(r);
  r.origin.x += dx;
  r.origin.y += dy;
  return r;
}

// Negative dx or dy grows the rectangle.
inline CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) {
  r = CGRectStandardize(r);
  r.origin.x += dx;
  r.origin.y += dy;
  r.size.width -= 2 * dx;
  r.size.height -= 2 * dy;
  // Insetting past the middle loses the position too: a width of 10 inset by 6 would be -2 and
  // gives CGRectZero, while an inset of 5 keeps a zero-width rectangle at its place.
  if (r.size.width < 0 || r.size.height < 0) return CGRectZero;
  return r;
}

inline CGRect CGRectIntersection(CGRect a, CGRect b) {
  const CGFloat x0 = std::max(CGRectGetMinX(a), CGRectGetMinX(b));
  const CGFloat y0 = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
  const CGFloat x1 = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
  const CGFloat y1 = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
  // Strict comparison: rectangles that merely touch yield a zero-width or zero-height result at
  // the shared edge, and separate ones yield CGRectZero. CGRectIsEmpty is true for both.
  if (x1 < x0 || y1 < y0) return CGRectZero;
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

inline bool CGRectIntersectsRect(CGRect a, CGRect b) {
  const CGRect i = CGRectIntersection(a, b);
  // The second test catches a zero-size rectangle strictly inside another, whose intersection is
  // empty: a zero-width one at x 5 intersects one spanning 0 to 10. Rectangles that only share an
  // edge do not intersect.
  return !CGRectIsEmpty(i) || (CGRectGetMinX(a) < CGRectGetMaxX(b) && CGRectGetMinX(b) < CGRectGetMaxX(a) &&
                                CGRectGetMinY(a) < CGRectGetMaxY(b) && CGRectGetMinY(b) < CGRectGetMaxY(a));
}

inline CGRect CGRectUnion(CGRect a, CGRect b) {
  // An empty rectangle adds nothing, not even its position: one of zero size at (100, 100) does
  // not stretch the union out to there.
  if (CGRectIsEmpty(a)) return CGRectStandardize(b);
  if (CGRectIsEmpty(b)) return CGRectStandardize(a);
  const CGFloat x0 = std::min(CGRectGetMinX(a), CGRectGetMinX(b));
  const CGFloat y0 = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
  const CGFloat x1 = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b));
  const CGFloat y1 = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

inline CGRect CGRectIntegral(CGRect r) {
  r = CGRectStandardize(r);
  // Rounds outwards, so the result covers the input: a unit square at (0.5, 0.5) becomes 2 by 2 at
  // (0, 0).
  const CGFloat x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
  const CGFloat x1 = std::ceil(r.origin.x + r.size.width), y1 = std::ceil(r.origin.y + r.size.height);
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct CGAffineTransform {
  // The defaults are the identity, so an empty initialiser gives a transform that changes nothing
  // rather than one of zeros.
  CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const CGAffineTransform&) const = default;
};

inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
  return {a, b, c, d, tx, ty};
}
inline CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return {1, 0, 0, 1, tx, ty}; }
inline CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
inline CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
  const CGFloat c = std::cos(angle), s = std::sin(angle);
  // A positive angle turns the x axis towards the y axis, which is clockwise on screen when y
  // points down.
  return {c, s, -s, c, 0, 0};
}
inline bool CGAffineTransformIsIdentity(CGAffineTransform t) { return t == CGAffineTransformIdentity; }
inline bool CGAffineTransformEqualToTransform(CGAffineTransform a, CGAffineTransform b) { return a == b; }

// t1 then t2.
inline CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
  return {t1.a * t2.a + t1.b * t2.c,
          t1.a * t2.b + t1.b * t2.d,
          t1.c * t2.a + t1.d * t2.c,
          t1.c * t2.b + t1.d * t2.d,
          t1.tx * t2.a + t1.ty * t2.c + t2.tx,
          t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
inline CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
  // The new step goes first, so it is measured in the coordinates t maps from: moving by 10 under
  // a scale of 2 gives tx = 20. Scale and rotate below follow the same rule.
  return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
inline CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
  return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
inline CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
  return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}
// A singular transform is returned unchanged, as on the platform.
inline CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
  const CGFloat det = t.a * t.d - t.b * t.c;
  // The result does not reveal that inversion failed, so a caller who depends on a true inverse
  // must check the determinant first. Otherwise a scale of 2 with tx 10 inverts to a scale of 0.5
  // with tx -5, which takes 12 back to 1.
  if (det == 0) return t;
  return {t.d / det, -t.b / det, -t.c / det, t.a / det, (t.c * t.ty - t.d * t.tx) / det,
          (t.b * t.tx - t.a * t.ty) / det};
}

inline CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
// A size has no position, so tx and ty are left out. The result can be negative: a quarter turn
// takes 4 by 3 to about -3 by 4.
inline CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
  return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}
// The bounding box of the transformed corners.
inline CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
  r = CGRectStandardize(r);
  const CGPoint p[4] = {CGPointApplyAffineTransform(r.origin, t),
                        CGPointApplyAffineTransform({r.origin.x + r.size.width, r.origin.y}, t),
                        CGPointApplyAffineTransform({r.origin.x, r.origin.y + r.size.height}, t),
                        CGPointApplyAffineTransform({r.origin.x + r.size.width, r.origin.y + r.size.height}, t)};
  CGFloat x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

struct UIEdgeInsets {
  CGFloat top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const UIEdgeInsets&) const = default;
};
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};
inline UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right) {
  return {top, left, bottom, right};
}
// Neither standardises nor stops at zero, unlike CGRectInset: a width of 10 with left and right
// insets of 6 comes out as -2. Negative insets grow the rectangle.
inline CGRect UIEdgeInsetsInsetRect(CGRect r, UIEdgeInsets i) {
  return CGRectMake(r.origin.x + i.left, r.origin.y + i.top, r.size.width - i.left - i.right,
                    r.size.height - i.top - i.bottom);
}
