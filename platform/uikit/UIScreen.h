#pragma once

#include <memory>

#include "platform/quartz/CGGeometry.h"

// The main screen: 375 x 667 points at scale 2 unless the environment says
// otherwise (environment ZV_SCREEN="320x480@3", else
// the user default "ZVScreen" in the same form) or a test sets it.
class UIScreen {
 public:
  static UIScreen* mainScreen();

  CGRect bounds() const { return bounds_; }
  CGFloat scale() const { return scale_; }
  // The screen less the status bar's 20-point strip at the top, while the
  // status bar shows.
  CGRect applicationFrame() const;
  static constexpr CGFloat kStatusBarHeight = 20;

  // Tests and the host: the screen's size in points and its scale.
  void setBoundsAndScale(CGSize size, CGFloat scale);

 private:
  UIScreen();
  CGRect bounds_;
  CGFloat scale_;
};
