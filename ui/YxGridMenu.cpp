/*
 * Builds a panel with a title, a scrolling grid of picture buttons and a cancel button, and turns
 * a tap into one reported index. The static initWithTitle makes the menu, fills it through
 * setupWithItemTitles and only then attaches the tap handlers and applies the style, because both
 * loops work on the buttons already in items_. That vector is the shared state: its order gives
 * the grid position, the index reported by tapAction and the row count behind both height
 * calculations. layoutSubviews places the parts from top to bottom, while heightForWidth gives the
 * same total without a layout pass.
 */
#include "ui/YxGridMenu.h"

#include <algorithm>

#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/ZVStyle.h"

namespace {
constexpr CGFloat kImageSide = 48;
constexpr CGFloat kImageTop = 14;
constexpr NSTimeInterval kBounce = 0.1;
}  // namespace

std::shared_ptr<YxGridItem> YxGridItem::initWithTitle(const std::string& title, const std::shared_ptr<UIImage>& image) {
  auto item = std::make_shared<YxGridItem>();
  item->setTitle(title, UIControlStateNormal);
  item->setImage(image, UIControlStateNormal);
  item->titleLabel()->setFont(UIFont::systemFontOfSize(12));
  item->titleLabel()->setTextAlignment(NSTextAlignment::Center);
  return item;
}

// Centres the picture across the item: in a content rect 80 wide it starts (80 - 48) / 2 = 16 from
// the left.
CGRect YxGridItem::imageRectForContentRect(CGRect contentRect) const {
  return CGRectMake(contentRect.origin.x + (contentRect.size.width - kImageSide) / 2, contentRect.origin.y + kImageTop,
                    kImageSide, kImageSide);
}

CGRect YxGridItem::titleRectForContentRect(CGRect contentRect) const {
  // The title starts at 14 + 48 + 8 = 70 and is 18 high, so it ends at 88, inside the item height
  // of 100.
  const CGFloat top = kImageTop + kImageSide + 8;
  return CGRectMake(contentRect.origin.x + 2, contentRect.origin.y + top, contentRect.size.width - 4, 18);
}

std::shared_ptr<YxGridMenu> YxGridMenu::initWithTitle(const std::string& title,
                                                      const std::vector<std::string>& itemTitles,
                                                      const std::vector<std::shared_ptr<UIImage>>& images) {
  auto menu = std::make_shared<YxGridMenu>();
  menu->titleLabel_->setText(title);
  menu->setupWithItemTitles(itemTitles, images);
  // The menu owns its buttons, so a strong pointer in their handlers would form a cycle and keep
  // the menu alive. The handlers lock the weak one and do nothing once the menu is gone.
  std::weak_ptr<YxGridMenu> weak = menu;
  menu->cancelButton_->addTarget(
      menu.get(),
      [weak](UIControl* sender) {
        if (auto me = weak.lock()) me->tapAction(sender);
      },
      UIControlEventTouchUpInside);
  for (auto& item : menu->items_) {
    item->setMenu(menu);
    item->addTarget(
        menu.get(),
        [weak](UIControl* sender) {
          if (auto me = weak.lock()) me->tapAction(sender);
        },
        UIControlEventTouchUpInside);
  }
  // Applying the current style again colours the titles of the items just made, which setStyle
  // reaches through items_.
  menu->setStyle(menu->style());
  return menu;
}

YxGridMenu::YxGridMenu() {
  titleLabel_ = std::make_shared<UILabel>();
  titleLabel_->setFont(UIFont::systemFontOfSize(15));
  titleLabel_->setTextAlignment(NSTextAlignment::Center);
  addSubview(titleLabel_);
  contentScrollView_ = std::make_shared<UIScrollView>();
  contentScrollView_->setShowsHorizontalScrollIndicator(false);
  addSubview(contentScrollView_);
  cancelButton_ = std::make_shared<YxButton>();
  cancelButton_->setTitle(NSLocalizedString("Cancel"), UIControlStateNormal);
  cancelButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  cancelButton_->layer()->setCornerRadius(8);
  addSubview(cancelButton_);
}

void YxGridMenu::setupWithItemTitles(const std::vector<std::string>& itemTitles,
                                     const std::vector<std::shared_ptr<UIImage>>& images) {
  // The old buttons must leave the scroll view before the vector is cleared, or they would stay on
  // screen with no entry in items_.
  for (auto& item : items_) item->removeFromSuperview();
  items_.clear();
  itemTitles_ = itemTitles;
  itemImages_ = images;
  for (size_t i = 0; i < itemTitles.size(); ++i) {
    // The titles decide how many items there are. A title without a matching image gets a null
    // one, and surplus images are stored but not shown.
    auto item = YxGridItem::initWithTitle(itemTitles[i], i < images.size() ? images[i] : nullptr);
    item->setTag(static_cast<int64_t>(i));
    contentScrollView_->addSubview(item);
    items_.push_back(item);
  }
  setNeedsLayout();
}

void YxGridMenu::setStyle(int64_t style) {
  YxBaseMenu::setStyle(style);
  // Style 0 is the light look with dark text; every other value takes the light text and the dark
  // cancel button.
  const auto text = style == 0 ? UIColor::darkTextColor() : UIColor::lightTextColor();
  titleLabel_->setTextColor(text);
  cancelButton_->setTitleColor(UIColor::colorWithRed(0, 122 / 255.0, 1, 1), UIControlStateNormal);
  cancelButton_->setDark(style != 0);
  for (auto& item : items_) item->setTitleColor(text, UIControlStateNormal);
}

void YxGridMenu::layoutContentScrollView() {
  const CGFloat width = bounds().size.width;
  const CGFloat itemWidth = width / kColumns;
  const auto n = static_cast<int>(items_.size());
  // Integer division rounded up: 5 items give (5 + 3) / 4 = 2 rows, and no items give 0.
  const int rows = (n + kColumns - 1) / kColumns;
  for (int i = 0; i < n; ++i) {
    items_[i]->setFrame(CGRectMake(itemWidth * (i % kColumns), kItemHeight * (i / kColumns), itemWidth, kItemHeight));
  }
  CGRect frame = contentScrollView_->frame();
  // The frame stops at two rows while the content size covers them all: 9 items make 3 rows, so a
  // frame 200 high scrolls over 300. The origin is left as it was, for layoutSubviews to set.
  frame.size = CGSizeMake(width, kItemHeight * std::min(rows, kRowsInView));
  contentScrollView_->setFrame(frame);
  contentScrollView_->setContentSize(CGSizeMake(width, kItemHeight * rows));
}

void YxGridMenu::layoutSubviews() {
  YxBaseMenu::layoutSubviews();
  const CGFloat width = bounds().size.width;
  titleLabel_->setFrame(CGRectMake(0, 0, width, kTitleHeight));
  // This must run before the scroll frame is read below, since its height decides where the cancel
  // button goes and how tall the menu becomes.
  layoutContentScrollView();
  const CGFloat titleHeight = titleLabel_->frame().size.height;
  CGRect scroll = contentScrollView_->frame();
  scroll.origin = CGPointMake(0, titleHeight);
  contentScrollView_->setFrame(scroll);
  cancelButton_->setFrame(CGRectMake(width * 0.05, titleHeight + scroll.size.height, width * 0.9, kCancelHeight));
  // The menu takes the height of its parts. With 5 items that is 40 + 200 + 44 = 284, the value
  // heightForWidth returns, so a change to one sum needs the same change in the other.
  setBounds(CGRectMake(0, 0, width, titleHeight + scroll.size.height + cancelButton_->frame().size.height));
}

CGFloat YxGridMenu::heightForWidth(CGFloat width) {
  const int rows = (static_cast<int>(items_.size()) + kColumns - 1) / kColumns;
  (void)width;
  return kTitleHeight + kItemHeight * std::min(rows, kRowsInView) + kCancelHeight;
}

void YxGridMenu::tapAction(UIControl* sender) {
  if (sender == cancelButton_.get()) {
    report(items_.size());
    return;
  }
  // The sender is matched by identity, and one that is not in items_ is ignored. The index comes
  // from the position in the vector, not from the tag.
  auto it = std::find_if(items_.begin(), items_.end(), [sender](const auto& item) { return item.get() == sender; });
  if (it == items_.end()) return;
  const auto index = static_cast<uint64_t>(it - items_.begin());
  // The item gives a small press, then the choice is reported.
  std::shared_ptr<YxGridItem> item = *it;
  // The completion block holds the item strongly, so its transform can be reset, but the menu only
  // weakly. If the menu goes away during the bounce, nothing is reported.
  std::weak_ptr<YxGridMenu> weak = std::static_pointer_cast<YxGridMenu>(self());
  UIView::animateWithDuration(
      kBounce, [item] { item->setTransform(CGAffineTransformMakeScale(0.9, 0.9)); },
      [weak, item, index](bool) {
        item->setTransform(CGAffineTransformIdentity);
        if (auto me = weak.lock()) me->report(index);
      });
}
