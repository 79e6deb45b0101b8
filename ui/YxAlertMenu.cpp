/*
 * Builds an alert from a title, a scrolling message and a row of buttons. The constructor makes
 * the fixed parts, and initWithTitle fills in the texts and adds the buttons, each with a
 * separator line. heightForWidth and layoutSubviews add up the same paddings and heights
 * separately, so a change to one needs the same change in the other, or the buttons no longer end
 * at the bottom edge.
 */
#include "ui/YxAlertMenu.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/ZVStyle.h"

namespace {
constexpr CGFloat kPadding = 20;
constexpr CGFloat kTitleHeight = 24;
}  // namespace

std::shared_ptr<YxAlertMenu> YxAlertMenu::initWithTitle(const std::string& title, const std::string& message,
                                                        const std::vector<std::string>& buttonTitles) {
  auto menu = std::make_shared<YxAlertMenu>();
  menu->titleLabel_->setText(title);
  menu->titleLabel_->setHidden(title.empty());
  menu->messageLabel_->setText(message);
  // The menu owns the buttons and they own their actions, so a strong capture here would keep the
  // menu alive for good.
  std::weak_ptr<YxAlertMenu> weak = menu;
  for (size_t i = 0; i < buttonTitles.size(); ++i) {
    auto button = std::make_shared<YxButton>();
    button->setTitle(buttonTitles[i], UIControlStateNormal);
    // The last of several buttons gets the medium weight; a single button stays regular.
    button->titleLabel()->setFont(i + 1 == buttonTitles.size() && buttonTitles.size() > 1
                                      ? UIFont::fontWithName("HelveticaNeue-Medium", 16)
                                      : UIFont::systemFontOfSize(16));
    button->setTitleColor(ZVStyle::brandTeal(), UIControlStateNormal);
    button->addTarget(
        menu.get(),
        [weak, i](UIControl*) {
          if (auto me = weak.lock()) me->report(i);
        },
        UIControlEventTouchUpInside);
    menu->addSubview(button);
    menu->actionButtons_.push_back(button);
    auto line = std::make_shared<UIView>();
    line->setBackgroundColor(ZVStyle::separator());
    menu->addSubview(line);
    menu->lines_.push_back(line);
  }
  // Runs once the buttons and lines exist, because setStyle colours only the parts it finds; it
  // also gives the labels their first text colour.
  menu->setStyle(menu->style());
  return menu;
}

YxAlertMenu::YxAlertMenu() {
  titleLabel_ = std::make_shared<UILabel>();
  titleLabel_->setFont(UIFont::fontWithName("HelveticaNeue-Medium", 17));
  titleLabel_->setTextAlignment(NSTextAlignment::Center);
  addSubview(titleLabel_);
  scrollView_ = std::make_shared<UIScrollView>();
  addSubview(scrollView_);
  messageLabel_ = std::make_shared<UILabel>();
  messageLabel_->setFont(UIFont::systemFontOfSize(15));
  messageLabel_->setTextAlignment(NSTextAlignment::Center);
  // Zero lines means no limit in UIKit, so a long message wraps instead of being cut off.
  messageLabel_->setNumberOfLines(0);
  scrollView_->addSubview(messageLabel_);
}

void YxAlertMenu::setStyle(int64_t style) {
  YxBaseMenu::setStyle(style);
  titleLabel_->setTextColor(textColor());
  messageLabel_->setTextColor(textColor());
  for (auto& b : actionButtons_) {
    b->setDark(style != 0);
    b->setTitleColor(style == 0 ? ZVStyle::brandTeal() : ZVStyle::rgb(1, 220, 242), UIControlStateNormal);
  }
  for (auto& l : lines_) l->setBackgroundColor(style == 0 ? ZVStyle::separator() : UIColor::colorWithWhite(0.3, 1));
}

CGFloat YxAlertMenu::messageHeight(CGFloat width) const {
  if (messageLabel_->text().empty()) return 0;
  // Measures at the width left between the paddings, the same width layoutSubviews gives the
  // label; at 270 that is 230.
  const CGSize fit = messageLabel_->sizeThatFits(CGSizeMake(width - 2 * kPadding, 10000));
  // Rounding up keeps a fraction of a point from cutting into the last line.
  return std::ceil(fit.height);
}

CGFloat YxAlertMenu::heightForWidth(CGFloat width) {
  const CGFloat title = titleLabel_->text().empty() ? 0 : kTitleHeight + 8;
  const CGFloat message = std::min(messageHeight(width), kMaxMessageHeight);
  // With a title, a message 50 high and buttons this is 20 + 32 + 50 + 20 + 44 = 166.
  return kPadding + title + message + kPadding + (actionButtons_.empty() ? 0 : kButtonHeight);
}

void YxAlertMenu::layoutSubviews() {
  const CGRect b = bounds();
  CGFloat y = kPadding;
  if (!titleLabel_->text().empty()) {
    titleLabel_->setFrame(CGRectMake(kPadding, y, b.size.width - 2 * kPadding, kTitleHeight));
    y += kTitleHeight + 8;
  }
  const CGFloat full = messageHeight(b.size.width);
  const CGFloat shown = std::min(full, kMaxMessageHeight);
  scrollView_->setFrame(CGRectMake(kPadding, y, b.size.width - 2 * kPadding, shown));
  // The label keeps its full height inside the shorter scroll view: a message 300 high shows 240
  // and scrolls by the other 60.
  messageLabel_->setFrame(CGRectMake(0, 0, b.size.width - 2 * kPadding, full));
  scrollView_->setContentSize(CGSizeMake(b.size.width - 2 * kPadding, full));
  y += shown + kPadding;
  const size_t n = actionButtons_.size();
  for (size_t i = 0; i < n; ++i) {
    // Buttons share the width equally, so two in an alert 270 wide get 135 each and the second
    // starts at x 135.
    const CGFloat w = b.size.width / static_cast<CGFloat>(n);
    actionButtons_[i]->setFrame(CGRectMake(w * static_cast<CGFloat>(i), y, w, kButtonHeight));
    // The first line runs across above the buttons, the others between them.
    lines_[i]->setFrame(i == 0 ? CGRectMake(0, y, b.size.width, 0.5) : CGRectMake(w * static_cast<CGFloat>(i), y, 0.5, kButtonHeight));
  }
}
