#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/UIView.h"

class NSTimer;
class UIActivityIndicatorView;
class UIGestureRecognizer;
class UILabel;
class UIScrollView;

// Pull-to-refresh kit: a header above the content that the user pulls down
// and a footer below it that the user pulls up. Each follows the scroll
// view's own pan; released while pulled past its height it slides into view,
// shows its refreshing state and, once the slide is over, runs its refreshing
// block. It stays refreshing until endRefreshing.
enum class RefreshState : int64_t {
  Idle = 1,        // at rest, or pulled less than its height
  Pulling = 2,     // pulled past its height: releasing refreshes
  Refreshing = 3,  // the block ran or is about to run; waits for endRefreshing
  NoMoreData = 4,  // footer only: pulling up does nothing
};

class RefreshComponent : public UIView {
 public:
  using Block = std::function<void()>;

  ~RefreshComponent() override;

  void setRefreshingBlock(Block block) { refreshingBlock_ = std::move(block); }
  RefreshState state() const { return state_; }
  bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
  // The text the component shows for its state.
  std::string stateTitle() const;
  std::shared_ptr<UILabel> stateLabel() const { return label_; }
  std::shared_ptr<UIActivityIndicatorView> indicator() const { return indicator_; }
  std::shared_ptr<UIScrollView> scrollView() const { return scrollView_.lock(); }

  // Refreshes as if pulled and released (does nothing while refreshing).
  void beginRefreshing();
  // Slides back out of view and returns to Idle.
  void endRefreshing();

  // Height of either component; the pull needed to refresh.
  static constexpr CGFloat kHeight = 54;
  // The slide into and out of view; the block runs when it is over.
  static constexpr NSTimeInterval kSlideDuration = 0.3;

  // Puts the component on the scroll view (as a subview) and follows its pan.
  void attachTo(const std::shared_ptr<UIScrollView>& scrollView);
  void detach();

 protected:
  RefreshComponent();
  // The scroll view's content moved or changed size.
  virtual void contentChanged(UIScrollView& scroll) { (void)scroll; }
  // Put on, and about to be taken off, the scroll view.
  virtual void didAttach(UIScrollView& scroll) { (void)scroll; }
  virtual void willDetach(UIScrollView& scroll) { (void)scroll; }
  // How far the content is pulled beyond the component's edge, in points
  // (positive towards revealing the component).
  virtual CGFloat pulledDistance(const UIScrollView& scroll) const = 0;
  // Places the component at its edge of the content.
  virtual void place(UIScrollView& scroll) = 0;
  // The extra inset at the component's edge that keeps it in view while
  // refreshing, and the offset that shows it.
  virtual CGFloat refreshingInset(const UIScrollView& scroll) const = 0;
  virtual UIEdgeInsets withInset(UIEdgeInsets insets, CGFloat delta) const = 0;
  virtual CGPoint revealedOffset(const UIScrollView& scroll) const = 0;
  virtual std::string titleFor(RefreshState state) const = 0;
  void setState(RefreshState state);

 private:
  void panChanged(UIGestureRecognizer* recognizer);
  void runBlock();

  RefreshState state_ = RefreshState::Idle;
  Block refreshingBlock_;
  std::weak_ptr<UIScrollView> scrollView_;
  std::shared_ptr<UILabel> label_;
  std::shared_ptr<UIActivityIndicatorView> indicator_;
  std::shared_ptr<NSTimer> blockTimer_;
  CGFloat addedInset_ = 0;
};

class RefreshHeader : public RefreshComponent {
 public:
  static std::shared_ptr<RefreshHeader> headerWithRefreshingBlock(Block block);
  RefreshHeader() = default;

 protected:
  CGFloat pulledDistance(const UIScrollView& scroll) const override;
  void place(UIScrollView& scroll) override;
  CGFloat refreshingInset(const UIScrollView& scroll) const override;
  UIEdgeInsets withInset(UIEdgeInsets insets, CGFloat delta) const override;
  CGPoint revealedOffset(const UIScrollView& scroll) const override;
  std::string titleFor(RefreshState state) const override;
};

class RefreshFooter : public RefreshComponent {
 public:
  static std::shared_ptr<RefreshFooter> footerWithRefreshingBlock(Block block);
  RefreshFooter() = default;

  // Ends refreshing and stops answering pulls until resetNoMoreData.
  void endRefreshingWithNoMoreData();
  void resetNoMoreData();

 protected:
  CGFloat pulledDistance(const UIScrollView& scroll) const override;
  void place(UIScrollView& scroll) override;
  CGFloat refreshingInset(const UIScrollView& scroll) const override;
  UIEdgeInsets withInset(UIEdgeInsets insets, CGFloat delta) const override;
  CGPoint revealedOffset(const UIScrollView& scroll) const override;
  std::string titleFor(RefreshState state) const override;
};

// A footer that loads by itself: it sits right below the content and starts
// refreshing as soon as it comes fully into view while the content fills
// the scroll view (the rider scrolled to the end). Below content shorter
// than the view it waits for a pull, as the plain footer does.
class RefreshAutoFooter : public RefreshFooter {
 public:
  static std::shared_ptr<RefreshAutoFooter> footerWithRefreshingBlock(Block block);
  RefreshAutoFooter() = default;

 protected:
  void contentChanged(UIScrollView& scroll) override;
  // Its place is kept below the content for good, so refreshing adds none.
  void didAttach(UIScrollView& scroll) override;
  void willDetach(UIScrollView& scroll) override;
  CGFloat refreshingInset(const UIScrollView& scroll) const override;
  std::string titleFor(RefreshState state) const override;
};

// The scroll view's refresh header and footer (the kit's category on
// UIScrollView). Setting one replaces the one there; null removes it.
struct UIScrollViewRefresh {
  static void setHeader(const std::shared_ptr<UIScrollView>& scrollView, const std::shared_ptr<RefreshHeader>& header);
  static std::shared_ptr<RefreshHeader> header(const std::shared_ptr<UIScrollView>& scrollView);
  static void setFooter(const std::shared_ptr<UIScrollView>& scrollView, const std::shared_ptr<RefreshFooter>& footer);
  static std::shared_ptr<RefreshFooter> footer(const std::shared_ptr<UIScrollView>& scrollView);
};
