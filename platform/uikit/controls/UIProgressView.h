/*
 * Declares a view whose whole look follows from a progress value, two colours and two optional
 * images. Values go in through the setters and come out in drawRect, with filledRect turning the
 * progress into a width.
 */
#pragma once

#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

enum class UIProgressViewStyle : int64_t { Default = 0, Bar = 1 };
inline constexpr UIProgressViewStyle UIProgressViewStyleDefault = UIProgressViewStyle::Default;
inline constexpr UIProgressViewStyle UIProgressViewStyleBar = UIProgressViewStyle::Bar;

// A thin bar filled from the left to the progress (0 to 1).
class UIProgressView : public UIView {
 public:
  // The default argument makes this the default constructor too, which the frame constructor
  // delegates to before it sets its own frame.
  explicit UIProgressView(UIProgressViewStyle style = UIProgressViewStyle::Default);
  explicit UIProgressView(CGRect frame);

  UIProgressViewStyle progressViewStyle() const { return style_; }
  void setProgressViewStyle(UIProgressViewStyle style) { style_ = style; }
  float progress() const { return progress_; }
  // Forwards to the two-argument form, so clamping and the redraw request live in one place.
  void setProgress(float progress) { setProgress(progress, false); }
  void setProgress(float progress, bool animated);
  std::shared_ptr<UIColor> progressTintColor() const { return progressTint_; }
  void setProgressTintColor(const std::shared_ptr<UIColor>& c);
  std::shared_ptr<UIColor> trackTintColor() const { return trackTint_; }
  void setTrackTintColor(const std::shared_ptr<UIColor>& c);
  std::shared_ptr<UIImage> progressImage() const { return progressImage_; }
  void setProgressImage(const std::shared_ptr<UIImage>& image);
  std::shared_ptr<UIImage> trackImage() const { return trackImage_; }
  void setTrackImage(const std::shared_ptr<UIImage>& image);

  // The filled part, in own coordinates.
  CGRect filledRect() const;
  void drawRect(CGRect rect) override;
  CGSize sizeThatFits(CGSize size) const override;

 private:
  UIProgressViewStyle style_;
  // Stays within 0 to 1; setProgress turns NaN into 0.
  float progress_ = 0;
  // The setters ignore null, so both colours keep a usable value.
  std::shared_ptr<UIColor> progressTint_ = UIColor::colorWithRed(0, 0.48, 1, 1);
  std::shared_ptr<UIColor> trackTint_ = UIColor::colorWithWhite(0.72, 1);
  // Null means the flat colour is painted instead.
  std::shared_ptr<UIImage> progressImage_;
  std::shared_ptr<UIImage> trackImage_;
};
