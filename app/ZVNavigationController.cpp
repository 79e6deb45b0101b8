#include "app/ZVNavigationController.h"

#include <algorithm>
#include <cmath>

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UISlider.h"
#include "ui/ZVStyle.h"

namespace {
constexpr float kDragWidth = 320;
}

ZVNavigationController::ZVNavigationController(const std::shared_ptr<UIViewController>& rootViewController)
    : UINavigationController(rootViewController) {}

std::vector<std::shared_ptr<UIImage>> ZVNavigationController::screenShotsList() const {
  std::vector<std::shared_ptr<UIImage>> list;
  for (const auto& shot : shots_) list.push_back(shot.image);
  return list;
}

void ZVNavigationController::viewDidLoad() {
  UINavigationController::viewDidLoad();
  // The app's bar: brand teal under the status bar too, white title and icons.
  auto bar = navigationBar();
  bar->setTranslucent(false);
  bar->setBarTintColor(ZVStyle::brandTeal());
  bar->setTintColor(UIColor::whiteColor());
  bar->setTitleTextAttributes({{NSFontAttributeName, ZVStyle::barTitleFont()},
                               {NSForegroundColorAttributeName, UIColor::whiteColor()}});
  pan_ = std::make_shared<UIPanGestureRecognizer>();
  std::weak_ptr<UIViewController> weak = self();
  pan_->addTarget(this, [weak](UIGestureRecognizer* recognizer) {
    auto me = std::static_pointer_cast<ZVNavigationController>(weak.lock());
    if (me) me->handlePanGesture(static_cast<UIPanGestureRecognizer*>(recognizer));
  });
  view()->addGestureRecognizer(pan_);
  // Aliasing pointer: the recogniser holds its delegate weakly.
  pan_->setDelegate(std::shared_ptr<UIGestureRecognizerDelegate>(self(), static_cast<UIGestureRecognizerDelegate*>(this)));
  isMoving_ = false;
}

bool ZVNavigationController::gestureRecognizer(UIGestureRecognizer*, const std::shared_ptr<UITouch>& touch) {
  if (!canDragBack_ || viewControllers().size() <= 1) return false;
  // A finger on a slider drags the slider, not the screen.
  for (auto view = touch ? touch->view() : nullptr; view; view = view->superview()) {
    if (std::dynamic_pointer_cast<UISlider>(view)) return false;
  }
  return true;
}

bool ZVNavigationController::gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) {
  auto pan = dynamic_cast<UIPanGestureRecognizer*>(recognizer);
  if (!pan || pan != pan_.get()) return true;
  const CGPoint t = pan->translationInView(nullptr);
  return t.x > 0 && std::fabs(t.x) > std::fabs(t.y);
}

std::shared_ptr<UIImage> ZVNavigationController::renderView(const std::shared_ptr<UIView>& view) {
  if (!view) return nullptr;
  UIGraphicsBeginImageContextWithOptions(view->bounds().size, view->isOpaque(), UIScreen::mainScreen()->scale());
  if (auto context = UIGraphicsGetCurrentContext()) view->layer()->renderInContext(context);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

std::shared_ptr<UIImage> ZVNavigationController::ViewRenderImage() { return renderView(view()); }

// Keeps one screenshot per screen below the top, whatever changed the stack:
// a screen that stays keeps its picture, one that arrives below the top
// without having been on screen is drawn now.
void ZVNavigationController::syncScreenShots() {
  const auto& stack = viewControllers();
  std::vector<Shot> synced;
  for (size_t i = 0; i + 1 < stack.size(); ++i) {
    auto found = std::find_if(shots_.begin(), shots_.end(),
                              [&](const Shot& s) { return s.controller.lock() == stack[i]; });
    if (found != shots_.end() && found->image) {
      synced.push_back(*found);
    } else {
      synced.push_back({stack[i], renderView(stack[i]->view())});
    }
  }
  shots_ = std::move(synced);
}

void ZVNavigationController::pushViewController(const std::shared_ptr<UIViewController>& viewController,
                                               bool animated) {
  if (!viewController) return;
  if (auto leaving = topViewController()) {
    auto image = isViewLoaded() ? ViewRenderImage() : nullptr;
    std::erase_if(shots_, [&](const Shot& s) { return s.controller.lock() == leaving; });
    shots_.push_back({leaving, image});
  }
  UINavigationController::pushViewController(viewController, animated);
  syncScreenShots();
}

std::shared_ptr<UIViewController> ZVNavigationController::popViewControllerAnimated(bool animated) {
  auto popped = UINavigationController::popViewControllerAnimated(animated);
  syncScreenShots();
  return popped;
}

std::vector<std::shared_ptr<UIViewController>> ZVNavigationController::popToRootViewControllerAnimated(bool animated) {
  auto popped = UINavigationController::popToRootViewControllerAnimated(animated);
  syncScreenShots();
  return popped;
}

std::vector<std::shared_ptr<UIViewController>> ZVNavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& viewController, bool animated) {
  auto popped = UINavigationController::popToViewController(viewController, animated);
  syncScreenShots();
  return popped;
}

void ZVNavigationController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& viewControllers,
                                                bool animated) {
  UINavigationController::setViewControllers(viewControllers, animated);
  syncScreenShots();
}

bool ZVNavigationController::shouldAutorotate() const {
  auto top = topViewController();
  return top ? top->shouldAutorotate() : false;
}

UIInterfaceOrientationMask ZVNavigationController::supportedInterfaceOrientations() const {
  auto top = topViewController();
  return top ? top->supportedInterfaceOrientations() : UIInterfaceOrientationMaskPortrait;
}

void ZVNavigationController::prepareBackground() {
  auto myView = view();
  CGRect frame = myView->frame();
  frame.origin = CGPointZero;
  if (!backgroundView_) {
    backgroundView_ = std::make_shared<UIView>(frame);
    blackMask_ = std::make_shared<UIView>(frame);
    blackMask_->setBackgroundColor(UIColor::blackColor());
    backgroundView_->addSubview(blackMask_);
  }
  if (auto superview = myView->superview(); superview && backgroundView_->superview() != superview) {
    superview->insertSubviewBelowSubview(backgroundView_, myView);
  }
  backgroundView_->setHidden(false);
  if (lastScreenShotView_) lastScreenShotView_->removeFromSuperview();
  auto shots = screenShotsList();
  lastScreenShotView_ = std::make_shared<UIImageView>(frame);
  if (!shots.empty()) lastScreenShotView_->setImage(shots.back());
  backgroundView_->insertSubviewBelowSubview(lastScreenShotView_, blackMask_);
}

void ZVNavigationController::moveViewWithX(float x) {
  if (!backgroundView_) prepareBackground();
  x = std::clamp(x, 0.0f, kDragWidth);
  auto myView = view();
  CGRect frame = myView->frame();
  frame.origin.x = x;
  myView->setFrame(frame);
  const float scale = 0.95f + x / 6400.0f;
  const float alpha = 0.4f - x / 800.0f;
  lastScreenShotView_->setTransform(CGAffineTransformMakeScale(scale, scale));
  blackMask_->setAlpha(alpha);
}

void ZVNavigationController::handlePanGesture(UIPanGestureRecognizer* recognizer) {
  if (!recognizer || viewControllers().size() <= 1) return;
  auto window = view()->window();
  CGPoint touch = recognizer->locationInView(window ? std::static_pointer_cast<UIView>(window) : view());
  switch (recognizer->state()) {
    case UIGestureRecognizerState::Began:
      if (!canDragBack_) return;
      isMoving_ = true;
      {
        // Where the finger went down: the screen follows it from there.
        const CGPoint moved = recognizer->translationInView(window ? std::static_pointer_cast<UIView>(window) : view());
        startTouch_ = {touch.x - moved.x, touch.y - moved.y};
      }
      prepareBackground();
      moveViewWithX(static_cast<float>(touch.x - startTouch_.x));
      break;
    case UIGestureRecognizerState::Changed:
      if (isMoving_) moveViewWithX(static_cast<float>(touch.x - startTouch_.x));
      break;
    case UIGestureRecognizerState::Ended:
      if (!isMoving_) return;
      if (touch.x - startTouch_.x > kFinishDistance) {
        finishDrag();
      } else {
        cancelDrag();
      }
      break;
    case UIGestureRecognizerState::Cancelled:
    case UIGestureRecognizerState::Failed:
      if (isMoving_) cancelDrag();
      break;
    default:
      break;
  }
}

void ZVNavigationController::finishDrag() {
  std::weak_ptr<UIViewController> weak = self();
  UIView::animateWithDuration(
      kSlideDuration,
      [weak] {
        if (auto me = std::static_pointer_cast<ZVNavigationController>(weak.lock())) me->moveViewWithX(kDragWidth);
      },
      [weak](bool) {
        auto me = std::static_pointer_cast<ZVNavigationController>(weak.lock());
        if (!me) return;
        me->popViewControllerAnimated(false);
        CGRect frame = me->view()->frame();
        frame.origin.x = 0;
        me->view()->setFrame(frame);
        me->isMoving_ = false;
        if (me->backgroundView_) me->backgroundView_->setHidden(true);
      });
}

void ZVNavigationController::cancelDrag() {
  std::weak_ptr<UIViewController> weak = self();
  UIView::animateWithDuration(
      kSlideDuration,
      [weak] {
        if (auto me = std::static_pointer_cast<ZVNavigationController>(weak.lock())) me->moveViewWithX(0);
      },
      [weak](bool) {
        auto me = std::static_pointer_cast<ZVNavigationController>(weak.lock());
        if (!me) return;
        me->isMoving_ = false;
        if (me->backgroundView_) me->backgroundView_->setHidden(true);
      });
}
