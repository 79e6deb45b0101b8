#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/quartz/CGGeometry.h"

enum class CGPathElementType { moveToPoint, addLineToPoint, addQuadCurveToPoint, addCurveToPoint, closeSubpath };
inline constexpr CGPathElementType kCGPathElementMoveToPoint = CGPathElementType::moveToPoint;
inline constexpr CGPathElementType kCGPathElementAddLineToPoint = CGPathElementType::addLineToPoint;
inline constexpr CGPathElementType kCGPathElementAddQuadCurveToPoint = CGPathElementType::addQuadCurveToPoint;
inline constexpr CGPathElementType kCGPathElementAddCurveToPoint = CGPathElementType::addCurveToPoint;
inline constexpr CGPathElementType kCGPathElementCloseSubpath = CGPathElementType::closeSubpath;

// One element; points holds 1 (move, line), 2 (quad: control, end), 3 (cubic:
// control1, control2, end) or 0 (close) valid points.
struct CGPathElement {
  CGPathElementType type = CGPathElementType::moveToPoint;
  CGPoint points[3];
  int pointCount() const;
  bool operator==(const CGPathElement& o) const;
};

enum class CGLineCap { butt, round, square };
enum class CGLineJoin { miter, round, bevel };
inline constexpr CGLineCap kCGLineCapButt = CGLineCap::butt;
inline constexpr CGLineCap kCGLineCapRound = CGLineCap::round;
inline constexpr CGLineCap kCGLineCapSquare = CGLineCap::square;
inline constexpr CGLineJoin kCGLineJoinMiter = CGLineJoin::miter;
inline constexpr CGLineJoin kCGLineJoinRound = CGLineJoin::round;
inline constexpr CGLineJoin kCGLineJoinBevel = CGLineJoin::bevel;

// A path: subpaths of lines and Bezier curves, in user space. Arcs, ellipses
// and rounded rectangles become cubic curves as they are added. Angles are in
// radians from the positive x axis towards positive y; on a y-down screen a
// growing angle turns clockwise, which the platform calls counter-clockwise
// (clockwise = false). UIKit's bezierPathWithArcCenter:...clockwise:YES is
// therefore an arc here with clockwise = false.
class CGPath {
 public:
  const std::vector<CGPathElement>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  // The end of the last element; zero for an empty path.
  CGPoint currentPoint() const { return current_; }
  bool hasCurrentPoint() const { return !elements_.empty(); }

  void moveTo(CGPoint p);
  void lineTo(CGPoint p);
  void quadTo(CGPoint c, CGPoint p);
  void curveTo(CGPoint c1, CGPoint c2, CGPoint p);
  void close();
  // An arc of the circle about center, from startAngle to endAngle, joined to
  // the current point by a line (or starting a subpath when there is none).
  // A sweep of 2 pi or more in the given direction is one whole circle.
  void addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
  void addRelativeArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat delta);
  // The arc of the given radius tangent to the lines current->p1 and p1->p2.
  void addArcToPoint(CGPoint p1, CGPoint p2, CGFloat radius);
  void addRect(CGRect r);
  void addEllipseInRect(CGRect r);
  void addRoundedRect(CGRect r, CGFloat cornerWidth, CGFloat cornerHeight);
  void addPath(const CGPath& other, const CGAffineTransform* m = nullptr);
  void apply(const CGAffineTransform& m);

  // Tight box of the curves' points; CGRectZero for an empty path.
  CGRect boundingBox() const;
  // Box of all points, control points included (the platform's CGPathGetBoundingBox).
  CGRect controlPointBoundingBox() const;
  bool containsPoint(CGPoint p, bool evenOdd) const;

  // Lengths along the path, for stroke trimming and paced motion. Curves are
  // measured by fine subdivision; moves add no length.
  CGFloat length() const;
  // The part of the path between two fractions (0..1) of its length.
  CGPath trimmed(CGFloat startFraction, CGFloat endFraction) const;
  // Point and tangent angle at a fraction of the length.
  CGPoint pointAtFraction(CGFloat fraction, CGFloat* tangentAngle = nullptr) const;
  // The path as line segments: each subpath a polyline (closed ones repeat their start).
  std::vector<std::vector<CGPoint>> flattened(CGFloat tolerance = 0.05) const;
  // Drawn segments (lines, curves and closing lines; moves are not segments):
  // the keyframe segments of a path animation in its non-paced modes.
  size_t segmentCount() const;
  // Point and tangent angle at parameter t (0..1) of one segment.
  CGPoint pointOnSegment(size_t index, CGFloat t, CGFloat* tangentAngle = nullptr) const;
  // The end point of each segment, after the start of the first.
  std::vector<CGPoint> vertices() const;

  bool operator==(const CGPath& o) const { return elements_ == o.elements_; }

 private:
  std::vector<CGPathElement> elements_;
  CGPoint current_{};
  CGPoint subpathStart_{};
};

using CGPathRef = std::shared_ptr<const CGPath>;
using CGMutablePathRef = std::shared_ptr<CGPath>;

using CGPathApplierFunction = std::function<void(const CGPathElement&)>;

inline CGMutablePathRef CGPathCreateMutable() { return std::make_shared<CGPath>(); }
inline CGMutablePathRef CGPathCreateMutableCopy(const CGPathRef& p) {
  return p ? std::make_shared<CGPath>(*p) : std::make_shared<CGPath>();
}
inline CGPathRef CGPathCreateCopy(const CGPathRef& p) { return p ? std::make_shared<const CGPath>(*p) : nullptr; }
CGPathRef CGPathCreateCopyByTransformingPath(const CGPathRef& p, const CGAffineTransform* m);
CGPathRef CGPathCreateWithRect(CGRect r, const CGAffineTransform* m);
CGPathRef CGPathCreateWithEllipseInRect(CGRect r, const CGAffineTransform* m);
CGPathRef CGPathCreateWithRoundedRect(CGRect r, CGFloat cornerWidth, CGFloat cornerHeight, const CGAffineTransform* m);
inline void CGPathRelease(const CGPathRef&) {}

void CGPathMoveToPoint(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddLineToPoint(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddQuadCurveToPoint(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy,
                               CGFloat x, CGFloat y);
void CGPathAddCurveToPoint(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y,
                           CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y);
void CGPathCloseSubpath(const CGMutablePathRef& p);
void CGPathAddArc(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                  CGFloat startAngle, CGFloat endAngle, bool clockwise);
void CGPathAddRelativeArc(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat x, CGFloat y,
                          CGFloat radius, CGFloat startAngle, CGFloat delta);
void CGPathAddArcToPoint(const CGMutablePathRef& p, const CGAffineTransform* m, CGFloat x1, CGFloat y1, CGFloat x2,
                         CGFloat y2, CGFloat radius);
void CGPathAddRect(const CGMutablePathRef& p, const CGAffineTransform* m, CGRect r);
void CGPathAddRects(const CGMutablePathRef& p, const CGAffineTransform* m, const CGRect* rects, size_t count);
void CGPathAddLines(const CGMutablePathRef& p, const CGAffineTransform* m, const CGPoint* points, size_t count);
void CGPathAddEllipseInRect(const CGMutablePathRef& p, const CGAffineTransform* m, CGRect r);
void CGPathAddRoundedRect(const CGMutablePathRef& p, const CGAffineTransform* m, CGRect r, CGFloat cornerWidth,
                          CGFloat cornerHeight);
void CGPathAddPath(const CGMutablePathRef& p, const CGAffineTransform* m, const CGPathRef& other);

bool CGPathIsEmpty(const CGPathRef& p);
CGPoint CGPathGetCurrentPoint(const CGPathRef& p);
CGRect CGPathGetBoundingBox(const CGPathRef& p);
CGRect CGPathGetPathBoundingBox(const CGPathRef& p);
bool CGPathContainsPoint(const CGPathRef& p, const CGAffineTransform* m, CGPoint point, bool eoFill);
bool CGPathEqualToPath(const CGPathRef& a, const CGPathRef& b);
void CGPathApply(const CGPathRef& p, const CGPathApplierFunction& function);
