/*
 * Builds vector paths as a flat list of elements and answers questions about them: boxes, hit
 * tests, lengths, trimmed parts and points along the way. The drawing methods append to elements_
 * and keep current_ and subpathStart_ in step; a line or curve needs an earlier move, and arcs and
 * shapes are reduced to these basic calls. Queries by length or by segment index first turn the
 * list into measured Segments through segmentsOf, while the tight box and the hit test work on
 * polylines from flattened. Both forms are rebuilt on each call, so a query costs a walk over the
 * path. The free functions wrap the class for shared pointers, tolerate a null path and apply an
 * optional transform.
 */
#include "platform/quartz/CGPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

CGPoint lerp(CGPoint a, CGPoint b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double dist(CGPoint a, CGPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }
// A null matrix stands for the identity, as in the free functions below.
CGPoint xform(const CGAffineTransform* m, CGPoint p) { return m ? CGPointApplyAffineTransform(p, *m) : p; }

// A drawn piece of a path: a line (p0, p3) or a cubic (p0..p3).
struct Segment {
  bool cubic = false;
  CGPoint p0, p1, p2, p3;
  // Also set on the first segment after a close, since that one starts a new subpath without a
  // move.
  bool startsSubpath = false;  // the first segment after a move
  double length = 0;
  std::vector<double> table;  // cumulative length at t = i / N (cubics)

  // Evaluates the Bernstein form of the cubic. t is not clamped here, so callers keep it within
  // 0..1 to stay on the segment.
  CGPoint at(double t) const {
    if (!cubic) return lerp(p0, p3, t);
    const double u = 1 - t;
    return {u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
  }
  // Direction in radians, from the first derivative of the curve; a line has the same angle at
  // every t.
  double tangent(double t) const {
    if (!cubic) return std::atan2(p3.y - p0.y, p3.x - p0.x);
    const double u = 1 - t;
    double dx = 3 * u * u * (p1.x - p0.x) + 6 * u * t * (p2.x - p1.x) + 3 * t * t * (p3.x - p2.x);
    double dy = 3 * u * u * (p1.y - p0.y) + 6 * u * t * (p2.y - p1.y) + 3 * t * t * (p3.y - p2.y);
    // The derivative vanishes at an end whose control point coincides with it, for example p1 ==
    // p0 at t = 0. The chord from p0 to p3 then supplies a direction, as atan2(0, 0) would say
    // nothing about the curve.
    if (dx == 0 && dy == 0) {
      dx = p3.x - p0.x;
      dy = p3.y - p0.y;
    }
    return std::atan2(dy, dx);
  }
  static constexpr int N = 48;
  // Fills length, and for a cubic the table, by summing chords between N + 1 evenly spaced
  // parameters. It has to run after the points are set and before paramAt, which reads both.
  void measure() {
    if (!cubic) {
      length = dist(p0, p3);
      return;
    }
    table.assign(N + 1, 0);
    CGPoint prev = p0;
    for (int i = 1; i <= N; ++i) {
      const CGPoint q = at(static_cast<double>(i) / N);
      table[i] = table[i - 1] + dist(prev, q);
      prev = q;
    }
    length = table[N];
  }
  // Parameter at a length along the segment.
  double paramAt(double len) const {
    // A segment of no length, such as a close at its own start, has no meaningful parameter;
    // returning here also avoids dividing by zero.
    if (length <= 0) return 0;
    if (!cubic) return std::clamp(len / length, 0.0, 1.0);
    // These two exits keep the table lookup in range: with 0 < len < length, lower_bound can land
    // neither on entry 0 nor past the end, so i - 1 and i are both valid.
    if (len <= 0) return 0;
    if (len >= length) return 1;
    const auto it = std::lower_bound(table.begin(), table.end(), len);
    const int i = static_cast<int>(it - table.begin());
    const double l0 = table[i - 1], l1 = table[i];
    // Interpolates inside the table step. With entries 0, 2, 4, 6, ... and len = 5, the first
    // entry not below 5 is table[3] = 6, so l0 = 4, l1 = 6, f = 0.5 and the result is 2.5 / 48.
    const double f = l1 > l0 ? (len - l0) / (l1 - l0) : 0;
    return (i - 1 + f) / N;
  }
  // The part between parameters a and b.
  Segment sub(double a, double b) const {
    // The copy keeps the length and table of the whole segment. Only its points and the cubic flag
    // describe the part, which is all that emit reads; call measure before using lengths of the
    // result.
    Segment s = *this;
    if (!cubic) {
      s.p0 = at(a);
      s.p3 = at(b);
      return s;
    }
    // de Casteljau: split at b, then the first part at a / b.
    auto split = [](const Segment& c, double t, Segment& left, Segment& right) {
      const CGPoint a1 = lerp(c.p0, c.p1, t), b1 = lerp(c.p1, c.p2, t), c1 = lerp(c.p2, c.p3, t);
      const CGPoint a2 = lerp(a1, b1, t), b2 = lerp(b1, c1, t);
      const CGPoint m = lerp(a2, b2, t);
      left = c;
      left.p1 = a1;
      left.p2 = a2;
      left.p3 = m;
      right = c;
      right.p0 = m;
      right.p1 = b2;
      right.p2 = c1;
    };
    Segment left, right;
    split(*this, b, left, right);
    // With b at 0 the part has shrunk to the start point, and a / b below would divide by zero.
    if (b <= 0) return left;
    Segment l2, r2;
    // a has to be rescaled because left covers only 0..b of the original. For a = 0.25 and b =
    // 0.5, left is the first half, splitting it at 0.5 hits the original 0.25, and r2 spans
    // 0.25..0.5.
    split(left, a / b, l2, r2);
    return r2;
  }
};

// Walks the elements with a running current point and gives one measured segment for each line,
// curve or close. Moves only update cur and start, so a path made of moves gives an empty list.
std::vector<Segment> segmentsOf(const CGPath& path) {
  std::vector<Segment> out;
  CGPoint cur{}, start{};
  bool fresh = true;
  for (const auto& e : path.elements()) {
    Segment s;
    switch (e.type) {
      case CGPathElementType::moveToPoint:
        cur = start = e.points[0];
        fresh = true;
        // Continues the loop, not just the switch, so a move skips the measuring and the push
        // below.
        continue;
      case CGPathElementType::addLineToPoint:
        s.p0 = cur;
        s.p3 = e.points[0];
        break;
      case CGPathElementType::addQuadCurveToPoint:
        s.cubic = true;
        s.p0 = cur;
        // Raises the quadratic to an equal cubic: each control point lies two thirds of the way
        // from its end to the quadratic's control point. From (0,0) with control (3,6) to (6,0),
        // p1 is (2,4) and p2 is (4,4).
        s.p1 = {cur.x + 2.0 / 3 * (e.points[0].x - cur.x), cur.y + 2.0 / 3 * (e.points[0].y - cur.y)};
        s.p2 = {e.points[1].x + 2.0 / 3 * (e.points[0].x - e.points[1].x),
                e.points[1].y + 2.0 / 3 * (e.points[0].y - e.points[1].y)};
        s.p3 = e.points[1];
        break;
      case CGPathElementType::addCurveToPoint:
        s.cubic = true;
        s.p0 = cur;
        s.p1 = e.points[0];
        s.p2 = e.points[1];
        s.p3 = e.points[2];
        break;
      // A close becomes a line back to the subpath's start, even when cur is already there and the
      // line has no length. It still counts as a segment.
      case CGPathElementType::closeSubpath:
        s.p0 = cur;
        s.p3 = start;
        break;
    }
    s.startsSubpath = fresh;
    // After a close, cur is back at start, so a line that follows without a move begins a new
    // subpath from that point.
    fresh = e.type == CGPathElementType::closeSubpath;
    // Lines get their ends as control points, so all four points are defined whatever the kind of
    // segment.
    s.p1 = s.cubic ? s.p1 : s.p0;
    s.p2 = s.cubic ? s.p2 : s.p3;
    s.measure();
    cur = s.p3;
    out.push_back(std::move(s));
  }
  return out;
}

// Without move, the segment joins on to whatever out ends with, so the caller must know that this
// is s.p0. The first segment put into an empty path needs move = true, as lineTo and curveTo do
// nothing there.
void emit(CGPath& out, const Segment& s, bool move) {
  if (move) out.moveTo(s.p0);
  if (s.cubic)
    out.curveTo(s.p1, s.p2, s.p3);
  else
    out.lineTo(s.p3);
}

}  // namespace

// Loops over points use this count as their bound, which keeps them off the slots an element does
// not use.
int CGPathElement::pointCount() const {
  switch (type) {
    case CGPathElementType::moveToPoint:
    case CGPathElementType::addLineToPoint:
      return 1;
    case CGPathElementType::addQuadCurveToPoint:
      return 2;
    case CGPathElementType::addCurveToPoint:
      return 3;
    case CGPathElementType::closeSubpath:
      return 0;
  }
  return 0;
}

bool CGPathElement::operator==(const CGPathElement& o) const {
  if (type != o.type) return false;
  // Only the slots in use are compared, and exactly, with no tolerance.
  for (int i = 0; i < pointCount(); ++i)
    if (!(points[i] == o.points[i])) return false;
  return true;
}

// Adds an element even straight after another move; repeated moves are not merged. This is the one
// basic call that works on an empty path, so the list starts with a move.
void CGPath::moveTo(CGPoint p) {
  CGPathElement e;
  e.type = CGPathElementType::moveToPoint;
  e.points[0] = p;
  elements_.push_back(e);
  current_ = subpathStart_ = p;
}

void CGPath::lineTo(CGPoint p) {
  if (elements_.empty()) return;  // no current point: the platform ignores it
  CGPathElement e;
  e.type = CGPathElementType::addLineToPoint;
  e.points[0] = p;
  elements_.push_back(e);
  current_ = p;
}

// Ignored on an empty path, as in lineTo.
void CGPath::quadTo(CGPoint c, CGPoint p) {
  if (elements_.empty()) return;
  CGPathElement e;
  e.type = CGPathElementType::addQuadCurveToPoint;
  e.points[0] = c;
  e.points[1] = p;
  elements_.push_back(e);
  current_ = p;
}

void CGPath::curveTo(CGPoint c1, CGPoint c2, CGPoint p) {
  if (elements_.empty()) return;
  CGPathElement e;
  e.type = CGPathElementType::addCurveToPoint;
  e.points[0] = c1;
  e.points[1] = c2;
  e.points[2] = p;
  elements_.push_back(e);
  current_ = p;
}

// A second close in a row adds nothing. The current point returns to the start of the subpath, so
// drawing can go on from there without a new move.
void CGPath::close() {
  if (elements_.empty() || elements_.back().type == CGPathElementType::closeSubpath) return;
  CGPathElement e;
  e.type = CGPathElementType::closeSubpath;
  elements_.push_back(e);
  current_ = subpathStart_;
}

// Approximates the arc with cubics, turning towards growing angles for a positive delta and the
// other way for a negative one. A non-finite radius or angle adds nothing, and a negative radius
// counts as its absolute value.
void CGPath::addRelativeArc(CGPoint c, CGFloat radius, CGFloat startAngle, CGFloat delta) {
  if (!std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(delta)) return;
  radius = std::fabs(radius);
  const CGPoint start{c.x + radius * std::cos(startAngle), c.y + radius * std::sin(startAngle)};
  if (elements_.empty())
    moveTo(start);
  else
    lineTo(start);
  // One curve per quarter turn or less. The small subtraction stops rounding from adding a piece
  // when delta is a whole number of quarter turns: 3 pi / 2 gives 3, while 2 radians (1.27
  // quarters) gives 2. A zero sweep still gets one piece, which avoids dividing by zero.
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = delta / n;
  // Handle length for a unit circle, about 0.5523 for a quarter turn. It takes the sign of step,
  // so the handles point along the direction of travel for both signs.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = startAngle;
  for (int i = 0; i < n; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    curveTo({c.x + radius * (ca - k * sa), c.y + radius * (sa + k * ca)},
            {c.x + radius * (cb + k * sb), c.y + radius * (sb - k * cb)}, {c.x + radius * cb, c.y + radius * sb});
    a = b;
  }
}

// Reduces the two angles to one signed sweep, positive for clockwise = false and negative for
// true, and leaves the drawing to addRelativeArc.
void CGPath::addArc(CGPoint c, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
  if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
  double d = endAngle - startAngle;
  if (!clockwise) {
    if (d >= kTwoPi - 1e-12) {
      d = kTwoPi;
    } else if (d < 0) {
      // fmod keeps the sign of d, so a negative remainder needs one more turn to run the requested
      // way. From 0 to -pi / 2 with clockwise = false, d becomes 3 pi / 2; with clockwise = true
      // it stays -pi / 2.
      d = std::fmod(d, kTwoPi);
      if (d < 0) d += kTwoPi;
    }
  } else {
    if (d <= -kTwoPi + 1e-12) {
      d = -kTwoPi;
    } else if (d > 0) {
      d = std::fmod(d, kTwoPi);
      if (d > 0) d -= kTwoPi;
    }
  }
  addRelativeArc(c, radius, startAngle, d);
}

void CGPath::addArcToPoint(CGPoint p1, CGPoint p2, CGFloat radius) {
  // On an empty path the current point becomes p1 itself, so la is 0 below and no arc is drawn.
  if (elements_.empty()) moveTo(p1);
  const CGPoint p0 = current_;
  const double ax = p0.x - p1.x, ay = p0.y - p1.y, bx = p2.x - p1.x, by = p2.y - p1.y;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  const double cross = ax * by - ay * bx;
  // No corner to round: a radius of zero or less, a leg of no length, or legs on one line. Scaling
  // the cross product's limit by la * lb makes this a test on the sine of the angle, independent
  // of the path's size.
  if (radius <= 0 || la == 0 || lb == 0 || std::fabs(cross) < 1e-12 * la * lb) {
    lineTo(p1);
    return;
  }
  const double cosT = (ax * bx + ay * by) / (la * lb);
  const double theta = std::acos(std::clamp(cosT, -1.0, 1.0));  // angle at p1
  // The arc touches each leg at distance t from p1. With current (0,0), p1 (10,0), p2 (10,10) and
  // radius 2, theta is pi / 2, t is 2, and the tangent points are (8,0) and (10,2). t is not
  // limited to the leg lengths, so a large radius can put them beyond the ends.
  const double t = radius / std::tan(theta / 2);                // tangent length from p1
  const CGPoint t0{p1.x + ax / la * t, p1.y + ay / la * t};
  const CGPoint t1{p1.x + bx / lb * t, p1.y + by / lb * t};
  // Centre: along the bisector at radius / sin(theta / 2).
  const double ux = ax / la + bx / lb, uy = ay / la + by / lb;
  const double ul = std::hypot(ux, uy);
  // In the same example h is 2.83, which puts the centre at (8,2).
  const double h = radius / std::sin(theta / 2);
  const CGPoint center{p1.x + ux / ul * h, p1.y + uy / ul * h};
  const double a0 = std::atan2(t0.y - center.y, t0.x - center.x);
  const double a1 = std::atan2(t1.y - center.y, t1.x - center.x);
  // Wrapped into -pi..pi so that the arc takes the short way between the tangent points. The
  // example runs from -pi / 2 to 0, a quarter turn. addRelativeArc also draws the line from the
  // current point to t0.
  double delta = a1 - a0;
  while (delta > std::numbers::pi) delta -= kTwoPi;
  while (delta < -std::numbers::pi) delta += kTwoPi;
  addRelativeArc(center, radius, a0, delta);
}

// Three lines and a close: the close draws the fourth side and leaves the current point at the
// origin corner.
void CGPath::addRect(CGRect r) {
  r = CGRectStandardize(r);
  moveTo(r.origin);
  lineTo({r.origin.x + r.size.width, r.origin.y});
  lineTo({r.origin.x + r.size.width, r.origin.y + r.size.height});
  lineTo({r.origin.x, r.origin.y + r.size.height});
  close();
}

void CGPath::addEllipseInRect(CGRect r) {
  r = CGRectStandardize(r);
  const double cx = CGRectGetMidX(r), cy = CGRectGetMidY(r), rx = r.size.width / 2, ry = r.size.height / 2;
  // Handle length for a quarter circle, the value addRelativeArc computes for a step of pi / 2.
  // The outline starts at the right-hand middle and runs towards positive y.
  const double k = 0.5522847498307936;
  moveTo({cx + rx, cy});
  curveTo({cx + rx, cy + ry * k}, {cx + rx * k, cy + ry}, {cx, cy + ry});
  curveTo({cx - rx * k, cy + ry}, {cx - rx, cy + ry * k}, {cx - rx, cy});
  curveTo({cx - rx, cy - ry * k}, {cx - rx * k, cy - ry}, {cx, cy - ry});
  curveTo({cx + rx * k, cy - ry}, {cx + rx, cy - ry * k}, {cx + rx, cy});
  close();
}

void CGPath::addRoundedRect(CGRect r, CGFloat cw, CGFloat ch) {
  r = CGRectStandardize(r);
  // Standardizing first matters here: clamp requires an upper bound that is not below the lower
  // one, so the width and height must not be negative.
  cw = std::clamp(cw, 0.0, r.size.width / 2);
  ch = std::clamp(ch, 0.0, r.size.height / 2);
  // With either radius at zero the corners are square, and the plain rectangle avoids curves that
  // would be flat.
  if (cw == 0 || ch == 0) {
    addRect(r);
    return;
  }
  // Measured from the corner rather than from the tangent point, hence the 1 minus. For cw = 10
  // the control point lies about 4.48 from the corner.
  const double k = 1 - 0.5522847498307936;
  const double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
  moveTo({x0 + cw, y0});
  lineTo({x1 - cw, y0});
  curveTo({x1 - cw * k, y0}, {x1, y0 + ch * k}, {x1, y0 + ch});
  lineTo({x1, y1 - ch});
  curveTo({x1, y1 - ch * k}, {x1 - cw * k, y1}, {x1 - cw, y1});
  lineTo({x0 + cw, y1});
  curveTo({x0 + cw * k, y1}, {x0, y1 - ch * k}, {x0, y1 - ch});
  lineTo({x0, y0 + ch});
  curveTo({x0, y0 + ch * k}, {x0 + cw * k, y0}, {x0 + cw, y0});
  close();
}

// Replays the elements through the drawing methods instead of copying them, so current_ and
// subpathStart_ follow along. The leading move of other starts a new subpath; nothing joins it to
// the current point.
void CGPath::addPath(const CGPath& other, const CGAffineTransform* m) {
  for (const auto& e : other.elements()) {
    CGPathElement c = e;
    for (int i = 0; i < c.pointCount(); ++i) c.points[i] = xform(m, c.points[i]);
    switch (c.type) {
      case CGPathElementType::moveToPoint: moveTo(c.points[0]); break;
      case CGPathElementType::addLineToPoint:
        if (elements_.empty()) moveTo(c.points[0]); else lineTo(c.points[0]);
        break;
      case CGPathElementType::addQuadCurveToPoint:
        if (elements_.empty()) moveTo(c.points[1]); else quadTo(c.points[0], c.points[1]);
        break;
      case CGPathElementType::addCurveToPoint:
        if (elements_.empty()) moveTo(c.points[2]); else curveTo(c.points[0], c.points[1], c.points[2]);
        break;
      case CGPathElementType::closeSubpath: close(); break;
    }
  }
}

void CGPath::apply(const CGAffineTransform& m) {
  for (auto& e : elements_)
    for (int i = 0; i < e.pointCount(); ++i) e.points[i] = CGPointApplyAffineTransform(e.points[i], m);
  // The two remembered points must move with the elements, or a later close or arc would join to
  // the old position.
  current_ = CGPointApplyAffineTransform(current_, m);
  subpathStart_ = CGPointApplyAffineTransform(subpathStart_, m);
}

// Counts the points of moves as well, so a lone move gives a box of zero size at that point.
CGRect CGPath::controlPointBoundingBox() const {
  if (elements_.empty()) return CGRectZero;
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const auto& e : elements_)
    for (int i = 0; i < e.pointCount(); ++i) {
      x0 = std::min(x0, e.points[i].x);
      y0 = std::min(y0, e.points[i].y);
      x1 = std::max(x1, e.points[i].x);
      y1 = std::max(y1, e.points[i].y);
    }
  // The box is still inverted if no usable x was found: min and max as called here pass over NaN.
  if (x0 > x1) return CGRectZero;
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGRect CGPath::boundingBox() const {
  if (elements_.empty()) return CGRectZero;
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  auto add = [&](CGPoint p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  };
  // The samples lie on the curves, so control points do not widen the box. flattened drops a move
  // with nothing drawn after it, so such a move does not stretch the box, unlike in
  // controlPointBoundingBox.
  for (const auto& poly : flattened(0.01))
    for (const auto& p : poly) add(p);
  if (x0 > x1) return CGRectZero;
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Lines are copied and curves sampled at even parameter steps, which are not even steps in length.
std::vector<std::vector<CGPoint>> CGPath::flattened(CGFloat tolerance) const {
  std::vector<std::vector<CGPoint>> out;
  CGPoint cur{}, start{};
  auto ensure = [&]() {
    if (out.empty()) out.push_back({cur});
  };
  for (const auto& e : elements_) {
    switch (e.type) {
      case CGPathElementType::moveToPoint:
        cur = start = e.points[0];
        out.push_back({cur});
        break;
      case CGPathElementType::addLineToPoint:
        ensure();
        cur = e.points[0];
        out.back().push_back(cur);
        break;
      case CGPathElementType::addQuadCurveToPoint:
      case CGPathElementType::addCurveToPoint: {
        ensure();
        Segment s;
        s.cubic = true;
        s.p0 = cur;
        if (e.type == CGPathElementType::addQuadCurveToPoint) {
          s.p1 = {cur.x + 2.0 / 3 * (e.points[0].x - cur.x), cur.y + 2.0 / 3 * (e.points[0].y - cur.y)};
          s.p2 = {e.points[1].x + 2.0 / 3 * (e.points[0].x - e.points[1].x),
                  e.points[1].y + 2.0 / 3 * (e.points[0].y - e.points[1].y)};
          s.p3 = e.points[1];
        } else {
          s.p1 = e.points[0];
          s.p2 = e.points[1];
          s.p3 = e.points[2];
        }
        // The control polygon is never shorter than the curve, so it serves as a cheap size
        // estimate. A hull of 100 with tolerance 0.05 gives the square root of 2000, rounded up to
        // 45 pieces. The floor on tolerance avoids dividing by zero, and the clamp bounds the
        // work.
        const double hull = dist(s.p0, s.p1) + dist(s.p1, s.p2) + dist(s.p2, s.p3);
        const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(hull / std::max(tolerance, 1e-4)))), 1, 512);
        for (int i = 1; i <= n; ++i) out.back().push_back(s.at(static_cast<double>(i) / n));
        cur = s.p3;
        break;
      }
      case CGPathElementType::closeSubpath:
        ensure();
        out.back().push_back(start);
        cur = start;
        // Opens a polyline at the start point in case drawing goes on without a move. If nothing
        // follows, it keeps its single point and is erased below.
        out.push_back({cur});
        break;
    }
  }
  out.erase(std::remove_if(out.begin(), out.end(), [](const auto& p) { return p.size() < 2; }), out.end());
  return out;
}

// Casts a ray from p towards positive x and counts the edges it crosses. For a point inside two
// nested squares drawn the same way round, crossings is 2 and winding is 2 or -2: outside by
// even-odd, inside by the non-zero rule.
bool CGPath::containsPoint(CGPoint p, bool evenOdd) const {
  int winding = 0, crossings = 0;
  for (const auto& poly : flattened(0.05)) {
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
      const CGPoint a = poly[i], b = poly[(i + 1) % n];  // implicitly closed
      // The half-open comparison counts a vertex exactly at p.y once where the outline passes
      // through it. It also skips horizontal edges, so the division below never has a zero
      // divisor.
      if ((a.y <= p.y) != (b.y <= p.y)) {
        const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
        if (x > p.x) {
          ++crossings;
          winding += b.y > a.y ? 1 : -1;
        }
      }
    }
  }
  return evenOdd ? (crossings % 2) == 1 : winding != 0;
}

CGFloat CGPath::length() const {
  double total = 0;
  for (const auto& s : segmentsOf(*this)) total += s.length;
  return total;
}

// Cuts by length, not by element. A partial result contains only moves, lines and cubics:
// quadratics come out as cubics and a close as a plain line.
CGPath CGPath::trimmed(CGFloat a, CGFloat b) const {
  a = std::clamp(a, 0.0, 1.0);
  b = std::clamp(b, 0.0, 1.0);
  // The full range returns the path itself, with its closes and quadratics intact.
  if (a <= 0 && b >= 1) return *this;
  CGPath out;
  if (b <= a) return out;
  const auto segs = segmentsOf(*this);
  double total = 0;
  for (const auto& s : segs) total += s.length;
  if (total <= 0) return out;
  const double from = a * total, to = b * total;
  double at = 0;
  bool contiguous = false;
  for (const auto& s : segs) {
    const double s0 = at, s1 = at + s.length;
    at = s1;
    // Anything wholly outside the range is skipped, as is a segment of no length. Clearing
    // contiguous makes the next emitted segment begin with a move.
    if (s1 < from || s0 > to || s.length <= 0) {
      contiguous = false;
      if (s0 > to) break;
      continue;
    }
    // paramAt clamps, so a segment fully inside yields 0 and 1. For two lines of length 10 trimmed
    // to 0.25..0.75, from is 5 and to is 15: the first gives 0.5..1, the second 0..0.5, joined
    // without a move.
    const double ta = s.paramAt(from - s0), tb = s.paramAt(to - s0);
    const Segment part = (ta <= 0 && tb >= 1) ? s : s.sub(ta, tb);
    emit(out, part, !contiguous || s.startsSubpath || ta > 0);
    contiguous = tb >= 1;
  }
  return out;
}

size_t CGPath::segmentCount() const { return segmentsOf(*this).size(); }

// An index past the end selects the last segment. With no segments the result is the current
// point, and tangentAngle is not written.
CGPoint CGPath::pointOnSegment(size_t index, CGFloat t, CGFloat* tangentAngle) const {
  const auto segs = segmentsOf(*this);
  if (segs.empty()) return current_;
  const auto& s = segs[std::min(index, segs.size() - 1)];
  if (tangentAngle) *tangentAngle = s.tangent(t);
  return s.at(std::clamp(t, 0.0, 1.0));
}

CGPoint CGPath::pointAtFraction(CGFloat f, CGFloat* tangentAngle) const {
  const auto segs = segmentsOf(*this);
  // A path without drawn segments still has a place if it holds a move: the point of its first
  // element.
  if (segs.empty()) {
    if (tangentAngle) *tangentAngle = 0;
    return elements_.empty() ? CGPointZero : elements_.front().points[0];
  }
  double total = 0;
  for (const auto& s : segs) total += s.length;
  const double target = std::clamp(f, 0.0, 1.0) * total;
  double at = 0;
  for (const auto& s : segs) {
    // A target exactly on a joint belongs to the earlier segment, so the angle at a corner is that
    // of the incoming side. The test for the last segment catches a target that rounding has
    // pushed past the sum.
    if (target <= at + s.length || &s == &segs.back()) {
      const double t = s.paramAt(target - at);
      if (tangentAngle) *tangentAngle = s.tangent(t);
      return s.at(t);
    }
    at += s.length;
  }
  return segs.back().p3;
}

// Holds end points only; the start of the first segment is not added. A rectangle gives its
// second, third and fourth corners, then the first again from the close.
std::vector<CGPoint> CGPath::vertices() const {
  std::vector<CGPoint> out;
  for (const auto& s : segmentsOf(*this)) out.push_back(s.p3);
  return out;
}

// The source path is left alone. A null path gives null, and a null matrix gives a plain copy.
CGPathRef CGPathCreateCopyByTransformingPath(const CGPathRef& p, const CGAffineTransform* m) {
  if (!p) return nullptr;
  auto c = std::make_shared<CGPath>(*p);
  if (m) c->apply(*m);
  return c;
}

// The matrix acts on the finished outline, so a rotation gives a turned rectangle, not an upright
// box around it.
CGPathRef CGPathCreateWithRect(CGRect r, const CGAffineTransform* m) {
  auto p = std::make_shared<CGPath>();
  p->addRect(r);
  if (m) p->apply(*m);
  return p;
}

CGPathRef CGPathCreateWithEllipseInRect(CGRect r, const CGAffineTransform* m) {
  auto p = std::make_shared<CGPath>();
  p->addEllipseInRect(r);
  if (m) p->apply(*m);
  return p;
}

// The radii are clamped against the untransformed rectangle and then scaled along with it.
CGPathRef CGPathCreateWithRoundedRect(CGRect r, CGFloat cw, CGFloat ch, const CGAffineTransform* m) {
  auto p = std::make_shared<CGPath>();
  p->addRoundedRect(r, cw, ch);
  if (m) p->apply(*m);
  return p;
}

void CGPathMoveToPoint(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat x, CGFloat y) {
  if (p) p->moveTo(xform(m, {x, y}));
}
void CGPathAddLineToPoint(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat x, CGFloat y) {
  if (p) p->lineTo(xform(m, {x, y}));
}
void CGPathAddQuadCurveToPoint(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy,
                               CGFloat x, CGFloat y) {
  if (p) p->quadTo(xform(m, {cpx, cpy}), xform(m, {x, y}));
}
void CGPathAddCurveToPoint(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y,
                           CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y) {
  if (p) p->curveTo(xform(m, {cp1x, cp1y}), xform(m, {cp2x, cp2y}), xform(m, {x, y}));
}
void CGPathCloseSubpath(const CGMutablePathRef& p) {
  if (p) p->close();
}

namespace {
// Builds a shape in user space and appends it transformed.
template <class F>
void addTransformed(const CGMutablePathRef& p, const CGAffineTransform* m, F build) {
  if (!p) return;
  if (!m) {
    build(*p);
    return;
  }
  CGPath tmp;
  if (p->hasCurrentPoint()) {
    // Keep the join to the current point: start the temp path there (inverse mapped).
    const CGAffineTransform inv = CGAffineTransformInvert(*m);
    tmp.moveTo(CGPointApplyAffineTransform(p->currentPoint(), inv));
    build(tmp);
    tmp.apply(*m);
    const auto& els = tmp.elements();
    // Element 0 is the move that seeded tmp. Replaying it would start a new subpath and break the
    // join.
    for (size_t i = 1; i < els.size(); ++i) {
      const auto& e = els[i];
      switch (e.type) {
        case CGPathElementType::moveToPoint: p->moveTo(e.points[0]); break;
        case CGPathElementType::addLineToPoint: p->lineTo(e.points[0]); break;
        case CGPathElementType::addQuadCurveToPoint: p->quadTo(e.points[0], e.points[1]); break;
        case CGPathElementType::addCurveToPoint: p->curveTo(e.points[0], e.points[1], e.points[2]); break;
        case CGPathElementType::closeSubpath: p->close(); break;
      }
    }
    return;
  }
  // An empty p has nothing to join to, so build begins with its own move and addPath applies the
  // matrix.
  build(tmp);
  p->addPath(tmp, m);
}
}  // namespace

void CGPathAddArc(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                  CGFloat startAngle, CGFloat endAngle, bool clockwise) {
  addTransformed(p, m, [&](CGPath& t) { t.addArc({x, y}, radius, startAngle, endAngle, clockwise); });
}
void CGPathAddRelativeArc(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat x, CGFloat y,
                          CGFloat radius, CGFloat startAngle, CGFloat delta) {
  addTransformed(p, m, [&](CGPath& t) { t.addRelativeArc({x, y}, radius, startAngle, delta); });
}
// The corner is worked out in user space, so radius is in untransformed units, and a matrix with
// uneven scale turns the arc into part of an ellipse.
void CGPathAddArcToPoint(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat x1, CGFloat y1, CGFloat x2,
                         CGFloat y2, CGFloat radius) {
  addTransformed(p, m, [&](CGPath& t) { t.addArcToPoint({x1, y1}, {x2, y2}, radius); });
}
// Needs no inverse mapping, unlike the arcs: a rectangle starts with its own move and ignores the
// current point.
void CGPathAddRect(const CGMutablePathRef& p, const CGAffineTransform* m, CGRect r) {
  if (!p) return;
  CGPath t;
  t.addRect(r);
  p->addPath(t, m);
}
void CGPathAddRects(const CGMutablePathRef& p, const CGAffineTransform* m, const CGRect* rects, size_t count) {
  for (size_t i = 0; rects && i < count; ++i) CGPathAddRect(p, m, rects[i]);
}
// Starts a new subpath at the first point and leaves it open. Nothing is added for a null array or
// a count of zero.
void CGPathAddLines(const CGMutablePathRef& p, const CGAffineTransform* m, const CGPoint* points, size_t count) {
  if (!p || !points || count == 0) return;
  p->moveTo(xform(m, points[0]));
  for (size_t i = 1; i < count; ++i) p->lineTo(xform(m, points[i]));
}
void CGPathAddEllipseInRect(const CGMutablePathRef& p, const CGAffineTransform* m, CGRect r) {
  if (!p) return;
  CGPath t;
  t.addEllipseInRect(r);
  p->addPath(t, m);
}
void CGPathAddRoundedRect(const CGMutablePathRef& p, const CGAffineTransform* m, CGRect r, CGFloat cw, CGFloat ch) {
  if (!p) return;
  CGPath t;
  t.addRoundedRect(r, cw, ch);
  p->addPath(t, m);
}
void CGPathAddPath(const CGMutablePathRef& p, const CGAffineTransform* m, const CGPathRef& other) {
  if (p && other) p->addPath(*other, m);
}

bool CGPathIsEmpty(const CGPathRef& p) { return !p || p->isEmpty(); }
CGPoint CGPathGetCurrentPoint(const CGPathRef& p) { return p ? p->currentPoint() : CGPointZero; }
CGRect CGPathGetBoundingBox(const CGPathRef& p) { return p ? p->controlPointBoundingBox() : CGRectZero; }
CGRect CGPathGetPathBoundingBox(const CGPathRef& p) { return p ? p->boundingBox() : CGRectZero; }
bool CGPathContainsPoint(const CGPathRef& p, const CGAffineTransform* m, CGPoint point, bool eoFill) {
  if (!p) return false;
  // The matrix applies to the path, so mapping the point back by the inverse gives the same answer
  // without transforming a copy of every element.
  if (m) point = CGPointApplyAffineTransform(point, CGAffineTransformInvert(*m));
  return p->containsPoint(point, eoFill);
}
bool CGPathEqualToPath(const CGPathRef& a, const CGPathRef& b) {
  // Two null paths are equal, and a null path differs from an existing one, even an empty one.
  if (!a || !b) return a == b;
  return *a == *b;
}
void CGPathApply(const CGPathRef& p, const CGPathApplierFunction& f) {
  // An empty std::function would throw when called, so it is treated like a null path.
  if (!p || !f) return;
  for (const auto& e : p->elements()) f(e);
}
