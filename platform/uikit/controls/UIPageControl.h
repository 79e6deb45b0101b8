#pragma once

#include <vector>

#include "platform/uikit/UIControl.h"

// A row of dots, one per page, the current one lit. A tap to the right of
// the current dot goes one page on, to the left one back, and sends
// value-changed.
class UIPageControl : public UIControl {
 public:
  bool tapIsDefaultAction() const override { return true; }
  using UIControl::UIControl;

  int64_t numberOfPages() const { return pages_; }
  void setNumberOfPages(int64_t n);
  int64_t currentPage() const { return current_; }
  void setCurrentPage(int64_t page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool on);
  std::shared_ptr<UIColor> pageIndicatorTintColor() const { return tint_; }
  void setPageIndicatorTintColor(const std::shared_ptr<UIColor>& c);
  std::shared_ptr<UIColor> currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(const std::shared_ptr<UIColor>& c);
  CGSize sizeForNumberOfPages(int64_t pageCount) const;

  void layoutSubviews() override;
  void endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent* event) override;

  static constexpr CGFloat kDot = 7;
  static constexpr CGFloat kSpacing = 9;

 private:
  int64_t pages_ = 0;
  int64_t current_ = 0;
  bool hidesForSinglePage_ = false;
  std::shared_ptr<UIColor> tint_ = UIColor::colorWithWhite(1, 0.35);
  std::shared_ptr<UIColor> currentTint_ = UIColor::whiteColor();
  std::vector<std::shared_ptr<UIView>> dots_;
};
