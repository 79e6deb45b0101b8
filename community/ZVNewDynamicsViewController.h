#pragma once

#include <memory>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UIScrollView.h"

class UIButton;
class ZVGoodFunViewController;
class ZVMineFunViewController;
class ZVZFunViewController;

// The community's entry: the newest, essence and own posts as three pages of
// one paged scroll view, chosen by the title buttons or by swiping; the
// right button writes a post (newest) or opens the language partitions
// (essence).
class ZVNewDynamicsViewController : public ZVSecondLevelBaseVC, public UIScrollViewDelegate {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void zFunBtnClick();
  void goodFunBtnClick();
  void mineFunBtnClick();
  // The right button's action for the page shown.
  void buttonAction2();
  void essenceNavTitle();
  void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;

  std::shared_ptr<UIButton> zFunBtn() const { return zFunBtn_; }
  std::shared_ptr<UIButton> goodFunBtn() const { return goodFunBtn_; }
  std::shared_ptr<UIButton> mineFunBtn() const { return mineFunBtn_; }
  std::shared_ptr<UIButton> rightBtn() const { return rightBtn_; }
  std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ZVZFunViewController> zFunVC() const { return zFunVC_; }
  std::shared_ptr<ZVGoodFunViewController> goodFunVC() const { return goodFunVC_; }
  std::shared_ptr<ZVMineFunViewController> mineFunVC() const { return mineFunVC_; }
  // The page shown: 0 newest, 1 essence, 2 own posts.
  int controllerType() const { return controllerType_; }
  bool isSelected() const { return isSelected_; }

 private:
  void selectPage(int page, bool scroll);

  std::shared_ptr<UIButton> zFunBtn_, goodFunBtn_, mineFunBtn_, rightBtn_;
  std::shared_ptr<UIView> titleView_;
  std::shared_ptr<UIScrollView> scrollView_;
  std::shared_ptr<ZVZFunViewController> zFunVC_;
  std::shared_ptr<ZVGoodFunViewController> goodFunVC_;
  std::shared_ptr<ZVMineFunViewController> mineFunVC_;
  int controllerType_ = 0;
  bool isSelected_ = false;
};
