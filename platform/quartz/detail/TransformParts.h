#pragma once

// Platform-internal: a layer transform taken apart into the pieces that
// animations interpolate and that key paths such as "transform.rotation.z" name.

#include "platform/quartz/CATransform3D.h"

namespace zv::detail {

struct TransformParts {
  double tx = 0, ty = 0, tz = 0;
  double sx = 1, sy = 1, sz = 1;
  double rotation = 0;  // about z, radians
  double shear = 0;
  double m14 = 0, m24 = 0, m34 = 0, m44 = 1;
};

// A general 3-D transform taken apart (perspective, translation, rotation as a
// unit quaternion, skew, scale), for interpolating turns out of the screen plane.
struct Transform3DParts {
  double perspective[4] = {0, 0, 0, 1};
  double translate[3] = {0, 0, 0};
  double quaternion[4] = {0, 0, 0, 1};  // x, y, z, w
  double skew[3] = {0, 0, 0};           // xy, xz, yz
  double scale[3] = {1, 1, 1};
};
// False for a transform that cannot be taken apart (singular).
bool decompose3D(const CATransform3D& t, Transform3DParts& out);
CATransform3D recompose3D(const Transform3DParts& p);
Transform3DParts interpolate3D(const Transform3DParts& a, const Transform3DParts& b, double t);

// Whether the transform acts only in the x-y plane (perspective aside).
bool isPlanar(const CATransform3D& t);
TransformParts decompose(const CATransform3D& t);
CATransform3D recompose(const TransformParts& p);

}  // namespace zv::detail
