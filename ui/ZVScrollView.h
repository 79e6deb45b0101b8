#pragma once

#include <any>
#include <functional>
#include <memory>
#include <set>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/controls/UIScrollView.h"

class ZVScrollView;

// Supplies the data of each page.
class ZVScrolViewDataDelegate {
 public:
  virtual ~ZVScrolViewDataDelegate() = default;
  virtual std::any dataObjectForIndex(unsigned index) {
    (void)index;
    return {};
  }
};

// What a page of ZVScrollView does; every method is optional.
class ZVScrollViewDelegate {
 public:
  virtual ~ZVScrollViewDelegate() = default;
  virtual void clearData() {}
  virtual void updateData(unsigned index, const std::any& data) { (void)index, (void)data; }
  virtual void setPageIndex(unsigned index) { pageIndex_ = index; }
  virtual unsigned getPageIndex() { return pageIndex_; }

 private:
  unsigned pageIndex_ = 0;
};

// A page of the scroller: a picture, taken from the data when it is one.
class ZVScrollPage : public UIImageView, public ZVScrollViewDelegate {
 public:
  using UIImageView::UIImageView;
  void clearData() override;
  void updateData(unsigned index, const std::any& data) override;
};

// A horizontal page scroller that keeps only the pages on screen and reuses
// the ones that scroll away. Its data source is held weakly.
class ZVScrollView : public UIScrollView, public UIScrollViewDelegate {
 public:
  static std::shared_ptr<ZVScrollView> initWithFrame(CGRect frame, unsigned count);
  ZVScrollView(CGRect frame, unsigned count);
  ~ZVScrollView() override;

  std::shared_ptr<ZVScrolViewDataDelegate> delegateEx() const { return delegateEx_.lock(); }
  // The pages on screen take their data from the new source at once.
  void setDelegateEx(const std::shared_ptr<ZVScrolViewDataDelegate>& delegate);
  CGSize pageSize() const { return pageSize_; }
  void setPageSize(CGSize size) { pageSize_ = size; }
  unsigned pageCount() const { return pageCount_; }
  unsigned currentPage() const { return currentPage_; }
  bool isUserScroll() const { return userScroll_; }
  const std::set<std::shared_ptr<ZVScrollPage>>& visiblePages() const { return visiblePages_; }
  const std::set<std::shared_ptr<ZVScrollPage>>& recycledPages() const { return recycledPages_; }

  // Observes the phone's turns with the handler until removeRotation (or
  // until the scroller goes).
  void registerRotation(std::function<void(ZVScrollView&)> handler);
  void removeRotation();

  // Removes the picture subviews of the view.
  static void removeAllSubviews(const std::shared_ptr<UIView>& view);
  void removeAllPage();
  void updateLayout();
  void tilePages();
  std::shared_ptr<ZVScrollPage> viewFromPage(unsigned index) const;
  bool isDisplayingPageForIndex(unsigned index) const;
  std::shared_ptr<ZVScrollPage> dequeueRecycledPage();
  void configurePage(const std::shared_ptr<ZVScrollPage>& page, unsigned forIndex);
  void changePage(unsigned index, bool animated);

  // UIScrollViewDelegate (the scroller is its own).
  void scrollViewDidScroll(UIScrollView* scrollView) override;
  void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;

 private:
  CGRect frameForPage(unsigned index) const;

  std::weak_ptr<ZVScrolViewDataDelegate> delegateEx_;
  CGSize pageSize_{};
  unsigned pageCount_ = 0;
  unsigned currentPage_ = 0;
  std::set<std::shared_ptr<ZVScrollPage>> visiblePages_;
  std::set<std::shared_ptr<ZVScrollPage>> recycledPages_;
  bool userScroll_ = false;
  bool observingRotation_ = false;
};
