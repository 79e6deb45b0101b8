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

// Whether the transform acts only in the x-y plane (perspective aside).
bool isPlanar(const CATransform3D& t);
TransformParts decompose(const CATransform3D& t);
CATransform3D recompose(const TransformParts& p);

}  // namespace zv::detail
