/*
 * Lays out one image per page in a horizontally paging scroll view with a page control beneath it.
 * The two are kept in step both ways: scrolling sets the current dot, and a change of the page
 * control scrolls to that page. Creation must go through initWithFrame(), because build() needs a
 * shared pointer to the view already in place.
 */
#include "vehicle/screens/ZVTessarNewHandsLastStepView.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/controls/UIPageControl.h"
#include "vehicle/screens/ZVTutorialViews.h"

namespace {
constexpr CGFloat kPageControlHeight = 24;
}

// Works in two stages because shared_from_this() cannot be used inside the constructor; build()
// relies on it for the delegate and the page control's action.
std::shared_ptr<ZVTessarNewHandsLastStepView> ZVTessarNewHandsLastStepView::initWithFrame(
    CGRect frame, const std::vector<std::string>& images) {
  auto view = std::make_shared<ZVTessarNewHandsLastStepView>(frame, images);
  view->build();
  return view;
}

ZVTessarNewHandsLastStepView::ZVTessarNewHandsLastStepView(CGRect frame, std::vector<std::string> images)
    : UIView(frame), images_(std::move(images)) {}

void ZVTessarNewHandsLastStepView::build() {
  const CGRect b = bounds();
  setBackgroundColor(UIColor::whiteColor());
  // The page control takes the bottom 24 points, so a view 300 high leaves 276 for the pictures.
  // The lower bound of 0 avoids a negative height in a smaller frame.
  scrollView_ = std::make_shared<UIScrollView>(
      CGRectMake(0, 0, b.size.width, std::max<CGFloat>(0, b.size.height - kPageControlHeight)));
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  // Three images at a width of 320 make a content width of 960.
  scrollView_->setContentSize(
      CGSizeMake(scrollView_->bounds().size.width * static_cast<CGFloat>(images_.size()), scrollView_->bounds().size.height));
  scrollView_->setDelegate(std::static_pointer_cast<ZVTessarNewHandsLastStepView>(shared_from_this()));
  addSubview(scrollView_);

  pageControl_ = std::make_shared<UIPageControl>(
      CGRectMake(0, b.size.height - kPageControlHeight, b.size.width, kPageControlHeight));
  pageControl_->setNumberOfPages(static_cast<int64_t>(images_.size()));
  pageControl_->setCurrentPage(0);
  pageControl_->setPageIndicatorTintColor(UIColor::colorWithWhite(0.8, 1));
  pageControl_->setCurrentPageIndicatorTintColor(zv::tutorial::tealColor());
  // The view owns the page control, so a strong pointer in its action would form a cycle.
  std::weak_ptr<ZVTessarNewHandsLastStepView> weak = std::static_pointer_cast<ZVTessarNewHandsLastStepView>(shared_from_this());
  pageControl_->addTarget(
      this,
      [weak](UIControl* control) {
        if (auto me = weak.lock()) me->changePage(static_cast<UIPageControl*>(control));
      },
      UIControlEventValueChanged);
  addSubview(pageControl_);
  createPages(images_);
}

void ZVTessarNewHandsLastStepView::createPages(const std::vector<std::string>& images) {
  const CGRect b = scrollView_->bounds();
  for (const auto& name : images) {
    auto page = std::make_shared<UIImageView>(b);
    page->setImage(UIImage::imageNamed(name));
    page->setContentMode(UIViewContentMode::ScaleAspectFit);
    // A repeated name lands where the name first appears.
    const auto at = std::find(images_.begin(), images_.end(), name);
    loadScrollViewWithPage(page, static_cast<size_t>(at - images_.begin()));
  }
}

// Pages stand side by side: with a width of 320, index 2 starts at x = 640.
void ZVTessarNewHandsLastStepView::loadScrollViewWithPage(const std::shared_ptr<UIView>& page, size_t index) {
  const CGRect b = scrollView_->bounds();
  page->setFrame(CGRectMake(static_cast<CGFloat>(index) * b.size.width, 0, b.size.width, b.size.height));
  scrollView_->addSubview(page);
}

// The page changes at the halfway point. For w = 320, x = 159 gives floor(-1/320) + 1 = 0, while x
// = 160 gives 0 + 1 = 1. The result is not limited to existing pages: x = -200 gives -1. The
// negated comparison also turns away a NaN width.
std::optional<int64_t> ZVTessarNewHandsLastStepView::pageAtOffset(double x, double w) {
  if (!(w > 0) || !std::isfinite(x)) return std::nullopt;
  return static_cast<int64_t>(std::floor((x - w / 2) / w)) + 1;
}

void ZVTessarNewHandsLastStepView::scrollViewDidScroll(UIScrollView* scrollView) {
  if (!scrollView) return;
  if (auto page = pageAtOffset(scrollView->contentOffset().x, scrollView->frame().size.width)) {
    pageControl_->setCurrentPage(*page);
  }
}

// The animated scroll reports back through scrollViewDidScroll(), which sets the current page; in
// UIKit that assignment sends no value-changed event, so the two do not chase each other.
void ZVTessarNewHandsLastStepView::changePage(UIPageControl* control) {
  if (!control) return;
  const CGRect f = scrollView_->frame();
  scrollView_->scrollRectToVisible(
      CGRectMake(f.size.width * static_cast<CGFloat>(control->currentPage()), 0, f.size.width, f.size.height), true);
}
