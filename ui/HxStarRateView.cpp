/*
 * Shows a rating by stacking a row of filled stars on an equal row of empty ones and narrowing the
 * front row's frame. A tap becomes a number of stars, then a fraction handed to setScorePercent,
 * which stores it, tells the delegate and asks for layout. layoutSubviews alone turns the stored
 * score into a width, at once or animated.
 */
#include "ui/HxStarRateView.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

HxStarRateView::HxStarRateView(CGRect frame, int64_t numberOfStars)
    : UIView(frame), numberOfStars_(numberOfStars < 0 ? 0 : numberOfStars) {}

std::shared_ptr<HxStarRateView> HxStarRateView::initWithFrame(CGRect frame, int64_t numberOfStars) {
  // The view must be owned by a shared_ptr before buildDataAndUI runs, because that takes a weak
  // pointer to it for the tap handler.
  auto view = std::make_shared<HxStarRateView>(frame, numberOfStars);
  view->buildDataAndUI();
  return view;
}

void HxStarRateView::buildDataAndUI() {
  foregroundStarView_ = createStarViewWithImage("star_rate_fill");
  backgroundStarView_ = createStarViewWithImage("star_rate_empty");
  addSubview(backgroundStarView_);
  addSubview(foregroundStarView_);
  std::weak_ptr<UIView> weak = self();
  addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* tap) {
    if (auto me = std::static_pointer_cast<HxStarRateView>(weak.lock())) me->userTapRateView(tap);
  }));
  setNeedsLayout();
}

std::shared_ptr<UIView> HxStarRateView::createStarViewWithImage(const std::string& imageName) {
  const CGSize size = bounds().size;
  auto row = std::make_shared<UIView>(CGRectMake(0, 0, size.width, size.height));
  // Without clipping, the narrowed front row would still draw all its stars past its edge.
  row->setClipsToBounds(true);
  row->setBackgroundColor(nullptr);
  if (numberOfStars_ <= 0) return row;
  const CGFloat w = size.width / static_cast<CGFloat>(numberOfStars_);
  auto image = UIImage::imageNamed(imageName);
  for (int64_t i = 0; i < numberOfStars_; ++i) {
    auto star = std::make_shared<UIImageView>(image);
    star->setFrame(CGRectMake(static_cast<CGFloat>(i) * w, 0, w, size.height));
    star->setContentMode(UIViewContentMode::ScaleAspectFit);
    row->addSubview(star);
  }
  return row;
}

void HxStarRateView::userTapRateView(UIGestureRecognizer* tap) {
  if (!isCanSelected_ || !tap || numberOfStars_ <= 0) return;
  const CGFloat width = bounds().size.width;
  if (!(width > 0)) return;
  const CGFloat x = tap->locationInView(self()).x;
  // With 5 stars on a width of 100, a tap at x 50 gives 2.5 stars: rounded up to 3 it scores 0.6,
  // with incomplete stars allowed 0.5.
  float stars = static_cast<float>(x / (width / static_cast<CGFloat>(numberOfStars_)));
  if (!allowIncompleteStar_) stars = std::ceil(stars);
  setScorePercent(static_cast<double>(stars) / static_cast<double>(numberOfStars_));
}

void HxStarRateView::setScorePercent(double scorePercent) {
  // NaN is tested before the clamp, since std::clamp hands it back unchanged.
  const double clamped = std::isnan(scorePercent) ? 0 : std::clamp(scorePercent, 0.0, 1.0);
  if (clamped == scorePercent_) return;
  scorePercent_ = clamped;
  if (auto d = delegate()) d->starRateView(this, scorePercent_);
  setNeedsLayout();
}

void HxStarRateView::layoutSubviews() {
  UIView::layoutSubviews();
  if (!foregroundStarView_) return;
  const CGSize size = bounds().size;
  const CGRect frame = CGRectMake(0, 0, size.width * scorePercent_, size.height);
  auto front = foregroundStarView_;
  if (hasAnimation_) {
    UIView::animateWithDuration(kAnimationDuration, [front, frame] { front->setFrame(frame); });
  } else {
    front->setFrame(frame);
  }
}
