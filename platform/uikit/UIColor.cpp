/*
 * Builds RGBA colours from several models and converts them back to red/green/blue, grey or
 * hue/saturation/brightness. The factories reduce their input to four RGBA components and end in
 * the constructor, which brings each component into 0..1. The named colours are fixed calls to the
 * grey and RGB factories, and each call makes a new object, so compare by value and not by
 * pointer. The setters at the end pass the stored components to the current graphics context.
 */
#include "platform/uikit/UIColor.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIGraphics.h"

namespace {

// NaN needs its own test: comparisons with it are false, so std::clamp would hand it back. A
// stored NaN would also make a colour unequal to itself in isEqual.
CGFloat clamp01(CGFloat v) {
  if (std::isnan(v)) return 0;
  return std::clamp<CGFloat>(v, 0, 1);
}

}  // namespace

// The one place where components are limited. The factories pass raw values on and rely on it:
// colorWithRed(1.5, -1, 0.5, 2) stores 1, 0, 0.5, 1.
UIColor::UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
    : r_(clamp01(red)), g_(clamp01(green)), b_(clamp01(blue)), a_(clamp01(alpha)) {}

std::shared_ptr<UIColor> UIColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  return std::make_shared<UIColor>(red, green, blue, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithWhite(CGFloat white, CGFloat alpha) {
  return std::make_shared<UIColor>(white, white, white, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha) {
  // Hue wraps around the circle; 1.0 is red again.
  CGFloat h = std::fmod(std::isnan(hue) ? 0 : hue, 1.0);
  // fmod keeps the sign of its input, so a hue of -0.25 is still -0.25 here and becomes 0.75.
  if (h < 0) h += 1;
  const CGFloat s = clamp01(saturation), v = clamp01(brightness);
  const CGFloat sector = h * 6;
  // A tiny negative hue can round up to exactly 1 in the step above, giving sector 6; the
  // remainder brings it back to 0.
  const int i = static_cast<int>(std::floor(sector)) % 6;
  const CGFloat f = sector - std::floor(sector);
  // p is the lowest channel, q falls and t rises across a sector. Hue 0.5 with full saturation and
  // brightness gives sector 3, f = 0, p = 0, q = 1, so case 3 yields (0, 1, 1), cyan.
  const CGFloat p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  CGFloat r = v, g = t, b = p;
  switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  return std::make_shared<UIColor>(r, g, b, alpha);
}

std::shared_ptr<UIColor> UIColor::clearColor() { return colorWithWhite(0, 0); }
std::shared_ptr<UIColor> UIColor::blackColor() { return colorWithWhite(0, 1); }
std::shared_ptr<UIColor> UIColor::whiteColor() { return colorWithWhite(1, 1); }
std::shared_ptr<UIColor> UIColor::darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
std::shared_ptr<UIColor> UIColor::grayColor() { return colorWithWhite(0.5, 1); }
std::shared_ptr<UIColor> UIColor::lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
std::shared_ptr<UIColor> UIColor::darkTextColor() { return colorWithWhite(0, 1); }
std::shared_ptr<UIColor> UIColor::lightTextColor() { return colorWithWhite(1, 0.6); }
std::shared_ptr<UIColor> UIColor::redColor() { return colorWithRed(1, 0, 0, 1); }
std::shared_ptr<UIColor> UIColor::greenColor() { return colorWithRed(0, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::blueColor() { return colorWithRed(0, 0, 1, 1); }
std::shared_ptr<UIColor> UIColor::cyanColor() { return colorWithRed(0, 1, 1, 1); }
std::shared_ptr<UIColor> UIColor::yellowColor() { return colorWithRed(1, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::magentaColor() { return colorWithRed(1, 0, 1, 1); }
std::shared_ptr<UIColor> UIColor::orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
std::shared_ptr<UIColor> UIColor::purpleColor() { return colorWithRed(0.5, 0, 0.5, 1); }
std::shared_ptr<UIColor> UIColor::brownColor() { return colorWithRed(0.6, 0.4, 0.2, 1); }
std::shared_ptr<UIColor> UIColor::groupTableViewBackgroundColor() {
  return colorWithRed(239.0 / 255, 239.0 / 255, 244.0 / 255, 1);
}

// Replaces the alpha and does not multiply it: 0.5 on a colour of alpha 0.5 stays 0.5.
std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(CGFloat alpha) const {
  return colorWithRed(r_, g_, b_, alpha);
}

bool UIColor::getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const {
  if (red) *red = r_;
  if (green) *green = g_;
  if (blue) *blue = b_;
  if (alpha) *alpha = a_;
  return true;
}

bool UIColor::getWhite(CGFloat* white, CGFloat* alpha) const {
  // Luminance with the weights of the platform's grey conversion.
  if (white) *white = 0.299 * r_ + 0.587 * g_ + 0.114 * b_;
  // Null outputs are skipped in all three getters, so a caller may ask for just the parts it
  // needs.
  if (alpha) *alpha = a_;
  return true;
}

bool UIColor::getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const {
  const CGFloat maxC = std::max({r_, g_, b_}), minC = std::min({r_, g_, b_});
  const CGFloat delta = maxC - minC;
  CGFloat h = 0;
  // Greys have no hue; with delta 0 the hue stays 0 and the divisions below are not reached.
  if (delta > 0) {
    if (maxC == r_) {
      h = (g_ - b_) / delta;
      // Reds that lean to blue come out negative. Magenta (1, 0, 1) gives -1, then 5, and 5 / 6 is
      // about 0.83.
      if (h < 0) h += 6;
    } else if (maxC == g_) {
      h = (b_ - r_) / delta + 2;
    } else {
      h = (r_ - g_) / delta + 4;
    }
    h /= 6;
  }
  if (hue) *hue = h;
  // Black has maxC 0, so its saturation is set to 0 instead of dividing by zero.
  if (saturation) *saturation = maxC > 0 ? delta / maxC : 0;
  if (brightness) *brightness = maxC;
  if (alpha) *alpha = a_;
  return true;
}

// Exact comparison without tolerance; a colour that went through hue and back may differ in the
// last bits.
bool UIColor::isEqual(const UIColor& other) const {
  return r_ == other.r_ && g_ == other.g_ && b_ == other.b_ && a_ == other.a_;
}

std::shared_ptr<UIColor> UIColor::colorWithCGColor(struct CGColor color) {
  return colorWithRed(color.red, color.green, color.blue, color.alpha);
}

void UIColor::setFill() const { CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), CGColor()); }
void UIColor::setStroke() const { CGContextSetStrokeColorWithColor(UIGraphicsGetCurrentContext(), CGColor()); }
void UIColor::set() const {
  setFill();
  setStroke();
}
