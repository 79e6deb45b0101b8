/*
 * Shows a modal column of buttons over a window and tells a delegate how it ends. showInView
 * registers the sheet in a shared list, attaches it to a host and calls rebuild, which makes one
 * button view per title. A tap runs through buttonTapped to dismissWithClickedButtonIndex, and
 * finishDismiss takes the sheet off the window and the list. The visible_ and dismissing_ flags
 * guard each stage, because delegate calls in between can call back into the sheet.
 */
#include "platform/uikit/controls/UIActionSheet.h"

#include <algorithm>

#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/detail/SheetButton.h"
#include "platform/uikit/controls/detail/TextBox.h"

namespace {

constexpr CGFloat kMargin = 8;
constexpr CGFloat kTitleHeight = 44;

// Holds strong pointers, so a shown sheet lives on even if its creator drops it. The first call
// registers a reset hook that empties the list.
std::vector<std::shared_ptr<UIActionSheet>>& shownSheets() {
  static std::vector<std::shared_ptr<UIActionSheet>> sheets;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    zv::ResetHooks::add([] { shownSheets().clear(); });
  }
  return sheets;
}

}  // namespace

UIActionSheet::UIActionSheet(const std::string& title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
                             const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                             const std::vector<std::string>& otherButtonTitles)
    : UIView(UIScreen::mainScreen()->bounds()), title_(title), delegate_(delegate) {
  setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
  panel_ = std::make_shared<UIView>();
  panel_->setBackgroundColor(UIColor::clearColor());
  titleBox_ = zv::detail::makeTextBox(title, UIFont::systemFontOfSize(13));
  titleBox_->setTextColor(UIColor::grayColor());
  titleBox_->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
  // An empty title means no such button and leaves its index at -1. With "Delete", {"A", "B"} and
  // "Cancel" the indexes are 0, 1, 2 and 3; without "Delete", A moves to 0 and Cancel to 2.
  if (!destructiveButtonTitle.empty()) {
    destructiveIndex_ = 0;
    buttons_.push_back(destructiveButtonTitle);
  }
  for (const auto& t : otherButtonTitles) buttons_.push_back(t);
  if (!cancelButtonTitle.empty()) {
    cancelIndex_ = static_cast<int64_t>(buttons_.size());
    buttons_.push_back(cancelButtonTitle);
  }
}

UIActionSheet::~UIActionSheet() = default;

int64_t UIActionSheet::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  if (visible_) rebuild();
  // A button added after the cancel button gets a higher index than it, though layoutSubviews
  // still draws the cancel button at the bottom.
  return numberOfButtons() - 1;
}

std::string UIActionSheet::buttonTitleAtIndex(int64_t buttonIndex) const {
  if (buttonIndex < 0 || buttonIndex >= numberOfButtons()) return "";
  return buttons_[static_cast<size_t>(buttonIndex)];
}

void UIActionSheet::setCancelButtonIndex(int64_t index) {
  // An index outside the current buttons clears the role, so the button must be added before it is
  // named here.
  cancelIndex_ = (index >= 0 && index < numberOfButtons()) ? index : -1;
  if (visible_) rebuild();
}

int64_t UIActionSheet::firstOtherButtonIndex() const {
  for (int64_t i = 0; i < numberOfButtons(); ++i) {
    if (i != cancelIndex_ && i != destructiveIndex_) return i;
  }
  return -1;
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::visibleSheets() { return shownSheets(); }

void UIActionSheet::rebuild() {
  // Loops over a copy, since each removal changes the panel's own list of subviews.
  for (auto& v : std::vector<std::shared_ptr<UIView>>(panel_->subviews())) v->removeFromSuperview();
  if (!title_.empty()) panel_->addSubview(titleBox_);
  buttonViews_.clear();
  // The sheet owns its buttons, so a strong pointer in onTap would form a cycle and the sheet
  // would never be freed.
  std::weak_ptr<UIActionSheet> weak = std::static_pointer_cast<UIActionSheet>(self());
  for (int64_t i = 0; i < numberOfButtons(); ++i) {
    auto color = i == destructiveIndex_ ? UIColor::redColor() : UIColor::colorWithRed(0, 0.48, 1, 1);
    auto font = i == cancelIndex_ ? UIFont::boldSystemFontOfSize(20) : UIFont::systemFontOfSize(20);
    auto b = std::make_shared<zv::detail::SheetButton>(buttons_[static_cast<size_t>(i)], font, color);
    b->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    b->onTap = [weak, i] {
      if (auto sheet = weak.lock()) sheet->buttonTapped(i);
    };
    buttonViews_.push_back(b);
    panel_->addSubview(b);
  }
  if (panel_->superview().get() != this) addSubview(panel_);
  setNeedsLayout();
  // Lays out at once, so the new buttons have frames before the caller goes on.
  layoutIfNeeded();
}

// Stacks from the top of the panel, then sets the panel's height and place from the total. With a
// title, two plain buttons and a cancel button, y goes 44.5, 102, 159.5, then 167.5 after the gap
// and 224.5 at the end; in a 568-high sheet the panel's top is at 335.5.
void UIActionSheet::layoutSubviews() {
  CGRect b = bounds();
  CGFloat width = b.size.width - 2 * kMargin;
  CGFloat y = 0;
  if (!title_.empty()) {
    titleBox_->setFrame(CGRectMake(0, y, width, kTitleHeight));
    y += kTitleHeight + 0.5;
  }
  for (size_t i = 0; i < buttonViews_.size(); ++i) {
    // Skipped here whatever its index, and placed after the loop below a wider gap.
    if (static_cast<int64_t>(i) == cancelIndex_) continue;
    buttonViews_[i]->setFrame(CGRectMake(0, y, width, kButtonHeight));
    y += kButtonHeight + 0.5;
  }
  if (cancelIndex_ >= 0 && static_cast<size_t>(cancelIndex_) < buttonViews_.size()) {
    y += kMargin;
    buttonViews_[static_cast<size_t>(cancelIndex_)]->setFrame(CGRectMake(0, y, width, kButtonHeight));
    y += kButtonHeight;
  }
  panel_->setFrame(CGRectMake(kMargin, b.size.height - y - kMargin, width, y));
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
  if (visible_) return;
  auto me = std::static_pointer_cast<UIActionSheet>(self());
  visible_ = true;
  dismissing_ = false;
  // Listed and marked visible before the delegate hears of it, so a button added in
  // willPresentActionSheet already triggers a rebuild.
  shownSheets().push_back(me);
  if (auto d = delegate()) d->willPresentActionSheet(this);
  // A null view, or one outside any window, falls through to the key window. With neither, the
  // sheet still counts as visible and keeps its current frame.
  std::shared_ptr<UIView> host = view ? std::static_pointer_cast<UIView>(view->window()) : nullptr;
  if (!host) host = UIApplication::sharedApplication()->keyWindow();
  // Undoes the fade of an earlier dismissal, so the same sheet can be shown again.
  setAlpha(1);
  if (host) {
    setFrame(host->bounds());
    host->addSubview(me);
  }
  rebuild();
  if (auto d = delegate()) d->didPresentActionSheet(this);
}

void UIActionSheet::tapButtonAtIndex(int64_t buttonIndex) {
  // Checked against the built views, so a tap before the first show does nothing.
  if (buttonIndex < 0 || buttonIndex >= static_cast<int64_t>(buttonViews_.size())) return;
  buttonTapped(buttonIndex);
}

void UIActionSheet::buttonTapped(int64_t index) {
  if (!visible_ || dismissing_) return;
  // The delegate may dismiss the sheet without animation, which drops the list's reference; this
  // one keeps the object alive for the next call, which then returns early.
  auto keep = self();
  if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(this, index);
  dismissWithClickedButtonIndex(index, true);
}

void UIActionSheet::dismissWithClickedButtonIndex(int64_t buttonIndex, bool animated) {
  if (!visible_ || dismissing_) return;
  // Set before the delegate is told, so a dismissal asked for from inside that call is ignored.
  dismissing_ = true;
  auto keep = self();
  if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(this, buttonIndex);
  if (!animated || !superview()) {
    finishDismiss(buttonIndex);
    return;
  }
  // The completion holds the sheet weakly and does nothing if it is gone by then, for example
  // after a reset.
  std::weak_ptr<UIActionSheet> weak = std::static_pointer_cast<UIActionSheet>(keep);
  UIView::animateWithDuration(
      kSlideDuration, [this] { setAlpha(0); },
      [weak, buttonIndex](bool) {
        if (auto sheet = weak.lock()) sheet->finishDismiss(buttonIndex);
      });
}

void UIActionSheet::finishDismiss(int64_t index) {
  if (!visible_) return;
  // The superview and the list may hold the last references, and the delegate still gets this
  // pointer afterwards.
  auto keep = std::static_pointer_cast<UIActionSheet>(self());
  // State, view and list are all cleared before the delegate call, so its handler can show this
  // sheet again.
  visible_ = false;
  dismissing_ = false;
  removeFromSuperview();
  auto& sheets = shownSheets();
  sheets.erase(std::remove(sheets.begin(), sheets.end(), keep), sheets.end());
  if (auto d = delegate()) d->actionSheetDidDismissWithButtonIndex(this, index);
}
