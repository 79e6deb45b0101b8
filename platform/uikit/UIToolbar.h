#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIView.h"

// A bar of buttons, usually along the bottom of a screen: its items left to
// right, 8 points from each end and apart. A flexible space takes an equal
// share of the width the others leave, a fixed space its width. Items show
// as on a navigation bar (their custom view, or a button of their picture or
// title); a hairline runs along the top.
class UIToolbar : public UIView {
 public:
  explicit UIToolbar(CGRect frame = CGRectMake(0, 0, 375, 44));

  const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
  void setItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items, bool animated = false);
  std::shared_ptr<UIColor> barTintColor() const { return barTintColor_; }
  void setBarTintColor(const std::shared_ptr<UIColor>& color);

  void layoutSubviews() override;
  CGSize sizeThatFits(CGSize size) const override { return {size.width, 44}; }

 private:
  std::vector<std::shared_ptr<UIBarButtonItem>> items_;
  std::vector<std::shared_ptr<UIView>> shown_;
  std::shared_ptr<UIColor> barTintColor_;
  std::shared_ptr<UIView> hairline_;
};
