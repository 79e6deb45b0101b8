#pragma once

#include "platform/quartz/CALayer.h"

using CAGradientLayerType = std::string;
inline const CAGradientLayerType kCAGradientLayerAxial = "axial";
inline const CAGradientLayerType kCAGradientLayerRadial = "radial";
inline const CAGradientLayerType kCAGradientLayerConic = "conic";

// A layer filled with a colour ramp over its bounds. startPoint and endPoint
// are in the unit square of the bounds (default top centre to bottom centre);
// locations (0..1, one per colour) spread the colours evenly when empty.
// Axial: along start->end, the ends extended. Radial: centred on startPoint,
// reaching endPoint (an ellipse in the bounds' unit square). Conic: sweeping
// around startPoint from the direction of endPoint.
// Keys: colors, locations, startPoint, endPoint (animatable), type.
class CAGradientLayer : public CALayer {
 public:
  static std::shared_ptr<CAGradientLayer> layer() { return std::make_shared<CAGradientLayer>(); }
  CAGradientLayer() = default;
  CAGradientLayer(const CAGradientLayer&) = default;
  std::shared_ptr<CALayer> presentationCopy() const override { return std::make_shared<CAGradientLayer>(*this); }

  std::vector<CGColor> colors() const { return colors_; }
  void setColors(std::vector<CGColor> c);
  std::vector<double> locations() const { return locations_; }
  void setLocations(std::vector<double> l);
  CGPoint startPoint() const { return startPoint_; }
  void setStartPoint(CGPoint p);
  CGPoint endPoint() const { return endPoint_; }
  void setEndPoint(CGPoint p);
  CAGradientLayerType type() const { return type_; }
  void setType(const CAGradientLayerType& t);

  void renderContent(CGContextRef ctx) override;
  bool isAnimatableKey(const std::string& key) const override;

 protected:
  bool getBuiltinValue(const std::string& key, CAValue& out) const override;
  bool setBuiltinValue(const std::string& key, const CAValue& value) override;

 private:
  std::vector<CGColor> colors_;
  std::vector<double> locations_;
  CGPoint startPoint_{0.5, 0};
  CGPoint endPoint_{0.5, 1};
  CAGradientLayerType type_ = kCAGradientLayerAxial;
};
