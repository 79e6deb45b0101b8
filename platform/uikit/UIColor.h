/*
 * Declares the colour value that views and drawing code pass around by shared pointer, with
 * factories going in, getters coming out and a bridge to the Quartz colour struct. No method
 * changes a colour after construction; a variant such as another alpha is a new object. Equality
 * compares components, and the free function at the end extends it to pointers that may be null.
 */
#pragma once

#include <memory>

#include "platform/quartz/CGColor.h"
#include "platform/quartz/CGGeometry.h"

// A colour in device RGB with alpha, components 0..1. Immutable: share it freely.
class UIColor {
 public:
  // Components outside 0..1 are limited to that range and NaN becomes 0, in this and the other
  // factories, hue excepted.
  static std::shared_ptr<UIColor> colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
  static std::shared_ptr<UIColor> colorWithWhite(CGFloat white, CGFloat alpha);
  // Hue is a fraction of the full circle, not degrees: 1.25 means the same as 0.25, and NaN counts
  // as 0.
  static std::shared_ptr<UIColor> colorWithHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha);

  static std::shared_ptr<UIColor> clearColor();
  static std::shared_ptr<UIColor> blackColor();
  static std::shared_ptr<UIColor> whiteColor();
  static std::shared_ptr<UIColor> darkGrayColor();
  static std::shared_ptr<UIColor> grayColor();
  static std::shared_ptr<UIColor> lightGrayColor();
  static std::shared_ptr<UIColor> redColor();
  static std::shared_ptr<UIColor> greenColor();
  static std::shared_ptr<UIColor> blueColor();
  static std::shared_ptr<UIColor> cyanColor();
  static std::shared_ptr<UIColor> yellowColor();
  static std::shared_ptr<UIColor> magentaColor();
  static std::shared_ptr<UIColor> orangeColor();
  static std::shared_ptr<UIColor> purpleColor();
  static std::shared_ptr<UIColor> brownColor();
  static std::shared_ptr<UIColor> groupTableViewBackgroundColor();
  // Text on light ground (black) and on dark ground (white at 60 %).
  static std::shared_ptr<UIColor> darkTextColor();
  static std::shared_ptr<UIColor> lightTextColor();

  std::shared_ptr<UIColor> colorWithAlphaComponent(CGFloat alpha) const;

  // Always true: every colour here converts to each model.
  bool getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
  bool getWhite(CGFloat* white, CGFloat* alpha) const;
  bool getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const;

  CGFloat red() const { return r_; }
  CGFloat green() const { return g_; }
  CGFloat blue() const { return b_; }
  CGFloat alpha() const { return a_; }

  bool isEqual(const UIColor& other) const;

  // The word struct is required: inside the class this method's name hides the type of the same
  // name.
  struct CGColor CGColor() const { return {r_, g_, b_, a_}; }
  static std::shared_ptr<UIColor> colorWithCGColor(struct CGColor color);
  // Make this the current context's fill colour, stroke colour, or both.
  void setFill() const;
  void setStroke() const;
  void set() const;

  // Public because std::make_shared, which the factories use, has to reach it.
  UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);

 private:
  CGFloat r_, g_, b_, a_;
};

// Two null pointers are equal; null and a colour are not.
inline bool isEqualColor(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b) {
  if (!a || !b) return a == b;
  return a->isEqual(*b);
}
