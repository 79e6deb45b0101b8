#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

class IntroPagesView;
class UILabel;
class UIImageView;
class UIButton;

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

// Full-screen intro pages with a skip button. A tap on the view turns to the
// next page; passing the last page or skipping fades the view out and then
// tells the delegate once.
class IntroPagesView : public UIView {
 public:
  IntroPagesView(CGRect frame, std::vector<IntroPage> pages);

  std::weak_ptr<IntroPagesViewDelegate> delegate;
  static constexpr NSTimeInterval kFadeDuration = 0.3;

  void showInView(const std::shared_ptr<UIView>& view, NSTimeInterval duration);
  void nextPage();
  void skipIntroduction();
  size_t currentPageIndex() const { return current_; }
  size_t pageCount() const { return pages_.size(); }
  bool isFinished() const { return finished_; }

 private:
  void showPage();
  void finish();
  std::vector<IntroPage> pages_;
  size_t current_ = 0;
  bool finished_ = false;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UILabel> descLabel_;
  std::shared_ptr<UIButton> skipButton_;
};
