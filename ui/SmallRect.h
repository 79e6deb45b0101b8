#pragma once

#include "platform/uikit/UIView.h"

// The search radar's outer ring: a faint circle of radius 140 around the
// point 30 points right of and below the view's centre (its `center`, read
// when it draws, taken in its own coordinates).
class SmallRect : public UIView {
 public:
  explicit SmallRect(CGRect frame);

  void drawRect(CGRect rect) override;
  void setRadius(float radius) { (void)radius; }  // the ring keeps its radius
  float widths() const { return widths_; }
  void setWidths(float widths) { widths_ = widths; }

  static constexpr CGFloat kRadius = 140;
  static constexpr CGFloat kOffset = 30;

 private:
  float widths_ = 0;
};
