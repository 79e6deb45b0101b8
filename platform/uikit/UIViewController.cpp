/*
 * Loads a screen's view on first use, keeps the parent and child tree, passes appearance calls
 * down it, and puts other screens up modally and takes them down. Both modal paths work in two
 * halves: the first sets links and flags and sends the will-calls, then a finish closure, run at
 * once or when the animation ends, sends the did-calls and settles the links. A presenter owns
 * what it presents through presented_, while presenting_ and parent_ point back weakly.
 * Controllers must be held by a shared_ptr, because self() and the back links are made from it.
 */
#include "platform/uikit/UIViewController.h"

#include <algorithm>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {
// In seconds, shared by the slide and the dissolve in both directions.
constexpr NSTimeInterval kModalDuration = 0.35;
}

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
  // Children are shared, so they may outlive this controller; their link back is dropped here.
  for (auto& c : children_) c->parent_.reset();
}

// view_ is set before viewDidLoad runs, so viewDidLoad may call view() freely. An override of
// loadView must hand its view over with setView and not call view() first, which would enter
// loadView again.
std::shared_ptr<UIView> UIViewController::view() {
  if (!view_) {
    loadView();
    // Covers an override of loadView that set nothing, so callers get a view in any case.
    if (!view_) view_ = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view_->viewDelegate_ = std::static_pointer_cast<UIViewController>(weak_from_this().lock());
    viewDidLoad();
  }
  return view_;
}

// The replaced view stops reporting to this controller before the new one starts. Passing null
// unloads the view, and the next view() call loads again and repeats viewDidLoad.
void UIViewController::setView(const std::shared_ptr<UIView>& view) {
  if (view_) view_->viewDelegate_.reset();
  view_ = view;
  if (view_) view_->viewDelegate_ = std::static_pointer_cast<UIViewController>(weak_from_this().lock());
}

void UIViewController::loadView() {
  auto v = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
  v->setBackgroundColor(nullptr);
  view_ = v;
}

void UIViewController::setTitle(const std::string& title) {
  title_ = title;
  // title_ is stored first because navigationItem() may create the item here, and it starts from
  // title_.
  navigationItem()->setTitle(title);
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
  if (!navigationItem_) {
    navigationItem_ = std::make_shared<UINavigationItem>(title_);
  }
  return navigationItem_;
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
  // The search starts at the parent, so a navigation controller does not find itself, and the
  // nearest one wins when they are nested.
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p)) return nav;
  }
  return nullptr;
}

// Null, the controller itself and a child already held are ignored; a child of another parent is
// taken out of it first. No view is added and didMoveToParentViewController is not called here, so
// both stay with the caller, as on the platform.
void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
  if (!child || child.get() == this) return;
  if (child->parent_.lock().get() == this) return;
  if (child->parent_.lock()) child->removeFromParentViewController();
  auto me = std::static_pointer_cast<UIViewController>(weak_from_this().lock());
  // Called before the links change, so parentViewController() is still null inside the callback.
  child->willMoveToParentViewController(me);
  children_.push_back(child);
  child->parent_ = me;
}

void UIViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  // The parent's list may hold the last strong reference; without this one the erase could destroy
  // the controller while its own method still runs.
  auto keep = self();
  std::erase(parent->children_, keep);
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

std::vector<std::shared_ptr<UIViewController>> UIViewController::appearanceChildren() {
  std::vector<std::shared_ptr<UIViewController>> out;
  // Reads view_ rather than view(), so asking who needs appearance calls loads nothing, here or in
  // the children.
  if (!view_) return out;
  for (const auto& c : children_) {
    if (c->isViewLoaded() && c->view_->isDescendantOfView(view_)) out.push_back(c);
  }
  return out;
}

// Repeating the current direction does nothing, so viewWillAppear is not sent twice. Turning round
// midway is allowed: from appearing, a call with false goes straight to disappearing and sends
// viewWillDisappear.
void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
  auto keep = self();
  if (isAppearing) {
    if (appearance_ == Appearance::appearing || appearance_ == Appearance::appeared) return;
    appearance_ = Appearance::appearing;
    appearanceAnimated_ = animated;
    // Loads the view now so that viewDidLoad comes before viewWillAppear.
    view();
    viewWillAppear(animated);
  } else {
    if (appearance_ == Appearance::disappeared || appearance_ == Appearance::disappearing) return;
    appearance_ = Appearance::disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  // The list is kept so that the end call reaches the same children as the begin call, even if
  // views move in between.
  forwardedTo_ = appearanceChildren();
  for (const auto& c : forwardedTo_) c->beginAppearanceTransition(isAppearing, animated);
}

// Uses the animated flag saved by the begin call. Without a begin before it the state is already
// settled, and the call returns with no callback.
void UIViewController::endAppearanceTransition() {
  auto keep = self();
  if (appearance_ == Appearance::appearing) {
    appearance_ = Appearance::appeared;
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == Appearance::disappearing) {
    appearance_ = Appearance::disappeared;
    viewDidDisappear(appearanceAnimated_);
  } else {
    return;
  }
  // Taken out of the member first, so a callback that begins a new transition can fill
  // forwardedTo_ without disturbing this loop.
  const auto children = std::move(forwardedTo_);
  forwardedTo_.clear();
  for (const auto& c : children) c->endAppearanceTransition();
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
  if (auto p = presenting_.lock()) return p;
  // Children of a presented controller answer for it, as on the platform.
  if (auto parent = parent_.lock()) return parent->presentingViewController();
  return nullptr;
}

// Refused without calling completion when the controller is null, is this one, is already
// presented or has a parent. The presenter is often not this object: it is looked up through the
// parents and then up the modal stack.
void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                             std::function<void()> completion) {
  if (!controller || controller.get() == this || controller->presenting_.lock() || controller->parent_.lock()) return;
  const auto style = controller->modalPresentationStyle_;
  const bool inContext =
      style == UIModalPresentationStyle::CurrentContext || style == UIModalPresentationStyle::OverCurrentContext;
  std::shared_ptr<UIViewController> presenter = self();
  // Context styles climb to the nearest ancestor that defines a presentation context, or to the
  // root if none does; the other styles go to the root. From there the stack of presented screens
  // is followed to its top, so if R already shows A, asking R to present B makes A the presenter.
  if (inContext) {
    auto c = presenter;
    while (c && !c->definesPresentationContext_ && c->parent_.lock()) c = c->parent_.lock();
    presenter = c;
  } else {
    while (auto p = presenter->parent_.lock()) presenter = p;
  }
  while (presenter->presented_) presenter = presenter->presented_;
  if (presenter.get() == controller.get() || presenter->transitioning_) return;

  // These styles take the presenter's view off screen, so the presenter gets disappearance calls.
  // Under Custom, OverFullScreen and OverCurrentContext it stays visible and gets none.
  const bool covers =
      style == UIModalPresentationStyle::FullScreen || style == UIModalPresentationStyle::CurrentContext ||
      style == UIModalPresentationStyle::PageSheet || style == UIModalPresentationStyle::FormSheet;
  std::shared_ptr<UIView> container;
  if (inContext) {
    container = presenter->view();
  } else if (presenter->isViewLoaded() && presenter->view_->window()) {
    container = presenter->view_->window();
  } else {
    container = UIApplication::sharedApplication()->keyWindow();
  }

  presenter->presented_ = controller;
  controller->presenting_ = presenter;
  controller->beingPresented_ = true;
  presenter->transitioning_ = true;
  auto presenterView = presenter->isViewLoaded() ? presenter->view_ : nullptr;
  const bool presenterShown = presenterView && presenterView->window();
  // The leaving screen hears first, then the coming one. A presenter that is not in a window gets
  // no disappearance calls.
  if (covers && presenterShown) presenter->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);
  auto view = controller->view();
  // With no container the view is added nowhere, yet the links and appearance calls still go
  // through and finish runs at once.
  if (container) {
    const CGRect target = container->bounds();
    view->setFrame(target);
    container->addSubview(view);
  }

  // Weak, so a pending animation does not keep either controller alive.
  std::weak_ptr<UIViewController> weakPresenter = presenter;
  std::weak_ptr<UIViewController> weakController = controller;
  auto finish = [weakPresenter, weakController, covers, presenterShown, completion = std::move(completion)] {
    auto presenter = weakPresenter.lock();
    auto controller = weakController.lock();
    if (!presenter || !controller) return;
    // Cleared before the callbacks, so viewDidAppear or the completion may dismiss straight away.
    presenter->transitioning_ = false;
    if (covers && presenterShown && presenter->view_) {
      // The covered view leaves the screen until the dismissal.
      auto pv = presenter->view_;
      if (auto sv = pv->superview()) {
        const auto& subs = sv->subviews();
        // The place is noted before removal so dismissal can restore the order. With the window
        // holding the presenter's view and then the presented one, the index is 0, and the view
        // later goes back underneath.
        presenter->hiddenPresentingIndex_ =
            static_cast<size_t>(std::find(subs.begin(), subs.end(), pv) - subs.begin());
        presenter->hiddenPresentingSuperview_ = sv;
        presenter->hiddenPresentingView_ = pv;
        pv->removeFromSuperview();
      }
      presenter->endAppearanceTransition();
    }
    controller->endAppearanceTransition();
    controller->beingPresented_ = false;
    if (completion) completion();
  };

  if (animated && container) {
    const CGRect target = view->frame();
    if (controller->modalTransitionStyle_ == UIModalTransitionStyle::CrossDissolve) {
      const CGFloat alpha = view->alpha();
      view->setAlpha(0);
      UIView::animateWithDuration(kModalDuration, [view, alpha] { view->setAlpha(alpha); },
                                  [finish](bool) { finish(); });
    } else {
      // Starts one container height lower: in a container 480 high the view begins at y 480 and
      // rises to 0. FlipHorizontal takes this branch too.
      view->setFrame(CGRectOffset(target, 0, container->bounds().size.height));
      UIView::animateWithDuration(kModalDuration, 0, UIViewAnimationOptionCurveEaseOut,
                                  [view, target] { view->setFrame(target); }, [finish](bool) { finish(); });
    }
  } else {
    finish();
  }
}

// A controller that presents nothing passes the call to whoever presented it or its ancestors, so
// a presented screen can dismiss itself. With nobody to pass it to, or during a running
// transition, the call is dropped along with its completion.
void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  auto keep = self();
  if (!presented_) {
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(animated, std::move(completion));
    return;
  }
  if (transitioning_) return;
  finishDismissal(presented_, animated, std::move(completion));
}

void UIViewController::finishDismissal(const std::shared_ptr<UIViewController>& controller, bool animated,
                                       std::function<void()> completion) {
  auto presenter = self();
  // Whatever the dismissed controller presented goes first, silently.
  std::vector<std::shared_ptr<UIViewController>> chain;
  // If this controller shows A, A shows B and B shows C, dismissing A gives a chain of B and C
  // with C as top. C gets the animated disappearance calls, while the view that moves is A's.
  for (auto c = controller->presented_; c; c = c->presented_) chain.push_back(c);
  auto top = chain.empty() ? controller : chain.back();
  const auto style = controller->modalPresentationStyle_;
  const bool covers =
      style == UIModalPresentationStyle::FullScreen || style == UIModalPresentationStyle::CurrentContext ||
      style == UIModalPresentationStyle::PageSheet || style == UIModalPresentationStyle::FormSheet;

  presenter->transitioning_ = true;
  controller->beingDismissed_ = true;
  top->beginAppearanceTransition(false, animated);
  auto covered = presenter->hiddenPresentingView_.lock();
  if (covers && covered) {
    if (auto sv = presenter->hiddenPresentingSuperview_.lock()) {
      // Put back before the animation, so the returning screen is already there as the other one
      // leaves.
      sv->insertSubview(covered, static_cast<int64_t>(presenter->hiddenPresentingIndex_));
    }
    presenter->hiddenPresentingView_.reset();
    presenter->hiddenPresentingSuperview_.reset();
    presenter->beginAppearanceTransition(true, animated);
  }
  const bool presenterAppears = covers && covered;

  std::weak_ptr<UIViewController> weakPresenter = presenter;
  // The controller parameter refers to presented_, which is reset below; the closure's own copy
  // keeps the object alive to the end.
  auto finish = [weakPresenter, controller, chain, top, presenterAppears, completion = std::move(completion)] {
    auto presenter = weakPresenter.lock();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if ((*it)->isViewLoaded()) (*it)->view_->removeFromSuperview();
    }
    if (controller->isViewLoaded()) controller->view_->removeFromSuperview();
    top->endAppearanceTransition();
    // A screen left visible under the chain, for example below an OverFullScreen one, has had no
    // disappearance calls yet and gets both now, unanimated.
    if (top != controller && controller->appearance_ != Appearance::disappeared) {
      controller->beginAppearanceTransition(false, false);
      controller->endAppearanceTransition();
    }
    for (auto& c : chain) {
      c->presenting_.reset();
      c->presented_.reset();
    }
    controller->presented_.reset();
    controller->presenting_.reset();
    controller->beingDismissed_ = false;
    if (presenter) {
      // The link and the flag are cleared before completion runs, so completion can present the
      // next screen.
      presenter->presented_.reset();
      presenter->transitioning_ = false;
      if (presenterAppears) presenter->endAppearanceTransition();
    }
    if (completion) completion();
  };

  auto view = controller->isViewLoaded() ? controller->view_ : nullptr;
  // Without a superview there is no height to slide by, so the dismissal finishes at once.
  if (animated && view && view->superview()) {
    if (controller->modalTransitionStyle_ == UIModalTransitionStyle::CrossDissolve) {
      UIView::animateWithDuration(kModalDuration, [view] { view->setAlpha(0); }, [finish, view](bool) {
        finish();
        // Restored once the view is off screen, so it is visible if presented again.
        view->setAlpha(1);
      });
    } else {
      const CGRect from = view->frame();
      const CGFloat h = view->superview()->bounds().size.height;
      UIView::animateWithDuration(kModalDuration, 0, UIViewAnimationOptionCurveEaseIn,
                                  [view, from, h] { view->setFrame(CGRectOffset(from, 0, h)); },
                                  [finish, view, from](bool) {
                                    // The view is removed first and then gets its old frame back,
                                    // so the jump is not seen.
                                    finish();
                                    view->setFrame(from);
                                  });
    }
  } else {
    finish();
  }
}

// Pushes this controller's own answers to the application at once; children are not consulted.
void UIViewController::setNeedsStatusBarAppearanceUpdate() {
  UIApplication::sharedApplication()->setStatusBarStyle(preferredStatusBarStyle());
  UIApplication::sharedApplication()->setStatusBarHidden(prefersStatusBarHidden());
}

std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
  // Uses view_ so that walking the responder chain loads no view. Without a superview the parent
  // controller is next, and without a parent the chain ends here.
  if (view_) {
    if (auto sv = view_->superview()) return sv;
  }
  return parent_.lock();
}
