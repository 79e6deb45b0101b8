/*
 * Declares a CALayer whose added state is one path and the style used to fill and stroke it.
 * Getters hand out the fields as they are, while setters are defined out of line because they must
 * report each change through the base class. The protected overrides expose the same fields by
 * key, so typed and keyed access share one set of values.
 */
#pragma once

#include "platform/quartz/CALayer.h"

using CAShapeLayerFillRule = std::string;
// The rule, cap and join types are all aliases of std::string, so the compiler accepts a cap name
// where a join is expected.
inline const CAShapeLayerFillRule kCAFillRuleNonZero = "non-zero";
inline const CAShapeLayerFillRule kCAFillRuleEvenOdd = "even-odd";
using CAShapeLayerLineCap = std::string;
inline const CAShapeLayerLineCap kCALineCapButt = "butt";
inline const CAShapeLayerLineCap kCALineCapRound = "round";
inline const CAShapeLayerLineCap kCALineCapSquare = "square";
using CAShapeLayerLineJoin = std::string;
inline const CAShapeLayerLineJoin kCALineJoinMiter = "miter";
inline const CAShapeLayerLineJoin kCALineJoinRound = "round";
inline const CAShapeLayerLineJoin kCALineJoinBevel = "bevel";

// A layer that paints a path in its own coordinates: filled (default opaque
// black; clear for none), then stroked (default none) between strokeStart and
// strokeEnd, fractions of the whole path's length. Keys: path, fillColor,
// strokeColor, lineWidth, miterLimit, lineDashPhase, strokeStart, strokeEnd
// (all animatable), fillRule, lineCap, lineJoin, lineDashPattern.
class CAShapeLayer : public CALayer {
 public:
  static std::shared_ptr<CAShapeLayer> layer() { return std::make_shared<CAShapeLayer>(); }
  CAShapeLayer() = default;
  CAShapeLayer(const CAShapeLayer&) = default;
  // Copies with the concrete type, so the shape fields come along with the base layer's. The copy
  // refers to the same path object instead of duplicating its elements.
  std::shared_ptr<CALayer> presentationCopy() const override { return std::make_shared<CAShapeLayer>(*this); }

  CGPathRef path() const { return path_; }
  void setPath(CGPathRef p);
  CGColor fillColor() const { return fillColor_; }
  void setFillColor(CGColor c);
  CAShapeLayerFillRule fillRule() const { return fillRule_; }
  void setFillRule(const CAShapeLayerFillRule& r);
  CGColor strokeColor() const { return strokeColor_; }
  void setStrokeColor(CGColor c);
  CGFloat lineWidth() const { return lineWidth_; }
  void setLineWidth(CGFloat w);
  CGFloat miterLimit() const { return miterLimit_; }
  void setMiterLimit(CGFloat m);
  CAShapeLayerLineCap lineCap() const { return lineCap_; }
  void setLineCap(const CAShapeLayerLineCap& c);
  CAShapeLayerLineJoin lineJoin() const { return lineJoin_; }
  void setLineJoin(const CAShapeLayerLineJoin& j);
  std::vector<double> lineDashPattern() const { return lineDashPattern_; }
  // Taken by value so that the setter can move the list into the field.
  void setLineDashPattern(std::vector<double> p);
  CGFloat lineDashPhase() const { return lineDashPhase_; }
  void setLineDashPhase(CGFloat p);
  CGFloat strokeStart() const { return strokeStart_; }
  // Stored as given: neither stroke setter clamps to 0..1 or checks that start comes before end.
  void setStrokeStart(CGFloat s);
  CGFloat strokeEnd() const { return strokeEnd_; }
  void setStrokeEnd(CGFloat e);

  void renderContent(CGContextRef ctx) override;
  bool isAnimatableKey(const std::string& key) const override;
  bool containsPoint(CGPoint p) const override;

 protected:
  // Returns true for a key handled here; other keys must reach the base version, or the plain
  // layer properties would stop answering.
  bool getBuiltinValue(const std::string& key, CAValue& out) const override;
  bool setBuiltinValue(const std::string& key, const CAValue& value) override;

 private:
  // Null until a path is set.
  CGPathRef path_;
  CGColor fillColor_{0, 0, 0, 1};
  CAShapeLayerFillRule fillRule_ = kCAFillRuleNonZero;
  CGColor strokeColor_{};
  CGFloat lineWidth_ = 1;
  CGFloat miterLimit_ = 10;
  CAShapeLayerLineCap lineCap_ = kCALineCapButt;
  CAShapeLayerLineJoin lineJoin_ = kCALineJoinMiter;
  std::vector<double> lineDashPattern_;
  CGFloat lineDashPhase_ = 0;
  CGFloat strokeStart_ = 0;
  CGFloat strokeEnd_ = 1;
};
