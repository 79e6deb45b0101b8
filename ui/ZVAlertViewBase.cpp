/*
 * Runs an alert from creation to dismissal: the constructor collects the texts, show builds the
 * views once and puts them over a dimmed key window, and dismissal takes them down again. A
 * file-wide list holds a strong pointer to each shown alert, so a caller may drop its own. The
 * visible_ flag guards both ends, making a second show or a second dismissal do nothing. A tap
 * passes through tapButtonAtIndex, which reports the click first and then dismisses.
 */
#include "ui/ZVAlertViewBase.h"

#include <algorithm>

#include "platform/foundation/ResetHooks.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {

// The shown alerts: they live until dismissed, as the platform keeps them.
std::vector<std::shared_ptr<ZVAlertViewBase>>& shown() {
  // The list is allocated once and not deleted, so no destructor runs on it at program exit. The
  // reset hook empties it instead.
  static auto* list = [] {
    auto* made = new std::vector<std::shared_ptr<ZVAlertViewBase>>;
    zv::ResetHooks::add([made] { made->clear(); });
    return made;
  }();
  return *list;
}

constexpr CGFloat kWidth = 270;
constexpr CGFloat kButtonHeight = 44;

}  // namespace

ZVAlertViewBase::ZVAlertViewBase(const std::string& title, const std::string& message,
                                 const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : title_(title), message_(message) {
  if (!cancelButtonTitle.empty()) {
    hasCancel_ = true;
    buttonTitles_.push_back(cancelButtonTitle);
  }
  // Empty titles are dropped, so indexes count only the buttons that remain: no cancel title with
  // "A", "" and "B" gives A index 0 and B index 1.
  for (const auto& other : otherButtonTitles) {
    if (!other.empty()) buttonTitles_.push_back(other);
  }
}

ZVAlertViewBase::~ZVAlertViewBase() = default;

std::string ZVAlertViewBase::buttonTitleAtIndex(int64_t index) const {
  if (index < 0 || index >= numberOfButtons()) return "";
  return buttonTitles_[static_cast<size_t>(index)];
}

void ZVAlertViewBase::build() {
  // An alert shown again keeps its views from the first time. Building needs self(), so it is done
  // from show and not from the constructor.
  if (!subviews().empty()) return;
  CGFloat y = 16;
  auto addLabel = [&](const std::string& text) {
    if (text.empty()) return;
    auto label = std::make_shared<UILabel>(CGRectMake(16, y, kWidth - 32, 22));
    label->setText(text);
    addSubview(label);
    y += 26;
  };
  addLabel(title_);
  addLabel(message_);
  y += 8;
  const auto count = buttonTitles_.size();
  // Exactly two buttons sit side by side, 135 wide each; any other number is stacked at full
  // width. With a title and a message the buttons start at 16 + 26 + 26 + 8 = 76, so two buttons
  // give a height of 120 and three give 208.
  const CGFloat buttonWidth = count == 2 ? kWidth / 2 : kWidth;
  for (size_t i = 0; i < count; ++i) {
    auto button = UIButton::buttonWithType(UIButtonType::System);
    CGFloat x = count == 2 ? buttonWidth * static_cast<CGFloat>(i) : 0;
    CGFloat by = count == 2 ? y : y + kButtonHeight * static_cast<CGFloat>(i);
    button->setFrame(CGRectMake(x, by, buttonWidth, kButtonHeight));
    button->setTitle(buttonTitles_[i], UIControlStateNormal);
    button->setTag(static_cast<int64_t>(i));
    // The alert owns its buttons, so their handlers hold it weakly to avoid a cycle.
    std::weak_ptr<ZVAlertViewBase> weak = std::static_pointer_cast<ZVAlertViewBase>(self());
    button->addTarget(
        this,
        [weak, i](UIControl*) {
          if (auto alert = weak.lock()) alert->tapButtonAtIndex(static_cast<int64_t>(i));
        },
        UIControlEventTouchUpInside);
    addSubview(button);
  }
  CGFloat height = y + (count == 2 ? kButtonHeight : kButtonHeight * static_cast<CGFloat>(count));
  CGRect screen = UIScreen::mainScreen()->bounds();
  setFrame(CGRectMake((screen.size.width - kWidth) / 2, (screen.size.height - height) / 2, kWidth, height));
  setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
  layer()->setCornerRadius(12);
}

void ZVAlertViewBase::show() {
  if (visible_) return;
  visible_ = true;
  auto me = std::static_pointer_cast<ZVAlertViewBase>(self());
  shown().push_back(me);
  build();
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) return;  // kept and reported as shown; nothing to draw on
  dim_ = std::make_shared<UIView>(window->bounds());
  dim_->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
  window->addSubview(dim_);
  window->addSubview(me);
}

void ZVAlertViewBase::dismissWithClickedButtonIndex(int64_t index, bool) {
  if (!visible_) return;
  // Cleared before anything else, so a dismissal made from didDismissWithButtonIndex returns at
  // once.
  visible_ = false;
  // The list may hold the last other reference, and erasing it would destroy the alert before the
  // hook at the end is called.
  auto me = std::static_pointer_cast<ZVAlertViewBase>(self());  // alive until this call returns
  removeFromSuperview();
  if (dim_) dim_->removeFromSuperview();
  dim_.reset();
  auto& list = shown();
  list.erase(std::remove(list.begin(), list.end(), me), list.end());
  didDismissWithButtonIndex(index);
}

void ZVAlertViewBase::tapButtonAtIndex(int64_t index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return;
  auto me = std::static_pointer_cast<ZVAlertViewBase>(self());
  // The click handler may dismiss the alert itself; the call after it then finds visible_ false
  // and does nothing. The local pointer keeps the object alive through both calls.
  clickedButtonAtIndex(index);
  dismissWithClickedButtonIndex(index, true);
}

// Returns a copy, so a caller can dismiss alerts while going through it.
std::vector<std::shared_ptr<ZVAlertViewBase>> ZVAlertViewBase::visibleAlerts() { return shown(); }
