/*
 * Builds the registration form, keeps its submit button in step with the four fields, checks the
 * input on the device and sends it. The form is built once by scroll(), first called from
 * viewDidLoad, and the text field callbacks rely on the members it fills. A tap on the button and
 * the return key in the last field both end in buttonAction, which shows one problem and stops, or
 * sends the request. The keyboard is observed from viewWillAppear to viewWillDisappear.
 */
#include "account/ZVRegisterUserVC.h"

#include "account/ZVAccountForm.h"
#include "account/ZVKeyboardAvoidance.h"
#include "account/ZVLoginVC.h"
#include "account/ZVRegisterModel.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/UIView+FindFirstResponder.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"

// The observation is registered under this pointer, so it has to end before the object does. This
// covers a controller destroyed without a preceding viewWillDisappear.
ZVRegisterUserVC::~ZVRegisterUserVC() { ZVAccountForm::stopObservingKeyboard(this); }

void ZVRegisterUserVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("lUserRegister"));
  view()->setBackgroundColor(ZVStyle::pageBackground());
  view()->addSubview(scroll());
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 64));
  bar->setBackgroundColor(ZVStyle::brandTeal());
  bar->setAlpha(1);
  // Added after the form, so the bar lies above it and covers whatever form content reaches the
  // top 64 points.
  view()->addSubview(bar);
}

void ZVRegisterUserVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  // The observer holds the controller weakly, so observing does not keep it alive; once it is gone
  // the closure yields a null scroll view.
  std::weak_ptr<UIViewController> weak = self();
  ZVAccountForm::observeKeyboard(this, [weak]() -> std::shared_ptr<UIScrollView> {
    auto me = std::dynamic_pointer_cast<ZVRegisterUserVC>(weak.lock());
    return me ? me->scroll_ : nullptr;
  });
}

void ZVRegisterUserVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  ZVAccountForm::stopObservingKeyboard(this);
}

void ZVRegisterUserVC::keyboardShow(const NSNotification& notification) {
  ZVKeyboardAvoidance::keyboardShow(scroll_, notification);
}

void ZVRegisterUserVC::keyboardHidden(const NSNotification& notification) {
  ZVKeyboardAvoidance::keyboardHidden(scroll_, notification);
}

std::shared_ptr<UITextField> ZVRegisterUserVC::txtField(CGRect frame, const std::string& placeholder, bool secure) {
  // The aliasing shared_ptr shares ownership with self() but points at this object's
  // UITextFieldDelegate base, so no second control block is made for the same object.
  auto field = ZVAccountForm::field(frame, placeholder, secure, std::shared_ptr<UITextFieldDelegate>(self(), this));
  field->setReturnKeyType(UIReturnKeyNext);
  // Needs backgroudView_, so scroll() creates the container before it asks for the first field.
  backgroudView_->addSubview(field);
  return field;
}

std::shared_ptr<UIScrollView> ZVRegisterUserVC::scroll() {
  // Later calls get the same form; building it again would replace the fields and lose what was
  // typed.
  if (scroll_) return scroll_;
  std::weak_ptr<UIViewController> weak = self();
  // The controller owns the scroll view, which is given this closure; a strong capture could close
  // a cycle and keep both alive.
  scroll_ = ZVAccountForm::scrollView([weak] {
    if (auto me = std::dynamic_pointer_cast<ZVRegisterUserVC>(weak.lock())) me->ZVRegisterTapAction();
  });
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  const CGFloat fieldWidth = width - 2 * ZVAccountForm::kSide;
  // The height stays 0 until the rows below have been placed and the total is known.
  backgroudView_ = std::make_shared<UIView>(CGRectMake(0, 0, width, 0));
  backgroudView_->setBackgroundColor(UIColor::clearColor());
  scroll_->addSubview(backgroudView_);

  auto heading = std::make_shared<UILabel>(CGRectMake(ZVAccountForm::kSide, 20, fieldWidth, 22));
  heading->setText(NSLocalizedString("lRegisterHeading"));
  heading->setTextAlignment(NSTextAlignmentCenter);
  heading->setFont(UIFont::systemFontOfSize(15));
  heading->setTextColor(ZVStyle::secondaryText());
  backgroudView_->addSubview(heading);

  // y runs down the form as the top of the next row. With field height h and gap g, the fields
  // start at 60, 60+h+g, 60+2h+2g and 60+3h+3g, the rule text at 68+4h+3g and the button at
  // 102+4h+5g.
  CGFloat y = 60;
  userNameFild_ = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("lRegisterNameHint"), false);
  y += ZVAccountForm::kFieldHeight + ZVAccountForm::kGap;
  emailFiled_ = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("lEmailHint"), false);
  emailFiled_->setKeyboardType(UIKeyboardTypeEmailAddress);
  y += ZVAccountForm::kFieldHeight + ZVAccountForm::kGap;
  passwordFild_ = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("lPasswordHint"), true);
  y += ZVAccountForm::kFieldHeight + ZVAccountForm::kGap;
  passwordFild2_ = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("lPasswordAgainHint"), true);
  // Replaces the Next key that txtField gives each field, since return submits from here.
  passwordFild2_->setReturnKeyType(UIReturnKeyGo);
  y += ZVAccountForm::kFieldHeight + 8;
  auto rule = std::make_shared<UILabel>(CGRectMake(ZVAccountForm::kSide + 4, y, fieldWidth - 8, 34));
  rule->setText(NSLocalizedString("lRegisterRule"));
  rule->setFont(UIFont::systemFontOfSize(12));
  rule->setTextColor(ZVStyle::secondaryText());
  rule->setNumberOfLines(2);
  backgroudView_->addSubview(rule);
  y += 34 + 2 * ZVAccountForm::kGap;
  login_ = ZVAccountForm::button(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("lRegister"), [weak] {
    auto me = std::dynamic_pointer_cast<ZVRegisterUserVC>(weak.lock());
    if (me) me->buttonAction(me->login_);
  });
  backgroudView_->addSubview(login_);
  ZVAccountForm::setUsable(login_, false);  // until every field holds text
  y += ZVAccountForm::kFieldHeight + 40;
  // y is now 142+5h+5g. The container needs its real height because UIKit does not deliver touches
  // to subviews outside their parent's bounds.
  backgroudView_->setFrame(CGRectMake(0, 0, width, y));
  scroll_->setContentSize(CGSizeMake(width, y + 64));
  return scroll_;
}

void ZVRegisterUserVC::hideKeyBoard() {
  if (auto responder = UIViewFindFirstResponder::findFirstResponder(view())) responder->resignFirstResponder();
}

bool ZVRegisterUserVC::textFieldShouldClear(UITextField*) {
  // One empty field is enough to block submitting, so the other three need not be looked at.
  ZVAccountForm::setUsable(login_, false);
  return true;
}

bool ZVRegisterUserVC::textField(UITextField* textField, NSRange range, const std::string& replacement) {
  // Runs before the edit is applied, so the edited field still reports its old text and is judged
  // by what the edit would leave; the others are judged by their present text. Typing the first
  // letter into the last empty field therefore enables the button at once, and deleting a field's
  // single letter disables it.
  bool filled = true;
  for (const auto& field : {userNameFild_, emailFiled_, passwordFild_, passwordFild2_}) {
    filled = filled && (field.get() == textField ? !ZVAccountForm::emptiedBy(textField, range, replacement)
                                                 : !field->text().empty());
  }
  ZVAccountForm::setUsable(login_, filled);
  return true;
}

bool ZVRegisterUserVC::textFieldShouldReturn(UITextField* textField) {
  const std::shared_ptr<UITextField> order[] = {userNameFild_, emailFiled_, passwordFild_, passwordFild2_};
  // Stops one short of the end: return in the e-mail field (index 1) moves to the password (index
  // 2), while the repeated password (index 3) matches nothing here and falls through to
  // submitting.
  for (size_t i = 0; i + 1 < std::size(order); ++i) {
    if (order[i].get() == textField) {
      order[i + 1]->becomeFirstResponder();
      return true;
    }
  }
  if (ZVAccountForm::isUsable(login_)) buttonAction(login_);
  return true;
}

void ZVRegisterUserVC::buttonAction(const std::shared_ptr<UIButton>& sender) {
  if (!sender) return;
  // Name and e-mail are trimmed, so one made of spaces enables the button but is rejected below as
  // empty. Passwords are taken as typed, spaces included.
  const std::string name = NSString::stringByTrimmingWhitespace(userNameFild_->text());
  const std::string email = NSString::stringByTrimmingWhitespace(emailFiled_->text());
  const std::string password = passwordFild_->text();
  const std::string again = passwordFild2_->text();
  // What the rider can mend before anything is sent.
  const char* problem = nullptr;
  // The first failing check decides the message, so only one problem is shown at a time. Length is
  // tested on the first password alone, as the second must equal it anyway: 5 and 21 are refused,
  // 6 and 20 pass.
  if (name.empty() || email.empty() || password.empty() || again.empty()) {
    problem = "s_parameter_nil";
  } else if (!ZVHelper::sharedManager()->validateEmail(email)) {
    problem = "s_j6";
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
  // Neither callback captures the controller, so a reply can arrive after this screen has gone.
  // Success goes through the static loginSuccess; failure only shows the error and leaves the
  // fields as they are.
  ZVHttpRequest().registerWithUsername(
      name, email, password, again, [](const std::shared_ptr<ZVRegisterModel>&) { ZVLoginVC::loginSuccess(); },
      [](const NSError& error) { ZVProgressHUD::showErrorWithNetwork(error); });
}
