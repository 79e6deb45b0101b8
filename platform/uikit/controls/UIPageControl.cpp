/*
 * Keeps a page count and a current page in range and shows them as a centred row of small round
 * views. The setters store a value and ask for layout; layoutSubviews then grows or shrinks dots_
 * to match pages_ and recolours each dot. A tap ends in endTrackingWithTouch, which compares the
 * touch with the current dot and goes through setCurrentPage before it sends value-changed.
 */
#include "platform/uikit/controls/UIPageControl.h"

#include <algorithm>

#include "platform/quartz/CALayer.h"

void UIPageControl::setNumberOfPages(int64_t n) {
  pages_ = std::max<int64_t>(0, n);
  // The inner max keeps the upper bound at 0 when there are no pages, as clamp needs low <= high.
  // Going from 5 pages to 3 moves current page 4 to 2.
  current_ = std::clamp<int64_t>(current_, 0, std::max<int64_t>(0, pages_ - 1));
  setNeedsLayout();
}

void UIPageControl::setCurrentPage(int64_t page) {
  current_ = std::clamp<int64_t>(page, 0, std::max<int64_t>(0, pages_ - 1));
  setNeedsLayout();
  if (!weak_from_this().expired()) layoutIfNeeded();
}

void UIPageControl::setHidesForSinglePage(bool on) {
  hidesForSinglePage_ = on;
  setNeedsLayout();
}

void UIPageControl::setPageIndicatorTintColor(const std::shared_ptr<UIColor>& c) {
  if (c) tint_ = c;
  setNeedsLayout();
}

void UIPageControl::setCurrentPageIndicatorTintColor(const std::shared_ptr<UIColor>& c) {
  if (c) currentTint_ = c;
  setNeedsLayout();
}

CGSize UIPageControl::sizeForNumberOfPages(int64_t n) const {
  if (n <= 0) return {0, 37};
  // Gaps lie only between dots: 3 pages take 3 * 7 + 2 * 9 = 39.
  return {kDot * static_cast<CGFloat>(n) + kSpacing * static_cast<CGFloat>(n - 1), 37};
}

void UIPageControl::layoutSubviews() {
  size_t n = static_cast<size_t>(pages_);
  bool hide = hidesForSinglePage_ && pages_ <= 1;
  while (dots_.size() > n) {
    dots_.back()->removeFromSuperview();
    dots_.pop_back();
  }
  while (dots_.size() < n) {
    auto dot = std::make_shared<UIView>();
    dot->setUserInteractionEnabled(false);
    dot->layer()->setCornerRadius(kDot / 2);
    dots_.push_back(dot);
    addSubview(dot);
  }
  CGRect b = bounds();
  CGFloat total = sizeForNumberOfPages(pages_).width;
  CGFloat x = (b.size.width - total) / 2;
  for (size_t i = 0; i < n; ++i) {
    dots_[i]->setHidden(hide);
    dots_[i]->setBackgroundColor(static_cast<int64_t>(i) == current_ ? currentTint_ : tint_);
    dots_[i]->setFrame(CGRectMake(x + (kDot + kSpacing) * static_cast<CGFloat>(i), (b.size.height - kDot) / 2, kDot, kDot));
  }
}

void UIPageControl::endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent*) {
  if (pages_ <= 1) return;
  CGPoint p = touch->locationInView(self());
  if (!CGRectContainsPoint(bounds(), p)) return;
  CGRect b = bounds();
  CGFloat total = sizeForNumberOfPages(pages_).width;
  CGFloat currentX = (b.size.width - total) / 2 + (kDot + kSpacing) * static_cast<CGFloat>(current_) + kDot / 2;
  int64_t next = std::clamp<int64_t>(current_ + (p.x > currentX ? 1 : -1), 0, pages_ - 1);
  if (next == current_) return;
  // An action may release the last outside reference to this control.
  auto keep = self();
  setCurrentPage(next);
  sendActionsForControlEvents(UIControlEventValueChanged);
}
