#pragma once

#include <memory>
#include <string>

#include "platform/quartz/CALayer.h"

class UIColor;

// The arc of a gauge: a band of width arcThickness about the layer's centre,
// from startAngle to endAngle (radians, growing clockwise on screen), filled
// with fillColor and outlined with strokeColor at strokeWidth. The arc
// properties are the layer's own keys, so presentation copies carry them and
// a change redraws the layer. Inside a block animation a change of either
// angle animates (makeAnimationForKey); elsewhere it lands at once.
class ZVOuterLayer : public CALayer {
 public:
  static std::shared_ptr<ZVOuterLayer> layer() { return std::make_shared<ZVOuterLayer>(); }
  ZVOuterLayer();
  ZVOuterLayer(const ZVOuterLayer& other) = default;
  std::shared_ptr<CALayer> presentationCopy() const override { return std::make_shared<ZVOuterLayer>(*this); }

  double startAngle() const { return valueForKey("startAngle").toDouble(); }
  void setStartAngle(double radians);
  double endAngle() const { return valueForKey("endAngle").toDouble(); }
  void setEndAngle(double radians);
  double strokeWidth() const { return valueForKey("strokeWidth").toDouble(); }
  void setStrokeWidth(double width);
  double arcThickness() const { return valueForKey("arcThickness").toDouble(); }
  void setArcThickness(double thickness);
  std::shared_ptr<UIColor> fillColor() const;
  void setFillColor(const std::shared_ptr<UIColor>& color);
  std::shared_ptr<UIColor> strokeColor() const;
  void setStrokeColor(const std::shared_ptr<UIColor>& color);

  bool needsDisplayForKey(const std::string& key) const override;
  bool isAnimatableKey(const std::string& key) const override;
  std::shared_ptr<CAAction> actionForKey(const std::string& key) override;
  std::shared_ptr<CAAction> defaultActionForKey(const std::string& key) override;
  // The animation of one arc property: from what is on screen now to the
  // model value, ease-out, 0.1 s.
  std::shared_ptr<CABasicAnimation> makeAnimationForKey(const std::string& key);

  void drawInContext(CGContextRef ctx) override;
  // Adds the band's outline to the context's path and fills and strokes it.
  void drawZVArcInContext(CGContextRef ctx);
  // A corner of the band: edge 0 the start, 1 the end; side 0 the outer
  // rim, 1 the inner one.
  CGPoint pointForZVArcEdge(int edge, int side) const;
  // The band's outline (empty when the arc has no width or no sweep).
  CGPathRef arcPath() const;

 protected:
  // Sets a key when its value changes: an unchanged arc is not redrawn.
  void setIfChanged(const std::string& key, const CAValue& value);
  double outerRadius() const;
};

// An arc painted with a gradient from its start to its end.
class ZVGradientArcLayer : public ZVOuterLayer {
 public:
  static std::shared_ptr<ZVGradientArcLayer> layer() { return std::make_shared<ZVGradientArcLayer>(); }
  ZVGradientArcLayer() = default;
  ZVGradientArcLayer(const ZVGradientArcLayer& other) = default;
  std::shared_ptr<CALayer> presentationCopy() const override { return std::make_shared<ZVGradientArcLayer>(*this); }

  // Two opaque stops from (0.23, 0.56, 0.75) to (0.48, 0.71, 0.84).
  static CGGradientRef defaultGradient();
  // Shared with whoever made it: the layer keeps it alive while it uses it.
  CGGradientRef gradient() const;
  void setGradient(const CGGradientRef& gradient);

  bool needsDisplayForKey(const std::string& key) const override;
  void drawInContext(CGContextRef ctx) override;
};
