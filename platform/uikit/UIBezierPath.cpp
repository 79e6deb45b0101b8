/*
 * Builds vector paths through the CGPath functions and draws them through the CGContext ones.
 * Edits made in place go through mutablePath(), which copies the path first if someone else holds
 * it, while the queries and drawing calls read path_ directly. Path data thus flows from the
 * factories and add calls into path_, and from there into the current graphics context. Without a
 * current context the drawing calls do nothing.
 */
#include "platform/uikit/UIBezierPath.h"

#include <cmath>

#include "platform/uikit/UIGraphics.h"

UIBezierPath::UIBezierPath() : path_(CGPathCreateMutable()) {}

// Copy on write. The handle returned here also raises the use count, so callers pass it straight
// to one CGPath call; a handle kept in a variable would make the next edit copy the path and leave
// the kept one behind.
CGMutablePathRef UIBezierPath::mutablePath() {
  // The path handed out by CGPath() stays as it was: copy before changing.
  if (path_.use_count() > 1) path_ = CGPathCreateMutableCopy(path_);
  return path_;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRect(CGRect rect) {
  auto p = bezierPath();
  CGPathAddRect(p->mutablePath(), nullptr, rect);
  return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithOvalInRect(CGRect rect) {
  auto p = bezierPath();
  CGPathAddEllipseInRect(p->mutablePath(), nullptr, rect);
  return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius) {
  // One radius serves as both width and height of the corner.
  return bezierPathWithRoundedRect(rect, UIRectCornerAllCorners, {cornerRadius, cornerRadius});
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRoundedRect(CGRect rect, UIRectCorner corners, CGSize radii) {
  auto p = bezierPath();
  // A rect with negative width or height is turned round first, so x0 <= x1 and y0 <= y1 hold
  // below and the half sizes that limit the radius are not negative.
  rect = CGRectStandardize(rect);
  // Corners are circular: the smaller of the two radii counts, cut to half the shorter side so
  // that neighbouring arcs cannot overlap. A 100 x 20 rect with radii {15, 15} gets min(15, 15,
  // 50, 10) = 10; a negative radius becomes 0.
  const CGFloat r = std::max<CGFloat>(
      0, std::min({radii.width, radii.height, rect.size.width / 2, rect.size.height / 2}));
  const CGFloat x0 = rect.origin.x, y0 = rect.origin.y, x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
  // A corner that is not asked for gets radius 0, so the lines below meet in its sharp point and
  // its arc is skipped.
  auto rTL = (corners & UIRectCornerTopLeft) ? r : 0, rTR = (corners & UIRectCornerTopRight) ? r : 0;
  auto rBR = (corners & UIRectCornerBottomRight) ? r : 0, rBL = (corners & UIRectCornerBottomLeft) ? r : 0;
  // The outline runs clockwise on screen from the end of the top left corner, and each line stops
  // where the next arc starts. For a 100 x 20 rect at the origin with r = 10 the top edge goes
  // from (10, 0) to (90, 0), and the arc round (90, 10) ends at (100, 10).
  p->moveToPoint({x0 + rTL, y0});
  p->addLineToPoint({x1 - rTR, y0});
  if (rTR > 0) p->addArcWithCenter({x1 - rTR, y0 + rTR}, rTR, -M_PI / 2, 0, true);
  p->addLineToPoint({x1, y1 - rBR});
  if (rBR > 0) p->addArcWithCenter({x1 - rBR, y1 - rBR}, rBR, 0, M_PI / 2, true);
  p->addLineToPoint({x0 + rBL, y1});
  if (rBL > 0) p->addArcWithCenter({x0 + rBL, y1 - rBL}, rBL, M_PI / 2, M_PI, true);
  p->addLineToPoint({x0, y0 + rTL});
  if (rTL > 0) p->addArcWithCenter({x0 + rTL, y0 + rTL}, rTL, M_PI, 3 * M_PI / 2, true);
  p->closePath();
  return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithArcCenter(CGPoint center, CGFloat radius,
                                                                     CGFloat startAngle, CGFloat endAngle,
                                                                     bool clockwise) {
  auto p = bezierPath();
  p->addArcWithCenter(center, radius, startAngle, endAngle, clockwise);
  return p;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithCGPath(const CGPathRef& path) {
  auto p = bezierPath();
  p->setCGPath(path);
  return p;
}

void UIBezierPath::moveToPoint(CGPoint pt) { CGPathMoveToPoint(mutablePath(), nullptr, pt.x, pt.y); }
void UIBezierPath::addLineToPoint(CGPoint pt) { CGPathAddLineToPoint(mutablePath(), nullptr, pt.x, pt.y); }
// The end point comes first here but last in CGPath, so the arguments change places;
// addCurveToPoint does the same.
void UIBezierPath::addQuadCurveToPoint(CGPoint pt, CGPoint c) {
  CGPathAddQuadCurveToPoint(mutablePath(), nullptr, c.x, c.y, pt.x, pt.y);
}
void UIBezierPath::addCurveToPoint(CGPoint pt, CGPoint c1, CGPoint c2) {
  CGPathAddCurveToPoint(mutablePath(), nullptr, c1.x, c1.y, c2.x, c2.y, pt.x, pt.y);
}

void UIBezierPath::addArcWithCenter(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                                    bool clockwise) {
  // On screen (y down) "clockwise" sweeps towards growing angles, which
  // CGPath spells clockwise = false.
  CGPathAddArc(mutablePath(), nullptr, center.x, center.y, radius, startAngle, endAngle, !clockwise);
}

void UIBezierPath::closePath() { CGPathCloseSubpath(mutablePath()); }
// Starts a new path instead of emptying the old one, so a path handed out earlier keeps its
// points. Line and dash settings stay.
void UIBezierPath::removeAllPoints() { path_ = CGPathCreateMutable(); }

void UIBezierPath::appendPath(const std::shared_ptr<UIBezierPath>& other) {
  if (other) CGPathAddPath(mutablePath(), nullptr, other->path_);
}

void UIBezierPath::applyTransform(CGAffineTransform t) {
  // The transformed path is a new object, so path_ can be replaced without going through
  // mutablePath().
  auto transformed = CGPathCreateCopyByTransformingPath(path_, &t);
  path_ = CGPathCreateMutableCopy(transformed);
}

bool UIBezierPath::isEmpty() const { return CGPathIsEmpty(path_); }
CGRect UIBezierPath::bounds() const { return CGPathGetBoundingBox(path_); }
CGPoint UIBezierPath::currentPoint() const { return CGPathGetCurrentPoint(path_); }
// Uses the same fill rule as fill(), so a point in a hole of the filled shape counts as outside;
// the line width plays no part.
bool UIBezierPath::containsPoint(CGPoint p) const { return CGPathContainsPoint(path_, nullptr, p, evenOdd_); }

// Takes a copy, so later edits here do not reach the caller's path. Null gives an empty path,
// which keeps path_ usable.
void UIBezierPath::setCGPath(const CGPathRef& path) {
  path_ = path ? CGPathCreateMutableCopy(path) : CGPathCreateMutable();
}

// The pattern is copied, so the caller's array need not outlive the call. A null pattern or a
// count of 0 or less goes back to a solid line.
void UIBezierPath::setLineDash(const CGFloat* pattern, int64_t count, CGFloat phase) {
  dash_.clear();
  if (pattern && count > 0) dash_.assign(pattern, pattern + count);
  dashPhase_ = phase;
}

void UIBezierPath::fill() const {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  CGContextSaveGState(c);
  // Drops whatever path the context was still collecting, which would otherwise be filled along
  // with this one.
  CGContextBeginPath(c);
  CGContextAddPath(c, path_);
  if (evenOdd_) {
    CGContextEOFillPath(c);
  } else {
    CGContextFillPath(c);
  }
  CGContextRestoreGState(c);
}

void UIBezierPath::stroke() const {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  // The line settings below belong to this path alone; saving and restoring the state gives the
  // caller's own settings back.
  CGContextSaveGState(c);
  CGContextSetLineWidth(c, lineWidth_);
  CGContextSetLineCap(c, lineCap_);
  CGContextSetLineJoin(c, lineJoin_);
  CGContextSetMiterLimit(c, miterLimit_);
  // A null pattern with count 0 is how CGContext is told to draw a solid line, so a dash left in
  // the context does not show up here.
  CGContextSetLineDash(c, dashPhase_, dash_.empty() ? nullptr : dash_.data(), dash_.size());
  CGContextBeginPath(c);
  CGContextAddPath(c, path_);
  CGContextStrokePath(c);
  CGContextRestoreGState(c);
}

// There is no save and restore here, since restoring would undo the clip at once. The clip lasts
// until the caller restores its own saved state.
void UIBezierPath::addClip() const {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  CGContextBeginPath(c);
  CGContextAddPath(c, path_);
  if (evenOdd_) {
    CGContextEOClip(c);
  } else {
    CGContextClip(c);
  }
}
