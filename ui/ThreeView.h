#pragma once

#include "platform/uikit/UIView.h"

// The search radar's inner ring: a fainter circle of radius 125 around the
// view's `center`, taken in its own coordinates.
class ThreeView : public UIView {
 public:
  explicit ThreeView(CGRect frame);

  void drawRect(CGRect rect) override;

  static constexpr CGFloat kRadius = 125;
};
