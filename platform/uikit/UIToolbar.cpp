/*
 * Lays out a row of bar items in two passes. The first fetches the items' views and adds up the
 * fixed widths, the second places the views and hands the flexible spaces what is left. Setting
 * items only stores them and asks for layout, so views come and go in layoutSubviews.
 */
#include "platform/uikit/UIToolbar.h"

#include <algorithm>

#include "platform/uikit/UIColor.h"

namespace {

constexpr CGFloat kMargin = 8;

bool isSpace(const UIBarButtonItem& item) {
  return item.isSystemItem() && (item.systemItem() == UIBarButtonSystemItem::FlexibleSpace ||
                                 item.systemItem() == UIBarButtonSystemItem::FixedSpace);
}

}  // namespace

UIToolbar::UIToolbar(CGRect frame) : UIView(frame) {
  setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
  hairline_ = std::make_shared<UIView>(CGRectMake(0, 0, frame.size.width, 0.5));
  hairline_->setBackgroundColor(UIColor::colorWithWhite(0, 0.2));
  addSubview(hairline_);
}

void UIToolbar::setItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items, bool) {
  items_ = items;
  setNeedsLayout();
}

void UIToolbar::setBarTintColor(const std::shared_ptr<UIColor>& color) {
  barTintColor_ = color;
  setBackgroundColor(color ? color : UIColor::colorWithWhite(0.97, 1));
}

void UIToolbar::layoutSubviews() {
  const CGSize size = bounds().size;
  hairline_->setFrame(CGRectMake(0, 0, size.width, 0.5));
  // Runs parallel to items_; a space or a null item leaves a null entry.
  std::vector<std::shared_ptr<UIView>> views(items_.size());
  CGFloat used = kMargin * 2;
  int flexible = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (!item) continue;
    if (isSpace(*item)) {
      if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
        ++flexible;
      } else {
        used += item->width();
      }
      continue;
    }
    views[i] = item->viewForBar();
    used += views[i]->frame().size.width;
    if (i + 1 < items_.size()) used += kMargin;
  }
  // Two 50-point buttons around one flexible space on a 375-point bar use 16 + 58 + 50 = 124, so
  // the space gets 251 and the second button runs from 317 to 367. When the items are too wide,
  // flexible spaces shrink to 0.
  const CGFloat share = flexible > 0 ? std::max<CGFloat>(0, size.width - used) / flexible : 0;
  CGFloat x = kMargin;
  for (size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (!item) continue;
    if (isSpace(*item)) {
      x += item->systemItem() == UIBarButtonSystemItem::FlexibleSpace ? share : item->width();
      continue;
    }
    const auto& view = views[i];
    CGRect frame = view->frame();
    frame.origin = CGPointMake(x, (size.height - frame.size.height) / 2);
    view->setFrame(frame);
    // A view already on the bar keeps its place among the subviews; a new one is added, which asks
    // for another layout pass.
    if (view->superview().get() != this) addSubview(view);
    x += frame.size.width + kMargin;
  }
  // Views of items no longer on the bar go.
  for (const auto& old : shown_) {
    if (std::find(views.begin(), views.end(), old) == views.end() && old->superview().get() == this) {
      old->removeFromSuperview();
    }
  }
  shown_ = views;
}
