/*
 * Shows a row of intro pages in a paged scroll view and keeps one index, current_, in step with
 * taps, finger scrolling and changes of size. The constructor builds the views without frames;
 * showInView attaches them, connects the button, the tap and the scroll delegate, and fades the
 * view in. From then on nextPage and the two scroll callbacks move the index and the dots
 * together. Skipping, tapping on the last page and pulling past it end in finish, where finished_
 * lets the fade and the delegate call happen once.
 */
#include "platform/kits/intro/IntroPagesView.h"

#include <algorithm>
#include <cmath>

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIPageControl.h"

IntroPagesView::IntroPagesView(CGRect frame, std::vector<IntroPage> pages) : UIView(frame), pages_(std::move(pages)) {
  setBackgroundColor(UIColor::whiteColor());
  scrollView_ = std::make_shared<UIScrollView>(bounds());
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  // Lets even a single page be pulled sideways, which the swipe past the last page relies on.
  scrollView_->setAlwaysBounceHorizontal(true);
  for (const auto& p : pages_) {
    PageViews v;
    v.page = std::make_shared<UIView>(CGRectZero);
    v.image = std::make_shared<UIImageView>(CGRectZero);
    v.image->setContentMode(UIViewContentModeScaleAspectFit);
    v.image->setImage(UIImage::imageNamed(p.imageName));
    v.title = std::make_shared<UILabel>(CGRectZero);
    v.title->setTextAlignment(NSTextAlignmentCenter);
    v.title->setFont(UIFont::boldSystemFontOfSize(22));
    v.title->setText(p.title);
    v.desc = std::make_shared<UILabel>(CGRectZero);
    v.desc->setTextAlignment(NSTextAlignmentCenter);
    v.desc->setNumberOfLines(0);
    v.desc->setFont(UIFont::systemFontOfSize(15));
    v.desc->setTextColor(UIColor::grayColor());
    v.desc->setText(p.desc);
    v.page->addSubview(v.image);
    v.page->addSubview(v.title);
    v.page->addSubview(v.desc);
    scrollView_->addSubview(v.page);
    // pageViews_ keeps the order of pages_, so an index means the same page in both.
    pageViews_.push_back(std::move(v));
  }
  pageControl_ = std::make_shared<UIPageControl>();
  pageControl_->setNumberOfPages(static_cast<int64_t>(pages_.size()));
  pageControl_->setUserInteractionEnabled(false);
  pageControl_->setPageIndicatorTintColor(UIColor::colorWithWhite(0.8, 1));
  skipButton_ = UIButton::buttonWithType(UIButtonType::System);
  skipButton_->setTitle("Skip", UIControlStateNormal);
  skipButton_->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  skipButton_->layer()->setCornerRadius(15);
  skipButton_->layer()->setBorderWidth(1);
  applyTint();
  setNeedsLayout();
}

void IntroPagesView::setTitleColor(const std::shared_ptr<UIColor>& color) {
  for (auto& v : pageViews_) v.title->setTextColor(color);
}

void IntroPagesView::setDescColor(const std::shared_ptr<UIColor>& color) {
  for (auto& v : pageViews_) v.desc->setTextColor(color);
}

// The base class takes the colour first, because applyTint reads it back through tintColor().
void IntroPagesView::setTintColor(const std::shared_ptr<UIColor>& color) {
  UIView::setTintColor(color);
  applyTint();
}

void IntroPagesView::applyTint() {
  auto tint = tintColor();
  if (pageControl_) pageControl_->setCurrentPageIndicatorTintColor(tint);
  if (skipButton_) {
    skipButton_->setTintColor(tint);
    // A layer's border colour is a fixed CGColor that does not follow the view's tint, so it is
    // set again on each change.
    skipButton_->layer()->setBorderColor(tint->CGColor());
  }
}

void IntroPagesView::layoutSubviews() {
  const CGRect b = bounds();
  const CGFloat w = b.size.width, h = b.size.height;
  scrollView_->setFrame(b);
  scrollView_->setContentSize({w * static_cast<CGFloat>(pages_.size()), h});
  for (size_t i = 0; i < pageViews_.size(); ++i) {
    auto& v = pageViews_[i];
    v.page->setFrame(CGRectMake(w * static_cast<CGFloat>(i), 0, w, h));
    v.image->setFrame(CGRectMake(w * 0.1, h * 0.12, w * 0.8, h * 0.5));
    v.title->setFrame(CGRectMake(20, h * 0.66, w - 40, 30));
    v.desc->setFrame(CGRectMake(30, h * 0.66 + 40, w - 60, 60));
  }
  pageControl_->setFrame(CGRectMake(0, h - 60, w, 37));
  const CGSize skip = skipButton_->sizeThatFits({0, 0});
  // The title gets 12 points on either side but the button is at least 64 wide: a title 30 wide
  // gives 64, one 50 wide gives 74.
  const CGFloat sw = std::max<CGFloat>(64, skip.width + 24);
  skipButton_->setFrame(CGRectMake(w - sw - 16, 28, sw, 30));
  // Keep the page in view across a change of size.
  if (w != laidOutWidth_) scrollView_->setContentOffset({w * static_cast<CGFloat>(current_), 0});
  // Starting at -1 makes the first layout count as a change; later passes at the same width leave
  // the offset alone, so they do not disturb a drag or a slide.
  laidOutWidth_ = w;
}

void IntroPagesView::showInView(const std::shared_ptr<UIView>& view, NSTimeInterval duration) {
  // The button's superview marks a view already shown. The button stays attached after the
  // fade-out, so an instance can be shown just once.
  if (!view || skipButton_->superview()) return;
  addSubview(scrollView_);
  addSubview(pageControl_);
  addSubview(skipButton_);
  // The handlers hold the view weakly, since the view itself owns the button and the recognizer
  // that keep them.
  std::weak_ptr<UIView> weak = self();
  skipButton_->addTarget(
      this,
      [weak](UIControl*) {
        if (auto me = std::static_pointer_cast<IntroPagesView>(weak.lock())) me->skipIntroduction();
      },
      UIControlEventTouchUpInside);
  auto tap = std::make_shared<UITapGestureRecognizer>();
  tap->addTarget(this, [weak](UIGestureRecognizer*) {
    if (auto me = std::static_pointer_cast<IntroPagesView>(weak.lock())) me->nextPage();
  });
  addGestureRecognizer(tap);
  // Aliasing pointer: the scroll view holds its delegate weakly.
  scrollView_->setDelegate(std::shared_ptr<UIScrollViewDelegate>(self(), static_cast<UIScrollViewDelegate*>(this)));
  current_ = 0;
  pageControl_->setCurrentPage(0);
  // Places the pages before the fade starts, so that only the alpha is animated.
  layoutIfNeeded();
  setAlpha(0);
  view->addSubview(self());
  UIView::animateWithDuration(duration, [weak] {
    if (auto me = weak.lock()) me->setAlpha(1);
  });
  // With no pages there is nothing to turn, so the view ends at once and the delegate still hears
  // of it after the fade.
  if (pages_.empty()) finish();
}

void IntroPagesView::nextPage() {
  if (finished_) return;
  // Adding to the index instead of subtracting from the size keeps an empty list from wrapping
  // around. With 3 pages, index 1 moves to 2, and index 2 finishes.
  if (current_ + 1 >= pages_.size()) {
    finish();
    return;
  }
  // The index moves before the slide has ended, so a quick second tap counts from the page being
  // slid to.
  ++current_;
  pageControl_->setCurrentPage(static_cast<int64_t>(current_));
  scrollView_->setContentOffset({bounds().size.width * static_cast<CGFloat>(current_), 0}, true);
}

void IntroPagesView::skipIntroduction() { finish(); }

void IntroPagesView::scrollViewDidScroll(UIScrollView* scrollView) {
  const CGFloat w = bounds().size.width;
  // Offsets from the slide in nextPage are ignored here; they would set the index back to the page
  // being left. The width check also avoids a division by zero.
  if (w <= 0 || pages_.empty() || !(scrollView->isDragging() || scrollView->isDecelerating())) return;
  // The dot follows the page that fills most of the screen.
  const double page = std::round(scrollView->contentOffset().x / w);
  current_ = static_cast<size_t>(std::clamp(page, 0.0, static_cast<double>(pages_.size() - 1)));
  pageControl_->setCurrentPage(static_cast<int64_t>(current_));
}

// Settles the index on the page where the scroll will come to rest. The test for the end uses the
// offset at release instead: with 3 pages 320 wide the last starts at 640, so letting go beyond
// 670 finishes.
void IntroPagesView::scrollViewWillEndDragging(UIScrollView* scrollView, CGPoint, CGPoint* targetContentOffset) {
  const CGFloat w = bounds().size.width;
  if (w <= 0 || pages_.empty()) return;
  // Pulled on past the last page: the pages are done.
  const CGFloat last = w * static_cast<CGFloat>(pages_.size() - 1);
  if (scrollView->contentOffset().x > last + kSwipeOffDistance) {
    finish();
    return;
  }
  if (targetContentOffset) {
    const double page = std::round(targetContentOffset->x / w);
    current_ = static_cast<size_t>(std::clamp(page, 0.0, static_cast<double>(pages_.size() - 1)));
    pageControl_->setCurrentPage(static_cast<int64_t>(current_));
  }
}

void IntroPagesView::finish() {
  if (finished_) return;
  // Set before the fade, so taps or swipes during it cannot start a second one; isFinished() is
  // thus true before the delegate is told.
  finished_ = true;
  auto me = std::static_pointer_cast<IntroPagesView>(self());  // kept until the fade ends
  UIView::animateWithDuration(
      kFadeDuration, [me] { me->setAlpha(0); },
      [me](bool) {
        me->removeFromSuperview();
        if (auto d = me->delegate.lock()) d->introDidFinish(me.get());
      });
}
