/*
 * Shows a small bar of buttons beside a target rectangle and runs the action of the item chosen.
 * The single shared controller holds the items, target and visibility; its view exists only while
 * the menu is visible and is built anew on each show. A tap returns to the controller by index,
 * which hides the menu and then runs the action.
 */
#include "platform/uikit/controls/UIMenuController.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/detail/SheetButton.h"

namespace {

constexpr CGFloat kBarHeight = 36;
constexpr CGFloat kItemWidth = 64;

std::unique_ptr<UIMenuController>& slot() {
  static std::unique_ptr<UIMenuController> menu;
  return menu;
}

}  // namespace

UIMenuController* UIMenuController::sharedMenuController() {
  auto& s = slot();
  if (!s) {
    static bool hooked = false;
    if (!hooked) {
      hooked = true;
      zv::ResetHooks::add([] {
        // The window shares ownership of the bar, so it has to be detached before the controller
        // is destroyed.
        if (auto& m = slot(); m && m->view_) m->view_->removeFromSuperview();
        slot().reset();
      });
    }
    s.reset(new UIMenuController());
  }
  return s.get();
}

void UIMenuController::setTargetRect(CGRect rect, const std::shared_ptr<UIView>& inView) {
  target_ = rect;
  targetView_ = inView;
}

CGRect UIMenuController::menuFrame() const {
  CGRect target = target_;
  // The view is held weakly; once it is gone, the stored rectangle is used without conversion.
  if (auto v = targetView_.lock()) target = v->convertRectToView(target_, nullptr);
  CGFloat width = kItemWidth * static_cast<CGFloat>(items_.size());
  // The bar goes above unless the arrow points up or the target starts less than 56 from the top.
  // A target at y 100 puts the bar at 100 - 36 - 4 = 60; one at y 40 puts it 4 below the target's
  // lower edge.
  bool below = arrow_ == UIMenuControllerArrowDirection::Up || target.origin.y < kBarHeight + 20;
  CGFloat y = below ? CGRectGetMaxY(target) + 4 : target.origin.y - kBarHeight - 4;
  return CGRectMake(CGRectGetMidX(target) - width / 2, y, width, kBarHeight);
}

void UIMenuController::build() {
  view_ = std::make_shared<UIView>(menuFrame());
  view_->setBackgroundColor(UIColor::colorWithWhite(0.1, 0.95));
  for (size_t i = 0; i < items_.size(); ++i) {
    auto b = std::make_shared<zv::detail::SheetButton>(items_[i]->title(), UIFont::systemFontOfSize(14),
                                                       UIColor::whiteColor());
    b->setFrame(CGRectMake(kItemWidth * static_cast<CGFloat>(i), 0, kItemWidth, kBarHeight));
    // Captures the position, not the item, so the index is checked against the current items when
    // the tap arrives.
    b->onTap = [i] { UIMenuController::sharedMenuController()->chooseItemAtIndex(i); };
    view_->addSubview(b);
  }
}

void UIMenuController::setMenuVisible(bool visible, bool) {
  // Repeated calls with the same state post nothing and do not rebuild the bar.
  if (visible == visible_) return;
  auto* center = NSNotificationCenter::defaultCenter();
  if (visible) {
    // Posted before build(), so items or a target changed by an observer still make it into the
    // bar.
    center->postNotificationName(UIMenuControllerWillShowMenuNotification, this);
    visible_ = true;
    build();
    if (auto window = UIApplication::sharedApplication()->keyWindow()) {
      // menuFrame() is not in the key window's coordinates, so the frame given by build() is
      // replaced before attaching.
      view_->setFrame(window->convertRectFromView(menuFrame(), nullptr));
      window->addSubview(view_);
    }
    center->postNotificationName(UIMenuControllerDidShowMenuNotification, this);
  } else {
    center->postNotificationName(UIMenuControllerWillHideMenuNotification, this);
    visible_ = false;
    if (view_) view_->removeFromSuperview();
    view_.reset();
    center->postNotificationName(UIMenuControllerDidHideMenuNotification, this);
  }
}

void UIMenuController::chooseItemAtIndex(size_t index) {
  if (!visible_ || index >= items_.size()) return;
  // Taken out before hiding, as observers of the hide notifications may change the item list.
  auto item = items_[index];
  setMenuVisible(false);
  // Runs with the menu already hidden, so the action can show it again. An item without an action
  // just closes the menu.
  if (item->action()) item->action()();
}
