#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIViewController.h"

class UIGestureRecognizer;
class UIImageView;
class UIScrollView;

// A picture full screen, presented modally: a pinch zooms it (the pinches add
// up), a double tap switches between its size and twice it, a tap closes it.
// `str` names the picture: an address, or a member's uid for the big avatar.
class ZVBigImageViewController : public UIViewController {
 public:
  std::string str;

  void viewDidLoad() override;
  void tapClick();
  void pinClick(UIGestureRecognizer* pinch);
  void doubleTap(UIGestureRecognizer* tap);

  std::shared_ptr<UIImageView> bigImageView() const { return bigImageView_; }
  std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }

 private:
  std::shared_ptr<UIImageView> bigImageView_;
  std::shared_ptr<UIScrollView> scrollView_;
  bool isBig_ = false;
};
