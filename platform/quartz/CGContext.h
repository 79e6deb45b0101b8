#pragma once

#include <memory>
#include <vector>

#include "platform/quartz/CGColor.h"
#include "platform/quartz/CGGeometry.h"
#include "platform/quartz/CGImage.h"
#include "platform/quartz/CGPath.h"

namespace zv::detail {
struct CGContextState;
struct ContextFactory;
}

enum class CGBlendMode {
  normal,
  multiply,
  screen,
  overlay,
  darken,
  lighten,
  clear,
  copy,
  sourceIn,
  sourceOut,
  sourceAtop,
  destinationOver,
  destinationIn,
  destinationOut,
  destinationAtop,
  xOR,
  plusLighter
};
inline constexpr CGBlendMode kCGBlendModeNormal = CGBlendMode::normal;
inline constexpr CGBlendMode kCGBlendModeMultiply = CGBlendMode::multiply;
inline constexpr CGBlendMode kCGBlendModeScreen = CGBlendMode::screen;
inline constexpr CGBlendMode kCGBlendModeClear = CGBlendMode::clear;
inline constexpr CGBlendMode kCGBlendModeCopy = CGBlendMode::copy;
inline constexpr CGBlendMode kCGBlendModeSourceIn = CGBlendMode::sourceIn;
inline constexpr CGBlendMode kCGBlendModeDestinationIn = CGBlendMode::destinationIn;
inline constexpr CGBlendMode kCGBlendModeDestinationOut = CGBlendMode::destinationOut;
inline constexpr CGBlendMode kCGBlendModeSourceAtop = CGBlendMode::sourceAtop;

enum class CGPathDrawingMode { fill, eoFill, stroke, fillStroke, eoFillStroke };
inline constexpr CGPathDrawingMode kCGPathFill = CGPathDrawingMode::fill;
inline constexpr CGPathDrawingMode kCGPathEOFill = CGPathDrawingMode::eoFill;
inline constexpr CGPathDrawingMode kCGPathStroke = CGPathDrawingMode::stroke;
inline constexpr CGPathDrawingMode kCGPathFillStroke = CGPathDrawingMode::fillStroke;
inline constexpr CGPathDrawingMode kCGPathEOFillStroke = CGPathDrawingMode::eoFillStroke;

using CGGradientDrawingOptions = unsigned;
inline constexpr CGGradientDrawingOptions kCGGradientDrawsBeforeStartLocation = 1;
inline constexpr CGGradientDrawingOptions kCGGradientDrawsAfterEndLocation = 2;

// A drawing destination: a bitmap of premultiplied ARGB pixels drawn in points.
// User space is y-down like UIKit's, with the origin at the top left and
// 1 point = scale pixels. As on the platform, the current path is kept in
// device space: points are mapped by the transform in force when they are added,
// and strokes use the line width under the transform in force when they are drawn.
class CGContext {
 public:
  // A bitmap of ceil(size * scale) pixels, transparent.
  static std::shared_ptr<CGContext> createBitmap(CGSize pointSize, CGFloat scale);
  ~CGContext();
  CGContext(const CGContext&) = delete;
  CGContext& operator=(const CGContext&) = delete;

  CGSize pointSize() const;
  CGFloat scale() const;
  size_t pixelWidth() const;
  size_t pixelHeight() const;
  // A copy of the pixels so far.
  CGImageRef makeImage() const;

  zv::detail::CGContextState& state() { return *state_; }

 private:
  friend struct zv::detail::ContextFactory;
  CGContext();
  std::unique_ptr<zv::detail::CGContextState> state_;
};
using CGContextRef = CGContext*;

inline std::shared_ptr<CGContext> CGBitmapContextCreate(size_t pixelWidth, size_t pixelHeight) {
  return CGContext::createBitmap({static_cast<CGFloat>(pixelWidth), static_cast<CGFloat>(pixelHeight)}, 1);
}
inline CGImageRef CGBitmapContextCreateImage(CGContextRef c) { return c ? c->makeImage() : nullptr; }
inline size_t CGBitmapContextGetWidth(CGContextRef c) { return c ? c->pixelWidth() : 0; }
inline size_t CGBitmapContextGetHeight(CGContextRef c) { return c ? c->pixelHeight() : 0; }

// Every function below ignores a null context.
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);  // an unbalanced restore does nothing

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef c, CGFloat angle);
void CGContextConcatCTM(CGContextRef c, CGAffineTransform t);
// User space to pixels (the base scale included).
CGAffineTransform CGContextGetCTM(CGContextRef c);

void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode);
void CGContextSetShouldAntialias(CGContextRef c, bool on);
void CGContextSetAllowsAntialiasing(CGContextRef c, bool on);
void CGContextSetLineWidth(CGContextRef c, CGFloat width);
void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join);
void CGContextSetMiterLimit(CGContextRef c, CGFloat limit);
// lengths in user space; an empty list or a zero count turns dashing off.
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat* lengths, size_t count);
void CGContextSetFillColorWithColor(CGContextRef c, CGColor color);
void CGContextSetStrokeColorWithColor(CGContextRef c, CGColor color);
void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat a);
void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat a);

void CGContextBeginPath(CGContextRef c);
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y);
void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
// clockwise as in CGPath: false sweeps towards growing angles (clockwise on screen).
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise);
void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
void CGContextAddRect(CGContextRef c, CGRect r);
void CGContextAddRects(CGContextRef c, const CGRect* rects, size_t count);
void CGContextAddLines(CGContextRef c, const CGPoint* points, size_t count);
void CGContextAddEllipseInRect(CGContextRef c, CGRect r);
void CGContextAddPath(CGContextRef c, const CGPathRef& path);
void CGContextClosePath(CGContextRef c);
bool CGContextIsPathEmpty(CGContextRef c);
CGPoint CGContextGetPathCurrentPoint(CGContextRef c);  // in user space
CGRect CGContextGetPathBoundingBox(CGContextRef c);    // in user space
CGPathRef CGContextCopyPath(CGContextRef c);           // in user space

// Painting consumes the current path.
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode);
void CGContextFillPath(CGContextRef c);
void CGContextEOFillPath(CGContextRef c);
void CGContextStrokePath(CGContextRef c);
void CGContextFillRect(CGContextRef c, CGRect r);
void CGContextFillRects(CGContextRef c, const CGRect* rects, size_t count);
void CGContextStrokeRect(CGContextRef c, CGRect r);
void CGContextStrokeRectWithWidth(CGContextRef c, CGRect r, CGFloat width);
void CGContextClearRect(CGContextRef c, CGRect r);
void CGContextFillEllipseInRect(CGContextRef c, CGRect r);
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect r);
// Pairs of points: a segment from each even point to the next.
void CGContextStrokeLineSegments(CGContextRef c, const CGPoint* points, size_t count);

// Clipping intersects with the current path (and consumes it) or a rect.
void CGContextClip(CGContextRef c);
void CGContextEOClip(CGContextRef c);
void CGContextClipToRect(CGContextRef c, CGRect r);
void CGContextClipToRects(CGContextRef c, const CGRect* rects, size_t count);
CGRect CGContextGetClipBoundingBox(CGContextRef c);  // in user space

// Draws the image into rect the way the platform's CGContextDrawImage does in a
// UIKit (y-down) context: upside down. UIKit's image drawing, layer contents
// and most callers want CGContextDrawImageUpright.
void CGContextDrawImage(CGContextRef c, CGRect rect, const CGImageRef& image);
void CGContextDrawImageUpright(CGContextRef c, CGRect rect, const CGImageRef& image);

// Gradients paint the whole clip area (clip first to confine them).
void CGContextDrawLinearGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions options);
void CGContextDrawRadialGradient(CGContextRef c, const CGGradientRef& gradient, CGPoint startCenter,
                                 CGFloat startRadius, CGPoint endCenter, CGFloat endRadius,
                                 CGGradientDrawingOptions options);
