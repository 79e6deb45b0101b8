/*
 * Builds the pieces that account forms are made of; no state is kept per screen, so each call
 * returns a new view or acts on the one handed in. A screen takes a scroll view, puts fields and a
 * button in it, and observes the keyboard under its own address as the key. While the user types,
 * its field delegate can ask what the text is about to become, then dim or free the button through
 * setUsable, whose result isUsable reads back.
 */
#include "account/ZVAccountForm.h"

#include <algorithm>

#include "account/ZVKeyboardAvoidance.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/controls/UITextField.h"
#include "ui/UITextField+quickSetting.h"
#include "ui/ZVStyle.h"

namespace {

// The background tap hides the keyboard but leaves taps on the fields and
// buttons to them.
class FormBackgroundTapFilter : public UIGestureRecognizerDelegate {
 public:
  bool gestureRecognizer(UIGestureRecognizer*, const std::shared_ptr<UITouch>& touch) override {
    // The cast gives null for a missing touch, for a touch without a view and for a view that is
    // not a control. In those cases the tap counts as one on the background.
    return !std::dynamic_pointer_cast<UIControl>(touch ? touch->view() : nullptr);
  }
};

}  // namespace

std::shared_ptr<UIScrollView> ZVAccountForm::scrollView(std::function<void()> tapped) {
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, ZVKeyboardAvoidance::kTop, screen.width, screen.height));
  scroll->setBackgroundColor(UIColor::clearColor());
  scroll->setAlwaysBounceVertical(true);
  scroll->setShowsVerticalScrollIndicator(false);
  auto tap = std::make_shared<UITapGestureRecognizer>([tapped](UIGestureRecognizer* recognizer) {
    if (tapped && recognizer->state() == UIGestureRecognizerStateRecognized) tapped();
  });
  // The filter holds no state, so one object serves all forms, and the static pointer keeps it
  // alive however the recognizer refers to its delegate.
  static const auto filter = std::make_shared<FormBackgroundTapFilter>();
  tap->setDelegate(filter);
  // A tap on a list in the form (its rows) still reaches the list.
  tap->setCancelsTouchesInView(false);
  scroll->addGestureRecognizer(tap);
  return scroll;
}

void ZVAccountForm::observeKeyboard(const void* owner, std::function<std::shared_ptr<UIScrollView>()> scroll) {
  // Dropping the owner's earlier pair first means a repeated call does not leave two handlers
  // answering one notification.
  stopObservingKeyboard(owner);
  auto* center = NSNotificationCenter::defaultCenter();
  // The getter runs when the notification arrives, not now, so a scroll view built or replaced
  // later is still the one moved. A null result is ignored by ZVKeyboardAvoidance.
  center->addObserver(owner, UIKeyboardDidShowNotification,
                      [scroll](const NSNotification& n) { ZVKeyboardAvoidance::keyboardShow(scroll(), n); });
  center->addObserver(owner, UIKeyboardWillHideNotification,
                      [scroll](const NSNotification& n) { ZVKeyboardAvoidance::keyboardHidden(scroll(), n); });
}

void ZVAccountForm::stopObservingKeyboard(const void* owner) {
  NSNotificationCenter::defaultCenter()->removeObserver(owner, UIKeyboardDidShowNotification);
  NSNotificationCenter::defaultCenter()->removeObserver(owner, UIKeyboardWillHideNotification);
}

std::shared_ptr<UITextField> ZVAccountForm::field(CGRect frame, const std::string& placeholder, bool secure,
                                                  const std::shared_ptr<UITextFieldDelegate>& delegate) {
  auto field = UITextFieldQuickSetting::frame(frame, placeholder, secure);
  field->setFont(UIFont::systemFontOfSize(15));
  field->setDelegate(delegate);
  return field;
}

std::shared_ptr<UIButton> ZVAccountForm::button(CGRect frame, const std::string& title, std::function<void()> action) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(frame);
  button->setBackgroundColor(ZVStyle::brandTeal());
  button->setTitle(title, UIControlStateNormal);
  button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
  // Half the height makes the ends round: a 44-point button gets a radius of 22.
  button->layer()->setCornerRadius(frame.size.height / 2);
  button->addTarget(
      button.get(), [action](UIControl*) { if (action) action(); }, UIControlEventTouchUpInside);
  return button;
}

void ZVAccountForm::setUsable(const std::shared_ptr<UIButton>& button, bool usable) {
  if (!button) return;
  button->setAlpha(usable ? 1.0 : 0.5);
  button->setUserInteractionEnabled(usable);
}

bool ZVAccountForm::isUsable(const std::shared_ptr<UIButton>& button) {
  // Both marks set by setUsable must hold, and a null button counts as not usable.
  return button && button->isUserInteractionEnabled() && button->alpha() >= 1.0;
}

// Cuts the old text around the range and puts the replacement between: "abcd" with range (1, 2)
// and "X" gives "a" + "X" + "d". Without a field the replacement is the whole text.
std::string ZVAccountForm::changedText(const UITextField* field, NSRange range, const std::string& replacement) {
  if (!field) return replacement;
  const std::string& text = field->text();
  const NSUInteger length = NSString::length(text);
  // Both ends are held within the text, so a range reaching past it cannot cut outside: for length
  // 4, range (3, 5) gives start 3 and end 4.
  const NSUInteger start = std::min(range.location, length);
  const NSUInteger end = std::min(start + range.length, length);
  return NSString::substringToIndex(text, start) + replacement + NSString::substringFromIndex(text, end);
}
