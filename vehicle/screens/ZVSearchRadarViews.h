#pragma once

#include "platform/uikit/UIView.h"

// The small decorations that circle the search screen's radar. Each is made
// with the frame of the whole screen view and draws around its middle; the
// screen places and scales them (ZVSearchDeviceVC::trackAnimation).

// A faint ring with the five vehicle lines riding on it.
class NextImage : public UIView {
 public:
  explicit NextImage(CGRect frame);
  void drawRect(CGRect rect) override;

  static constexpr CGFloat kRadius = 64;
  static constexpr CGFloat kVehicleWidth = 30;
};

// A small lit ring holding a Bexa.
class BexaRect : public UIView {
 public:
  explicit BexaRect(CGRect frame);
  void drawRect(CGRect rect) override;

  static constexpr CGFloat kRadius = 20;
};

// A thin ring of radius 60 around the view's `center`, taken in its own
// coordinates.
class BexaLightRect : public UIView {
 public:
  explicit BexaLightRect(CGRect frame);
  void drawRect(CGRect rect) override;

  static constexpr CGFloat kRadius = 60;
};
