/*
 * Declares a path object that couples a shared CGPath with the settings needed to stroke, fill or
 * clip with it. Callers build a path with a factory or the add calls, set its style and then draw
 * while a graphics context is current. The geometry is shared on reading and copied on writing, so
 * a path handed out is not changed by later edits.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/quartz/CGContext.h"
#include "platform/quartz/CGPath.h"

using UIRectCorner = uint64_t;
// One bit per corner, to be joined with |: TopLeft | TopRight is 1 | 2 = 3 and rounds the upper
// two corners.
inline constexpr UIRectCorner UIRectCornerTopLeft = 1 << 0;
inline constexpr UIRectCorner UIRectCornerTopRight = 1 << 1;
inline constexpr UIRectCorner UIRectCornerBottomLeft = 1 << 2;
inline constexpr UIRectCorner UIRectCornerBottomRight = 1 << 3;
inline constexpr UIRectCorner UIRectCornerAllCorners = 0xF;

// A path with its stroke settings, drawn into the current graphics context.
class UIBezierPath {
 public:
  // Starts with an empty path rather than null, as the edits and queries use path_ without
  // checking it.
  UIBezierPath();
  static std::shared_ptr<UIBezierPath> bezierPath() { return std::make_shared<UIBezierPath>(); }
  static std::shared_ptr<UIBezierPath> bezierPathWithRect(CGRect rect);
  static std::shared_ptr<UIBezierPath> bezierPathWithOvalInRect(CGRect rect);
  static std::shared_ptr<UIBezierPath> bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius);
  static std::shared_ptr<UIBezierPath> bezierPathWithRoundedRect(CGRect rect, UIRectCorner corners, CGSize radii);
  // clockwise as on screen (y down): true sweeps towards growing angles.
  static std::shared_ptr<UIBezierPath> bezierPathWithArcCenter(CGPoint center, CGFloat radius, CGFloat startAngle,
                                                               CGFloat endAngle, bool clockwise);
  static std::shared_ptr<UIBezierPath> bezierPathWithCGPath(const CGPathRef& path);

  void moveToPoint(CGPoint p);
  void addLineToPoint(CGPoint p);
  void addQuadCurveToPoint(CGPoint p, CGPoint controlPoint);
  void addCurveToPoint(CGPoint p, CGPoint controlPoint1, CGPoint controlPoint2);
  // Angles are in radians, 0 pointing right; on screen M_PI / 2 points down.
  void addArcWithCenter(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
  void closePath();
  void removeAllPoints();
  void appendPath(const std::shared_ptr<UIBezierPath>& other);
  void applyTransform(CGAffineTransform t);

  bool isEmpty() const;
  CGRect bounds() const;
  CGPoint currentPoint() const;
  bool containsPoint(CGPoint p) const;

  // Hands out the shared path without copying; the copy is made only if this object is edited
  // while the caller still holds it.
  CGPathRef CGPath() const { return path_; }
  void setCGPath(const CGPathRef& path);

  // The line settings are read when stroke() runs, so they can change at any time before it and
  // leave the geometry alone.
  CGFloat lineWidth() const { return lineWidth_; }
  void setLineWidth(CGFloat w) { lineWidth_ = w; }
  CGLineCap lineCapStyle() const { return lineCap_; }
  void setLineCapStyle(CGLineCap c) { lineCap_ = c; }
  CGLineJoin lineJoinStyle() const { return lineJoin_; }
  void setLineJoinStyle(CGLineJoin j) { lineJoin_ = j; }
  CGFloat miterLimit() const { return miterLimit_; }
  void setMiterLimit(CGFloat m) { miterLimit_ = m; }
  // Governs fill(), addClip() and containsPoint() alike.
  bool usesEvenOddFillRule() const { return evenOdd_; }
  void setUsesEvenOddFillRule(bool on) { evenOdd_ = on; }
  void setLineDash(const CGFloat* pattern, int64_t count, CGFloat phase);

  // With the current context's fill or stroke colour (UIColor::setFill / setStroke).
  void fill() const;
  void stroke() const;
  void addClip() const;

 private:
  // To be called for each edit in place; changing path_ directly would also change paths that
  // callers got from CGPath().
  CGMutablePathRef mutablePath();
  // Copying a UIBezierPath shares this pointer, and the first edit of either copy separates the
  // two.
  CGMutablePathRef path_;
  CGFloat lineWidth_ = 1;
  CGLineCap lineCap_ = CGLineCap::butt;
  CGLineJoin lineJoin_ = CGLineJoin::miter;
  CGFloat miterLimit_ = 10;
  bool evenOdd_ = false;
  // Empty means a solid line.
  std::vector<CGFloat> dash_;
  CGFloat dashPhase_ = 0;
};
