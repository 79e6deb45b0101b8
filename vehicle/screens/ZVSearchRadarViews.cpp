/*
 * Draws faint rings with Core Graphics: a large one carrying five small pictures, a small filled
 * one around a single picture, and a thin bare one. Every constructor makes its view transparent
 * and deaf to touches, and every drawRect works from scratch in the current context, returning at
 * once when there is none. Nothing is kept between draws, so the look depends only on the
 * constants, the images and the view's geometry.
 */
#include "vehicle/screens/ZVSearchRadarViews.h"

#include <array>
#include <cmath>
#include <numbers>

#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

// The views span the whole screen, so what lies beneath must show through them and touches must
// pass on to it.
void clearBackground(UIView& view) {
  view.setBackgroundColor(UIColor::clearColor());
  view.setOpaque(false);
  view.setUserInteractionEnabled(false);
}

CGPoint middle(const UIView& view) {
  const CGRect b = view.bounds();
  return CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b));
}

// A picture of the given width centred on a point, its height by its own ratio.
void drawPicture(const char* name, CGPoint at, CGFloat width, CGFloat alpha) {
  auto image = UIImage::imageNamed(name);
  // A missing picture leaves its place empty, and the width test keeps the division below from a
  // zero divisor.
  if (!image || image->size().width <= 0) return;
  // A 60 by 40 image drawn 30 wide comes out 20 high.
  const CGFloat height = width * image->size().height / image->size().width;
  image->drawInRect(CGRectMake(at.x - width / 2, at.y - height / 2, width, height), 0, alpha);
}

}  // namespace

NextImage::NextImage(CGRect frame) : UIView(frame) { clearBackground(*this); }

void NextImage::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  const CGPoint o = middle(*this);
  CGContextSetShouldAntialias(c, true);
  CGContextSetLineWidth(c, 0.6);
  CGContextSetRGBStrokeColor(c, 1, 1, 1, 0.14);
  CGContextAddArc(c, o.x, o.y, kRadius, 0, kTurn, false);
  CGContextStrokePath(c);
  // The lines in order round the lower half of the ring: the title sits
  // over its upper half.
  static constexpr std::array<const char*, 5> kLines = {"zv_radar_keld", "zv_radar_uvar", "zv_radar_bexa",
                                                         "zv_radar_tessar", "zv_radar_pivlo"};
  for (size_t i = 0; i < kLines.size(); ++i) {
    // The angles run 15, 52.5, 90, 127.5 and 165 degrees. With y growing downward a positive sine
    // lies below the centre, so the third picture sits 64 points straight under it.
    const double angle = kTurn * (15 + 37.5 * static_cast<double>(i)) / 360;
    const CGPoint at = CGPointMake(o.x + kRadius * std::cos(angle), o.y + kRadius * std::sin(angle));
    drawPicture(kLines[i], at, kVehicleWidth, 0.55);
  }
}

BexaRect::BexaRect(CGRect frame) : UIView(frame) { clearBackground(*this); }

void BexaRect::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  const CGPoint o = middle(*this);
  CGContextSetShouldAntialias(c, true);
  CGContextSetRGBFillColor(c, 0, 120 / 255.0, 151 / 255.0, 0.22);
  CGContextAddArc(c, o.x, o.y, kRadius, 0, kTurn, false);
  CGContextFillPath(c);
  CGContextSetLineWidth(c, 1);
  CGContextSetRGBStrokeColor(c, 1 / 255.0, 220 / 255.0, 242 / 255.0, 0.35);
  // Filling used up the path, so the circle is added again for its edge.
  CGContextAddArc(c, o.x, o.y, kRadius, 0, kTurn, false);
  CGContextStrokePath(c);
  // The picture is 28 points wide, inside a ring 40 across.
  drawPicture("zv_radar_bexa", CGPointMake(o.x, o.y + 1), kRadius * 1.4, 0.8);
}

BexaLightRect::BexaLightRect(CGRect frame) : UIView(frame) { clearBackground(*this); }

void BexaLightRect::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  CGContextSetShouldAntialias(c, true);
  CGContextSetLineWidth(c, 0.6);
  CGContextSetRGBStrokeColor(c, 50 / 255.0, 71 / 255.0, 85 / 255.0, 0.3);
  const CGPoint at = center();
  CGContextAddArc(c, at.x, at.y, kRadius, 0, kTurn, false);
  CGContextStrokePath(c);
}
