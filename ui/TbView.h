#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

// The badge's circle. Its colour changes only when its owner means it:
// others (a highlighted cell clearing its subviews' backgrounds) are ignored,
// so the circle stays red under a tapped row.
class TbView : public UIView {
 public:
  using UIView::UIView;

  bool isUserChangingBackgroundColor() const { return isUserChangingBackgroundColor_; }
  void setIsUserChangingBackgroundColor(bool changing) { isUserChangingBackgroundColor_ = changing; }

  // Takes the colour only while the flag is set, and clears the flag.
  void setBackgroundColor(const std::shared_ptr<UIColor>& color) override;

 private:
  bool isUserChangingBackgroundColor_ = false;
};
