/*
 * Holds the state of a view that shows a still picture or steps through frames on a timer. While
 * animating_ is set, the frames take the place of image_ and highlightedImage_ on screen. The
 * geometry setters are overridden because a picture with caps is drawn for one exact size and must
 * be drawn again for another.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

// A declaration is enough here, since the header only holds a shared_ptr to it.
class NSTimer;

// Shows a picture (placed by contentMode) or plays a sequence of them.
class UIImageView : public UIView {
 public:
  UIImageView();
  explicit UIImageView(CGRect frame);
  // Sized to the picture.
  explicit UIImageView(const std::shared_ptr<UIImage>& image,
                       const std::shared_ptr<UIImage>& highlightedImage = nullptr);
  ~UIImageView() override;

  std::shared_ptr<UIImage> image() const { return image_; }
  void setImage(const std::shared_ptr<UIImage>& image);
  std::shared_ptr<UIImage> highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(const std::shared_ptr<UIImage>& image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);

  const std::vector<std::shared_ptr<UIImage>>& animationImages() const { return animationImages_; }
  void setAnimationImages(const std::vector<std::shared_ptr<UIImage>>& images);
  // 0: one thirtieth of a second per picture.
  NSTimeInterval animationDuration() const { return animationDuration_; }
  // Negative, infinite and NaN values become 0. A running animation keeps its step; the new
  // duration counts from the next start.
  void setAnimationDuration(NSTimeInterval d) { animationDuration_ = d > 0 && std::isfinite(d) ? d : 0; }
  // 0: forever.
  int64_t animationRepeatCount() const { return animationRepeatCount_; }
  // Read at each tick, so a change also affects a running animation.
  void setAnimationRepeatCount(int64_t n) { animationRepeatCount_ = n < 0 ? 0 : n; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  void setContentMode(UIViewContentMode mode) override;
  void setFrame(CGRect frame) override;
  void setBounds(CGRect bounds) override;
  CGSize sizeThatFits(CGSize size) const override;
  CGSize intrinsicContentSize() const override;

 private:
  void showFrame(const std::shared_ptr<UIImage>& image);
  void refresh();
  std::vector<std::shared_ptr<UIImage>> frames() const;
  NSTimeInterval frameDuration() const;

  std::shared_ptr<UIImage> image_;
  std::shared_ptr<UIImage> highlightedImage_;
  // The picture last given to showFrame: a single frame during an animation, and null when nothing
  // is shown.
  std::shared_ptr<UIImage> shown_;
  // Holds no null entries; setAnimationImages filters them out.
  std::vector<std::shared_ptr<UIImage>> animationImages_;
  NSTimeInterval animationDuration_ = 0;
  int64_t animationRepeatCount_ = 0;
  bool highlighted_ = false;
  bool animating_ = false;
  NSTimeInterval animationStart_ = 0;
  std::shared_ptr<NSTimer> timer_;
  // The timer block keeps only a weak_ptr to this, so it expires with the view and tells a late
  // tick not to touch it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
