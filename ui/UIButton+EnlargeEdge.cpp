/*
 * Grows a button's touch area without touching its frame. The setters store four margins on the
 * button as an associated object and install a replacement hit test; that test later reads the
 * margins back through enlargedRect. Buttons without margins keep the platform's own test.
 */
#include "ui/UIButton+EnlargeEdge.h"

#include <optional>

#include "platform/uikit/UIButton.h"

namespace {

// The four margins, each kept as the platform keeps an NSNumber of a float.
struct Margins {
  std::optional<float> top, right, bottom, left;
};
// Only the address of this char serves as the key; its value is not read.
const char kMarginsKey = 0;

std::shared_ptr<Margins> marginsOf(const UIButton& button) {
  return std::static_pointer_cast<Margins>(button.associatedObject(&kMarginsKey));
}

void store(const std::shared_ptr<UIButton>& button, double top, double right, double bottom, double left) {
  if (!button) return;
  // The replacement covers all buttons, not just this one, which is why pointInside must cope with
  // buttons that have no margins.
  UIButton::replacePointInside(&UIButtonEnlargeEdge::pointInside);
  auto margins = std::make_shared<Margins>();
  margins->top = static_cast<float>(top);
  margins->right = static_cast<float>(right);
  margins->bottom = static_cast<float>(bottom);
  margins->left = static_cast<float>(left);
  button->setAssociatedObject(&kMarginsKey, margins);
}

}  // namespace

void UIButtonEnlargeEdge::setEnlargeEdge(const std::shared_ptr<UIButton>& button, double size) {
  store(button, size, size, size, size);
}

void UIButtonEnlargeEdge::setEnlargeEdgeWithTop(const std::shared_ptr<UIButton>& button, double top, double right,
                                                double bottom, double left) {
  store(button, top, right, bottom, left);
}

CGRect UIButtonEnlargeEdge::enlargedRect(const UIButton& button) {
  const CGRect bounds = button.bounds();
  const auto m = marginsOf(button);
  if (!m || !m->top || !m->right || !m->bottom || !m->left) return bounds;
  // Margins of 10 turn bounds (0, 0, 20, 20) into (-10, -10, 40, 40): the origin moves by left and
  // top, the size grows by both sides.
  return CGRectMake(bounds.origin.x - *m->left, bounds.origin.y - *m->top, bounds.size.width + *m->left + *m->right,
                    bounds.size.height + *m->top + *m->bottom);
}

bool UIButtonEnlargeEdge::pointInside(const UIButton& button, CGPoint point, const UIEvent* event) {
  const CGRect rect = enlargedRect(button);
  // No margins, or four zeros, give the bounds back unchanged and leave the answer to the default
  // test.
  if (CGRectEqualToRect(rect, button.bounds())) return button.defaultPointInside(point, event);
  return CGRectContainsPoint(rect, point);
}
