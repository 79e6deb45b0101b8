/*
 * Shows a modal alert with a title, a message, optional text fields and buttons, centred in the
 * room above the keyboard. show() lists the alert, attaches it to the key window, follows keyboard
 * notices and calls rebuild, which fills the panel for layoutSubviews to arrange. A tap goes
 * through buttonTapped and dismissWithClickedButtonIndex to finishDismiss, with the delegate told
 * at each stage. Setters change the stored model and rebuild only while the alert is visible.
 */
#include "platform/uikit/controls/UIAlertView.h"

#include <algorithm>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UITextField.h"
#include "platform/uikit/controls/detail/SheetButton.h"
#include "platform/uikit/controls/detail/TextBox.h"

namespace {

constexpr CGFloat kPanelWidth = 270;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kFieldHeight = 30;

// Strong pointers keep a shown alert alive without another owner. The reset hook is registered
// once, on first use.
std::vector<std::shared_ptr<UIAlertView>>& shownAlerts() {
  static std::vector<std::shared_ptr<UIAlertView>> alerts;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    zv::ResetHooks::add([] { shownAlerts().clear(); });
  }
  return alerts;
}

}  // namespace

UIAlertView::UIAlertView() : UIView(UIScreen::mainScreen()->bounds()) {
  setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
  panel_ = std::make_shared<UIView>();
  panel_->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
  // Keeps the buttons, which reach the panel's edges, inside its rounded corners.
  panel_->setClipsToBounds(true);
  // Rounded, with a hairline edge: it stands out on a light page even without the dimming.
  panel_->layer()->setCornerRadius(12);
  panel_->layer()->setBorderWidth(0.5);
  panel_->layer()->setBorderColor(UIColor::colorWithWhite(0.8, 1)->CGColor());
  titleBox_ = zv::detail::makeTextBox("", UIFont::boldSystemFontOfSize(17));
  titleBox_->setWraps(true);
  messageBox_ = zv::detail::makeTextBox("", UIFont::systemFontOfSize(13));
  messageBox_->setWraps(true);
}

UIAlertView::UIAlertView(const std::string& title, const std::string& message,
                         const std::shared_ptr<UIAlertViewDelegate>& delegate, const std::string& cancelButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : UIAlertView() {
  title_ = title;
  message_ = message;
  delegate_ = delegate;
  // The cancel button comes first here: "No" with {"Yes"} gives No index 0 and Yes index 1. With
  // an empty cancel title, Yes is 0 and cancelIndex_ isn't set.
  if (!cancelButtonTitle.empty()) {
    buttons_.push_back(cancelButtonTitle);
    cancelIndex_ = 0;
  }
  for (const auto& t : otherButtonTitles) buttons_.push_back(t);
}

// The keyboard observers capture a raw this, so they must not outlive the alert.
UIAlertView::~UIAlertView() { stopFollowingKeyboard(); }

void UIAlertView::stopFollowingKeyboard() {
  auto* center = NSNotificationCenter::defaultCenter();
  // Must name the same notifications as show(), or an observer would be left behind.
  for (const auto& name : {UIKeyboardWillShowNotification, UIKeyboardWillHideNotification}) {
    center->removeObserver(this, name);
  }
}

void UIAlertView::setTitle(const std::string& title) {
  title_ = title;
  if (visible_) rebuild();
}

void UIAlertView::setMessage(const std::string& message) {
  message_ = message;
  if (visible_) rebuild();
}

void UIAlertView::setAlertViewStyle(UIAlertViewStyle style) {
  style_ = style;
  // Makes new fields even for the same style, so text typed so far is lost and pointers from
  // textFieldAtIndex go stale.
  makeFields();
  if (!visible_) return;
  rebuild();
  if (!fields_.empty()) fields_.front()->becomeFirstResponder();
}

// Replaces the fields with those style_ calls for: none, one plain, one secure, or a login at
// index 0 and a password at 1.
void UIAlertView::makeFields() {
  fields_.clear();
  auto field = [](bool secure, const std::string& placeholder) {
    auto f = std::make_shared<UITextField>();
    f->setSecureTextEntry(secure);
    f->setPlaceholder(placeholder);
    f->setBorderStyle(UITextBorderStyle::Line);
    f->setFont(UIFont::systemFontOfSize(13));
    return f;
  };
  switch (style_) {
    case UIAlertViewStyle::Default:
      break;
    case UIAlertViewStyle::PlainTextInput:
      fields_.push_back(field(false, ""));
      break;
    case UIAlertViewStyle::SecureTextInput:
      fields_.push_back(field(true, ""));
      break;
    case UIAlertViewStyle::LoginAndPasswordInput:
      fields_.push_back(field(false, "Login"));
      fields_.push_back(field(true, "Password"));
      break;
  }
}

int64_t UIAlertView::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  if (visible_) rebuild();
  return static_cast<int64_t>(buttons_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(int64_t buttonIndex) const {
  if (buttonIndex < 0 || buttonIndex >= numberOfButtons()) return "";
  return buttons_[static_cast<size_t>(buttonIndex)];
}

void UIAlertView::setCancelButtonIndex(int64_t index) {
  // Out of range means no cancel button, stored as -1.
  cancelIndex_ = (index >= 0 && index < numberOfButtons()) ? index : -1;
  if (visible_) rebuild();
}

int64_t UIAlertView::firstOtherButtonIndex() const {
  for (int64_t i = 0; i < numberOfButtons(); ++i) {
    // Steps over the cancel button wherever it is: with cancel at 0 and two buttons the answer is
    // 1. With only a cancel button it is -1.
    if (i != cancelIndex_) return i;
  }
  return -1;
}

std::shared_ptr<UITextField> UIAlertView::textFieldAtIndex(int64_t textFieldIndex) {
  // Null for any index the current style has no field for, which includes every index in the
  // Default style.
  if (textFieldIndex < 0 || textFieldIndex >= static_cast<int64_t>(fields_.size())) return nullptr;
  return fields_[static_cast<size_t>(textFieldIndex)];
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlerts() { return shownAlerts(); }

void UIAlertView::rebuild() {
  // Walks a copy, because removing a view alters the list being read.
  for (auto& v : std::vector<std::shared_ptr<UIView>>(panel_->subviews())) v->removeFromSuperview();
  titleBox_->setText(title_);
  messageBox_->setText(message_);
  if (!title_.empty()) panel_->addSubview(titleBox_);
  if (!message_.empty()) panel_->addSubview(messageBox_);
  // The field objects are reused, so a rebuild from a new title or button keeps what the user
  // typed.
  for (auto& f : fields_) panel_->addSubview(f);
  buttonViews_.clear();
  for (int64_t i = 0; i < numberOfButtons(); ++i) {
    bool cancel = i == cancelIndex_;
    auto b = std::make_shared<zv::detail::SheetButton>(
        buttons_[static_cast<size_t>(i)], cancel ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17),
        UIColor::colorWithRed(0, 0.48, 1, 1));
    // Weak, since the alert owns the button that holds this closure.
    std::weak_ptr<UIAlertView> weak = std::static_pointer_cast<UIAlertView>(self());
    b->onTap = [weak, i] {
      if (auto alert = weak.lock()) alert->buttonTapped(i);
    };
    buttonViews_.push_back(b);
    panel_->addSubview(b);
  }
  // The panel is attached once and stays; later rebuilds change only its contents.
  if (panel_->superview().get() != this) addSubview(panel_);
  setNeedsLayout();
  layoutIfNeeded();
}

// Runs y down the panel, then uses the total as its height. With a title 20 high, a message 16
// high, no fields and two buttons, y goes 20, 44, 60, 72, 76 and ends at 120.
void UIAlertView::layoutSubviews() {
  CGFloat y = 20;
  CGFloat inner = kPanelWidth - 32;
  if (!title_.empty()) {
    // The width is fixed at 238, so wrapped text decides the height.
    CGFloat h = titleBox_->sizeThatFits({inner, 0}).height;
    titleBox_->setFrame(CGRectMake(16, y, inner, h));
    y += h + 4;
  }
  if (!message_.empty()) {
    CGFloat h = messageBox_->sizeThatFits({inner, 0}).height;
    messageBox_->setFrame(CGRectMake(16, y, inner, h));
    y += h;
  }
  y += 12;
  for (auto& f : fields_) {
    f->setFrame(CGRectMake(16, y, inner, kFieldHeight));
    y += kFieldHeight + 4;
  }
  y += 4;
  size_t n = buttonViews_.size();
  if (n == 2) {
    // Side by side, the cancel button on the left.
    size_t left = cancelIndex_ == 1 ? 1 : 0;
    // With cancelIndex_ at 1 the second button goes left and the first right; otherwise index
    // order holds, also when there is no cancel button.
    buttonViews_[left]->setFrame(CGRectMake(0, y, kPanelWidth / 2, kButtonHeight));
    buttonViews_[1 - left]->setFrame(CGRectMake(kPanelWidth / 2, y, kPanelWidth / 2, kButtonHeight));
    y += kButtonHeight;
  } else {
    // A column, the cancel button last.
    for (size_t i = 0; i < n; ++i) {
      // Left for after the loop, so the cancel button ends the column even when its index is 0.
      if (static_cast<int64_t>(i) == cancelIndex_) continue;
      buttonViews_[i]->setFrame(CGRectMake(0, y, kPanelWidth, kButtonHeight));
      y += kButtonHeight;
    }
    if (cancelIndex_ >= 0 && static_cast<size_t>(cancelIndex_) < n) {
      buttonViews_[static_cast<size_t>(cancelIndex_)]->setFrame(CGRectMake(0, y, kPanelWidth, kButtonHeight));
      y += kButtonHeight;
    }
  }
  // Centred in the room the keyboard leaves, so its buttons stay in reach.
  const CGRect b = bounds();
  CGFloat room = b.size.height;
  // Only an existing, visible keyboard reduces the room; otherwise the full height counts.
  if (const auto* keyboard = zv::Keyboard::existing(); keyboard && keyboard->isVisible()) {
    // The keyboard's top edge is converted to the alert's coordinates before it is compared with
    // the alert's height.
    room = std::min(room, convertPointFromView(keyboard->frame().origin, nullptr).y);
  }
  // For a panel 120 high, a room of 568 puts the top at 224 and a room of 352 at 116. The floor of
  // 20 keeps the title on screen when the room is too small, at the cost of the lower end.
  panel_->setFrame(CGRectMake((b.size.width - kPanelWidth) / 2, std::max<CGFloat>(20, (room - y) / 2), kPanelWidth, y));
}

void UIAlertView::show() {
  if (visible_) return;
  auto me = std::static_pointer_cast<UIAlertView>(self());
  // Fields that exist are kept, so text set in them before show() survives.
  if (style_ != UIAlertViewStyle::Default && fields_.empty()) makeFields();
  visible_ = true;
  dismissing_ = false;
  shownAlerts().push_back(me);
  if (auto d = delegate()) d->willPresentAlertView(this);
  // An earlier animated dismissal left the alpha at 0.
  setAlpha(1);
  // Without a key window the alert still becomes visible in state and keeps its frame, but has no
  // superview, so its dismissal finishes at once.
  if (auto window = UIApplication::sharedApplication()->keyWindow()) {
    setFrame(window->bounds());
    window->addSubview(me);
  }
  // The panel moves up while the keyboard is out.
  auto* center = NSNotificationCenter::defaultCenter();
  for (const auto& name : {UIKeyboardWillShowNotification, UIKeyboardWillHideNotification}) {
    // Only marks the layout as stale; the keyboard's place is read later, in layoutSubviews. These
    // are added before a field takes focus below, so a notice which that sets off is not missed.
    center->addObserver(this, name, [this](const NSNotification&) { setNeedsLayout(); });
  }
  rebuild();
  // Comes after rebuild, which puts the field into the panel.
  if (!fields_.empty()) fields_.front()->becomeFirstResponder();
  if (auto d = delegate()) d->didPresentAlertView(this);
}

void UIAlertView::tapButtonAtIndex(int64_t buttonIndex) {
  // Tests the built views, so nothing happens before the alert has first been shown.
  if (buttonIndex < 0 || buttonIndex >= static_cast<int64_t>(buttonViews_.size())) return;
  buttonTapped(buttonIndex);
}

void UIAlertView::buttonTapped(int64_t index) {
  if (!visible_ || dismissing_) return;
  // If the delegate dismisses the alert itself without animation, this reference keeps it alive,
  // and the dismissal below finds visible_ false and returns.
  auto keep = self();
  if (auto d = delegate()) d->alertViewClickedButtonAtIndex(this, index);
  dismissWithClickedButtonIndex(index, true);
}

void UIAlertView::dismissWithClickedButtonIndex(int64_t buttonIndex, bool animated) {
  if (!visible_ || dismissing_) return;
  // Raised before any callback, so neither the delegate nor a second tap can start another
  // dismissal.
  dismissing_ = true;
  auto keep = self();
  if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(this, buttonIndex);
  for (auto& f : fields_) {
    // Gives up the focus before the fade starts, while the fields are still in the panel.
    if (f->isFirstResponder()) f->resignFirstResponder();
  }
  // With no superview there is nothing to fade, so the end comes directly.
  if (!animated || !superview()) {
    finishDismiss(buttonIndex);
    return;
  }
  std::weak_ptr<UIAlertView> weak = std::static_pointer_cast<UIAlertView>(keep);
  UIView::animateWithDuration(
      kFadeDuration, [this] { setAlpha(0); },
      [weak, buttonIndex](bool) {
        // By now the alert may be gone, or already finished; the lock covers the first case and
        // the visible_ test in finishDismiss the second.
        if (auto alert = weak.lock()) alert->finishDismiss(buttonIndex);
      });
}

void UIAlertView::finishDismiss(int64_t index) {
  if (!visible_) return;
  // Removing the alert from its superview and the list may drop the last other references, and
  // this is still used below.
  auto keep = std::static_pointer_cast<UIAlertView>(self());
  visible_ = false;
  dismissing_ = false;
  // Must come before the delegate call: if the handler shows the alert again, a later removal
  // would take away the new observers.
  stopFollowingKeyboard();
  removeFromSuperview();
  auto& alerts = shownAlerts();
  // Drops just this alert; others on show stay listed in their order.
  alerts.erase(std::remove(alerts.begin(), alerts.end(), keep), alerts.end());
  if (auto d = delegate()) d->alertViewDidDismissWithButtonIndex(this, index);
}
