#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"
#include "platform/uikit/controls/UIScrollView.h"

class IntroPagesView;
class UILabel;
class UIImageView;
class UIButton;
class UIColor;
class UIPageControl;

class IntroPagesViewDelegate {
 public:
  virtual ~IntroPagesViewDelegate() = default;
  // The pages were finished (last page passed or skipped) and the view is gone.
  virtual void introDidFinish(IntroPagesView* introView) { (void)introView; }
};

struct IntroPage {
  std::string title;
  std::string desc;
  std::string imageName;
};

// Full-screen intro pages: each a picture over a title and a text, with dots
// for the pages and a Skip button. The pages follow the finger (swipe to the
// next or the previous page); a tap turns to the next page. Passing the last
// page (a tap on it, or a swipe on past it) or Skip fades the view out and then
// tells the delegate, once.
class IntroPagesView : public UIView, public UIScrollViewDelegate {
 public:
  IntroPagesView(CGRect frame, std::vector<IntroPage> pages);

  std::weak_ptr<IntroPagesViewDelegate> delegate;
  static constexpr NSTimeInterval kFadeDuration = 0.3;
  // How far past the last page (points) a swipe must pull to end the pages.
  static constexpr CGFloat kSwipeOffDistance = 30;

  void showInView(const std::shared_ptr<UIView>& view, NSTimeInterval duration);
  // Slides to the next page; on the last page ends the pages.
  void nextPage();
  void skipIntroduction();
  size_t currentPageIndex() const { return current_; }
  size_t pageCount() const { return pages_.size(); }
  bool isFinished() const { return finished_; }

  // Appearance: the Skip button (its title is the app's to set), the colours
  // of titles and texts, and the tint of the current page's dot and of Skip.
  std::shared_ptr<UIButton> skipButton() const { return skipButton_; }
  std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<UIPageControl> pageControl() const { return pageControl_; }
  void setTitleColor(const std::shared_ptr<UIColor>& color);
  void setDescColor(const std::shared_ptr<UIColor>& color);
  void setTintColor(const std::shared_ptr<UIColor>& color) override;

  void layoutSubviews() override;
  void scrollViewDidScroll(UIScrollView* scrollView) override;
  void scrollViewWillEndDragging(UIScrollView* scrollView, CGPoint withVelocity, CGPoint* targetContentOffset) override;

 private:
  struct PageViews {
    std::shared_ptr<UIView> page;
    std::shared_ptr<UIImageView> image;
    std::shared_ptr<UILabel> title;
    std::shared_ptr<UILabel> desc;
  };
  void finish();
  void applyTint();
  std::vector<IntroPage> pages_;
  std::vector<PageViews> pageViews_;
  size_t current_ = 0;
  bool finished_ = false;
  CGFloat laidOutWidth_ = -1;
  std::shared_ptr<UIScrollView> scrollView_;
  std::shared_ptr<UIPageControl> pageControl_;
  std::shared_ptr<UIButton> skipButton_;
};
