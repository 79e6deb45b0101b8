/*
 * Drives pull-to-refresh on a scroll view. Pan events reach the attached component, which measures
 * the pull, sets Idle or Pulling and, on a release at 54 points or more, calls beginRefreshing.
 * That widens the inset at its edge, slides into view and starts a one-shot timer that runs the
 * block; endRefreshing takes the same inset back. The base class owns this sequence, while the
 * subclasses supply the edge, distances and titles. The scroll view is held weakly, and its header
 * and footer are found again by searching its subviews.
 */
#include "platform/kits/refresh/RefreshKit.h"

#include <algorithm>

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIActivityIndicatorView.h"
#include "platform/uikit/controls/UIScrollView.h"

// The size is provisional: place sets the real width on attach, and setState then lays out the
// label and spinner. No title is set here, because titleFor is pure virtual until the subclass is
// built.
RefreshComponent::RefreshComponent() : UIView(CGRectMake(0, 0, 320, kHeight)) {
  label_ = std::make_shared<UILabel>(bounds());
  label_->setTextAlignment(NSTextAlignment::Center);
  label_->setFont(UIFont::systemFontOfSize(13));
  label_->setTextColor(UIColor::grayColor());
  addSubview(label_);
  indicator_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
  indicator_->setHidesWhenStopped(true);
  addSubview(indicator_);
}

RefreshComponent::~RefreshComponent() {
  if (blockTimer_) blockTimer_->invalidate();
  if (auto scroll = scrollView_.lock()) {
    scroll->panGestureRecognizer()->removeTarget(this);
    scroll->removeContentObserver(this);
  }
}

std::string RefreshComponent::stateTitle() const { return titleFor(state_); }

void RefreshComponent::setState(RefreshState state) {
  state_ = state;
  label_->setText(titleFor(state));
  CGRect b = bounds();
  // Laid out again at each state change, since place may have changed the width. At 320 points the
  // spinner's centre is at x = 80.
  label_->setFrame(b);
  indicator_->setCenter(CGPointMake(b.size.width / 2 - 80, b.size.height / 2));
  if (state == RefreshState::Refreshing) {
    indicator_->startAnimating();
  } else {
    indicator_->stopAnimating();
  }
}

void RefreshComponent::attachTo(const std::shared_ptr<UIScrollView>& scrollView) {
  detach();
  if (!scrollView) return;
  scrollView_ = scrollView;
  std::weak_ptr<RefreshComponent> weak = std::static_pointer_cast<RefreshComponent>(self());
  // Added after the scroll view's own target, so the offset is already moved.
  scrollView->panGestureRecognizer()->addTarget(this, [weak](UIGestureRecognizer* recognizer) {
    if (auto me = weak.lock()) me->panChanged(recognizer);
  });
  scrollView->addContentObserver(this, [weak] {
    auto me = weak.lock();
    if (!me) return;
    if (auto scroll = me->scrollView_.lock()) me->contentChanged(*scroll);
  });
  scrollView->addSubview(self());
  // Comes before place because it may change the insets that place reads. The setState at the end
  // fits the label to the new width.
  didAttach(*scrollView);
  place(*scrollView);
  setState(state_);
}

void RefreshComponent::detach() {
  auto scroll = scrollView_.lock();
  if (!scroll) return;
  // Keeps the component alive to the end: removeFromSuperview may drop the last other reference.
  auto keep = self();
  // Must run while scrollView_ is still set, or the added inset would stay on the scroll view.
  if (isRefreshing()) endRefreshing();
  scroll->panGestureRecognizer()->removeTarget(this);
  scroll->removeContentObserver(this);
  willDetach(*scroll);
  scrollView_.reset();
  if (superview() == scroll) removeFromSuperview();
}

void RefreshComponent::panChanged(UIGestureRecognizer* recognizer) {
  auto scroll = scrollView_.lock();
  if (!scroll || state_ == RefreshState::Refreshing || state_ == RefreshState::NoMoreData) return;
  place(*scroll);
  switch (recognizer->state()) {
    case UIGestureRecognizerState::Began:
    case UIGestureRecognizerState::Changed:
      if (scroll->isDragging()) {
        // With a top inset of 64, a header at offset -120 is pulled 56 points and becomes Pulling;
        // back at -100 it is pulled 36 and is Idle again.
        setState(pulledDistance(*scroll) >= kHeight ? RefreshState::Pulling : RefreshState::Idle);
      }
      break;
    case UIGestureRecognizerState::Ended:
      // The distance is measured again, as the content may have moved since the last Changed
      // event.
      if (state_ == RefreshState::Pulling && pulledDistance(*scroll) >= kHeight) {
        beginRefreshing();
      } else {
        setState(RefreshState::Idle);
      }
      break;
    default:
      setState(RefreshState::Idle);
      break;
  }
}

// Works without a scroll view too: the state changes and the block still runs after 0.3 s, with
// nothing to slide.
void RefreshComponent::beginRefreshing() {
  if (state_ == RefreshState::Refreshing) return;
  auto keep = self();
  if (auto scroll = scrollView_.lock()) {
    place(*scroll);
    CGPoint offset = scroll->contentOffset();
    if (addedInset_ == 0) {
      // Remembered so that endRefreshing takes off exactly this amount, even if the footer's
      // geometry has changed by then.
      addedInset_ = refreshingInset(*scroll);
      scroll->setContentInset(withInset(scroll->contentInset(), addedInset_));
      scroll->setContentOffset(offset);  // the inset change alone does not move the content
    }
    scroll->setContentOffset(revealedOffset(*scroll), true);
  }
  setState(RefreshState::Refreshing);
  if (blockTimer_) blockTimer_->invalidate();
  // Weak: a component gone before the slide ends runs nothing.
  std::weak_ptr<RefreshComponent> weak = std::static_pointer_cast<RefreshComponent>(self());
  blockTimer_ = NSTimer::scheduledTimerWithTimeInterval(kSlideDuration, false, [weak](NSTimer*) {
    if (auto me = weak.lock()) me->runBlock();
  });
}

void RefreshComponent::runBlock() {
  blockTimer_.reset();
  if (state_ != RefreshState::Refreshing) return;
  Block block = refreshingBlock_;  // a copy: the block may replace or remove the component
  if (block) block();
}

void RefreshComponent::endRefreshing() {
  // Ending during the slide cancels the timer, so the block does not run for that refresh.
  if (blockTimer_) blockTimer_->invalidate();
  blockTimer_.reset();
  if (state_ != RefreshState::Refreshing) return;
  auto keep = self();
  // Set before the final place, which does nothing for a footer that is still refreshing.
  setState(RefreshState::Idle);
  auto scroll = scrollView_.lock();
  if (!scroll || addedInset_ == 0) {
    addedInset_ = 0;
    return;
  }
  CGPoint offset = scroll->contentOffset();
  // Taken off the current inset, not restored from a saved one, so that changes made by others
  // meanwhile survive.
  scroll->setContentInset(withInset(scroll->contentInset(), -addedInset_));
  addedInset_ = 0;
  scroll->setContentOffset(offset);
  // A header revealed at y = -54 with no other inset has a minimum of 0 again here, so it slides
  // to 0. During a drag nothing slides.
  CGPoint lo = scroll->minimumContentOffset(), hi = scroll->maximumContentOffset();
  CGPoint rest{std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
  if (!scroll->isDragging()) scroll->setContentOffset(rest, true);
  place(*scroll);
}

// ---- header ----------------------------------------------------------------

std::shared_ptr<RefreshHeader> RefreshHeader::headerWithRefreshingBlock(Block block) {
  auto header = std::make_shared<RefreshHeader>();
  header->setRefreshingBlock(std::move(block));
  header->setState(RefreshState::Idle);
  return header;
}

CGFloat RefreshHeader::pulledDistance(const UIScrollView& scroll) const {
  return -(scroll.contentOffset().y + scroll.contentInset().top);
}

void RefreshHeader::place(UIScrollView& scroll) {
  setFrame(CGRectMake(0, -kHeight, scroll.bounds().size.width, kHeight));
}

CGFloat RefreshHeader::refreshingInset(const UIScrollView&) const { return kHeight; }

UIEdgeInsets RefreshHeader::withInset(UIEdgeInsets insets, CGFloat delta) const {
  insets.top += delta;
  return insets;
}

CGPoint RefreshHeader::revealedOffset(const UIScrollView& scroll) const {
  // Read after the inset was added: a top inset of 64 has become 118, and offset -118 shows the
  // header right below those 64 points.
  return {scroll.contentOffset().x, -scroll.contentInset().top};
}

std::string RefreshHeader::titleFor(RefreshState state) const {
  switch (state) {
    case RefreshState::Pulling:
      return "Release to refresh";
    case RefreshState::Refreshing:
      return "Loading...";
    default:
      return "Pull down to refresh";
  }
}

// ---- footer ----------------------------------------------------------------

std::shared_ptr<RefreshFooter> RefreshFooter::footerWithRefreshingBlock(Block block) {
  auto footer = std::make_shared<RefreshFooter>();
  footer->setRefreshingBlock(std::move(block));
  footer->setState(RefreshState::Idle);
  return footer;
}

CGFloat RefreshFooter::pulledDistance(const UIScrollView& scroll) const {
  return scroll.contentOffset().y - scroll.maximumContentOffset().y;
}

void RefreshFooter::place(UIScrollView& scroll) {
  if (isRefreshing()) return;  // stays where it was revealed
  // Just below what the scroll view shows at the bottom of its range: the end
  // of the content, or the bottom of the view when the content is shorter.
  CGFloat y = scroll.maximumContentOffset().y + scroll.bounds().size.height - scroll.contentInset().bottom;
  setFrame(CGRectMake(0, y, scroll.bounds().size.width, kHeight));
}

CGFloat RefreshFooter::refreshingInset(const UIScrollView& scroll) const {
  // Enough to rest with the whole footer in view, also below short content.
  return std::max<CGFloat>(kHeight, frame().origin.y + kHeight - scroll.contentSize().height);
}

UIEdgeInsets RefreshFooter::withInset(UIEdgeInsets insets, CGFloat delta) const {
  insets.bottom += delta;
  return insets;
}

CGPoint RefreshFooter::revealedOffset(const UIScrollView& scroll) const {
  return {scroll.contentOffset().x, scroll.maximumContentOffset().y};
}

std::string RefreshFooter::titleFor(RefreshState state) const {
  switch (state) {
    case RefreshState::Pulling:
      return "Release to load more";
    case RefreshState::Refreshing:
      return "Loading...";
    case RefreshState::NoMoreData:
      return "No more data";
    default:
      return "Pull up to load more";
  }
}

void RefreshFooter::endRefreshingWithNoMoreData() {
  // The order matters: endRefreshing leaves the inset alone unless the state is Refreshing, so
  // setting NoMoreData first would keep it in place.
  endRefreshing();
  setState(RefreshState::NoMoreData);
}

void RefreshFooter::resetNoMoreData() {
  if (state() == RefreshState::NoMoreData) setState(RefreshState::Idle);
}

// ---- footer that loads by itself -------------------------------------------

std::shared_ptr<RefreshAutoFooter> RefreshAutoFooter::footerWithRefreshingBlock(Block block) {
  auto footer = std::make_shared<RefreshAutoFooter>();
  footer->setRefreshingBlock(std::move(block));
  footer->setState(RefreshState::Idle);
  return footer;
}

// This inset stays as long as the footer is attached, whatever its state; willDetach takes the
// same 54 points off.
void RefreshAutoFooter::didAttach(UIScrollView& scroll) {
  UIEdgeInsets insets = scroll.contentInset();
  insets.bottom += kHeight;
  scroll.setContentInset(insets);
}

void RefreshAutoFooter::willDetach(UIScrollView& scroll) {
  UIEdgeInsets insets = scroll.contentInset();
  insets.bottom -= kHeight;
  scroll.setContentInset(insets);
}

// With 0, addedInset_ stays 0 and endRefreshing returns before any slide.
CGFloat RefreshAutoFooter::refreshingInset(const UIScrollView&) const { return 0; }

void RefreshAutoFooter::contentChanged(UIScrollView& scroll) {
  if (state() != RefreshState::Idle && state() != RefreshState::Pulling) return;
  place(scroll);
  const UIEdgeInsets insets = scroll.contentInset();
  // In a 500-point view with only the footer's inset, 446 points remain. Content of 400 waits for
  // a pull; content of 1000 refreshes from offset 553.5, half a point before the end at 554.
  const CGFloat shown = scroll.bounds().size.height - insets.top - insets.bottom;
  if (scroll.contentSize().height <= shown) return;  // short content: a pull loads more
  // Fully in view: the offset reached the end of the range, the footer's
  // inset included.
  if (scroll.contentOffset().y >= scroll.maximumContentOffset().y - 0.5) beginRefreshing();
}

std::string RefreshAutoFooter::titleFor(RefreshState state) const {
  switch (state) {
    case RefreshState::Refreshing:
      return "Loading...";
    case RefreshState::NoMoreData:
      return "No more data";
    default:
      return "Scroll up to load more";
  }
}

// ---- scroll view category ----------------------------------------------------

namespace {

template <class Component>
std::shared_ptr<Component> findComponent(const std::shared_ptr<UIScrollView>& scrollView) {
  if (!scrollView) return nullptr;
  for (const auto& view : scrollView->subviews()) {
    // The first match wins. A search for RefreshFooter also finds a RefreshAutoFooter, which
    // derives from it.
    if (auto found = std::dynamic_pointer_cast<Component>(view)) return found;
  }
  return nullptr;
}

template <class Component>
void replaceComponent(const std::shared_ptr<UIScrollView>& scrollView, const std::shared_ptr<Component>& component) {
  if (!scrollView) return;
  auto old = findComponent<Component>(scrollView);
  // Setting the same component again must not detach it, as that would end its refresh.
  if (old == component) return;
  // The old one goes first, so that its inset is off before the new one adds its own.
  if (old) old->detach();
  if (component) component->attachTo(scrollView);
}

}  // namespace

void UIScrollViewRefresh::setHeader(const std::shared_ptr<UIScrollView>& scrollView,
                                    const std::shared_ptr<RefreshHeader>& header) {
  replaceComponent(scrollView, header);
}

std::shared_ptr<RefreshHeader> UIScrollViewRefresh::header(const std::shared_ptr<UIScrollView>& scrollView) {
  return findComponent<RefreshHeader>(scrollView);
}

void UIScrollViewRefresh::setFooter(const std::shared_ptr<UIScrollView>& scrollView,
                                    const std::shared_ptr<RefreshFooter>& footer) {
  replaceComponent(scrollView, footer);
}

std::shared_ptr<RefreshFooter> UIScrollViewRefresh::footer(const std::shared_ptr<UIScrollView>& scrollView) {
  return findComponent<RefreshFooter>(scrollView);
}
