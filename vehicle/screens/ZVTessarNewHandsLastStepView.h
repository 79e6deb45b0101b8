#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"
#include "platform/uikit/controls/UIScrollView.h"

class UIPageControl;

// The last step of the Tessar tutorial: still pictures a page each, swiped
// through, with a page control that follows and leads.
class ZVTessarNewHandsLastStepView : public UIView, public UIScrollViewDelegate {
 public:
  static std::shared_ptr<ZVTessarNewHandsLastStepView> initWithFrame(CGRect frame, const std::vector<std::string>& images);
  ZVTessarNewHandsLastStepView(CGRect frame, std::vector<std::string> images);

  std::shared_ptr<UIPageControl> pageControl() const { return pageControl_; }
  const std::vector<std::string>& images() const { return images_; }
  std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }

  void createPages(const std::vector<std::string>& images);
  void loadScrollViewWithPage(const std::shared_ptr<UIView>& page, size_t index);
  void scrollViewDidScroll(UIScrollView* scrollView) override;
  void changePage(UIPageControl* control);

  // The page whose centre is nearest to the offset, for pages of width w;
  // none for a width of zero or less (nothing laid out yet).
  static std::optional<int64_t> pageAtOffset(double x, double w);

 private:
  void build();

  std::shared_ptr<UIPageControl> pageControl_;
  std::vector<std::string> images_;
  std::shared_ptr<UIScrollView> scrollView_;
};
