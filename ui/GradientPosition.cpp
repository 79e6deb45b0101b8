/*
 * Builds a shared colour stop, moving the colour into it.
 */
#include "ui/GradientPosition.h"

std::shared_ptr<GradientPosition> GradientPosition::initWithColor(std::shared_ptr<UIColor> color, double atPosition) {
  return std::make_shared<GradientPosition>(std::move(color), atPosition);
}
