#pragma once

#include <memory>

#include "platform/quartz/CGColor.h"
#include "platform/uikit/UIView.h"

class NSTimer;

// A ring that fills clockwise from the top as progress goes from 0 to 1,
// over a track of its own colour. An animated change fills over 0.25 s.
class CircularProgressView : public UIView {
 public:
  explicit CircularProgressView(CGRect frame);
  ~CircularProgressView() override;

  static constexpr double kAnimationDuration = 0.25;

  double progress() const { return progress_; }
  // Held to 0..1; NaN counts as 0.
  void setProgress(double progress, bool animated = false);
  // The fill drawn now (moves towards progress while animating).
  double shownProgress() const { return shown_; }

  CGColor trackTintColor() const { return track_; }
  void setTrackTintColor(CGColor c) {
    track_ = c;
    setNeedsDisplay();
  }
  CGColor progressTintColor() const { return tint_; }
  void setProgressTintColor(CGColor c) {
    tint_ = c;
    setNeedsDisplay();
  }
  // Ring width as a share of the radius.
  double thicknessRatio() const { return thickness_; }
  void setThicknessRatio(double r) {
    thickness_ = r;
    setNeedsDisplay();
  }

  void drawRect(CGRect rect) override;

 private:
  void stopAnimation();

  double progress_ = 0;
  double shown_ = 0;
  double from_ = 0;
  int ticks_ = 0;
  std::shared_ptr<NSTimer> timer_;
  CGColor track_{0.9, 0.9, 0.9, 1};
  CGColor tint_{0, 120 / 255.0, 151 / 255.0, 1};
  double thickness_ = 0.18;
};
