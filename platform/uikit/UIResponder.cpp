/*
 * Tracks the single first responder of the process and sends unhandled touches up the responder
 * chain. The holder is kept weakly, so a destroyed one simply counts as none. To take over, a
 * responder must be willing itself and the current holder must agree to let go.
 */
#include "platform/uikit/UIResponder.h"

#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UIView.h"

namespace {
std::weak_ptr<UIResponder>& firstResponder() {
  static std::weak_ptr<UIResponder> first;
  // Runs once, on first use, so that a reset clears the holder without adding the hook again.
  static bool hooked = [] {
    zv::ResetHooks::add([] { first.reset(); });
    return true;
  }();
  (void)hooked;
  return first;
}
}  // namespace

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() { return firstResponder().lock(); }

bool UIResponder::isFirstResponder() const { return firstResponder().lock().get() == this; }

bool UIResponder::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (auto current = firstResponder().lock()) {
    // A refusal leaves the current holder in place, untouched.
    if (!current->canResignFirstResponder()) return false;
    current->resignFirstResponder();
  }
  firstResponder() = weak_from_this();
  return true;
}

bool UIResponder::resignFirstResponder() {
  // Resigning without being the holder changes nothing and still answers true.
  if (isFirstResponder()) firstResponder().reset();
  return true;
}

void UIResponder::touchesBegan(const UITouchSet& touches, const UIEvent* event) {
  // An override that does not call this base method ends the touch's way up the chain.
  if (auto next = nextResponder()) next->touchesBegan(touches, event);
}
void UIResponder::touchesMoved(const UITouchSet& touches, const UIEvent* event) {
  if (auto next = nextResponder()) next->touchesMoved(touches, event);
}
void UIResponder::touchesEnded(const UITouchSet& touches, const UIEvent* event) {
  if (auto next = nextResponder()) next->touchesEnded(touches, event);
}
void UIResponder::touchesCancelled(const UITouchSet& touches, const UIEvent* event) {
  if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

bool UIResponder::pressesBegan(const UIKeyPress&) { return false; }

CGPoint UITouch::locationInView(const std::shared_ptr<UIView>& view) const {
  // A null source view stands for window coordinates, which are also the answer when no view is
  // given.
  return view ? view->convertPointFromView(windowLocation, nullptr) : windowLocation;
}

CGPoint UITouch::previousLocationInView(const std::shared_ptr<UIView>& view) const {
  return view ? view->convertPointFromView(previousWindowLocation, nullptr) : previousWindowLocation;
}
