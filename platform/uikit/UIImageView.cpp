/*
 * Puts a still picture or a timed series of frames into the view's layer. The setters go through
 * refresh, which leaves the layer alone while an animation runs; the timer block works out the
 * frame from the time elapsed. Both end in showFrame, which sets the layer's contents and first
 * redraws pictures with caps or a turned orientation in an image context. shown_ remembers the
 * last picture, so that a new size or content mode can draw it again.
 */
#include "platform/uikit/UIImageView.h"

#include <cmath>

#include "platform/foundation/NSTimer.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CATransaction.h"
#include "platform/uikit/UIGraphics.h"

UIImageView::UIImageView() : UIImageView(CGRectZero) {}

UIImageView::UIImageView(CGRect frame) : UIView(frame) { setUserInteractionEnabled(false); }

UIImageView::UIImageView(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& highlightedImage)
    : UIImageView(image ? CGRect{{0, 0}, image->size()} : CGRectZero) {
  // Stored directly, as a new view is not highlighted and has nothing to refresh. setImage then
  // shows the picture or starts its animation.
  highlightedImage_ = highlightedImage;
  setImage(image);
}

UIImageView::~UIImageView() {
  if (timer_) timer_->invalidate();
}

void UIImageView::setImage(const std::shared_ptr<UIImage>& image) {
  // The same picture again changes nothing on screen (screens set theirs on every update).
  if (image == image_ && !animating_) return;
  image_ = image;
  // An animated picture plays by itself, as on the platform.
  if (image && image->images().size() > 1) {
    // An animation already running needs no restart, because its timer block asks frames() again
    // at each tick.
    if (!animating_) startAnimating();
    return;
  }
  // Does nothing while an animation runs. If the old picture supplied the frames, the next tick
  // finds none, stops, and shows the new picture.
  refresh();
}

void UIImageView::setHighlightedImage(const std::shared_ptr<UIImage>& image) {
  highlightedImage_ = image;
  refresh();
}

void UIImageView::setHighlighted(bool h) {
  highlighted_ = h;
  refresh();
}

// Null entries are dropped. A new list does not start playing by itself, but an empty one stops
// the animation.
void UIImageView::setAnimationImages(const std::vector<std::shared_ptr<UIImage>>& images) {
  animationImages_.clear();
  for (const auto& i : images)
    if (i) animationImages_.push_back(i);
  if (animationImages_.empty()) stopAnimating();
}

// Without a highlighted picture, a highlighted view keeps showing the ordinary one.
void UIImageView::refresh() {
  if (animating_) return;
  showFrame(highlighted_ && highlightedImage_ ? highlightedImage_ : image_);
}

namespace {

// Modes without a case of their own, ScaleToFill among them, stretch the contents to the layer.
CALayerContentsGravity gravityFor(UIViewContentMode mode) {
  switch (mode) {
    case UIViewContentMode::ScaleAspectFit: return kCAGravityResizeAspect;
    case UIViewContentMode::ScaleAspectFill: return kCAGravityResizeAspectFill;
    case UIViewContentMode::Center: return kCAGravityCenter;
    case UIViewContentMode::Top: return kCAGravityTop;
    case UIViewContentMode::Bottom: return kCAGravityBottom;
    case UIViewContentMode::Left: return kCAGravityLeft;
    case UIViewContentMode::Right: return kCAGravityRight;
    case UIViewContentMode::TopLeft: return kCAGravityTopLeft;
    case UIViewContentMode::TopRight: return kCAGravityTopRight;
    case UIViewContentMode::BottomLeft: return kCAGravityBottomLeft;
    case UIViewContentMode::BottomRight: return kCAGravityBottomRight;
    default: return kCAGravityResize;
  }
}

bool hasCaps(const UIImage& image) {
  const UIEdgeInsets c = image.capInsets();
  return c.left > 0 || c.right > 0 || c.top > 0 || c.bottom > 0;
}

}  // namespace

void UIImageView::showFrame(const std::shared_ptr<UIImage>& image) {
  // Remembered even when null, so the geometry setters know that there is nothing to draw again.
  shown_ = image;
  CGImageRef contents;
  if (image && hasCaps(*image) && contentMode() == UIViewContentMode::ScaleToFill) {
    // Stretchable pictures are drawn at the view's size.
    const CGSize size = bounds().size;
    // A view without area gets no contents for now; setFrame or setBounds draws the picture once
    // there is a size.
    if (size.width > 0 && size.height > 0) {
      UIGraphicsBeginImageContextWithOptions(size, false, image->scale());
      image->drawInRect(CGRectMake(0, 0, size.width, size.height));
      // Has to come before the context is ended, since it reads the current one.
      auto drawn = UIGraphicsGetImageFromCurrentImageContext();
      UIGraphicsEndImageContext();
      if (drawn) contents = drawn->CGImage();
    }
  } else if (image && image->imageOrientation() != UIImageOrientation::Up) {
    // Layer contents are the stored bitmap: hand over an upright copy.
    const CGSize size = image->size();
    UIGraphicsBeginImageContextWithOptions(size, false, image->scale());
    image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    auto drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    if (drawn) contents = drawn->CGImage();
  } else if (image) {
    contents = image->CGImage();
  }
  layer()->setContentsGravity(gravityFor(contentMode()));
  layer()->setContents(contents);
}

void UIImageView::setContentMode(UIViewContentMode mode) {
  UIView::setContentMode(mode);
  layer()->setContentsGravity(gravityFor(mode));
  // Caps count only under ScaleToFill, so a new mode may swap the redrawn picture for the stored
  // bitmap or back.
  if (shown_ && hasCaps(*shown_)) showFrame(shown_);
}

void UIImageView::setFrame(CGRect frame) {
  // Read before the base class changes it. Only a new size calls for a redraw, and only with caps:
  // a mere move keeps the contents, and other pictures are scaled by the layer.
  const CGSize old = bounds().size;
  UIView::setFrame(frame);
  if (shown_ && hasCaps(*shown_) && bounds().size != old) showFrame(shown_);
}

void UIImageView::setBounds(CGRect b) {
  const CGSize old = bounds().size;
  UIView::setBounds(b);
  if (shown_ && hasCaps(*shown_) && bounds().size != old) showFrame(shown_);
}

CGSize UIImageView::sizeThatFits(CGSize) const { return image_ ? image_->size() : CGSizeZero; }
// -1 is the platform's value for no intrinsic size.
CGSize UIImageView::intrinsicContentSize() const { return image_ ? image_->size() : CGSize{-1, -1}; }

// An explicit list wins over the frames of an animated picture; a picture with fewer than two
// frames does not count as an animation.
std::vector<std::shared_ptr<UIImage>> UIImageView::frames() const {
  if (!animationImages_.empty()) return animationImages_;
  if (image_ && image_->images().size() > 1) return image_->images();
  return {};
}

// The total time is shared out evenly: 12 frames over 1.2 seconds get 0.1 each. With no total,
// each frame gets a thirtieth of a second.
NSTimeInterval UIImageView::frameDuration() const {
  const auto f = frames();
  if (f.empty()) return 1.0 / 30;
  NSTimeInterval total = animationDuration_;
  if (animationImages_.empty() && image_) total = image_->duration();
  if (total <= 0) total = static_cast<double>(f.size()) / 30.0;
  return total / static_cast<double>(f.size());
}

void UIImageView::startAnimating() {
  const auto f = frames();
  if (f.empty()) return;
  // Starting again replaces the old timer and begins at the first frame.
  if (timer_) timer_->invalidate();
  animating_ = true;
  animationStart_ = Clock::now();
  showFrame(f.front());
  // A token rather than the view's own pointer: this also runs while the
  // view is being made (an animated picture given to the initialiser).
  std::weak_ptr<bool> alive = alive_;
  UIImageView* view = this;
  const NSTimeInterval step = frameDuration();
  timer_ = NSTimer::scheduledTimerWithTimeInterval(step, true, [alive, view, step](NSTimer* timer) {
    // Must come before any use of view, which dangles once the token has expired.
    if (alive.expired()) {
      timer->invalidate();
      return;
    }
    const auto frames = view->frames();
    if (frames.empty()) {
      view->stopAnimating();
      return;
    }
    const auto n = static_cast<int64_t>(frames.size());
    // The clock counts in nanoseconds since 1970: allow for its rounding.
    const auto index = static_cast<int64_t>(std::floor((Clock::now() - view->animationStart_) / step + 1e-3));
    // Four frames repeated twice cover indexes 0 to 7, so 8 ends the animation.
    if (view->animationRepeatCount_ > 0 && index >= n * view->animationRepeatCount_) {
      view->stopAnimating();
      return;
    }
    view->showFrame(frames[static_cast<size_t>(index % n)]);
  });
}

void UIImageView::stopAnimating() {
  // The timer object stays until the next start: this may run inside its block.
  if (timer_) timer_->invalidate();
  if (!animating_) return;
  // Cleared before refresh, which would otherwise return early and leave the last frame on screen.
  animating_ = false;
  refresh();
}
