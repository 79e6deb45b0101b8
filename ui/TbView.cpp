/*
 * Each raised flag lets one background colour through to UIView.
 */
#include "ui/TbView.h"

void TbView::setBackgroundColor(const std::shared_ptr<UIColor>& color) {
  if (!isUserChangingBackgroundColor_) return;
  isUserChangingBackgroundColor_ = false;
  UIView::setBackgroundColor(color);
}
