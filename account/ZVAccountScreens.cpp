/*
 * Enters the account screens in the ZVScreenMakers registry, each with a way to make it and a way
 * to recognise it. Login, user centre and registration are told apart by class, while the typed
 * forms share one class and go through registerForm with their type number.
 */
#include "account/ZVAccountScreens.h"

#include "account/ZVLoginVC.h"
#include "account/ZVRegisterUserVC.h"
#include "account/ZVTextFieldCollectionVC.h"
#include "account/ZVUserCenterVC.h"
#include "common/ZVScreenMakers.h"

namespace {

// A typed form of the kind, its scroll view cleared as its openers do.
void registerForm(ZVScreenKind kind, int64_t type) {
  ZVScreenMakers::registerScreen(
      kind,
      [type] {
        auto form = ZVTextFieldCollectionVC::initWithType(type);
        form->setScroll(nullptr);
        return form;
      },
      [type](const UIViewController& screen) {
        auto* form = dynamic_cast<const ZVTextFieldCollectionVC*>(&screen);
        // The class alone cannot separate the typed forms, so the number decides: an open
        // phone-login form does not pass as the password form.
        return form && form->type() == type;
      });
}

}  // namespace

void ZVRegisterAccountScreens() {
  ZVScreenMakers::registerScreen<ZVLoginVC>(ZVScreenKind::Login);
  ZVScreenMakers::registerScreen<ZVUserCenterVC>(ZVScreenKind::UserCenter);
  ZVScreenMakers::registerScreen<ZVRegisterUserVC>(ZVScreenKind::RegisterUser);
  registerForm(ZVScreenKind::PairCodeForm, ZVTextFieldCollectionVC::kTypeBlePairCode);
  registerForm(ZVScreenKind::PhoneLoginForm, ZVTextFieldCollectionVC::kTypePhoneLogin);
  registerForm(ZVScreenKind::FindPasswordForm, ZVTextFieldCollectionVC::kTypeFindPassword);
  registerForm(ZVScreenKind::PasswordForm, ZVTextFieldCollectionVC::kTypeModifyPassword);
  registerForm(ZVScreenKind::BlackBoxForm, ZVTextFieldCollectionVC::kTypeBlackBox);
}
