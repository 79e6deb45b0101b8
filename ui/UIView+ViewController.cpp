/*
 * Climbs the responder chain from the view's next responder, using a dynamic cast to recognise the
 * first link that is a UIViewController.
 */
#include "ui/UIView+ViewController.h"

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

std::shared_ptr<UIViewController> UIViewViewController::ViewController(const UIView& view) {
  for (auto responder = view.nextResponder(); responder; responder = responder->nextResponder()) {
    if (auto controller = std::dynamic_pointer_cast<UIViewController>(responder)) return controller;
  }
  return nullptr;
}
