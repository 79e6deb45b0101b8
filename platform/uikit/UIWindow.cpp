/*
 * Puts a root controller's view on screen, brings the layer tree up to date for drawing, and
 * routes touches and key presses. A touch is hit-tested once, when it begins, and the view and
 * recognisers found then stay with it until it ends or is cancelled. Every phase goes through
 * deliver, which feeds recognisers before the view, so a recogniser that begins can take the touch
 * away through recogniserDidBegin. touches_ maps each finger to its live touch and is what the
 * arbitration between recognisers looks at.
 */
#include "platform/uikit/UIWindow.h"

#include <algorithm>

#include "platform/quartz/CALayer.h"
#include "platform/quartz/detail/Engine.h"
#include "platform/quartz/detail/LayerRender.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen()->bounds()) {}

// A window's tree is on screen: its animations take frames.
UIWindow::UIWindow(CGRect frame) : UIView(frame) { zv::detail::AnimationEngine::setShownRoot(layer().get(), true); }

UIWindow::~UIWindow() {
  // Done in this destructor body because the base view, and the layer with it, still exists at
  // this point.
  zv::detail::AnimationEngine::setShownRoot(layer().get(), false);
  // The application may be gone before its last window, hence the check.
  if (auto* app = UIApplication::sharedApplication()) app->windowGone(this);
}

void UIWindow::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
}

void UIWindow::makeKeyWindow() {
  // Needs a shared_ptr to this window, so it cannot be called while the window is being
  // constructed.
  UIApplication::sharedApplication()->windowBecameKey(std::static_pointer_cast<UIWindow>(self()));
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow().get() == this; }

// Unlike a modal change, the old root finishes disappearing before the new one starts to appear.
// Setting the same controller again does nothing, and null leaves the window without a root.
void UIWindow::setRootViewController(const std::shared_ptr<UIViewController>& controller) {
  if (controller == rootViewController_) return;
  // Holds the old controller through its callbacks, whatever they do to the member.
  auto old = rootViewController_;
  if (old) {
    // Whatever the old root presented goes with it.
    old->beginAppearanceTransition(false, false);
    if (old->isViewLoaded()) old->view()->removeFromSuperview();
    old->endAppearanceTransition();
  }
  rootViewController_ = controller;
  if (controller) {
    auto view = controller->view();
    // Sized before viewWillAppear, so that hook already sees the window's size.
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    controller->beginAppearanceTransition(true, false);
    // Added between the two halves: viewWillAppear runs before the view is in the window and
    // viewDidAppear after.
    addSubview(view);
    controller->endAppearanceTransition();
  }
}

std::shared_ptr<UIResponder> UIWindow::nextResponder() const {
  return UIApplication::sharedApplication()->shared_from_this();
}

// Rendering.

void UIWindow::displayLayerTree(CALayer* layer) {
  if (layer) zv::detail::RenderAccess::layoutAndDisplayTree(*layer);
}

void UIWindow::layoutAndDisplayIfNeeded() {
  // Layout goes first because it can change the frames that are then drawn.
  layoutIfNeeded();
  displayLayerTree(layer().get());
}

std::shared_ptr<UIImage> UIWindow::screenImage() {
  // Pending layout and drawing are done first so the picture shows the current state.
  layoutAndDisplayIfNeeded();
  return snapshotImage(true);
}

// Touches.

namespace {
// Whether the touch is one the recogniser follows.
bool feeds(const UITouch& touch, const UIGestureRecognizer* recognizer) {
  // The links are weak; one that has expired gives null and matches no recogniser.
  for (const auto& w : touch.gestureRecognizers())
    if (w.lock().get() == recognizer) return true;
  return false;
}
}  // namespace

bool UIWindow::recogniserMayBegin(UIGestureRecognizer* recognizer) {
  // A recogniser may not begin while a rival on the same touches is running,
  // unless either side allows both at once.
  for (const auto& [finger, touch] : touches_) {
    (void)finger;
    // Touches this recogniser does not follow cannot block it.
    if (!feeds(*touch, recognizer)) continue;
    for (const auto& w : touch->recognizers_) {
      auto other = w.lock();
      if (!other || other.get() == recognizer) continue;
      if (other->state() != UIGestureRecognizerState::Began && other->state() != UIGestureRecognizerState::Changed)
        continue;
      auto d1 = recognizer->delegate();
      auto d2 = other->delegate();
      // One yes from either delegate is enough. If a pan is in Changed and a pinch asks to begin
      // on the same touch, the pinch is refused when both delegates are absent or say no.
      const bool together = (d1 && d1->gestureRecognizer(recognizer, other.get())) ||
                            (d2 && d2->gestureRecognizer(other.get(), recognizer));
      if (!together) return false;
    }
  }
  return true;
}

void UIWindow::recogniserDidBegin(UIGestureRecognizer* recognizer) {
  // A copy, because the state changes and view callbacks below can run code that alters touches_
  // during the loop.
  const auto touches = touches_;
  for (const auto& [finger, touch] : touches) {
    (void)finger;
    if (!feeds(*touch, recognizer)) continue;
    // Rivals that could still recognise on these touches fail.
    for (const auto& w : touch->recognizers_) {
      auto other = w.lock();
      if (!other || other.get() == recognizer || other->state() != UIGestureRecognizerState::Possible) continue;
      auto d1 = recognizer->delegate();
      auto d2 = other->delegate();
      const bool together = (d1 && d1->gestureRecognizer(recognizer, other.get())) ||
                            (d2 && d2->gestureRecognizer(other.get(), recognizer));
      // A rival that is waiting for another to fail is left as it is.
      if (!together && !other->isWaitingForFailure()) other->setState(UIGestureRecognizerState::Failed);
    }
    // The view stops tracking the touch.
    if (recognizer->cancelsTouchesInView() && touch->deliveredToView_) {
      // Cleared before the callback, so the view is cancelled once at most and deliver sends it
      // nothing more for this touch.
      touch->deliveredToView_ = false;
      if (auto view = touch->view()) {
        UIEvent event;
        event.touches_ = {touch};
        event.timestamp_ = Clock::now();
        // The touch reads as cancelled just while the view is being told.
        touch->phase_ = UITouchPhase::Cancelled;
        view->touchesCancelled({touch}, &event);
        touch->phase_ = UITouchPhase::Moved;
      }
    }
  }
}

void UIWindow::sendTouch(int64_t finger, UITouchPhase phase, CGPoint location) {
  // A handler may release the last outside reference to the window while this method still runs.
  auto keepSelf = self();
  auto it = touches_.find(finger);
  if (phase == UITouchPhase::Began) {
    if (it != touches_.end()) {
      auto old = it->second;
      // The same finger began again without an end, so the old touch is closed first. deliver
      // erases its entry, which leaves the iterator unusable from here on.
      deliver(old, UITouchPhase::Cancelled);
    }
    // Stops new touches only; those already being tracked still receive their moves and ends.
    if (UIApplication::sharedApplication()->isIgnoringInteractionEvents()) return;
    // Hit testing must see current frames, not those from before a pending layout.
    layoutIfNeeded();
    auto touch = std::make_shared<UITouch>();
    // Both start equal, so the first event shows no movement.
    touch->windowLocation = touch->previousWindowLocation = location;
    touch->timestamp_ = Clock::now();
    touch->window_ = std::static_pointer_cast<UIWindow>(self());
    UIEvent probe;
    auto hit = hitTest(location, &probe);
    touch->view_ = hit;
    // A control whose action is a tap keeps single taps from the views around it.
    auto control = std::dynamic_pointer_cast<UIControl>(hit);
    const bool tapIsControls = control && control->isEnabled() && control->tapIsDefaultAction();
    // Collects from the hit view outwards, so the innermost recognisers are fed first.
    for (auto v = hit; v; v = v->superview()) {
      for (const auto& r : v->gestureRecognizers()) {
        if (!r->isEnabled()) continue;
        // For an enabled button inside a view with its own tap recogniser, a single tap stays with
        // the button. A double-tap recogniser on the outer view is still attached, as are those on
        // the button itself.
        if (auto tap = std::dynamic_pointer_cast<UITapGestureRecognizer>(r);
            tap && tapIsControls && v != hit && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1)
          continue;
        if (auto d = r->delegate(); d && !d->gestureRecognizer(r.get(), touch)) continue;
        touch->recognizers_.push_back(r);
      }
    }
    // Stored before delivery, because recogniserMayBegin and recogniserDidBegin find touches
    // through this map.
    touches_[finger] = touch;
    deliver(touch, UITouchPhase::Began);
    return;
  }
  // Drops moves and ends whose beginning was ignored or whose touch is already closed.
  if (it == touches_.end()) return;
  // A strong copy, since deliver erases the map entry when the touch ends.
  auto touch = it->second;
  touch->previousWindowLocation = touch->windowLocation;
  touch->windowLocation = location;
  deliver(touch, phase);
}

void UIWindow::deliver(const std::shared_ptr<UITouch>& touch, UITouchPhase phase) {
  touch->phase_ = phase;
  touch->timestamp_ = Clock::now();
  UIEvent event;
  event.timestamp_ = touch->timestamp_;
  for (const auto& [f, t] : touches_) {
    (void)f;
    event.touches_.insert(t);
  }
  event.touches_.insert(touch);
  const UITouchSet set{touch};

  // Recognisers first.
  std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
  // Strong references keep each recogniser alive through the callbacks and the clean-up below.
  for (const auto& w : touch->recognizers_)
    if (auto r = w.lock()) recognizers.push_back(r);
  for (const auto& r : recognizers) {
    if (!r->isEnabled()) continue;
    // Read in turn, not up front, since a recogniser earlier in this loop may just have made this
    // one fail.
    const auto s = r->state();
    const bool live = s == UIGestureRecognizerState::Possible || s == UIGestureRecognizerState::Began ||
                      s == UIGestureRecognizerState::Changed;
    if (!live) continue;
    switch (phase) {
      case UITouchPhase::Began: r->touchesBegan(set, &event); break;
      case UITouchPhase::Moved:
      case UITouchPhase::Stationary: r->touchesMoved(set, &event); break;
      case UITouchPhase::Ended: r->touchesEnded(set, &event); break;
      case UITouchPhase::Cancelled: r->touchesCancelled(set, &event); break;
    }
  }

  // Then the view, unless a recogniser took the touch.
  if (touch->deliveredToView_) {
    if (auto view = touch->view()) {
      touch->phase_ = phase;
      switch (phase) {
        case UITouchPhase::Began: view->touchesBegan(set, &event); break;
        case UITouchPhase::Moved:
        case UITouchPhase::Stationary: view->touchesMoved(set, &event); break;
        case UITouchPhase::Ended: view->touchesEnded(set, &event); break;
        case UITouchPhase::Cancelled: view->touchesCancelled(set, &event); break;
      }
    }
  }

  if (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled) {
    // Matched by touch, not by finger: if a handler began a new touch with the same finger, that
    // entry survives.
    for (auto it = touches_.begin(); it != touches_.end();) {
      if (it->second == touch) {
        it = touches_.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& r : recognizers) {
      r->forget(touch);
      const auto s = r->state();
      // Reset waits until no touches remain and the state is final. A two-finger recogniser that
      // has ended with one finger still down is therefore not reset yet.
      if (r->numberOfTouches() == 0 && (s == UIGestureRecognizerState::Ended ||
                                        s == UIGestureRecognizerState::Cancelled ||
                                        s == UIGestureRecognizerState::Failed)) {
        r->reset();
      }
    }
  }
}

// Starts at the current first responder and climbs nextResponder until one accepts. False means
// there was no first responder or that none on the way took the key.
bool UIWindow::sendKeyPress(const UIKeyPress& press) {
  std::shared_ptr<UIResponder> responder = UIResponder::currentFirstResponder();
  if (!responder) return false;
  for (; responder; responder = responder->nextResponder()) {
    if (responder->pressesBegan(press)) return true;
  }
  return false;
}
