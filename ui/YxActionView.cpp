/*
 * Stacks menus on one full-screen view in the key window. The class-level calls build a menu and
 * pass it to present, which wires the choice to a dismissal followed by the caller's block, then
 * calls setMenu. That method attaches the view to the window, appends the menu to menus_ and
 * brings it in; dismissMenu takes it off the list and animates it out. The order of menus_ is the
 * stacking order, newest last, and an empty list is the sign that the dimming and the view itself
 * can go.
 */
#include "ui/YxActionView.h"

#include <algorithm>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "ui/YxAlertMenu.h"
#include "ui/YxBaseMenu.h"
#include "ui/YxGridMenu.h"
#include "ui/YxSheetMenu.h"

namespace {
constexpr const char* kDismissAlertView = "Notification_DismissAlertView";
}

YxActionView::YxActionView() : UIView(UIScreen::mainScreen()->bounds()) {
  setBackgroundColor(UIColor::clearColor());
  dimView_ = std::make_shared<UIView>(bounds());
  dimView_->setBackgroundColor(UIColor::blackColor());
  dimView_->setAlpha(0);
  addSubview(dimView_);
}

YxActionView::~YxActionView() {
  // The observers were registered under this raw pointer, so they have to go before the object
  // does.
  NSNotificationCenter::defaultCenter()->removeObserver(this);
  if (tapGesture_) removeGestureRecognizer(tapGesture_);
}

std::shared_ptr<YxActionView> YxActionView::sharedActionView() { return zv::sharedInstance<YxActionView>(); }

void YxActionView::prepare() {
  // The recogniser doubles as the mark that setup has run; without this check each menu shown
  // would add another recogniser and two more observers.
  if (tapGesture_) return;
  std::weak_ptr<UIView> weak = self();
  tapGesture_ = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* tap) {
    if (auto me = std::static_pointer_cast<YxActionView>(weak.lock())) me->tapAction(tap);
  });
  // This shared_ptr constructor shares ownership with the view while pointing at its delegate
  // base.
  tapGesture_->setDelegate(std::shared_ptr<UIGestureRecognizerDelegate>(
      std::static_pointer_cast<YxActionView>(self()), static_cast<UIGestureRecognizerDelegate*>(this)));
  addGestureRecognizer(tapGesture_);
  auto center = NSNotificationCenter::defaultCenter();
  center->addObserver(this, kDismissAlertView, [weak](const NSNotification&) {
    if (auto me = std::static_pointer_cast<YxActionView>(weak.lock())) me->ZVDismissAlertView();
  });
  center->addObserver(this, kDisableDismissNotification, [weak](const NSNotification&) {
    if (auto me = std::static_pointer_cast<YxActionView>(weak.lock())) me->ZVDisableDismissAlertView();
  });
}

// ---- class-level calls -----------------------------------------------------

void YxActionView::showAlertWithTitle(const std::string& title, const std::string& message,
                                      const std::string& buttonTitle, SelectedHandle selectedHandle) {
  present(YxAlertMenu::initWithTitle(title, message, {buttonTitle}), std::move(selectedHandle));
}

void YxActionView::showAlertWithTitle(const std::string& title, const std::string& message,
                                      const std::string& leftButtonTitle, const std::string& rightButtonTitle,
                                      SelectedHandle selectedHandle) {
  present(YxAlertMenu::initWithTitle(title, message, {leftButtonTitle, rightButtonTitle}), std::move(selectedHandle));
}

void YxActionView::showSheetWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                      int64_t selectedIndex, SelectedHandle selectedHandle) {
  showSheetWithTitle(title, itemTitles, {}, selectedIndex, std::move(selectedHandle));
}

void YxActionView::showSheetWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                      const std::vector<std::string>& itemSubTitles, int64_t selectedIndex,
                                      SelectedHandle selectedHandle) {
  auto menu = YxSheetMenu::initWithTitle(title, itemTitles, itemSubTitles);
  // A negative index such as -1 becomes the largest unsigned value, which no row can have, so no
  // row is marked.
  menu->setSelectedItemIndex(selectedIndex < 0 ? UINT64_MAX : static_cast<uint64_t>(selectedIndex));
  present(menu, std::move(selectedHandle));
}

void YxActionView::showGridMenuWithTitle(const std::string& title, const std::vector<std::string>& itemTitles,
                                         const std::vector<std::shared_ptr<UIImage>>& images,
                                         SelectedHandle selectedHandle) {
  present(YxGridMenu::initWithTitle(title, itemTitles, images), std::move(selectedHandle));
}

void YxActionView::present(const std::shared_ptr<YxBaseMenu>& menu, SelectedHandle selectedHandle) {
  auto shared = sharedActionView();
  menu->setStyle(shared->style());
  // The menu's block holds the caller's block; the menu lets go of it when dismissed.
  std::weak_ptr<YxBaseMenu> weakMenu = menu;
  // The menu owns this block, so it is captured weakly; a strong capture would be a cycle that
  // keeps both alive. Dismissing clears the menu's stored block while the choice is being
  // reported, which works because YxBaseMenu::report runs a copy. The caller's block comes last,
  // so it can open another menu after this one has left the list.
  menu->triggerSelectedAction([weakMenu, selectedHandle](uint64_t index) {
    if (auto shown = weakMenu.lock()) sharedActionView()->dismissMenu(shown, true);
    if (selectedHandle) selectedHandle(index);
  });
  shared->setMenu(menu, true);
}

// ---- showing and dismissing ------------------------------------------------

void YxActionView::setMenu(const std::shared_ptr<YxBaseMenu>& menu, bool animation) {
  if (!menu) return;
  prepare();
  auto window = UIApplication::sharedApplication()->keyWindow();
  // Without a key window the menu is dropped: it is not added to menus_ and its block is not
  // called.
  if (!window) return;
  // The frame is taken anew for each menu, because the sizes below are worked out from these
  // bounds.
  setFrame(window->bounds());
  dimView_->setFrame(bounds());
  if (superview() != window) {
    removeFromSuperview();
    window->addSubview(self());
  } else {
    // The view is still up from an earlier menu, so it only has to come to the front.
    window->bringSubviewToFront(self());
  }
  menus_.push_back(menu);
  const CGSize size = bounds().size;
  auto dim = dimView_;
  if (menu->sitsInTheMiddle()) {
    // An alert: in the middle, growing a little as it fades in.
    const CGFloat width = std::min(kAlertWidth, size.width - 40);
    const CGFloat height = menu->heightForWidth(width);
    menu->setFrame(CGRectMake((size.width - width) / 2, (size.height - height) / 2, width, height));
    addSubview(menu);
    if (!animation) {
      dim->setAlpha(kDimAlpha);
      return;
    }
    menu->setAlpha(0);
    // The scale starts at 1.15, so the alert shrinks to its natural size while it fades in. The
    // transform follows setFrame because UIKit leaves the frame undefined under a transform other
    // than identity.
    menu->setTransform(CGAffineTransformMakeScale(kAlertStartScale, kAlertStartScale));
    UIView::animateWithDuration(kDuration, [dim, menu] {
      dim->setAlpha(kDimAlpha);
      menu->setAlpha(1);
      menu->setTransform(CGAffineTransformIdentity);
    });
    return;
  }
  // A sheet or grid: full width, up from the bottom.
  const CGFloat height = menu->heightForWidth(size.width);
  // Starts just below the bottom edge: in a view 800 high, a menu of height 300 moves from y 800
  // to y 500.
  menu->setFrame(CGRectMake(0, size.height, size.width, height));
  addSubview(menu);
  const CGRect shown = CGRectMake(0, size.height - height, size.width, height);
  auto apply = [dim, menu, shown] {
    dim->setAlpha(kDimAlpha);
    menu->setFrame(shown);
  };
  if (animation) {
    UIView::animateWithDuration(kDuration, apply);
  } else {
    apply();
  }
}

void YxActionView::dismissMenu(const std::shared_ptr<YxBaseMenu>& menu, bool Animated) {
  auto it = std::find(menus_.begin(), menus_.end(), menu);
  // A menu that is not on the list is ignored, so a second dismissal during the closing animation
  // does nothing.
  if (it == menus_.end()) return;
  menus_.erase(it);
  menu->triggerSelectedAction(nullptr);  // lets go of the caller's block
  const bool last = menus_.empty();
  if (last && tapGesture_) {
    // A menu that turned the background tap off takes that with it.
    const auto& recognisers = gestureRecognizers();
    // The recogniser is added back only when it is missing, so it is not attached twice.
    if (std::find(recognisers.begin(), recognisers.end(), tapGesture_) == recognisers.end()) {
      addGestureRecognizer(tapGesture_);
    }
  }
  const bool middle = menu->sitsInTheMiddle();
  CGRect gone = menu->frame();
  // Only y changes, so a sheet or grid slides straight down until its top edge meets the bottom of
  // the view.
  gone.origin.y = bounds().size.height;
  auto dim = dimView_;
  std::weak_ptr<UIView> weak = self();
  auto apply = [menu, gone, dim, last, middle] {
    if (middle) {
      menu->setAlpha(0);
    } else {
      menu->setFrame(gone);
    }
    // With another menu still on the list the background stays dimmed; only the last one to leave
    // clears it.
    if (last) dim->setAlpha(0);
  };
  // The block holds the menu until it has left the view tree, as menus_ no longer does.
  auto done = [menu, weak](bool) {
    menu->removeFromSuperview();
    auto me = std::static_pointer_cast<YxActionView>(weak.lock());
    // The list is read again when the animation ends, instead of using last: a menu opened in the
    // meantime, for example by the caller's block, keeps the view in the window.
    if (me && me->menus_.empty()) me->removeFromSuperview();
  };
  if (Animated) {
    UIView::animateWithDuration(kDuration, apply, done);
  } else {
    apply();
    done(true);
  }
}

void YxActionView::tapAction(UIGestureRecognizer*) {
  if (!menus_.empty()) dismissMenu(menus_.back(), true);
}

void YxActionView::ZVDismissAlertView() {
  // dismissMenu erases from menus_, so the loop runs over a copy. It goes from the newest menu to
  // the oldest, without animation.
  const auto shown = menus_;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) dismissMenu(*it, false);
}

void YxActionView::ZVDisableDismissAlertView() {
  // The member keeps the recogniser after it is detached, which lets dismissMenu attach the same
  // one again when the last menu goes.
  if (tapGesture_) removeGestureRecognizer(tapGesture_);
}

bool YxActionView::gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) {
  // Only taps on the dimmed background, not on a menu.
  const CGPoint at = recognizer->locationInView(self());
  // The menus are subviews of this view, so their frames and the touch point share one coordinate
  // system. A menu on its way out has already left the list and no longer blocks the tap.
  return std::none_of(menus_.begin(), menus_.end(),
                      [&](const auto& menu) { return CGRectContainsPoint(menu->frame(), at); });
}
