/*
 * Tiles a row of equally wide pages, holding views just for the range that the bounds touch.
 * Scrolling calls tilePages, which moves pages outside the range into a recycled set, then fills
 * the gaps from that set or with new pages. configurePage gives a page its index, frame and data,
 * asking the data source afresh. A page's index is what ties it to its place, so lookups and
 * layout go by it. Create the scroller through initWithFrame, which makes it its own delegate and
 * lays out the first pages.
 */
#include "ui/ZVScrollView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"

void ZVScrollPage::clearData() { setImage(nullptr); }

void ZVScrollPage::updateData(unsigned, const std::any& data) {
  // The pointer form of any_cast gives null instead of throwing, so empty data or data of another
  // type clears the picture.
  const auto* image = std::any_cast<std::shared_ptr<UIImage>>(&data);
  setImage(image ? *image : nullptr);
}

std::shared_ptr<ZVScrollView> ZVScrollView::initWithFrame(CGRect frame, unsigned count) {
  auto scroller = std::make_shared<ZVScrollView>(frame, count);
  // Shares ownership with scroller but points at its delegate base. This needs an existing
  // shared_ptr, so it can't be done in the constructor.
  scroller->setDelegate(std::shared_ptr<UIScrollViewDelegate>(scroller, static_cast<UIScrollViewDelegate*>(scroller.get())));
  scroller->updateLayout();
  return scroller;
}

ZVScrollView::ZVScrollView(CGRect frame, unsigned count) : UIScrollView(frame), pageSize_(frame.size), pageCount_(count) {
  setPagingEnabled(true);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
}

ZVScrollView::~ZVScrollView() { removeRotation(); }

void ZVScrollView::setDelegateEx(const std::shared_ptr<ZVScrolViewDataDelegate>& delegate) {
  delegateEx_ = delegate;
  for (const auto& page : visiblePages_) configurePage(page, page->getPageIndex());
}

void ZVScrollView::registerRotation(std::function<void(ZVScrollView&)> handler) {
  // Dropping an earlier registration first keeps the begin and end calls paired and leaves one
  // observer at a time.
  removeRotation();
  auto device = UIDevice::currentDevice();
  device->beginGeneratingDeviceOrientationNotifications();
  observingRotation_ = true;
  // The stored block holds the scroller weakly, so registering doesn't keep it alive; once it has
  // gone, lock gives null and the handler is skipped.
  std::weak_ptr<UIView> weak = self();
  NSNotificationCenter::defaultCenter()->addObserver(
      this, UIDeviceOrientationDidChangeNotification, [weak, handler = std::move(handler)](const NSNotification&) {
        auto me = std::static_pointer_cast<ZVScrollView>(weak.lock());
        if (me && handler) handler(*me);
      });
}

void ZVScrollView::removeRotation() {
  // Makes repeated calls harmless, including the destructor's when nothing was registered.
  if (!observingRotation_) return;
  observingRotation_ = false;
  NSNotificationCenter::defaultCenter()->removeObserver(this, UIDeviceOrientationDidChangeNotification);
  UIDevice::currentDevice()->endGeneratingDeviceOrientationNotifications();
}

void ZVScrollView::removeAllSubviews(const std::shared_ptr<UIView>& view) {
  if (!view) return;
  // Gathered first so that removal doesn't change the list being walked. Pages are image views
  // too, which is how removeAllPage takes them off.
  std::vector<std::shared_ptr<UIView>> pictures;
  for (const auto& sub : view->subviews()) {
    if (std::dynamic_pointer_cast<UIImageView>(sub)) pictures.push_back(sub);
  }
  for (const auto& p : pictures) p->removeFromSuperview();
}

void ZVScrollView::removeAllPage() {
  visiblePages_.clear();
  recycledPages_.clear();
  removeAllSubviews(self());
}

CGRect ZVScrollView::frameForPage(unsigned index) const {
  return CGRectMake(pageSize_.width * index, 0, pageSize_.width, pageSize_.height);
}

// Call this after setPageSize, which just stores the size. Three pages of width 320 give a content
// width of 960.
void ZVScrollView::updateLayout() {
  setContentSize(CGSizeMake(pageSize_.width * pageCount_, pageSize_.height));
  for (const auto& page : visiblePages_) page->setFrame(frameForPage(page->getPageIndex()));
  tilePages();
}

void ZVScrollView::tilePages() {
  if (pageCount_ == 0 || pageSize_.width <= 0) return;
  const CGRect visible = bounds();
  const double first = std::floor(CGRectGetMinX(visible) / pageSize_.width);
  // The 1 taken off keeps a page that merely touches the right edge out. At offset 320 with width
  // 320 the right edge is 640, and 639 / 320 floors to 1, so page 2 isn't loaded; at offset 100,
  // 419 / 320 also gives 1, so pages 0 and 1 show.
  const double last = std::floor((CGRectGetMaxX(visible) - 1) / pageSize_.width);
  // Clamped while still a double: a bounce to offset -50 gives -1, and converting a negative
  // double to unsigned is undefined.
  const unsigned from = static_cast<unsigned>(std::clamp(first, 0.0, static_cast<double>(pageCount_ - 1)));
  const unsigned to = static_cast<unsigned>(std::clamp(last, 0.0, static_cast<double>(pageCount_ - 1)));

  // Collected first because erasing from the set inside its own range loop would invalidate the
  // iterator.
  std::vector<std::shared_ptr<ZVScrollPage>> away;
  for (const auto& page : visiblePages_) {
    const unsigned index = page->getPageIndex();
    if (index < from || index > to) away.push_back(page);
  }
  for (const auto& page : away) {
    page->clearData();
    page->removeFromSuperview();
    visiblePages_.erase(page);
    recycledPages_.insert(page);
  }
  for (unsigned index = from; index <= to; ++index) {
    if (isDisplayingPageForIndex(index)) continue;
    auto page = dequeueRecycledPage();
    if (!page) page = std::make_shared<ZVScrollPage>(CGRectZero);
    configurePage(page, index);
    addSubview(page);
    visiblePages_.insert(page);
  }
}

// Searches one by one, since the set is ordered by pointer and not by page index.
std::shared_ptr<ZVScrollPage> ZVScrollView::viewFromPage(unsigned index) const {
  for (const auto& page : visiblePages_) {
    if (page->getPageIndex() == index) return page;
  }
  return nullptr;
}

bool ZVScrollView::isDisplayingPageForIndex(unsigned index) const { return viewFromPage(index) != nullptr; }

std::shared_ptr<ZVScrollPage> ZVScrollView::dequeueRecycledPage() {
  if (recycledPages_.empty()) return nullptr;
  auto page = *recycledPages_.begin();
  recycledPages_.erase(recycledPages_.begin());
  return page;
}

void ZVScrollView::configurePage(const std::shared_ptr<ZVScrollPage>& page, unsigned forIndex) {
  if (!page) return;
  page->setPageIndex(forIndex);
  page->setFrame(frameForPage(forIndex));
  // Stays empty when the data source has gone, which clears a reused page's old picture.
  std::any data;
  if (auto source = delegateEx_.lock()) data = source->dataObjectForIndex(forIndex);
  page->updateData(forIndex, data);
}

void ZVScrollView::changePage(unsigned index, bool animated) {
  if (index >= pageCount_) return;
  currentPage_ = index;
  setContentOffset(CGPointMake(pageSize_.width * index, 0), animated);
  tilePages();
}

void ZVScrollView::scrollViewDidScroll(UIScrollView*) {
  tilePages();
  if (pageSize_.width > 0 && pageCount_ > 0) {
    // Rounds to the nearest page, so the current page changes at the halfway point: with width
    // 320, offset 150 gives 0 and offset 170 gives 1.
    const double page = std::round(contentOffset().x / pageSize_.width);
    currentPage_ = static_cast<unsigned>(std::clamp(page, 0.0, static_cast<double>(pageCount_ - 1)));
  }
}

void ZVScrollView::scrollViewDidEndDecelerating(UIScrollView*) { userScroll_ = true; }
