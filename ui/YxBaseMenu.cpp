/*
 * Gives menus their style colours, corners and the way a choice reaches the action block, and
 * gives their buttons a pressed look. Subclasses call report with an index, and it passes that on
 * to the block set by triggerSelectedAction.
 */
#include "ui/YxBaseMenu.h"

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"

YxBaseMenu::YxBaseMenu(CGRect frame) : UIView(frame) { setBackgroundColor(menuBackground()); }

void YxBaseMenu::setStyle(int64_t style) {
  style_ = style;
  setBackgroundColor(menuBackground());
}

void YxBaseMenu::setRoundedCorner(bool rounded) {
  roundedCorner_ = rounded;
  layer()->setCornerRadius(rounded ? kCornerRadius : 0);
  setClipsToBounds(rounded);
}

CGFloat YxBaseMenu::heightForWidth(CGFloat) { return bounds().size.height; }

void YxBaseMenu::report(uint64_t index) {
  // Keeps the menu alive during the call, in case the block drops the last other reference.
  auto keep = selfOrNull();
  auto handle = actionHandle_;  // a copy: the block may replace or drop it
  if (handle) handle(index);
}

std::shared_ptr<UIColor> YxBaseMenu::menuBackground() const {
  return style_ == 0 ? UIColor::colorWithWhite(1, 1) : UIColor::colorWithWhite(0.2, 1);
}

std::shared_ptr<UIColor> YxBaseMenu::textColor() const {
  return style_ == 0 ? UIColor::darkTextColor() : UIColor::lightTextColor();
}

YxButton::YxButton(CGRect frame) : UIButton(frame) { setBackgroundColor(UIColor::clearColor()); }

void YxButton::setHighlighted(bool highlighted) {
  UIButton::setHighlighted(highlighted);
  if (highlighted) {
    setBackgroundColor(dark_ ? UIColor::colorWithWhite(0.3, 1) : UIColor::colorWithWhite(0.9, 1));
    return;
  }
  // The press colour appears at once and fades over 0.2 seconds; the weak pointer lets the button
  // go away before the block runs.
  std::weak_ptr<UIView> weak = selfOrNull();
  UIView::animateWithDuration(0.2, [weak] {
    if (auto me = weak.lock()) me->setBackgroundColor(UIColor::clearColor());
  });
}
