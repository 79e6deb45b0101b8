/*
 * Paints a bar in two layers: the track over the whole bounds, then the progress over filledRect.
 * Each layer is an image if one is set and a flat colour otherwise. The setters store their value
 * and ask for a redraw, and drawRect reads it all back.
 */
#include "platform/uikit/controls/UIProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIBezierPath.h"

UIProgressView::UIProgressView(UIProgressViewStyle style) : UIView(CGRectMake(0, 0, 150, 2)), style_(style) {
  setBackgroundColor(UIColor::clearColor());
}

UIProgressView::UIProgressView(CGRect frame) : UIProgressView() { setFrame(frame); }

void UIProgressView::setProgress(float progress, bool) {
  // clamp would let NaN through, as every comparison with it is false.
  if (std::isnan(progress)) progress = 0;
  progress_ = std::clamp(progress, 0.0f, 1.0f);
  setNeedsDisplay();
}

void UIProgressView::setProgressTintColor(const std::shared_ptr<UIColor>& c) {
  // Null keeps the old colour, since drawRect uses it without a check.
  if (c) progressTint_ = c;
  setNeedsDisplay();
}

void UIProgressView::setTrackTintColor(const std::shared_ptr<UIColor>& c) {
  if (c) trackTint_ = c;
  setNeedsDisplay();
}

void UIProgressView::setProgressImage(const std::shared_ptr<UIImage>& image) {
  progressImage_ = image;
  setNeedsDisplay();
}

void UIProgressView::setTrackImage(const std::shared_ptr<UIImage>& image) {
  trackImage_ = image;
  setNeedsDisplay();
}

CGSize UIProgressView::sizeThatFits(CGSize size) const { return {size.width > 0 ? size.width : 150, 2}; }

CGRect UIProgressView::filledRect() const {
  CGRect b = bounds();
  // Progress 0.25 on a 150 wide bar fills 37.5.
  return CGRectMake(0, 0, b.size.width * progress_, b.size.height);
}

void UIProgressView::drawRect(CGRect) {
  CGRect b = bounds();
  if (trackImage_) {
    trackImage_->drawInRect(b);
  } else {
    trackTint_->setFill();
    UIBezierPath::bezierPathWithRect(b)->fill();
  }
  if (progressImage_) {
    progressImage_->drawInRect(filledRect());
  } else {
    progressTint_->setFill();
    UIBezierPath::bezierPathWithRect(filledRect())->fill();
  }
}
