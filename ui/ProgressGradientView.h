#pragma once

#include <array>
#include <memory>

#include "platform/quartz/CGColor.h"
#include "platform/uikit/UIView.h"

class CAGradientLayer;
class CAShapeLayer;
class NSTimer;

// A progress bar filled with a colour ramp. The ramp is the view layer's
// first sublayer; a shape mask shows the part of it the progress covers. The
// ramp's three stops follow the leading edge, so the second colour lights the
// end of the fill. An animated change moves the fill over kAnimationDuration.
class ProgressGradientView : public UIView {
 public:
  static std::shared_ptr<ProgressGradientView> initWithFrame(CGRect frame);
  explicit ProgressGradientView(CGRect frame);
  ~ProgressGradientView() override;

  static constexpr double kAnimationDuration = 0.3;
  static constexpr int kAnimationSteps = 18;

  // Progress is held to 0..1 (anything else, NaN included, lands on the
  // nearest end).
  void setProgress(float progress, bool animated);
  void setProgress(float progress, bool animated, CGColor colorRed, CGColor colorGreen);
  // Always animated.
  void setProgress(float progress, CGColor colorRed, CGColor colorGreen);
  // Stops at x - 0.2, x and x + 0.2, each within 0..1 and in order; set
  // without an implicit animation.
  void setGradientLocations(double x);

  // The progress asked for last, and the one the fill shows now.
  float progress() const { return progress_; }
  float shownProgress() const { return shown_; }
  const std::array<double, 3>& gradientLocations() const { return gradientLocations_; }
  std::shared_ptr<CAGradientLayer> gradientLayer() const { return gradient; }
  bool isAnimating() const { return animationTimer != nullptr; }

  void drawRect(CGRect rect) override;
  void layoutSubviews() override;

 private:
  void showProgress(float value);
  void stopAnimation();

  std::shared_ptr<CAGradientLayer> gradient;
  std::shared_ptr<CAShapeLayer> mask;
  std::shared_ptr<NSTimer> animationTimer;
  int animationTimerCount = 0;
  std::array<double, 3> gradientLocations_{0, 0, 0.2};
  CGRect innerRect{};
  float progress_ = 0;
  float shown_ = 0;
  float animationFrom_ = 0;
};
