/*
 * Switches a screen-sized overlay between a progress mark and a failure text. showLoading and
 * showFailure each take the other's view off before adding their own, and both views are made once
 * and then reused. setProgress clamps the value and takes the mark away when it reaches 1.
 */
#include "ui/KzPhotoLoadingView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "ui/KzPhotoProgressView.h"

namespace {
constexpr CGFloat kProgressSide = 40;
}

KzPhotoLoadingView::KzPhotoLoadingView() : UIView(UIScreen::mainScreen()->bounds()) {
  setBackgroundColor(UIColor::clearColor());
  setUserInteractionEnabled(false);
}

void KzPhotoLoadingView::setFrame(CGRect) { UIView::setFrame(UIScreen::mainScreen()->bounds()); }

void KzPhotoLoadingView::showLoading() {
  if (failureLabel_) failureLabel_->removeFromSuperview();
  if (!progressView_) {
    progressView_ = std::make_shared<KzPhotoProgressView>(CGRectMake(0, 0, kProgressSide, kProgressSide));
  }
  const CGSize size = bounds().size;
  // The reused mark may still hold the value of an earlier load.
  progressView_->setProgress(0);
  progressView_->setCenter({size.width / 2, size.height / 2});
  progress_ = 0;
  addSubview(progressView_);
}

void KzPhotoLoadingView::showFailure() {
  if (progressView_) progressView_->removeFromSuperview();
  if (!failureLabel_) {
    failureLabel_ = std::make_shared<UILabel>(CGRectZero);
    failureLabel_->setTextColor(UIColor::whiteColor());
    failureLabel_->setFont(UIFont::systemFontOfSize(15));
    failureLabel_->setTextAlignment(NSTextAlignmentCenter);
    failureLabel_->setNumberOfLines(0);
    failureLabel_->setBackgroundColor(UIColor::colorWithWhite(0.15, 0.85));
    failureLabel_->layer()->setCornerRadius(6);
    failureLabel_->setClipsToBounds(true);
  }
  failureLabel_->setText(NSLocalizedString("s_photo_load_failed"));
  const CGSize size = bounds().size;
  // Leaves 20 points at each side on narrow screens and stops at 240: a width of 320 gives 240,
  // one of 260 gives 220.
  const CGFloat width = std::min<CGFloat>(size.width - 40, 240);
  failureLabel_->setFrame(CGRectMake((size.width - width) / 2, size.height / 2 - 22, width, 44));
  addSubview(failureLabel_);
}

void KzPhotoLoadingView::setProgress(float progress) {
  // NaN and infinity count as 0, so neither can end the progress early.
  progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
  if (!progressView_) return;
  progressView_->setProgress(progress_);
  if (progress_ >= 1) progressView_->removeFromSuperview();
}
