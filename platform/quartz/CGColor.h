#pragma once

#include <memory>
#include <vector>

#include "platform/quartz/CGGeometry.h"

// Colours are device RGB with alpha, components 0..1, not premultiplied.
// A CGColor is a value; "no colour" (nil on the platform) is the clear colour,
// which draws nothing, and CGColorIsClear tells it.
struct CGColor {
  CGFloat red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const CGColor&) const = default;
};
using CGColorRef = CGColor;

inline CGColor CGColorCreateSRGB(CGFloat r, CGFloat g, CGFloat b, CGFloat a) { return {r, g, b, a}; }
inline CGColor CGColorCreateGenericRGB(CGFloat r, CGFloat g, CGFloat b, CGFloat a) { return {r, g, b, a}; }
inline CGColor CGColorCreateGenericGray(CGFloat w, CGFloat a) { return {w, w, w, a}; }
inline CGColor CGColorCreateCopyWithAlpha(CGColor c, CGFloat a) {
  c.alpha = a;
  return c;
}
inline CGFloat CGColorGetAlpha(CGColor c) { return c.alpha; }
inline size_t CGColorGetNumberOfComponents(CGColor) { return 4; }
inline bool CGColorEqualToColor(CGColor a, CGColor b) { return a == b; }
inline bool CGColorIsClear(CGColor c) { return c.alpha <= 0; }
inline constexpr CGColor kCGColorClear{0, 0, 0, 0};
inline constexpr CGColor kCGColorBlack{0, 0, 0, 1};
inline constexpr CGColor kCGColorWhite{1, 1, 1, 1};

// Colour spaces exist for the calls that name one; everything is device RGB.
struct CGColorSpace {};
using CGColorSpaceRef = std::shared_ptr<CGColorSpace>;
inline CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return std::make_shared<CGColorSpace>(); }
inline void CGColorSpaceRelease(const CGColorSpaceRef&) {}

// A colour ramp: colours at locations 0..1, kept sorted by location.
struct CGGradient {
  std::vector<CGColor> colors;
  std::vector<CGFloat> locations;
};
using CGGradientRef = std::shared_ptr<const CGGradient>;

// components: 4 per colour (r, g, b, a). A null locations spreads them evenly.
CGGradientRef CGGradientCreateWithColorComponents(const CGColorSpaceRef& space, const CGFloat* components,
                                                  const CGFloat* locations, size_t count);
CGGradientRef CGGradientCreateWithColors(const CGColorSpaceRef& space, const std::vector<CGColor>& colors,
                                         const std::vector<CGFloat>& locations = {});
inline void CGGradientRelease(const CGGradientRef&) {}
