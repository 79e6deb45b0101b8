#pragma once

#include <memory>

#include "platform/quartz/CGGeometry.h"

class UIButton;
class UIEvent;

// A larger touch area for small buttons: margins around the bounds, kept on
// the button. Once all four margins are set the button answers touches in
// its bounds grown by them.
struct UIButtonEnlargeEdge {
  static void setEnlargeEdge(const std::shared_ptr<UIButton>& button, double size);
  static void setEnlargeEdgeWithTop(const std::shared_ptr<UIButton>& button, double top, double right, double bottom,
                                    double left);
  // The bounds grown by the margins when all four are set, else the bounds.
  static CGRect enlargedRect(const UIButton& button);
  // Every button's hit test once the category is in use.
  static bool pointInside(const UIButton& button, CGPoint point, const UIEvent* event);
};
