#pragma once

#include <memory>

class UIView;

struct UIViewFindFirstResponder {
  // The view itself when it is the first responder, else the first answer of
  // its subviews in order, depth first; null when none is.
  static std::shared_ptr<UIView> findFirstResponder(const std::shared_ptr<UIView>& view);
};
