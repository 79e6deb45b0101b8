/*
 * Keeps a stack of view controllers and shows the view of the last one under a navigation bar.
 * Push, pop and set first finish any running slide, then change the stack and hand over to
 * transition, which swaps the views, pairs the appearance calls, refreshes the bar and slides if
 * asked. The closing work sits in one finish closure, run at once without animation, or else by
 * the slide's completion or the next stack change, whichever comes first. Before the view loads
 * only the stack and the parent links change.
 */
#include "platform/uikit/UINavigationController.h"

#include <algorithm>

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {
// This puts the bar at y 20, within the range where UINavigationBar draws its strip under the
// status bar.
constexpr CGFloat kStatusBarHeight = 20;
constexpr CGFloat kBarHeight = 44;
}  // namespace

UINavigationController::UINavigationController() : interactivePop_(std::make_shared<UIPanGestureRecognizer>()) {}

UINavigationController::UINavigationController(const std::shared_ptr<UIViewController>& rootViewController)
    : UINavigationController() {
  // Only stored: making it a child needs a shared pointer to this controller, which doesn't exist
  // during construction. Null leaves the stack empty.
  if (rootViewController) stack_.push_back(rootViewController);
}

void UINavigationController::loadView() {
  auto v = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
  // Slides place views up to a full width outside, which would otherwise show beyond the
  // controller's area.
  v->setClipsToBounds(true);
  setView(v);
}

void UINavigationController::viewDidLoad() {
  // Screens given before the controller was handed out become children now.
  for (const auto& c : stack_) {
    // Controllers pushed before the view loaded are children already and must not be added twice.
    if (c->parentViewController().get() != this) addChildViewController(c);
  }
  auto top = topViewController();
  // Only the top screen's view is loaded; those below load when a pop first uncovers them.
  if (top) {
    auto tv = top->view();
    tv->setFrame(contentFrame());
    tv->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(tv);
    for (const auto& c : stack_) c->didMoveToParentViewController(self());
  }
  auto bar = navigationBar();
  // Set here rather than with the bar: a subclass may make the bar in its constructor.
  std::weak_ptr<UIResponder> weak = weak_from_this();
  bar->onBack = [weak] {
    if (auto nav = std::static_pointer_cast<UINavigationController>(weak.lock())) nav->popViewControllerAnimated(true);
  };
  view()->addSubview(bar);
  updateBar();
}

// Made on first use, so it can be styled before the view loads, and without loading it.
std::shared_ptr<UINavigationBar> UINavigationController::navigationBar() {
  if (!bar_) {
    const CGFloat w = UIScreen::mainScreen()->bounds().size.width;
    bar_ = std::make_shared<UINavigationBar>(CGRectMake(0, kStatusBarHeight, w, kBarHeight));
  }
  return bar_;
}

// The loaded check keeps a mere question about the frame from loading the view. The cast is there
// because view() isn't const.
CGRect UINavigationController::contentFrame() const {
  // Screens lay themselves out under the translucent bar, full size.
  return isViewLoaded() ? const_cast<UINavigationController*>(this)->view()->bounds() : UIScreen::mainScreen()->bounds();
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  barHidden_ = hidden;
  auto bar = navigationBar();
  if (!animated || !isViewLoaded()) {
    bar->setHidden(hidden);
    // Also brings back a bar that an earlier fade had left partly clear.
    bar->setAlpha(1);
    return;
  }
  // A hidden view would show nothing of the fade, so it is unhidden first, at alpha 0.
  if (!hidden) {
    bar->setHidden(false);
    bar->setAlpha(0);
  }
  std::weak_ptr<UIView> weakBar = bar;
  UIView::animateWithDuration(
      0.2, [bar, hidden] { bar->setAlpha(hidden ? 0 : 1); },
      [weakBar, this, hidden, alive = std::weak_ptr<UIResponder>(weak_from_this())](bool) {
        auto b = weakBar.lock();
        if (!b || alive.expired()) return;
        // If the bar is shown again during a hiding fade, that fade's completion finds barHidden_
        // false against its own true and leaves the bar alone. Alpha ends at 1 either way, so the
        // hidden flag alone decides what shows.
        if (barHidden_ == hidden) {
          b->setHidden(hidden);
          b->setAlpha(1);
        }
      });
}

// Rebuilds the list from the stack, in the same order, so the bar's top item is the top
// controller's. Bringing the bar forward matters after a screen's view was added over it.
void UINavigationController::updateBar() {
  std::vector<std::shared_ptr<UINavigationItem>> items;
  for (const auto& c : stack_) items.push_back(c->navigationItem());
  navigationBar()->setItems(items, false);
  if (isViewLoaded()) view()->bringSubviewToFront(navigationBar());
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
  auto top = topViewController();
  if (!top) return nullptr;
  auto v = top;
  while (auto p = v->presentedViewController()) v = p;
  return v;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::appearanceChildren() {
  auto top = topViewController();
  // Until the top view is really inside this one, no child is named.
  if (top && top->isViewLoaded() && isViewLoaded() && top->view()->superview() == view()) return {top};
  return {};
}

void UINavigationController::finishPending() {
  if (!pendingFinish_) return;
  // Emptied before the call, because finish tells the delegate, which may push or pop and so come
  // back here; the same finish must not run twice.
  auto finish = std::move(pendingFinish_);
  pendingFinish_ = nullptr;
  finish();
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& viewController,
                                                bool animated) {
  // A controller already in the stack, or the child of another parent, is ignored without an
  // error.
  if (!viewController || std::find(stack_.begin(), stack_.end(), viewController) != stack_.end()) return;
  if (viewController->parentViewController() && viewController->parentViewController().get() != this) return;
  // Before the stack changes, because finish compares its outgoing screen with the current top.
  finishPending();
  auto from = topViewController();
  addChildViewController(viewController);
  stack_.push_back(viewController);
  transition(from, viewController, {}, Kind::push, animated);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
  finishPending();
  // The last screen is never popped; the caller gets null.
  if (stack_.size() < 2) return nullptr;
  auto popped = stack_.back();
  stack_.pop_back();
  popped->willMoveToParentViewController(nullptr);
  transition(popped, topViewController(), {popped}, Kind::pop, animated);
  return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& viewController, bool animated) {
  finishPending();
  // Looked up after finishPending, whose callbacks may have changed the stack and so invalidated
  // an iterator.
  auto it = std::find(stack_.begin(), stack_.end(), viewController);
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  // From A, B, C, D back to B this holds C and D. The slide runs straight from D to B, so C isn't
  // shown on the way.
  std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
  auto from = stack_.back();
  stack_.erase(it + 1, stack_.end());
  for (const auto& c : popped) c->willMoveToParentViewController(nullptr);
  transition(from, viewController, popped, Kind::pop, animated);
  return popped;
}

void UINavigationController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                                bool animated) {
  finishPending();
  std::vector<std::shared_ptr<UIViewController>> next;
  // A controller listed twice keeps its first place.
  for (const auto& c : controllers)
    if (c && std::find(next.begin(), next.end(), c) == next.end()) next.push_back(c);
  auto from = topViewController();
  std::vector<std::shared_ptr<UIViewController>> removed;
  for (const auto& c : stack_)
    if (std::find(next.begin(), next.end(), c) == next.end()) removed.push_back(c);
  for (const auto& c : removed) c->willMoveToParentViewController(nullptr);
  for (const auto& c : next)
    if (c->parentViewController().get() != this) addChildViewController(c);
  stack_ = next;
  auto to = topViewController();
  const bool wasInStack = from && std::find(removed.begin(), removed.end(), from) == removed.end();
  transition(from, to, removed, wasInStack ? Kind::pop : Kind::replace, animated);
}

// Expects the stack already changed and the removed screens told that they will move to no parent;
// their actual removal happens in here.
void UINavigationController::transition(const std::shared_ptr<UIViewController>& from,
                                        const std::shared_ptr<UIViewController>& to,
                                        std::vector<std::shared_ptr<UIViewController>> removed, Kind kind,
                                        bool animated) {
  auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
  const bool onScreen = isViewLoaded() && isAppearedOnScreen();
  if (!isViewLoaded()) {
    // Nothing shows yet: the stack changes, the views come with the view.
    for (const auto& c : removed) c->removeFromParentViewController();
    if (kind == Kind::push && to) to->didMoveToParentViewController(self);
    return;
  }
  // The top stays and only screens below it went, so no view moves, but the back button may need
  // another title.
  if (from == to) {
    for (const auto& c : removed) c->removeFromParentViewController();
    updateBar();
    return;
  }
  // A slide needs two screens and a visible controller: the first push onto an empty stack is
  // immediate.
  animated = animated && onScreen && from && to;
  if (auto d = delegate()) d->navigationControllerWillShowViewController(this, to, animated);

  // The coming screen's view loads before the appearance calls, as on the platform.
  std::shared_ptr<UIView> toView = to ? to->view() : nullptr;
  if (onScreen) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  const CGRect frame = contentFrame();
  const CGFloat width = frame.size.width;
  std::shared_ptr<UIView> fromView = from && from->isViewLoaded() ? from->view() : nullptr;
  if (toView) {
    toView->setFrame(frame);
    toView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // In a pop the returning view goes underneath, so the leaving one uncovers it as it slides
    // away.
    if (kind == Kind::pop && fromView && fromView->superview() == view()) {
      view()->insertSubviewBelowSubview(toView, fromView);
    } else {
      view()->addSubview(toView);
    }
  }
  updateBar();

  const uint64_t id = ++transitionId_;
  // The controller stores this closure in pendingFinish_, so a strong capture would keep it alive
  // through itself. The screens are captured strongly, so a popped one lives until its slide ends.
  std::weak_ptr<UINavigationController> weak = self;
  auto finish = [weak, from, to, removed, kind, onScreen, animated, frame, id] {
    auto nav = weak.lock();
    if (!nav) return;
    if (nav->holdsInteraction_) {
      nav->holdsInteraction_ = false;
      nav->view()->setUserInteractionEnabled(true);
    }
    // A slide cut short by the next change stops where it is.
    for (const auto& c : {from, to}) {
      if (c && c->isViewLoaded()) {
        c->view()->layer()->removeAnimationForKey("position");
        c->view()->layer()->removeAnimationForKey("bounds");
      }
    }
    // The view goes back to the full frame as it leaves, since a push on a 375-point screen had
    // moved it to x -125.
    if (from && from->isViewLoaded() && from->view()->superview() == nav->view() && from != nav->topViewController()) {
      from->view()->removeFromSuperview();
      from->view()->setFrame(frame);
    }
    if (to && to->isViewLoaded()) to->view()->setFrame(frame);
    // Uses the value from the start, so each begin call gets its end call even if the controller
    // left the screen meanwhile.
    if (onScreen) {
      if (from) from->endAppearanceTransition();
      if (to) to->endAppearanceTransition();
    }
    for (const auto& c : removed) c->removeFromParentViewController();
    if (kind == Kind::push && to) to->didMoveToParentViewController(nav);
    if (kind == Kind::replace && to && to->parentViewController() == nav) to->didMoveToParentViewController(nav);
    (void)id;
    if (auto d = nav->delegate()) d->navigationControllerDidShowViewController(nav.get(), to, animated);
  };

  if (!animated) {
    finish();
    return;
  }
  pendingFinish_ = finish;
  // Touches are off during the slide. The flag notes that this code turned them off, so finish
  // doesn't enable a view that was already disabled.
  if (view()->isUserInteractionEnabled()) {
    view()->setUserInteractionEnabled(false);
    holdsInteraction_ = true;
  }
  // Slide: a push brings the new screen in from the right over the old one,
  // which moves a third of the way left; a pop reverses it.
  const CGRect right = CGRectOffset(frame, width, 0);
  const CGRect leftThird = CGRectOffset(frame, -width / 3, 0);
  if (kind == Kind::push) {
    toView->setFrame(right);
  } else {
    toView->setFrame(leftThird);
    view()->bringSubviewToFront(fromView);
    view()->bringSubviewToFront(navigationBar());
  }
  UIView::animateWithDuration(
      kTransitionDuration, 0, UIViewAnimationOptionCurveEaseOut,
      [&] {
        toView->setFrame(frame);
        if (fromView) fromView->setFrame(kind == Kind::push ? leftThird : right);
      },
      [weak, id](bool) {
        auto nav = weak.lock();
        // If slide 4 was cut short by change 5, the late completion of 4 sees another id and must
        // not finish 5 early.
        if (!nav || nav->transitionId_ != id) return;
        nav->finishPending();
      });
}

// Rotation and status bar questions go to the top of the stack, not to a screen it presents; an
// empty stack gives the base class's answer.
bool UINavigationController::shouldAutorotate() const {
  auto top = topViewController();
  return top ? top->shouldAutorotate() : UIViewController::shouldAutorotate();
}

UIInterfaceOrientationMask UINavigationController::supportedInterfaceOrientations() const {
  auto top = topViewController();
  return top ? top->supportedInterfaceOrientations() : UIViewController::supportedInterfaceOrientations();
}

UIStatusBarStyle UINavigationController::preferredStatusBarStyle() const {
  auto top = topViewController();
  return top ? top->preferredStatusBarStyle() : UIViewController::preferredStatusBarStyle();
}

bool UINavigationController::prefersStatusBarHidden() const {
  auto top = topViewController();
  return top ? top->prefersStatusBarHidden() : UIViewController::prefersStatusBarHidden();
}
