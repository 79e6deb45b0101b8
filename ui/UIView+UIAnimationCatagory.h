#pragma once

#include <memory>

#include "ui/UIKitAnimation.h"

class UIView;

struct UIViewUIAnimationCatagory {
  // Runs the action, or the sequence's actions one after another, each as one
  // block animation of the view's centre, alpha and transform.
  static void runAction(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIKitAnimation>& action);
};
