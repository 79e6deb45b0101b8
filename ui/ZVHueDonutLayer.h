#pragma once

#include <memory>

#include "platform/quartz/CALayer.h"
#include "ui/ZVConicGradient.h"

// The colour picker's ring: its conic gradient painted as a donut inscribed
// in the layer's bounds, donutThickness wide.
class ZVHueDonutLayer : public CALayer {
 public:
  static std::shared_ptr<ZVHueDonutLayer> layer() { return std::make_shared<ZVHueDonutLayer>(); }
  ZVHueDonutLayer();

  double donutThickness() const { return donutThickness_; }
  void setDonutThickness(double thickness);
  std::shared_ptr<ZVConicGradient> conicGradient() const { return conicGradient_; }
  void setConicGradient(std::shared_ptr<ZVConicGradient> gradient);
  // The ring's outer radius: half the smaller side of the bounds.
  double radius() const;

  void drawInContext(CGContextRef ctx) override;
  std::shared_ptr<CALayer> presentationCopy() const override { return std::make_shared<ZVHueDonutLayer>(*this); }

  static constexpr double kDefaultThickness = 36;

 private:
  double donutThickness_ = kDefaultThickness;
  std::shared_ptr<ZVConicGradient> conicGradient_;
};
