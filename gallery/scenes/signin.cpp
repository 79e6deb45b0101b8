// Sign-in: the login screen empty, typed into with the keyboard up, filled,
// refused, signing in, and the outside services' authorisation sheet.
#include "account/ZVLoginVC.h"
#include "account/ZVSocialManager.h"
#include "gallery/GalleryScene.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/kits/outside/AuthorizationSheet.h"
#include "platform/kits/outside/OutsideAccountService.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/server/ApiServer.h"

namespace zv::gallery::signin_scene {

using zv::gallery::Stage;

// Call it after finishGuide and before a sign-in succeeds, as success replaces the root screen.
// The returned pointer keeps the login screen alive for the walk even after that.
std::shared_ptr<ZVLoginVC> loginScreen(Stage& stage) {
  auto login = std::dynamic_pointer_cast<ZVLoginVC>(stage.topScreen());
  if (!login) throw std::runtime_error("the guide did not end on the login screen");
  return login;
}

// The tap gives the field the focus and the wait lets the keyboard come up, so a shot taken next
// shows both. The text goes straight into the field, not through the keys, and is added to what is
// there: a caller that wants a fresh value empties the field first.
void type(Stage& stage, const std::shared_ptr<UITextField>& field, const std::string& text) {
  stage.tap(field);
  stage.advance(0.6);
  field->insertText(text);
}

// Lets the server answer the sign-in, then the HUD settle.
void answered(Stage& stage, const char* action) {
  // Both halves are needed. The request alone is recorded while the spinner may still turn, and
  // the HUD alone would pass before the spinner has appeared. An earlier request with the same
  // action also satisfies the first half, so a second sign-in has to clear the record beforehand.
  stage.waitFor([&] {
    return stage.server().lastRequest(action).has_value() &&
           ProgressHUDOverlay::kind() != ProgressHUDOverlay::Kind::spinner;
  });
  stage.advance(0.3);
}

void loginWalk(Stage& stage) {
  stage.finishGuide();
  auto login = loginScreen(stage);
  stage.shot("empty", "Nobody signed in: the empty form, sign-in dimmed");
  type(stage, login->userNameFild(), "sample_rider");
  type(stage, login->passwordFild(), "not-my-password");
  stage.shot("keyboard", "Typing the password: the form ends above the keyboard");
  stage.tap(login->btnShowPwd());
  stage.advance(0.3);
  stage.shot("password-shown", "The eye shows the password as typed");
  stage.tap(login->logintitle());  // the background: the keyboard goes
  stage.advance(0.6);
  stage.shot("filled", "Both fields filled: sign-in usable");
  stage.tap(login->login());
  answered(stage, "Member/login");
  stage.shot("refused", "A wrong password: the server's answer in the HUD, the fields kept");
  // Gives the notice of the refusal time to go, so that it does not cover the second attempt.
  stage.advance(5);
  // The refused password is still in the field. Without this the new text would be added to it,
  // and the second sign-in would fail as well.
  login->passwordFild()->setText("");
  type(stage, login->passwordFild(), "ride-along-1");
  stage.tap(login->logintitle());
  stage.advance(0.6);
  // Forgets the refused attempt. Otherwise answered would find that request at once and no longer
  // wait for the second one.
  stage.server().clearReceivedRequests();
  stage.tap(login->login());
  // Short on purpose: the picture is of the spinner, before the answer replaces it.
  stage.advance(0.2);
  stage.shot("signing-in", "Signing in: the spinner while the server answers");
  answered(stage, "Member/login");
  stage.advance(1);
  stage.shot("signed-in", "Signed in: the search screen is the new root");
}

// The kits' keys and their services at the stand-in server, as scripts/run sets them.
void connectKits(Stage& stage) {
  auto* defaults = NSUserDefaults::standardUserDefaults();
  for (const char* key : {"ZV_SHARE_APP_KEY", "ZV_WECHAT_APP_ID", "ZV_QQ_APP_ID", "ZV_FACEBOOK_APP_ID",
                          "ZV_VARNET_APP_ID"}) {
    // The value comes before the key. Each key gets its own name with a prefix, so ZV_QQ_APP_ID
    // holds "gallery-ZV_QQ_APP_ID".
    defaults->setObject(std::string("gallery-") + key, key);
  }
  // The path is appended without a separator, so the base address has to end with a slash. Both
  // this and the keys are stored before the setup call, which therefore finds them in place.
  defaults->setObject(stage.server().baseAddress() + "outside/", zv::OutsideAccountService::kSettingName);
  ZVSocialManager::setupSocialData();
}

void sheetWalk(Stage& stage) {
  stage.finishGuide();
  connectKits(stage);
  auto login = loginScreen(stage);
  stage.tap(login->WXLogin());
  // The wait ends as soon as a sheet exists, so the 0.1 s after it catch the sheet on its way up
  // and the next 0.5 s let it arrive.
  stage.waitFor([] { return zv::AuthorizationSheet::visibleSheet() != nullptr; });
  stage.advance(0.1);
  stage.shot("sliding-in", "WeChat's own sheet sliding up");
  stage.advance(0.5);
  stage.shot("authorisation", "The kit asks to sign in with the WeChat account it knows");
  stage.tap(zv::AuthorizationSheet::visibleSheet()->cancelButton());
  stage.advance(0.5);
  stage.shot("cancelled", "Cancelled: a short notice, the login screen stays");
  // Lets the notice and the first sheet go. A sheet still visible would satisfy the next wait at
  // once, and the walk would tap the wrong one.
  stage.advance(3);
  stage.tap(login->VNLogin());
  stage.waitFor([] { return zv::AuthorizationSheet::visibleSheet() != nullptr; });
  stage.advance(0.6);
  stage.shot("partner", "The partner's passport asks for its account");
  stage.tap(zv::AuthorizationSheet::visibleSheet()->allowButton());
  stage.advance(0.5);
  // Request first, spinner second: in the other order the HUD check could pass before the spinner
  // came up.
  stage.waitFor([&] { return stage.server().lastRequest("VarnetLogin/login").has_value(); });
  stage.waitFor([] { return ProgressHUDOverlay::kind() != ProgressHUDOverlay::Kind::spinner; });
  stage.advance(1);
  stage.shot("partner-signed-in", "Allowed: a new account, signed in on the search screen");
}

// The Chinese scene needs only the empty form, so its walk is a lambda that ends the guide and
// takes one picture.
const bool added = zv::gallery::addScenes({
    {.area = "Sign-in",
     .name = "login",
     .caption = "The login screen: empty, typing, filled, refused, signing in",
     .run = loginWalk},
    {.area = "Sign-in",
     .name = "login-zh",
     .caption = "The login screen in Chinese",
     .language = "zh-Hans",
     .run =
         [](Stage& stage) {
           stage.finishGuide();
           stage.shot("empty", "The empty form in Chinese");
         }},
    {.area = "Sign-in",
     .name = "outside",
     .caption = "Signing in with an outside service: the kit's authorisation sheet",
     .run = sheetWalk},
});

}  // namespace zv::gallery::signin_scene
