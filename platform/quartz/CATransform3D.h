/*
 * Provides the 4x4 matrix type for layers and the small operations that build and combine such
 * matrices. The builders start from the identity that the member defaults give and overwrite only
 * the entries they need. Everything composite goes through CATransform3DConcat, whose argument
 * order carries the meaning: the left matrix acts on a point first. The affine helpers convert to
 * and from the 2D transform, which holds six of the sixteen entries.
 */
#pragma once

#include <cmath>

#include "platform/quartz/CGGeometry.h"

// A 4x4 transform of layers. Points are row vectors: [x y z 1] * M, so the
// translation sits in m41..m43 and perspective in m14..m34 (m34 = -1/distance).
struct CATransform3D {
  // The sixteen members must stay in row order and of one type, because CAValue.cpp walks them as
  // an array starting at m11.
  CGFloat m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  CGFloat m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  CGFloat m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  CGFloat m41 = 0, m42 = 0, m43 = 0, m44 = 1;
  bool operator==(const CATransform3D&) const = default;
};

inline constexpr CATransform3D CATransform3DIdentity{};

// Exact comparison without tolerance: a rotation by 2 * pi leaves a tiny sine in m12 and so is not
// the identity.
inline bool CATransform3DIsIdentity(const CATransform3D& t) { return t == CATransform3DIdentity; }
inline bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b) { return a == b; }

// a then b.
inline CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) {
  // With row vectors the product A * B applies A first. Scaling by 2 and then translating by 10
  // takes x = 3 to 16; the other order gives 26.
  const CGFloat A[4][4] = {{a.m11, a.m12, a.m13, a.m14},
                           {a.m21, a.m22, a.m23, a.m24},
                           {a.m31, a.m32, a.m33, a.m34},
                           {a.m41, a.m42, a.m43, a.m44}};
  const CGFloat B[4][4] = {{b.m11, b.m12, b.m13, b.m14},
                           {b.m21, b.m22, b.m23, b.m24},
                           {b.m31, b.m32, b.m33, b.m34},
                           {b.m41, b.m42, b.m43, b.m44}};
  CGFloat R[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) R[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j] + A[i][3] * B[3][j];
  return {R[0][0], R[0][1], R[0][2], R[0][3], R[1][0], R[1][1], R[1][2], R[1][3],
          R[2][0], R[2][1], R[2][2], R[2][3], R[3][0], R[3][1], R[3][2], R[3][3]};
}

inline CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz) {
  CATransform3D t;
  t.m41 = tx;
  t.m42 = ty;
  t.m43 = tz;
  return t;
}
inline CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) {
  CATransform3D t;
  t.m11 = sx;
  t.m22 = sy;
  t.m33 = sz;
  return t;
}
// Rotation by angle radians about the vector (x, y, z); a zero vector gives the identity.
inline CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
  // The axis is brought to unit length, so its length has no effect on the result; a zero axis
  // would divide by zero.
  const CGFloat len = std::sqrt(x * x + y * y + z * z);
  if (len == 0) return CATransform3DIdentity;
  x /= len;
  y /= len;
  z /= len;
  const CGFloat c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  CATransform3D t;
  // For a quarter turn about z this gives m11 = 0, m12 = 1, m21 = -1, so the point (1, 0) goes to
  // (0, 1).
  t.m11 = x * x * k + c;
  t.m12 = x * y * k + z * s;
  t.m13 = x * z * k - y * s;
  t.m21 = y * x * k - z * s;
  t.m22 = y * y * k + c;
  t.m23 = y * z * k + x * s;
  t.m31 = z * x * k + y * s;
  t.m32 = z * y * k - x * s;
  t.m33 = z * z * k + c;
  return t;
}
// The operation first, then t.
inline CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz) {
  // The new operation is the left operand, so it happens in t's own coordinates: translating a
  // scale of 2 by 10 yields m41 = 20.
  return CATransform3DConcat(CATransform3DMakeTranslation(tx, ty, tz), t);
}
inline CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz) {
  return CATransform3DConcat(CATransform3DMakeScale(sx, sy, sz), t);
}
inline CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
  return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}
// A singular transform is returned unchanged.
CATransform3D CATransform3DInvert(const CATransform3D& t);

inline CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform m) {
  CATransform3D t;
  // The 2D translation goes to the fourth row; the third row and column keep their identity
  // values.
  t.m11 = m.a;
  t.m12 = m.b;
  t.m21 = m.c;
  t.m22 = m.d;
  t.m41 = m.tx;
  t.m42 = m.ty;
  return t;
}
inline bool CATransform3DIsAffine(const CATransform3D& t) {
  // Also requires m33 == 1 and m43 == 0, so a transform that scales or shifts only depth does not
  // count as affine.
  return t.m13 == 0 && t.m14 == 0 && t.m23 == 0 && t.m24 == 0 && t.m31 == 0 && t.m32 == 0 && t.m33 == 1 &&
         t.m34 == 0 && t.m43 == 0 && t.m44 == 1;
}
inline CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t) {
  // Drops the other ten entries without checking them; test CATransform3DIsAffine first when they
  // matter.
  return {t.m11, t.m12, t.m21, t.m22, t.m41, t.m42};
}
