#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"

class UIImage;
class UIImageView;

// The app's navigation controller: a pan to the right drags the top screen
// off over a screenshot of the screen below it.
class ZVNavigationController : public UINavigationController, public UIGestureRecognizerDelegate {
 public:
  explicit ZVNavigationController(const std::shared_ptr<UIViewController>& rootViewController);

  bool canDragBack() const { return canDragBack_; }
  void setCanDragBack(bool canDragBack) { canDragBack_ = canDragBack; }
  std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
  // One screenshot per screen below the top one, bottom first.
  std::vector<std::shared_ptr<UIImage>> screenShotsList() const;

  void viewDidLoad() override;
  bool gestureRecognizer(UIGestureRecognizer* recognizer, const std::shared_ptr<UITouch>& shouldReceiveTouch) override;
  // Only a drag to the right, more sideways than up or down, pulls the screen.
  bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;
  void handlePanGesture(UIPanGestureRecognizer* recognizer);
  void moveViewWithX(float x);
  std::shared_ptr<UIImage> ViewRenderImage();

  void pushViewController(const std::shared_ptr<UIViewController>& viewController, bool animated) override;
  std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated) override;
  std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated) override;
  std::vector<std::shared_ptr<UIViewController>> popToViewController(
      const std::shared_ptr<UIViewController>& viewController, bool animated) override;
  void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& viewControllers,
                          bool animated = false) override;

  bool shouldAutorotate() const override;
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;

  // Drawing state, for the host and tests.
  bool isMoving() const { return isMoving_; }
  std::shared_ptr<UIImageView> lastScreenShotView() const { return lastScreenShotView_; }
  std::shared_ptr<UIView> blackMask() const { return blackMask_; }
  std::shared_ptr<UIPanGestureRecognizer> pan() const { return pan_; }

  // A drag ends in a pop when it went this far to the right.
  static constexpr CGFloat kFinishDistance = 80;
  static constexpr NSTimeInterval kSlideDuration = 0.3;

 private:
  struct Shot {
    std::weak_ptr<UIViewController> controller;
    std::shared_ptr<UIImage> image;
  };
  void syncScreenShots();
  void prepareBackground();
  std::shared_ptr<UIImage> renderView(const std::shared_ptr<UIView>& view);
  void finishDrag();
  void cancelDrag();

  bool canDragBack_ = true;
  std::shared_ptr<UIView> backgroundView_;
  std::vector<Shot> shots_;
  std::shared_ptr<UIPanGestureRecognizer> pan_;
  bool isMoving_ = false;
  CGPoint startTouch_{};
  std::shared_ptr<UIImageView> lastScreenShotView_;
  std::shared_ptr<UIView> blackMask_;
};
