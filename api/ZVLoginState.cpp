#include "api/ZVLoginState.h"

#include "account/ZVAccountManager.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ResetHooks.h"
#include "ui/ZVShowAlert.h"

std::atomic<bool> g_loginAlertShown{false};

namespace {
const bool kResetHooked = [] {
  zv::ResetHooks::add([] { g_loginAlertShown = false; });
  return true;
}();
}  // namespace

void ZVShowLoginStateAlertAlways(const std::string& messageKey) {
  ZVShowAlert("", NSLocalizedString(messageKey), NSLocalizedString("Sure"), "", [] {},
              [] { ZVAccountManager::sharedManager()->logout(); });
}

void ZVShowLoginStateAlert(const std::string& messageKey) {
  if (g_loginAlertShown.exchange(true)) return;
  ZVShowLoginStateAlertAlways(messageKey);
}
