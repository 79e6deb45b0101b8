// The account kinds of the typed forms: phone login and account retrieval
// (a code by text message, then the login or the reset screen), the
// certification release (a code to the owner's phone) and the password change.
#include <nlohmann/json.hpp>

#include "account/ZVAccountForm.h"
#include "account/ZVLoginVC.h"
#include "account/ZVRestPwdVC.h"
#include "account/ZVTextFieldCollectionVC.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"

namespace {

// What the phone login's code request sends as "send_code": "1", a code by
// text message (the server makes the code; docs/server-api.md).
constexpr const char* kSendCode = "1";
// The certification release's "action": asking for the code, releasing.
constexpr const char* kReleaseCodeAction = "sendcode";
constexpr const char* kReleaseAction = "delauth";

// Taken off the code field's width, together with a gap of 8, so that field and button share one
// row.
constexpr CGFloat kCodeButtonWidth = 110;

// Turns an empty string into a default-constructed Text instead of one built from empty text. The
// release requests use it for the serial number.
ZVHttpRequest::Text givenText(const std::string& text) {
  return text.empty() ? ZVHttpRequest::Text() : ZVHttpRequest::Text(text);
}

// Reads a string member without throwing: a reply that is no object, a missing key and a value of
// another type all give "". A reply of {"tel": 5} therefore counts as having no number, where
// get<std::string> alone would throw.
std::string answerText(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return "";
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// Captures nothing of the form, so it can serve every request here as the failure callback, even
// after the form has gone.
void showFormNetworkError(const NSError& error) { ZVProgressHUD::showErrorWithNetwork(error); }

}  // namespace

// Lays out the form shared by phone login, account retrieval and certification release, from top
// to bottom with y as the running edge. The release form creates no phoneFild_, and submitCode
// relies on that null to know that no name is needed.
void ZVTextFieldCollectionVC::buildCodeForm() {
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  const CGFloat fieldWidth = width - 2 * ZVAccountForm::kSide;
  CGFloat y = 24;
  if (type_ == kTypeDeauthentication) {
    // The vehicle whose certification goes; the code goes to its owner's phone.
    auto serial = std::make_shared<UILabel>(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, 40));
    serial->setText(NSString::stringWithFormat("%@%@", NSLocalizedString("certification_release_for").c_str(),
                                               strSN_.c_str()));
    serial->setFont(UIFont::systemFontOfSize(15));
    serial->setNumberOfLines(2);
    scroll_->addSubview(serial);
  } else {
    const bool phone = type_ == kTypePhoneLogin;
    phoneFild_ = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight),
                          NSLocalizedString(phone ? "lPhoneHint" : "lUserNameHint"), false);
    phoneFild_->setKeyboardType(phone ? UIKeyboardTypePhonePad : UIKeyboardTypeEmailAddress);
    phoneFild_->setReturnKeyType(UIReturnKeyNext);
  }
  // The step is the same for the serial label and the name field, so the code row sits at one
  // height in all three kinds.
  y += ZVAccountForm::kFieldHeight + ZVAccountForm::kGap;
  // The field ends at width - kSide - 118 and the button starts at width - kSide - 110, which
  // leaves the gap of 8 and keeps the button on the right margin. Change the 8 or the button width
  // in both frames' arithmetic together.
  passwordFild_ = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth - kCodeButtonWidth - 8, ZVAccountForm::kFieldHeight),
                           NSLocalizedString("lCodeHint"), false);
  passwordFild_->setKeyboardType(UIKeyboardTypeNumberPad);
  btnCode_ = submitButton(CGRectMake(width - ZVAccountForm::kSide - kCodeButtonWidth, y, kCodeButtonWidth, ZVAccountForm::kFieldHeight),
                          NSLocalizedString("lGetCode"), 0);
  btnCode_->titleLabel()->setFont(UIFont::systemFontOfSize(14));
  y += ZVAccountForm::kFieldHeight + 8;
  // Stays blank until showCodeAnswer fills it after a code was sent. Phone login leaves it blank,
  // since its reply only starts the countdown.
  lab_ = std::make_shared<UILabel>(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, 54));
  lab_->setFont(UIFont::systemFontOfSize(12));
  lab_->setTextColor(UIColor::lightGrayColor());
  lab_->setNumberOfLines(3);
  scroll_->addSubview(lab_);
  y += 54 + ZVAccountForm::kGap;
  const char* title = type_ == kTypePhoneLogin ? "lLogin" : type_ == kTypeFindPassword ? "s_next" : "certification_release";
  login_ = submitButton(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString(title), 0);
  // No code has been typed yet, so the form opens with its submit button unusable.
  setSubmitUsable(false);
  scroll_->setContentSize(CGSizeMake(width, y + ZVAccountForm::kFieldHeight + 64 + 40));
}

// Builds the three fields that submitPassword reads without null checks, so this must have run
// before a submit. The loop walks pointers to the members, which puts each new field straight into
// its own member, in screen order.
void ZVTextFieldCollectionVC::buildPasswordForm() {
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  const CGFloat fieldWidth = width - 2 * ZVAccountForm::kSide;
  CGFloat y = 24;
  for (auto [field, key] : {std::pair{&modifyPassWordOriginal_, "s_old_pwd"}, std::pair{&modifyPassWordNew_, "s_new_pwd"},
                            std::pair{&modifyPassWordConfirm_, "s_new_pwd_again"}}) {
    *field = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString(key), true);
    (*field)->setReturnKeyType(UIReturnKeyNext);
    y += ZVAccountForm::kFieldHeight + ZVAccountForm::kGap;
  }
  // Adds a second gap after the one from the loop, so the save button stands further off than the
  // fields do from each other.
  y += ZVAccountForm::kGap;
  btnSave_ = submitButton(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("Save"), 0);
  setSubmitUsable(false);
  scroll_->setContentSize(CGSizeMake(width, y + ZVAccountForm::kFieldHeight + 64 + 40));
}

// Asks the server for a code in the way the form's kind needs. The countdown starts in the success
// callbacks alone: bad input or a failed request shows a message without starting it.
void ZVTextFieldCollectionVC::requestCode() {
  std::weak_ptr<UIViewController> weak = self();
  // Replies can arrive after the form was closed. The callbacks hold it weakly and get either a
  // strong pointer for the length of the callback or null, in which case they do nothing.
  auto me = [weak] { return std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock()); };
  switch (type_) {
    case kTypePhoneLogin: {
      const std::string tel = phoneFild_->text();
      if (!ZVHelper::sharedManager()->validateMobile(tel, true)) {
        ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_j5"));
        return;
      }
      httpRequest_->phoneSendCodeWithTelphone(
          tel, std::string(kSendCode),
          [me](const NSData&) {
            if (auto form = me()) form->startCountdown();
          },
          showFormNetworkError);
      return;
    }
    case kTypeFindPassword: {
      // Trimmed the same way in submitCode, so the code is requested and redeemed for the same
      // name.
      const std::string name = NSString::stringByTrimmingWhitespace(phoneFild_->text());
      if (name.empty()) {
        ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_parameter_nil"));
        return;
      }
      httpRequest_->forgetPassWordSendCodeWithTelphone(
          name,
          [me](const nlohmann::json& reply) {
            if (auto form = me()) {
              form->startCountdown();
              // Here the addresses sit under "data", while the release reply below carries them at
              // its top level. The is_object test comes first because value() throws on anything
              // else; a missing "data" becomes a null json, which showCodeAnswer reads as no
              // addresses.
              form->showCodeAnswer(reply.is_object() ? reply.value("data", nlohmann::json()) : nlohmann::json());
            }
          },
          showFormNetworkError);
      return;
    }
    case kTypeDeauthentication:
      httpRequest_->getAttestationCodeWithWnumber(
          givenText(strSN_), std::string(kReleaseCodeAction),
          [me](const nlohmann::json& reply) {
            if (auto form = me()) {
              form->startCountdown();
              form->showCodeAnswer(reply);
            }
          },
          showFormNetworkError);
      return;
    default: return;
  }
}

// Sends the typed code on and continues by kind: login ends in the login screen's success path,
// retrieval opens the reset screen, release reports and leaves. Empty input is stopped here before
// any request.
void ZVTextFieldCollectionVC::submitCode() {
  const std::string code = NSString::stringByTrimmingWhitespace(passwordFild_->text());
  // The release form has no name field; name is then empty and the check below asks for the code
  // alone.
  const std::string name = phoneFild_ ? NSString::stringByTrimmingWhitespace(phoneFild_->text()) : "";
  if (code.empty() || (phoneFild_ && name.empty())) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString(type_ == kTypePhoneLogin ? "lPutRightPhoneCode" : "s_parameter_nil"));
    return;
  }
  std::weak_ptr<UIViewController> weak = self();
  auto me = [weak] { return std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock()); };
  switch (type_) {
    case kTypePhoneLogin:
      // The callback is static and does not look at the form, so a login completes even if the
      // form has closed meanwhile.
      httpRequest_->phoneLoginWithTelphone(
          name, code, [](const NSData&) { ZVLoginVC::loginSuccess(); }, showFormNetworkError);
      return;
    case kTypeFindPassword:
      httpRequest_->findPassWordWithUserName(
          name, code,
          [me, name, code](const NSData&) {
            // name and code were captured by value, so the reset screen gets what the server just
            // accepted, not what the fields hold by now. A form that is gone or off its navigation
            // stack opens nothing.
            auto form = me();
            auto nav = form ? form->navigationController() : nullptr;
            if (!nav) return;
            auto reset = std::make_shared<ZVRestPwdVC>();
            // Both values are set before the push, so the screen has them by the time it appears.
            reset->setStrName(name);
            reset->setStrCode(code);
            nav->pushViewController(reset, true);
          },
          showFormNetworkError);
      return;
    case kTypeDeauthentication:
      httpRequest_->deauthenticationWithWnumber(
          givenText(strSN_), code, std::string(kReleaseAction), ZVHttpRequest::language(),
          [me](const nlohmann::json& reply) {
            // The message is shown in the form's view first; leaveLater then closes the form.
            if (auto form = me()) {
              ZVHelper::integralAlreadyChangedWithdata(reply, form->view());
              form->leaveLater();
            }
          },
          showFormNetworkError);
      return;
    default: return;
  }
}

// Checks run from cheap to specific: all fields filled, length, then the repeat, and the first
// that fails gives the message. The passwords are taken as typed, without the trimming the code
// form does, so spaces count. The old password is tested here only for being non-empty.
void ZVTextFieldCollectionVC::submitPassword() {
  const std::string old = modifyPassWordOriginal_->text();
  const std::string fresh = modifyPassWordNew_->text();
  if (old.empty() || fresh.empty() || modifyPassWordConfirm_->text().empty()) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_parameter_nil"));
    return;
  }
  // Both bounds are allowed: 5 and 21 are refused, 6 and 20 pass. The count comes from
  // NSString::length, not from the bytes of the std::string.
  if (NSString::length(fresh) < 6 || NSString::length(fresh) > 20) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("pwdLength"));
    return;
  }
  if (fresh != modifyPassWordConfirm_->text()) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("lNoEqulPwd"));
    return;
  }
  std::weak_ptr<UIViewController> weak = self();
  // The account is named by the user name stored at "zv_username", not by anything typed in this
  // form.
  httpRequest_->userInfoWithUserModifyPassWord(
      old, fresh, NSUserDefaults::standardUserDefaults()->stringForKey("zv_username"),
      [weak](const nlohmann::json& reply) {
        auto form = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(weak.lock());
        if (!form) return;
        ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("lModifyDone"));
        ZVHelper::integralAlreadyChangedWithdata(reply, form->view());
        form->leaveLater();
      },
      showFormNetworkError);
}

// ---- the answer after a code was sent --------------------------------------

std::string ZVTextFieldCollectionVC::maskedEmail(const std::string& email) {
  const auto at = email.find('@');
  if (email.empty()) return "";
  if (at == std::string::npos) return "***";
  // The first character (whole, also when it takes several bytes) and the domain.
  size_t first = 0;
  // In UTF-8 the continuation bytes have the form 10xxxxxx. For a name starting with the bytes C3
  // A9, first moves from 1 to 2, so the cut does not split the character.
  if (at > 0) {
    first = 1;
    while (first < at && (static_cast<unsigned char>(email[first]) & 0xC0) == 0x80) ++first;
  }
  return email.substr(0, first) + "***" + email.substr(at);
}

std::string ZVTextFieldCollectionVC::maskedPhone(const std::string& tel) {
  if (tel.empty()) return "";
  // The first three and last four of a full number; of a short one its
  // first and last two.
  const size_t head = tel.size() >= 8 ? 3 : 1;
  // "12345678901" gives "123****8901", "1234567" gives "1****67" and "12" gives "1*".
  const size_t tail = tel.size() >= 8 ? 4 : (tel.size() > 2 ? 2 : 0);
  // Without this, texts of one or three characters would show in full: for "123", head 1 and tail
  // 2 already cover everything, so it becomes "***".
  if (head + tail >= tel.size()) return std::string(tel.size(), '*');
  return tel.substr(0, head) + std::string(tel.size() - head - tail, '*') + tel.substr(tel.size() - tail);
}

// Takes the plain addresses and masks them itself, so callers pass them unmasked. With both
// present the sentence names the phone first, then the mail; with one it uses that one's ending.
// With neither, the phone wording appears around an empty address.
std::string ZVTextFieldCollectionVC::codeAnswerText(const std::string& email, const std::string& tel) {
  const std::string mail = maskedEmail(email);
  const std::string phone = maskedPhone(tel);
  if (!mail.empty() && !phone.empty()) {
    return NSString::stringWithFormat("%@%@%@%@%@", NSLocalizedString("s_code_find").c_str(), phone.c_str(),
                                      NSLocalizedString("s_email_and_iphone").c_str(), mail.c_str(),
                                      NSLocalizedString("s_email_find").c_str());
  }
  return NSString::stringWithFormat("%@%@%@", NSLocalizedString("s_code_find").c_str(),
                                    (!mail.empty() ? mail : phone).c_str(),
                                    NSLocalizedString(!mail.empty() ? "s_email_find" : "s_phone_find").c_str());
}

void ZVTextFieldCollectionVC::showCodeAnswer(const nlohmann::json& where) {
  // The label exists only on forms made by buildCodeForm.
  if (!lab_) return;
  lab_->setTextColor(UIColor::lightGrayColor());
  lab_->setText(codeAnswerText(answerText(where, "email"), answerText(where, "tel")));
}
