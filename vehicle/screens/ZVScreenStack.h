#pragma once

#include <algorithm>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"

namespace zv::screens {

// Whether a screen that is disappearing has left its navigation stack (popped
// or dropped) rather than being covered by another screen.
inline bool isLeavingStack(const UIViewController& screen) {
  if (screen.isMovingFromParentViewController()) return true;
  auto navigation = screen.navigationController();
  if (!navigation) return true;
  const auto& stack = navigation->viewControllers();
  return std::none_of(stack.begin(), stack.end(), [&](const auto& c) { return c.get() == &screen; });
}

}  // namespace zv::screens
