/*
 * Lets the rider set a new password for the account in strName_, sending strCode_ along with it.
 * The form is built once by scroll() from viewDidLoad, and its heading takes the name at that
 * moment, so the name has to be set before the view loads; the code is read only when the request
 * is made. The button and the second field's return key lead to buttonAction, which checks the two
 * entries, sends them and, on success, schedules the return to the root screen.
 */
#include "account/ZVRestPwdVC.h"

#include "account/ZVAccountForm.h"
#include "account/ZVKeyboardAvoidance.h"
#include "api/ZVHttpRequest.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/UIView+FindFirstResponder.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"

// Ends the observation registered under this pointer even if the controller is destroyed without a
// preceding viewWillDisappear.
ZVRestPwdVC::~ZVRestPwdVC() { ZVAccountForm::stopObservingKeyboard(this); }

void ZVRestPwdVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("s_regist_pwd"));
  view()->setBackgroundColor(ZVStyle::pageBackground());
  view()->addSubview(scroll());
}

void ZVRestPwdVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  std::weak_ptr<UIViewController> weak = self();
  ZVAccountForm::observeKeyboard(this, [weak]() -> std::shared_ptr<UIScrollView> {
    auto me = std::dynamic_pointer_cast<ZVRestPwdVC>(weak.lock());
    // Reads scroll_ rather than calling scroll(), so a keyboard event cannot set off building the
    // form.
    return me ? me->scroll_ : nullptr;
  });
}

void ZVRestPwdVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  ZVAccountForm::stopObservingKeyboard(this);
  // Takes down any progress or error notice, so that it does not stay over the next screen.
  ZVProgressHUD::dismiss();
}

void ZVRestPwdVC::goBackAction() {
  // Without a navigation controller there is no stack to pop, and the call does nothing.
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void ZVRestPwdVC::keyboardShow(const NSNotification& notification) {
  ZVKeyboardAvoidance::keyboardShow(scroll_, notification);
}

void ZVRestPwdVC::keyboardHidden(const NSNotification& notification) {
  ZVKeyboardAvoidance::keyboardHidden(scroll_, notification);
}

std::shared_ptr<UITextField> ZVRestPwdVC::txtField(CGRect frame, const std::string& placeholder, bool secure) {
  // The delegate pointer shares ownership with self() while pointing at the UITextFieldDelegate
  // base of this object.
  auto field = ZVAccountForm::field(frame, placeholder, secure, std::shared_ptr<UITextFieldDelegate>(self(), this));
  // Fields go straight into scroll_, so it has to be assigned before txtField is first called.
  scroll_->addSubview(field);
  return field;
}

std::shared_ptr<UIScrollView> ZVRestPwdVC::scroll() {
  if (scroll_) return scroll_;
  std::weak_ptr<UIViewController> weak = self();
  // Held weakly, because the controller owns the scroll view that receives this closure.
  scroll_ = ZVAccountForm::scrollView([weak] {
    if (auto me = std::dynamic_pointer_cast<ZVRestPwdVC>(weak.lock())) me->ZVRegisterTapAction();
  });
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  const CGFloat fieldWidth = width - 2 * ZVAccountForm::kSide;
  auto heading = std::make_shared<UILabel>(CGRectMake(ZVAccountForm::kSide, 20, fieldWidth, 40));
  // Fixed when the form is built; a later setStrName changes the name that is sent but not this
  // text.
  heading->setText(NSString::stringWithFormat("%@%@", NSLocalizedString("s_reset_for").c_str(), strName_.c_str()));
  heading->setFont(UIFont::systemFontOfSize(15));
  heading->setTextColor(ZVStyle::secondaryText());
  heading->setNumberOfLines(2);
  scroll_->addSubview(heading);
  // With field height h and gap g, the fields start at 72 and 72+h+g and the button at 72+2h+3g,
  // its doubled gap setting it apart from them. The content height comes to 176+3h+3g.
  CGFloat y = 72;
  passwordFild_ = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("s_new_pwd"), true);
  passwordFild_->setReturnKeyType(UIReturnKeyNext);
  y += ZVAccountForm::kFieldHeight + ZVAccountForm::kGap;
  passwordTFild_ = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("s_new_pwd_again"), true);
  passwordTFild_->setReturnKeyType(UIReturnKeyGo);
  y += ZVAccountForm::kFieldHeight + 2 * ZVAccountForm::kGap;
  login_ = ZVAccountForm::button(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("Sure"), [weak] {
    auto me = std::dynamic_pointer_cast<ZVRestPwdVC>(weak.lock());
    if (me) me->buttonAction(me->login_);
  });
  scroll_->addSubview(login_);
  // Both fields start empty, so there is nothing to submit yet.
  ZVAccountForm::setUsable(login_, false);
  scroll_->setContentSize(CGSizeMake(width, y + ZVAccountForm::kFieldHeight + 64 + 40));
  return scroll_;
}

void ZVRestPwdVC::hideKeyBoard() {
  if (auto responder = UIViewFindFirstResponder::findFirstResponder(view())) responder->resignFirstResponder();
}

bool ZVRestPwdVC::textFieldShouldClear(UITextField*) {
  // Asked before the field is cleared; whatever the other field holds, this one is about to be
  // empty.
  ZVAccountForm::setUsable(login_, false);
  return true;
}

bool ZVRestPwdVC::textField(UITextField* textField, NSRange range, const std::string& replacement) {
  bool filled = true;
  for (const auto& field : {passwordFild_, passwordTFild_}) {
    // The field being edited still holds its old text here, so the pending edit is examined
    // instead. With the first password filled, the first letter typed into the second enables the
    // button without waiting for another keystroke.
    filled = filled && (field.get() == textField ? !ZVAccountForm::emptiedBy(textField, range, replacement)
                                                 : !field->text().empty());
  }
  ZVAccountForm::setUsable(login_, filled);
  return true;
}

bool ZVRestPwdVC::textFieldShouldReturn(UITextField* textField) {
  if (textField == passwordFild_.get()) {
    passwordTFild_->becomeFirstResponder();
  } else if (ZVAccountForm::isUsable(login_)) {
    buttonAction(login_);
  }
  return true;
}

void ZVRestPwdVC::buttonAction(const std::shared_ptr<UIButton>& sender) {
  if (!sender) return;
  const std::string password = passwordFild_->text();
  const std::string again = passwordTFild_->text();
  const char* problem = nullptr;
  // Emptiness comes first so that a blank field is reported as missing rather than too short.
  // Lengths 6 to 20 are accepted, both ends included, and the two entries are compared exactly,
  // with no trimming.
  if (password.empty() || again.empty()) {
    problem = "s_parameter_nil";
  } else if (NSString::length(password) < 6 || NSString::length(password) > 20) {
    problem = "pwdLength";
  } else if (password != again) {
    problem = "lNoEqulPwd";
  }
  if (problem) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString(problem));
    return;
  }
  hideKeyBoard();
  // A pending request or timer must not keep the screen alive after the rider has left it.
  std::weak_ptr<UIViewController> weak = self();
  // An empty name or code is passed as a default Text, not as a Text built from an empty string.
  // On success the wait is given in nanoseconds: 1.0 * NSEC_PER_SEC is 1,000,000,000, one second.
  // On failure the screen stays, with the entries intact for another try.
  ZVHttpRequest().resetPassWordWithUserName(
      strName_.empty() ? ZVHttpRequest::Text() : ZVHttpRequest::Text(strName_), password, again,
      strCode_.empty() ? ZVHttpRequest::Text() : ZVHttpRequest::Text(strCode_),
      [weak](const NSData&) {
        // Back to the login screen once the notice has been read; nothing
        // when the rider has left already.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(kReturnDelay * NSEC_PER_SEC)),
                       dispatch_get_main_queue(), [weak] {
                         // Leaving within that second can show in two ways: the controller is
                         // destroyed and lock() gives null, or something still holds it but it is
                         // off the navigation stack.
                         auto me = std::dynamic_pointer_cast<ZVRestPwdVC>(weak.lock());
                         if (me && me->navigationController()) me->goBackAction();
                       });
      },
      [](const NSError& error) { ZVProgressHUD::showErrorWithNetwork(error); });
}
