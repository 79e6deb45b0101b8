#include "ui/YxBaseMenu.h"

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"

YxBaseMenu::YxBaseMenu(CGRect frame) : UIView(frame) { setBackgroundColor(UIColor::whiteColor()); }

void YxBaseMenu::setRoundedCorner(bool rounded) {
  roundedCorner_ = rounded;
  layer()->setCornerRadius(rounded ? 10 : 0);
  setClipsToBounds(rounded);
}

void YxBaseMenu::report(uint64_t index) {
  auto keep = selfOrNull();
  auto handle = actionHandle_;  // a copy: the block may replace or drop it
  if (handle) handle(index);
}
