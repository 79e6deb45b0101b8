/*
 * Walks a view tree by recursion; a null view counts as not found, and a hit skips the remaining
 * siblings.
 */
#include "ui/UIView+FindFirstResponder.h"

#include "platform/uikit/UIView.h"

std::shared_ptr<UIView> UIViewFindFirstResponder::findFirstResponder(const std::shared_ptr<UIView>& view) {
  if (!view) return nullptr;
  if (view->isFirstResponder()) return view;
  for (const auto& subview : view->subviews()) {
    if (auto found = findFirstResponder(subview)) return found;
  }
  return nullptr;
}
