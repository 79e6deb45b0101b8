/*
 * Declares the spinner view and its styles. The style gives the default colour and the natural
 * size, while animating_, step_ and timer_ carry the motion, which continues until stopAnimating
 * or destruction.
 */
#pragma once

#include "platform/uikit/UIView.h"

class NSTimer;

enum class UIActivityIndicatorViewStyle : int64_t { WhiteLarge = 0, White = 1, Gray = 2 };
inline constexpr UIActivityIndicatorViewStyle UIActivityIndicatorViewStyleWhiteLarge =
    UIActivityIndicatorViewStyle::WhiteLarge;
inline constexpr UIActivityIndicatorViewStyle UIActivityIndicatorViewStyleWhite = UIActivityIndicatorViewStyle::White;
inline constexpr UIActivityIndicatorViewStyle UIActivityIndicatorViewStyleGray = UIActivityIndicatorViewStyle::Gray;

// A spinner: twelve spokes, one lit more brightly, turning on the clock while
// animating. Hidden when stopped unless hidesWhenStopped is off.
class UIActivityIndicatorView : public UIView {
 public:
  explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::White);
  explicit UIActivityIndicatorView(CGRect frame);
  ~UIActivityIndicatorView() override;

  UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  // Also resets the colour, so a custom one must be set after the style. The frame stays as it is.
  void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
  std::shared_ptr<UIColor> color() const { return color_; }
  void setColor(const std::shared_ptr<UIColor>& color);
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool on);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // The lit spoke (0..11), for drawing and tests.
  int64_t step() const { return step_; }

  void drawRect(CGRect rect) override;
  // Ignores the size offered and answers from the style: 37 a side for WhiteLarge, 20 for the
  // others.
  CGSize sizeThatFits(CGSize size) const override;

 private:
  UIActivityIndicatorViewStyle style_;
  std::shared_ptr<UIColor> color_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
  // Kept across a stop, so the next start goes on from the same spoke.
  int64_t step_ = 0;
  // Set only while animating.
  std::shared_ptr<NSTimer> timer_;
};
