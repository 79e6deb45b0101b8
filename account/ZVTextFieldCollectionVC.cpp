/*
 * Runs several small forms from one controller, with the type fixed at creation choosing title,
 * fields and submit action. The first call to scroll() creates the container and has ZVView fill
 * it, and viewDidLoad and viewWillAppear both go through it. Presses on buttons made by
 * submitButton end in buttonAction, which hands over to the form's own request, while the text
 * delegate methods keep the submit button in step with formFields(). Delayed and repeated work
 * holds the form weakly, so a pending timer or block doesn't keep a closed form alive.
 */
#include "account/ZVTextFieldCollectionVC.h"

#include "account/ZVAccountForm.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/UIView+FindFirstResponder.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"

namespace {

// These are lookup keys, not text to show: viewDidLoad passes the result through
// NSLocalizedString. A new type needs a case here as well as in ZVView.
const char* formTitleKey(int64_t type) {
  switch (type) {
    case ZVTextFieldCollectionVC::kTypePhoneLogin: return "lFastLogin";
    case ZVTextFieldCollectionVC::kTypeFindPassword: return "s_find_pwd";
    case ZVTextFieldCollectionVC::kTypeModifyPassword: return "s_modify_pwd";
    case ZVTextFieldCollectionVC::kTypeDeauthentication: return "certification_release";
    case ZVTextFieldCollectionVC::kTypeBlePairCode: return "s_changeBLE_name";
    case ZVTextFieldCollectionVC::kTypeBlackBox: return "s_blackbox";
    default: return "";
  }
}

}  // namespace

ZVTextFieldCollectionVC::ZVTextFieldCollectionVC(int64_t type) : type_(type) {}

ZVTextFieldCollectionVC::~ZVTextFieldCollectionVC() {
  // No countdown outlives the form.
  if (timer_) timer_->invalidate();
  // Covers a form destroyed without viewDidDisappear having run. The observer is registered under
  // the plain this pointer, so it must not outlast the object.
  ZVAccountForm::stopObservingKeyboard(this);
}

std::shared_ptr<ZVTextFieldCollectionVC> ZVTextFieldCollectionVC::initWithType(int64_t type) {
  return std::make_shared<ZVTextFieldCollectionVC>(type);
}

void ZVTextFieldCollectionVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  // A title the opener set before the view loaded wins over the default for the type.
  if (title().empty()) setTitle(NSLocalizedString(formTitleKey(type_)));
  view()->setBackgroundColor(ZVStyle::pageBackground());
  view()->addSubview(scroll());
  // Made after scroll() has built the form, so on first load a builder can't use httpRequest_ yet;
  // only later actions can.
  httpRequest_ = ZVHttpRequest::init();
}

void ZVTextFieldCollectionVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  std::weak_ptr<UIViewController> weak = self();
  ZVAccountForm::observeKeyboard(this, [weak]() -> std::shared_ptr<UIScrollView> {
    // Reads scroll_ directly instead of calling scroll(), so a keyboard notice never triggers
    // building the form.
    auto me = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock());
    return me ? me->scroll_ : nullptr;
  });
  // Adding a view that is already a subview only brings it to the front, so repeating this on each
  // appearance does not duplicate the form.
  view()->addSubview(scroll());
}

void ZVTextFieldCollectionVC::viewDidDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewDidDisappear(animated);
  ZVAccountForm::stopObservingKeyboard(this);
}

// Builds when either the container or its content is lacking. A container handed in through
// setScroll is filled as it is; after setScroll with null a new one is created and filled, even if
// built_ is already true.
std::shared_ptr<UIScrollView> ZVTextFieldCollectionVC::scroll() {
  if (scroll_ && built_) return scroll_;
  if (!scroll_) {
    std::weak_ptr<UIViewController> weak = self();
    scroll_ = ZVAccountForm::scrollView([weak] {
      if (auto me = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock())) me->ZVRegisterTapAction();
    });
  }
  // Set before ZVView so that a builder calling scroll() gets the container back instead of
  // starting the build again without end.
  built_ = true;
  ZVView();
  return scroll_;
}

void ZVTextFieldCollectionVC::ZVView() {
  switch (type_) {
    case kTypePhoneLogin:
    case kTypeFindPassword:
    case kTypeDeauthentication: buildCodeForm(); break;
    case kTypeModifyPassword: buildPasswordForm(); break;
    case kTypeBlePairCode: buildPairCodeForm(); break;
    case kTypeBlackBox: buildBlackBoxForm(); break;
    default: break;
  }
}

// For builders only: it adds to scroll_, which scroll() has created by the time ZVView runs.
std::shared_ptr<UITextField> ZVTextFieldCollectionVC::txtField(CGRect frame, const std::string& placeholder,
                                                               bool secure) {
  // The aliasing pointer shares ownership with the controller but points at its delegate base, so
  // no second owner of the object arises.
  auto field = ZVAccountForm::field(frame, placeholder, secure, std::shared_ptr<UITextFieldDelegate>(self(), this));
  scroll_->addSubview(field);
  return field;
}

std::shared_ptr<UIButton> ZVTextFieldCollectionVC::submitButton(CGRect frame, const std::string& title, int64_t tag) {
  std::weak_ptr<UIViewController> weak = self();
  auto button = ZVAccountForm::button(frame, title, nullptr);
  // The action needs the button it belongs to, so it is attached after creation. The button owns
  // the action, and a strong capture would make the button keep itself alive.
  std::weak_ptr<UIButton> weakButton = button;
  button->addTarget(
      this,
      [weak, weakButton](UIControl*) {
        if (auto me = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock())) me->buttonAction(weakButton.lock());
      },
      UIControlEventTouchUpInside);
  button->setTag(tag);
  scroll_->addSubview(button);
  return button;
}

void ZVTextFieldCollectionVC::hideKeyBoard() {
  if (auto responder = UIViewFindFirstResponder::findFirstResponder(view())) responder->resignFirstResponder();
}

// The order is the order in which Return moves through the form. Types that yield an empty list
// opt out of the filled check in textField.
std::vector<std::shared_ptr<UITextField>> ZVTextFieldCollectionVC::formFields() const {
  switch (type_) {
    case kTypePhoneLogin:
    case kTypeFindPassword: return {phoneFild_, passwordFild_};
    case kTypeDeauthentication: return {passwordFild_};
    case kTypeModifyPassword: return {modifyPassWordOriginal_, modifyPassWordNew_, modifyPassWordConfirm_};
    default: return {};
  }
}

std::shared_ptr<UIButton> ZVTextFieldCollectionVC::submit() const {
  return type_ == kTypeModifyPassword ? btnSave_ : login_;
}

void ZVTextFieldCollectionVC::setSubmitUsable(bool usable) { ZVAccountForm::setUsable(submit(), usable); }

bool ZVTextFieldCollectionVC::textFieldShouldClear(UITextField* textField) {
  // Emptying one required field is enough to dim the button, so the others need no look.
  // codeField_ is left out because its form has its own button, sureButton_.
  if (textField != codeField_.get()) setSubmitUsable(false);
  return true;
}

// Runs before the edit is applied, so the edited field's text() is still the old one and emptiedBy
// judges the coming result. With "1" in the phone field and a code typed, deleting that digit
// makes filled false and dims the button. The edit itself is never refused.
bool ZVTextFieldCollectionVC::textField(UITextField* textField, NSRange range, const std::string& replacement) {
  const auto fields = formFields();
  if (fields.empty()) return true;
  // Usable again once every field the request needs holds text.
  bool filled = true;
  for (const auto& field : fields) {
    if (!field) continue;
    filled = filled && (field.get() == textField ? !ZVAccountForm::emptiedBy(textField, range, replacement)
                                                 : !field->text().empty());
  }
  setSubmitUsable(filled);
  return true;
}

bool ZVTextFieldCollectionVC::textFieldShouldReturn(UITextField* textField) {
  const auto fields = formFields();
  // Written as i + 1 < size because size() - 1 would wrap round for an empty list. In the password
  // form Return goes original, new, confirm; on the last field, or one not listed, the keyboard
  // closes.
  for (size_t i = 0; i + 1 < fields.size(); ++i) {
    if (fields[i].get() == textField) {
      fields[i + 1]->becomeFirstResponder();
      return true;
    }
  }
  hideKeyBoard();
  return true;
}

void ZVTextFieldCollectionVC::buttonAction(const std::shared_ptr<UIButton>& sender) {
  // Needed for more than a button that has gone: a null sender would equal a btnCode_ this form
  // never created and ask for a code.
  if (!sender) return;
  hideKeyBoard();
  if (sender == btnCode_) {
    // Buttons are told apart by pointer, not tag. login_ also serves the black-box form, so its
    // typed test must stay ahead of the plain login_ test below.
    requestCode();
  } else if (sender == login_ && type_ == kTypeBlackBox) {
    uploadBlackBox();
  } else if (sender == btn_ && type_ == kTypeBlackBox) {
    confirmBlackBoxRead();
  } else if (sender == login_) {
    submitCode();
  } else if (sender == btnSave_) {
    submitPassword();
  }
}

void ZVTextFieldCollectionVC::disVC() {
  auto nav = navigationController();
  if (!nav) return;
  for (const auto& screen : nav->viewControllers()) {
    if (ZVScreenMakers::is(ZVScreenKind::Profile, screen)) {
      nav->popToViewController(screen, true);
      // Leaves at once, since the pop changes the stack this loop walks.
      return;
    }
  }
}

// The form has done its work: back to the profile a moment later, or, when
// it was not opened below one, off the stack. Nothing once the form is gone.
void ZVTextFieldCollectionVC::leaveLater() {
  std::weak_ptr<UIViewController> weak = self();
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(kLeaveDelay * NSEC_PER_SEC)),
                 dispatch_get_main_queue(), [weak] {
                   auto me = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock());
                   // Taken before disVC, because a popped form may no longer reach its navigation
                   // controller.
                   auto nav = me ? me->navigationController() : nullptr;
                   if (!nav) return;
                   me->disVC();
                   // Still on top means disVC found no profile to return to. After a successful
                   // return another screen is on top, and a second pop would remove one too many.
                   if (nav->topViewController() == me) nav->popViewControllerAnimated(true);
                 });
}

// ---- the code countdown ----------------------------------------------------

void ZVTextFieldCollectionVC::startCountdown() {
  // A scheduled timer is held by its run loop, so replacing the pointer alone would leave the old
  // one ticking and count down twice as fast.
  if (timer_) timer_->invalidate();
  timerSecond_ = kCodeCountdown;
  std::weak_ptr<UIViewController> weak = self();
  timer_ = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [weak](NSTimer* timer) {
    auto me = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock());
    if (!me) {
      timer->invalidate();
      return;
    }
    me->timerAction();
  });
  if (btnCode_) {
    btnCode_->setEnabled(false);
    // The localized text serves as the format, so each translation must hold one conversion that
    // takes a long long. The full 60 shows at once, without waiting for the first tick.
    btnCode_->setTitle(NSString::stringWithFormat(NSLocalizedString("s_code_wait").c_str(),
                                                  static_cast<long long>(timerSecond_)),
                       UIControlStateNormal);
  }
}

// One tick per second: from 60, the first tick shows 59 and the 59th shows 1. The 60th reaches 0
// and goes to stopTimer, so 0 is never displayed.
void ZVTextFieldCollectionVC::timerAction() {
  --timerSecond_;
  if (timerSecond_ <= 0) {
    stopTimer();
    return;
  }
  if (btnCode_) {
    btnCode_->setTitle(NSString::stringWithFormat(NSLocalizedString("s_code_wait").c_str(),
                                                  static_cast<long long>(timerSecond_)),
                       UIControlStateNormal);
  }
}

// Puts the code button back in its ready state. It also works with no timer running.
void ZVTextFieldCollectionVC::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  timerSecond_ = 0;
  if (btnCode_) {
    btnCode_->setEnabled(true);
    btnCode_->setTitle(NSLocalizedString("lGetCode"), UIControlStateNormal);
  }
}
