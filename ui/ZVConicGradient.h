#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/quartz/CGContext.h"
#include "platform/quartz/CGGeometry.h"
#include "ui/GradientPosition.h"

class UIColor;

// Paints colours that change with the angle around a centre: position 0 lies
// at startAngle, position 1 at endAngle (radians, growing clockwise on the
// y-down screen), out to radius. The sweep is cut into `interstices` wedges,
// each filled with the colour at its middle.
class ZVConicGradient {
 public:
  // Mixes the lower stop's colour (r, g, b, a) and the upper one's for a
  // fraction between them (0 at the lower stop, 1 at the upper), writing the
  // mix into out.
  using Interpolater = std::function<void(const double lower[4], const double upper[4], double out[4], double fraction)>;

  static std::shared_ptr<ZVConicGradient> init() { return std::make_shared<ZVConicGradient>(); }
  ZVConicGradient();

  // Adds a stop and keeps the stops ordered by position (equal positions keep
  // the order they were added in).
  void addColor(std::shared_ptr<UIColor> color, double atPosition);
  const std::vector<std::shared_ptr<GradientPosition>>& stops() const { return stops_; }

  void drawInContext(CGContextRef context) const;
  // The colour the sweep shows at a position (0..1), components 0..1.
  CGColor colorAtPosition(double position) const;

  CGPoint center() const { return center_; }
  void setCenter(CGPoint center) { center_ = center; }
  double radius() const { return radius_; }
  void setRadius(double radius) { radius_ = radius; }
  double startAngle() const { return startAngle_; }
  void setStartAngle(double angle) { startAngle_ = angle; }
  double endAngle() const { return endAngle_; }
  void setEndAngle(double angle) { endAngle_ = angle; }
  const Interpolater& interpolater() const { return interpolater_; }
  // An empty block means the straight mix of each component.
  void setInterpolater(Interpolater block) { interpolater_ = std::move(block); }
  unsigned interstices() const { return interstices_; }
  void setInterstices(unsigned count) { interstices_ = count; }

  // The straight mix: each component moves linearly with the fraction.
  static void linearInterpolation(const double lower[4], const double upper[4], double out[4], double fraction);

 private:
  std::vector<std::shared_ptr<GradientPosition>> stops_;
  CGPoint center_{0, 0};
  double radius_ = 0;
  double startAngle_ = 0;
  double endAngle_;
  Interpolater interpolater_;
  unsigned interstices_ = 360;
};
