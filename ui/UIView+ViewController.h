#pragma once

#include <memory>

class UIView;
class UIViewController;

struct UIViewViewController {
  // The first view controller on the responder chain after the view; null
  // when the chain ends first.
  static std::shared_ptr<UIViewController> ViewController(const UIView& view);
};
