#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIView.h"

class UIScrollView;
class NSTimer;

// What a scroll view tells its delegate. Every method is optional.
class UIScrollViewDelegate {
 public:
  virtual ~UIScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(UIScrollView* scrollView) { (void)scrollView; }
  virtual void scrollViewWillBeginDragging(UIScrollView* scrollView) { (void)scrollView; }
  // targetContentOffset may be changed to choose where the coast ends.
  virtual void scrollViewWillEndDragging(UIScrollView* scrollView, CGPoint withVelocity, CGPoint* targetContentOffset) {
    (void)scrollView, (void)withVelocity, (void)targetContentOffset;
  }
  virtual void scrollViewDidEndDragging(UIScrollView* scrollView, bool willDecelerate) {
    (void)scrollView, (void)willDecelerate;
  }
  virtual void scrollViewWillBeginDecelerating(UIScrollView* scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndDecelerating(UIScrollView* scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndScrollingAnimation(UIScrollView* scrollView) { (void)scrollView; }
  virtual std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView* scrollView) {
    (void)scrollView;
    return nullptr;
  }
  virtual void scrollViewWillBeginZooming(UIScrollView* scrollView, const std::shared_ptr<UIView>& withView) {
    (void)scrollView, (void)withView;
  }
  virtual void scrollViewDidEndZooming(UIScrollView* scrollView, const std::shared_ptr<UIView>& withView,
                                       CGFloat atScale) {
    (void)scrollView, (void)withView, (void)atScale;
  }
  virtual void scrollViewDidZoom(UIScrollView* scrollView) { (void)scrollView; }
  virtual bool scrollViewShouldScrollToTop(UIScrollView* scrollView) { return (void)scrollView, true; }
  virtual void scrollViewDidScrollToTop(UIScrollView* scrollView) { (void)scrollView; }
};

enum class UIScrollViewIndicatorStyle : int64_t { Default = 0, Black = 1, White = 2 };
enum class UIScrollViewKeyboardDismissMode : int64_t { None = 0, OnDrag = 1, Interactive = 2 };

inline constexpr CGFloat UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr CGFloat UIScrollViewDecelerationRateFast = 0.99;

// A view whose bounds origin (the content offset) moves over a larger content.
// A finger drags it through its pan recogniser: past an edge the content
// resists (bounces) and springs back; a flick coasts and slows down on the
// clock; with paging it comes to rest on a multiple of its size.
class UIScrollView : public UIView {
 public:
  UIScrollView();
  explicit UIScrollView(CGRect frame);
  ~UIScrollView() override;

  CGSize contentSize() const { return contentSize_; }
  virtual void setContentSize(CGSize size);
  CGPoint contentOffset() const { return bounds().origin; }
  void setContentOffset(CGPoint offset);
  // Animated: slides over kScrollAnimationDuration and then tells the delegate
  // scrollViewDidEndScrollingAnimation.
  void setContentOffset(CGPoint offset, bool animated);
  UIEdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(UIEdgeInsets insets);
  UIEdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(UIEdgeInsets insets) { indicatorInsets_ = insets; }
  void scrollRectToVisible(CGRect rect, bool animated);

  std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& delegate) { delegate_ = delegate; }

  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on);
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool on) { pagingEnabled_ = on; }
  bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
  bool isDirectionalLockEnabled() const { return directionalLock_; }
  void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
  UIScrollViewIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
  void setIndicatorStyle(UIScrollViewIndicatorStyle style) { indicatorStyle_ = style; }
  CGFloat decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(CGFloat rate) { decelerationRate_ = rate > 0 && rate < 1 ? rate : decelerationRate_; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool on) { scrollsToTop_ = on; }
  bool delaysContentTouches() const { return delaysContentTouches_; }
  void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
  bool canCancelContentTouches() const { return canCancelContentTouches_; }
  void setCanCancelContentTouches(bool on);
  UIScrollViewKeyboardDismissMode keyboardDismissMode() const { return keyboardDismissMode_; }
  void setKeyboardDismissMode(UIScrollViewKeyboardDismissMode mode) { keyboardDismissMode_ = mode; }

  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }

  // Zooming: the delegate names the zoomed view; its transform carries the scale.
  CGFloat zoomScale() const { return zoomScale_; }
  void setZoomScale(CGFloat scale);
  void setZoomScale(CGFloat scale, bool animated);
  CGFloat minimumZoomScale() const { return minimumZoomScale_; }
  void setMinimumZoomScale(CGFloat scale) { minimumZoomScale_ = scale; }
  CGFloat maximumZoomScale() const { return maximumZoomScale_; }
  void setMaximumZoomScale(CGFloat scale) { maximumZoomScale_ = scale; }
  bool bouncesZoom() const { return bouncesZoom_; }
  void setBouncesZoom(bool on) { bouncesZoom_ = on; }
  bool isZooming() const { return zooming_; }
  void zoomToRect(CGRect rect, bool animated);

  std::shared_ptr<UIPanGestureRecognizer> panGestureRecognizer();
  // Zooms with two fingers while the delegate names a view to zoom and the
  // maximum scale exceeds the minimum; the point between the fingers stays put.
  std::shared_ptr<UIPinchGestureRecognizer> pinchGestureRecognizer();

  // The offsets the content may rest at.
  CGPoint minimumContentOffset() const;
  CGPoint maximumContentOffset() const;
  // The scroll indicators, while shown.
  std::shared_ptr<UIView> verticalScrollIndicator() const { return verticalIndicator_; }
  std::shared_ptr<UIView> horizontalScrollIndicator() const { return horizontalIndicator_; }

  bool gestureRecognizerShouldBegin(const std::shared_ptr<UIGestureRecognizer>& recognizer) override;
  void didMoveToSuperview() override;
  void didMoveToWindow() override;
  void layoutSubviews() override;

  static constexpr NSTimeInterval kScrollAnimationDuration = 0.3;
  static constexpr NSTimeInterval kFrameInterval = 1.0 / 60;

  // Observing the content offset and size, as kits observe them by key and
  // value on the platform: the handler runs after each change (an offset
  // change before the delegate hears of it). The owner identifies the
  // observer for removal.
  void addContentObserver(const void* owner, std::function<void()> handler);
  void removeContentObserver(const void* owner);

 protected:
  // Called after every change of the content offset, before the delegate.
  virtual void contentOffsetDidChange() {}
  // Whether a pan that starts at this point (own coordinates) with this
  // first movement belongs to the scroll view; subclasses take some for
  // themselves (swipe to delete).
  virtual bool panShouldScroll(CGPoint start, CGPoint translation) {
    (void)start, (void)translation;
    return true;
  }
  // A pan refused by panShouldScroll is handed here from start to end.
  virtual void foreignPan(UIGestureRecognizerState state, CGPoint start, CGPoint translation, CGPoint velocity) {
    (void)state, (void)start, (void)translation, (void)velocity;
  }
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;

 private:
  void ensurePan();
  void handlePan(UIGestureRecognizer* recognizer);
  void handlePinch(UIGestureRecognizer* recognizer);
  void applyZoom(const std::shared_ptr<UIView>& view, CGFloat scale);
  void applyOffset(CGPoint offset);
  CGPoint clampOffset(CGPoint offset) const;
  CGPoint rubberBandOffset(CGPoint proposed) const;
  void stopMotion();
  void startCoast(CGPoint velocity);
  void startSnap(CGPoint target, NSTimeInterval duration, bool decelerating);
  void tick();
  void finishMotion();
  void flashIndicators();
  void placeIndicators();
  std::shared_ptr<UIView> zoomView();
  void notifyContentObservers();

  CGSize contentSize_{};
  std::vector<std::pair<const void*, std::function<void()>>> contentObservers_;
  UIEdgeInsets contentInset_{};
  UIEdgeInsets indicatorInsets_{};
  std::weak_ptr<UIScrollViewDelegate> delegate_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool directionalLock_ = false;
  bool showsHorizontal_ = true;
  bool showsVertical_ = true;
  UIScrollViewIndicatorStyle indicatorStyle_ = UIScrollViewIndicatorStyle::Default;
  CGFloat decelerationRate_ = UIScrollViewDecelerationRateNormal;
  bool scrollsToTop_ = true;
  bool delaysContentTouches_ = true;
  bool canCancelContentTouches_ = true;
  UIScrollViewKeyboardDismissMode keyboardDismissMode_ = UIScrollViewKeyboardDismissMode::None;

  bool tracking_ = false;
  bool dragging_ = false;
  bool decelerating_ = false;
  bool foreign_ = false;
  CGPoint panStart_{};
  CGPoint dragStartOffset_{};
  int lockAxis_ = 0;  // 0 none, 1 horizontal, 2 vertical

  CGFloat zoomScale_ = 1;
  CGFloat minimumZoomScale_ = 1;
  CGFloat maximumZoomScale_ = 1;
  bool bouncesZoom_ = true;
  bool zooming_ = false;
  CGFloat pinchStartScale_ = 1;
  CGPoint pinchAnchor_{};  // the content point under the fingers, unscaled

  // The motion running on the clock: a coast or a snap.
  enum class Motion { none, coast, snap, animation };
  Motion motion_ = Motion::none;
  NSTimeInterval motionStart_ = 0;
  NSTimeInterval motionDuration_ = 0;
  CGPoint motionFrom_{};
  CGPoint motionTo_{};
  CGPoint coastVelocity_{};
  std::shared_ptr<NSTimer> timer_;
  std::shared_ptr<NSTimer> indicatorTimer_;

  std::shared_ptr<UIPanGestureRecognizer> pan_;
  std::shared_ptr<UIPinchGestureRecognizer> pinch_;
  std::shared_ptr<UIView> verticalIndicator_;
  std::shared_ptr<UIView> horizontalIndicator_;
};
