/*
 * Scrolls by moving the origin of its own bounds, so an offset is simply the content point at the
 * view's top left. Drags, timed motion, zooming and calls from code all end in applyOffset, which
 * updates layout and indicators and then tells the delegate. A drag runs through handlePan and,
 * when released, hands over to a coast or a snap; both are driven by one repeating timer that
 * calls tick until finishMotion. motion_ records which kind is running, and stopMotion must clear
 * it before another starts.
 */
#include "platform/uikit/controls/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/controls/detail/ScrollPhysics.h"

using zv::detail::ScrollPhysics;

namespace {
constexpr CGFloat kIndicatorThickness = 2.5;
constexpr NSTimeInterval kIndicatorLinger = 0.5;
}  // namespace

UIScrollView::UIScrollView() : UIScrollView(CGRectZero) {}

UIScrollView::UIScrollView(CGRect frame) : UIView(frame) { setClipsToBounds(true); }

UIScrollView::~UIScrollView() {
  // The handlers hold the view weakly, but a repeating timer would go on firing without this.
  if (timer_) timer_->invalidate();
  if (indicatorTimer_) indicatorTimer_->invalidate();
}

std::shared_ptr<UIPanGestureRecognizer> UIScrollView::panGestureRecognizer() {
  ensurePan();
  return pan_;
}

// Creates both recognizers together, so pan_ alone tells whether they exist. It needs an owning
// shared_ptr for self(), which a constructor cannot offer; hence the calls from the accessors and
// from the moves to a superview or window.
void UIScrollView::ensurePan() {
  if (pan_ || weak_from_this().expired()) return;
  pan_ = std::make_shared<UIPanGestureRecognizer>();
  // The view owns the recognizers and they own these handlers, so a strong reference would be a
  // cycle.
  std::weak_ptr<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(self());
  pan_->addTarget(this, [weak](UIGestureRecognizer* r) {
    if (auto me = weak.lock()) me->handlePan(r);
  });
  // Picks up settings made before the recognizer existed.
  pan_->setEnabled(scrollEnabled_);
  pan_->setCancelsTouchesInView(canCancelContentTouches_);
  addGestureRecognizer(pan_);
  pinch_ = std::make_shared<UIPinchGestureRecognizer>();
  pinch_->addTarget(this, [weak](UIGestureRecognizer* r) {
    if (auto me = weak.lock()) me->handlePinch(r);
  });
  addGestureRecognizer(pinch_);
}

std::shared_ptr<UIPinchGestureRecognizer> UIScrollView::pinchGestureRecognizer() {
  ensurePan();
  return pinch_;
}

void UIScrollView::didMoveToSuperview() { ensurePan(); }

bool UIScrollView::gestureRecognizerShouldBegin(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  // Pinching needs both a real zoom range and a view to zoom; otherwise the gesture is refused.
  if (recognizer == pinch_) return maximumZoomScale_ > minimumZoomScale_ && zoomView() != nullptr;
  if (recognizer != pan_) return UIView::gestureRecognizerShouldBegin(recognizer);
  // A control (a slider, a switch) keeps a drag along the axis this view
  // cannot scroll; across it, the scroll view takes over.
  CGPoint t = pan_->translationInView(nullptr);
  // Equal travel on both axes counts as vertical.
  bool sideways = std::fabs(t.x) > std::fabs(t.y);
  if (sideways ? canScrollHorizontally() : canScrollVertically()) return true;
  // A drag the view uses for something of its own (a table's swipe to delete).
  const CGPoint at = pan_->locationInView(self());
  // Location less travel is where the finger came down. If panShouldScroll refuses the drag, the
  // pan still begins and handlePan passes it to foreignPan.
  if (!panShouldScroll({at.x - t.x, at.y - t.y}, t)) return true;
  auto hit = hitTest(pan_->locationInView(self()), nullptr);
  for (auto v = hit; v && v.get() != this; v = v->superview()) {
    if (std::dynamic_pointer_cast<UIControl>(v)) return false;
  }
  // A drag along an axis this view cannot scroll is left to whoever else
  // follows the touch: an enclosing scroll view that can move this way (pages
  // of a paged scroll view that only scroll up and down), a navigation
  // controller's swipe back.
  return false;
}
void UIScrollView::didMoveToWindow() { ensurePan(); }

void UIScrollView::setScrollEnabled(bool on) {
  scrollEnabled_ = on;
  if (pan_) pan_->setEnabled(on);
}

void UIScrollView::setCanCancelContentTouches(bool on) {
  canCancelContentTouches_ = on;
  if (pan_) pan_->setCancelsTouchesInView(on);
}

void UIScrollView::setContentSize(CGSize size) {
  const bool changed = !(contentSize_ == size);
  contentSize_ = size;
  setNeedsLayout();
  // Observers hear only of real changes, while layout is requested every time.
  if (changed) notifyContentObservers();
}

void UIScrollView::addContentObserver(const void* owner, std::function<void()> handler) {
  if (handler) contentObservers_.emplace_back(owner, std::move(handler));
}

void UIScrollView::removeContentObserver(const void* owner) {
  std::erase_if(contentObservers_, [owner](const auto& entry) { return entry.first == owner; });
}

void UIScrollView::notifyContentObservers() {
  if (contentObservers_.empty()) return;
  // A handler may release the view.
  auto keep = self();
  // A copy: a handler may add or remove observers.
  const auto observers = contentObservers_;
  for (const auto& [owner, handler] : observers) handler();
}

void UIScrollView::setContentInset(UIEdgeInsets insets) {
  CGPoint offset = contentOffset();
  // The platform keeps the content where it is on screen when the top inset changes.
  offset.y -= insets.top - contentInset_.top;
  offset.x -= insets.left - contentInset_.left;
  contentInset_ = insets;
  // Growing the top inset from 0 to 20 moves offset y from 0 to -20, which is the new minimum. The
  // result is not clamped here.
  applyOffset(offset);
}

CGPoint UIScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// The lower limit wins when the content is smaller than the view, so the range shrinks to one
// point instead of turning inside out: content 100 high in a view of 400 without insets gives 0,
// not -300.
CGPoint UIScrollView::maximumContentOffset() const {
  CGSize b = bounds().size;
  CGPoint lo = minimumContentOffset();
  return {std::max(lo.x, contentSize_.width + contentInset_.right - b.width),
          std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height)};
}

// Content that fits can still be dragged when alwaysBounceHorizontal_ is set; disabling scrolling
// overrides both conditions.
bool UIScrollView::canScrollHorizontally() const {
  return scrollEnabled_ && (alwaysBounceHorizontal_ ||
                            contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width);
}

bool UIScrollView::canScrollVertically() const {
  return scrollEnabled_ && (alwaysBounceVertical_ ||
                            contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height);
}

CGPoint UIScrollView::clampOffset(CGPoint offset) const {
  CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
  return {ScrollPhysics::clamp(offset.x, lo.x, hi.x), ScrollPhysics::clamp(offset.y, lo.y, hi.y)};
}

// Splits the proposed offset into its allowed part and the excess, and passes only the excess
// through the rubber band. Without bounces the edge is a hard stop.
CGPoint UIScrollView::rubberBandOffset(CGPoint proposed) const {
  CGPoint clamped = clampOffset(proposed);
  if (!bounces_) return clamped;
  CGSize b = bounds().size;
  return {clamped.x + ScrollPhysics::rubberBand(proposed.x - clamped.x, b.width),
          clamped.y + ScrollPhysics::rubberBand(proposed.y - clamped.y, b.height)};
}

// The one place where the offset changes. An equal offset returns early, so nobody is called for a
// move that did not happen.
void UIScrollView::applyOffset(CGPoint offset) {
  CGRect b = bounds();
  if (b.origin == offset) return;
  // The observers and the delegate may drop the last reference to the view.
  auto keep = self();
  b.origin = offset;
  setBounds(b);
  contentOffsetDidChange();
  notifyContentObservers();
  flashIndicators();
  setNeedsLayout();
  // Lays out before the delegate is told, so it finds subviews placed for the new offset.
  layoutIfNeeded();
  if (auto d = delegate()) d->scrollViewDidScroll(this);
}

void UIScrollView::setContentOffset(CGPoint offset) {
  // A jump replaces an animation started from code, whose next tick would otherwise overwrite the
  // new offset.
  if (motion_ == Motion::animation) stopMotion();
  applyOffset(offset);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
  if (!animated) {
    setContentOffset(offset);
    return;
  }
  stopMotion();
  // Already there: no animation starts, and so no end callback is sent.
  if (offset == contentOffset()) return;
  startSnap(offset, kScrollAnimationDuration, false);
}

// Scrolls just far enough. In a view showing 0 to 100, a rect from 150 to 180 gives offset 80. For
// a rect larger than the view the second test on each axis wins, so its left and top edges show.
void UIScrollView::scrollRectToVisible(CGRect rect, bool animated) {
  CGRect b = bounds();
  CGPoint offset = b.origin;
  if (CGRectGetMaxX(rect) > CGRectGetMaxX(b)) offset.x = CGRectGetMaxX(rect) - b.size.width;
  if (rect.origin.x < offset.x) offset.x = rect.origin.x;
  if (CGRectGetMaxY(rect) > CGRectGetMaxY(b)) offset.y = CGRectGetMaxY(rect) - b.size.height;
  if (rect.origin.y < offset.y) offset.y = rect.origin.y;
  setContentOffset(clampOffset(offset), animated);
}

// Dragging.

void UIScrollView::handlePan(UIGestureRecognizer* recognizer) {
  auto pan = static_cast<UIPanGestureRecognizer*>(recognizer);
  auto keep = self();
  CGPoint t = pan->translationInView(nullptr);
  CGPoint location = pan->locationInView(self());
  auto state = pan->state();
  if (state == UIGestureRecognizerState::Began) {
    panStart_ = {location.x - t.x, location.y - t.y};
    // Decided once as the drag begins and kept in foreign_, so the whole drag goes to the same
    // handler.
    foreign_ = !panShouldScroll(panStart_, t);
    if (foreign_) {
      foreignPan(state, panStart_, t, {0, 0});
      return;
    }
    // A new drag catches content that is still moving.
    stopMotion();
    tracking_ = dragging_ = true;
    // Later offsets are this one less the total travel, so rounding or resistance in one step does
    // not add up over the drag.
    dragStartOffset_ = contentOffset();
    lockAxis_ = 0;
    // 1 locks to horizontal, 2 to vertical, 0 leaves both free.
    if (directionalLock_) lockAxis_ = std::fabs(t.x) > std::fabs(t.y) ? 1 : 2;
    if (keyboardDismissMode_ != UIScrollViewKeyboardDismissMode::None) endEditing(true);
    if (auto d = delegate()) d->scrollViewWillBeginDragging(this);
  }
  if (foreign_) {
    CGPoint v = pan->velocityInView(nullptr);
    foreignPan(state, panStart_, t, v);
    return;
  }
  if (!dragging_) return;
  CGPoint proposed = dragStartOffset_;
  // The content follows the finger, so the offset runs against it.
  if (canScrollHorizontally() && lockAxis_ != 2) proposed.x -= t.x;
  if (canScrollVertically() && lockAxis_ != 1) proposed.y -= t.y;
  if (state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Changed) {
    applyOffset(rubberBandOffset(proposed));
    return;
  }
  if (state != UIGestureRecognizerState::Ended && state != UIGestureRecognizerState::Cancelled) return;

  tracking_ = dragging_ = false;
  // A cancelled drag keeps zero velocity and gets no throw.
  CGPoint v{0, 0};
  if (state == UIGestureRecognizerState::Ended) {
    CGPoint fv = pan->velocityInView(nullptr);
    if (canScrollHorizontally() && lockAxis_ != 2) v.x = -fv.x;
    if (canScrollVertically() && lockAxis_ != 1) v.y = -fv.y;
  }
  CGPoint now = contentOffset();
  CGPoint clamped = clampOffset(now);
  bool outside = clamped != now;
  CGPoint target;
  if (pagingEnabled_) {
    CGSize page = bounds().size;
    auto pages = [](CGFloat content, CGFloat size) {
      // The small amount taken off stops a rounding error from adding a page: 960 / 320 coming out
      // just above 3 must still give 3. There is at least one page.
      return size > 0 ? std::max<int64_t>(1, static_cast<int64_t>(std::ceil(content / size - 1e-9))) : 1;
    };
    target.x = static_cast<CGFloat>(ScrollPhysics::restingPage(now.x, page.width, v.x,
                                                               pages(contentSize_.width, page.width))) *
               page.width;
    target.y = static_cast<CGFloat>(ScrollPhysics::restingPage(now.y, page.height, v.y,
                                                               pages(contentSize_.height, page.height))) *
               page.height;
    target = clampOffset(target);
  } else if (outside) {
    target = clamped;
  } else {
    // The huge time asks for the full distance of the coast, which gives its resting point.
    target = clampOffset({now.x + ScrollPhysics::coastDistance(v.x, decelerationRate_, 1e9),
                          now.y + ScrollPhysics::coastDistance(v.y, decelerationRate_, 1e9)});
  }
  // The delegate may overwrite this copy; comparing it with target shows whether it did.
  CGPoint chosen = target;
  // The platform gives this velocity in points per millisecond.
  if (auto d = delegate()) d->scrollViewWillEndDragging(this, {v.x / 1000, v.y / 1000}, &chosen);
  // A free coast fits only an unpaged view within its limits whose target the delegate left alone.
  // Paging, an overshoot or a chosen target needs an exact landing, so those snap.
  bool coasting = !pagingEnabled_ && !outside && chosen == target &&
                  (std::fabs(v.x) > ScrollPhysics::kStopSpeed || std::fabs(v.y) > ScrollPhysics::kStopSpeed);
  bool willDecelerate = coasting || chosen != now;
  if (auto d = delegate()) d->scrollViewDidEndDragging(this, willDecelerate);
  if (!willDecelerate) return;
  decelerating_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(this);
  if (coasting) {
    startCoast(v);
  } else {
    startSnap(chosen, ScrollPhysics::kSnapDuration, true);
  }
}

// Motion on the clock.

void UIScrollView::stopMotion() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  motion_ = Motion::none;
  decelerating_ = false;
}

void UIScrollView::startCoast(CGPoint velocity) {
  motion_ = Motion::coast;
  motionStart_ = Clock::now();
  motionFrom_ = contentOffset();
  coastVelocity_ = velocity;
  // The slower axis to come to rest decides the length.
  motionDuration_ = std::max(ScrollPhysics::coastDuration(velocity.x, decelerationRate_),
                             ScrollPhysics::coastDuration(velocity.y, decelerationRate_));
  std::weak_ptr<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(self());
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kFrameInterval, true, [weak](NSTimer*) {
    if (auto me = weak.lock()) me->tick();
  });
}

void UIScrollView::startSnap(CGPoint target, NSTimeInterval duration, bool decelerating) {
  // The kind decides the closing callback: a snap ends a drag and reports deceleration, an
  // animation reports the end of scrolling.
  motion_ = decelerating ? Motion::snap : Motion::animation;
  decelerating_ = decelerating;
  motionStart_ = Clock::now();
  motionDuration_ = duration;
  motionFrom_ = contentOffset();
  motionTo_ = target;
  std::weak_ptr<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(self());
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kFrameInterval, true, [weak](NSTimer*) {
    if (auto me = weak.lock()) me->tick();
  });
}

void UIScrollView::tick() {
  auto keep = self();
  // Positions follow from the time since the start, not from counting ticks, so a late tick
  // catches up by itself.
  NSTimeInterval elapsed = Clock::now() - motionStart_;
  if (motion_ == Motion::coast) {
    CGPoint p{motionFrom_.x + ScrollPhysics::coastDistance(coastVelocity_.x, decelerationRate_, elapsed),
              motionFrom_.y + ScrollPhysics::coastDistance(coastVelocity_.y, decelerationRate_, elapsed)};
    CGPoint clamped = clampOffset(p);
    applyOffset(clamped);
    if (motion_ != Motion::coast) return;  // the delegate started something else
    // Reaching a limit on either axis ends the coast there, as does running out of time.
    if (clamped != p || elapsed >= motionDuration_) finishMotion();
    return;
  }
  if (motion_ == Motion::snap || motion_ == Motion::animation) {
    // A zero duration counts as finished and avoids the division.
    double f = motionDuration_ > 0 ? elapsed / motionDuration_ : 1;
    double e = ScrollPhysics::easeOut(f);
    Motion m = motion_;
    applyOffset({motionFrom_.x + (motionTo_.x - motionFrom_.x) * e, motionFrom_.y + (motionTo_.y - motionFrom_.y) * e});
    // A callback inside applyOffset may have stopped or replaced this motion, which then must not
    // be finished here.
    if (motion_ != m) return;
    if (f >= 1) finishMotion();
  }
}

void UIScrollView::finishMotion() {
  // Copied because stopMotion clears it. Stopping comes before the callbacks so that a motion the
  // delegate starts in them survives.
  Motion m = motion_;
  stopMotion();
  if (auto d = delegate()) {
    if (m == Motion::animation) {
      d->scrollViewDidEndScrollingAnimation(this);
    } else {
      d->scrollViewDidEndDecelerating(this);
    }
  }
}

// Scroll indicators.

void UIScrollView::flashIndicators() {
  if (weak_from_this().expired()) return;
  bool v = showsVertical_ && canScrollVertically();
  bool h = showsHorizontal_ && canScrollHorizontally();
  auto make = [] {
    auto bar = std::make_shared<UIView>();
    bar->setBackgroundColor(UIColor::colorWithWhite(0, 0.35));
    bar->layer();
    bar->setUserInteractionEnabled(false);
    return bar;
  };
  if (v && !verticalIndicator_) verticalIndicator_ = make();
  if (h && !horizontalIndicator_) horizontalIndicator_ = make();
  if (v && verticalIndicator_->superview().get() != this) addSubview(verticalIndicator_);
  if (h && horizontalIndicator_->superview().get() != this) addSubview(horizontalIndicator_);
  placeIndicators();
  // Each change of offset restarts the wait, so the bars linger after the last movement.
  if (indicatorTimer_) indicatorTimer_->invalidate();
  std::weak_ptr<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(self());
  indicatorTimer_ = NSTimer::scheduledTimerWithTimeInterval(kIndicatorLinger, false, [weak](NSTimer*) {
    auto me = weak.lock();
    // The bars stay up while a drag or a timed motion is under way.
    if (!me || me->dragging_ || me->motion_ != Motion::none) return;
    if (me->verticalIndicator_) me->verticalIndicator_->removeFromSuperview();
    if (me->horizontalIndicator_) me->horizontalIndicator_->removeFromSuperview();
  });
}

void UIScrollView::placeIndicators() {
  CGRect b = bounds();
  if (verticalIndicator_ && verticalIndicator_->superview().get() == this && contentSize_.height > 0) {
    CGFloat track = b.size.height - indicatorInsets_.top - indicatorInsets_.bottom;
    // The bar's share of the track equals the visible share of the content, but never under 7. A
    // view 400 high over content of 1600 gets a bar of 100.
    CGFloat len = std::max<CGFloat>(7, track * std::min<CGFloat>(1, b.size.height / contentSize_.height));
    // At least 1, so content that cannot move does not divide by zero.
    CGFloat span = std::max<CGFloat>(1, maximumContentOffset().y - minimumContentOffset().y);
    CGFloat f = ScrollPhysics::clamp((b.origin.y - minimumContentOffset().y) / span, 0, 1);
    // The bars are subviews and would scroll away, so the bounds origin is added back. In that
    // example, offset 600 of 1200 gives f = 0.5 and y = 600 + 300 * 0.5 = 750.
    verticalIndicator_->setFrame(CGRectMake(CGRectGetMaxX(b) - kIndicatorThickness - 1 - indicatorInsets_.right,
                                            b.origin.y + indicatorInsets_.top + (track - len) * f,
                                            kIndicatorThickness, len));
    bringSubviewToFront(verticalIndicator_);
  }
  if (horizontalIndicator_ && horizontalIndicator_->superview().get() == this && contentSize_.width > 0) {
    CGFloat track = b.size.width - indicatorInsets_.left - indicatorInsets_.right;
    CGFloat len = std::max<CGFloat>(7, track * std::min<CGFloat>(1, b.size.width / contentSize_.width));
    CGFloat span = std::max<CGFloat>(1, maximumContentOffset().x - minimumContentOffset().x);
    CGFloat f = ScrollPhysics::clamp((b.origin.x - minimumContentOffset().x) / span, 0, 1);
    horizontalIndicator_->setFrame(CGRectMake(b.origin.x + indicatorInsets_.left + (track - len) * f,
                                              CGRectGetMaxY(b) - kIndicatorThickness - 1 - indicatorInsets_.bottom,
                                              len, kIndicatorThickness));
    bringSubviewToFront(horizontalIndicator_);
  }
}

void UIScrollView::layoutSubviews() { placeIndicators(); }

// Zooming.

std::shared_ptr<UIView> UIScrollView::zoomView() {
  auto d = delegate();
  return d ? d->viewForZoomingInScrollView(this) : nullptr;
}

void UIScrollView::setZoomScale(CGFloat scale) { setZoomScale(scale, false); }

void UIScrollView::setZoomScale(CGFloat scale, bool animated) {
  auto keep = self();
  // The inner max keeps the limits in order even if the maximum is set below the minimum.
  scale = ScrollPhysics::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
  auto view = zoomView();
  // With no view to zoom, only the number is kept and nobody is told.
  if (!view) {
    zoomScale_ = scale;
    return;
  }
  CGSize size = view->bounds().size;
  auto apply = [view, size, scale] {
    view->setTransform(CGAffineTransformMakeScale(scale, scale));
    view->setCenter({size.width * scale / 2, size.height * scale / 2});
  };
  if (!animated) {
    applyZoom(view, scale);
    applyOffset(clampOffset(contentOffset()));
    if (auto d = delegate()) d->scrollViewDidZoom(this);
    return;
  }
  // Scale and content size take their final values at once while the view animates towards them.
  // The offset is clamped and the delegate told only on completion.
  zoomScale_ = scale;
  contentSize_ = {size.width * scale, size.height * scale};
  zooming_ = true;
  std::weak_ptr<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(keep);
  std::weak_ptr<UIView> weakView = view;
  UIView::animateWithDuration(kScrollAnimationDuration, apply, [weak, weakView, scale](bool) {
    auto me = weak.lock();
    if (!me) return;
    me->zooming_ = false;
    me->applyOffset(me->clampOffset(me->contentOffset()));
    if (auto d = me->delegate()) {
      d->scrollViewDidZoom(me.get());
      d->scrollViewDidEndZooming(me.get(), weakView.lock(), scale);
    }
  });
}

void UIScrollView::applyZoom(const std::shared_ptr<UIView>& view, CGFloat scale) {
  const CGSize size = view->bounds().size;
  view->setTransform(CGAffineTransformMakeScale(scale, scale));
  // Scaling works about the centre, so the centre moves to half the scaled size to keep the top
  // left at 0. A 200 by 100 view at scale 2 gets centre (200, 100).
  view->setCenter({size.width * scale / 2, size.height * scale / 2});
  zoomScale_ = scale;
  contentSize_ = {size.width * scale, size.height * scale};
}

void UIScrollView::handlePinch(UIGestureRecognizer* recognizer) {
  auto keep = self();
  auto* pinch = static_cast<UIPinchGestureRecognizer*>(recognizer);
  auto view = zoomView();
  const CGPoint at = pinch->locationInView(keep);  // content coordinates
  const CGPoint offset = contentOffset();
  // Less the offset, this is the place of the fingers within the visible area.
  const CGPoint onScreen{at.x - offset.x, at.y - offset.y};
  switch (pinch->state()) {
    case UIGestureRecognizerState::Began: {
      stopMotion();
      zooming_ = true;
      pinchStartScale_ = zoomScale_;
      const CGFloat s = zoomScale_ > 0 ? zoomScale_ : 1;
      // The content point under the fingers at scale 1, fixed for the whole pinch.
      pinchAnchor_ = {at.x / s, at.y / s};
      if (auto d = delegate()) d->scrollViewWillBeginZooming(this, view);
      // The first event also applies its scale.
      [[fallthrough]];
    }
    case UIGestureRecognizerState::Changed: {
      if (!view) return;
      const CGFloat top = std::max(minimumZoomScale_, maximumZoomScale_);
      const CGFloat scale = ScrollPhysics::clamp(pinchStartScale_ * pinch->scale(), minimumZoomScale_, top);
      applyZoom(view, scale);
      // Keeps the anchor under the fingers. A pinch at content x 300, scale 1.5 and offset 200 has
      // anchor 200 and screen x 100; at scale 2 the offset becomes 200 * 2 - 100 = 300.
      applyOffset(clampOffset({pinchAnchor_.x * scale - onScreen.x, pinchAnchor_.y * scale - onScreen.y}));
      if (auto d = delegate()) d->scrollViewDidZoom(this);
      break;
    }
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled:
      zooming_ = false;
      if (auto d = delegate()) d->scrollViewDidEndZooming(this, view, zoomScale_);
      break;
    default: break;
  }
}

void UIScrollView::zoomToRect(CGRect rect, bool animated) {
  CGSize b = bounds().size;
  if (rect.size.width <= 0 || rect.size.height <= 0) return;
  // The smaller ratio lets the whole rect fit: 100 by 200 in a view of 300 by 400 gives min(3, 2)
  // = 2.
  CGFloat scale = std::min(b.width / rect.size.width, b.height / rect.size.height);
  setZoomScale(scale, animated);
  // Read back because setZoomScale may have clamped it, and the offset must match the scale in
  // force.
  CGFloat s = zoomScale_;
  setContentOffset(clampOffset({rect.origin.x * s, rect.origin.y * s}));
}
