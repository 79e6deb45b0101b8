// Registration, the password reset, the typed forms (phone login, retrieval,
// password change, certification release, pairing code), owner
// certification and its release, and the black box.
#include "account/ZVLoginVC.h"
#include "account/ZVRegisterUserVC.h"
#include "account/ZVRestPwdVC.h"
#include "account/ZVTextFieldCollectionVC.h"
#include "common/ZVScreenMakers.h"
#include "gallery/GalleryScene.h"
#include "platform/foundation/NSBundle.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UITextField.h"
#include "platform/uikit/controls/UITextView.h"
#include "sim/server/ApiServer.h"
#include "sim/server/ServerState.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "support/ZVOwerAuthVC.h"
#include "ui/UIView+FindFirstResponder.h"
#include "vehicle/screens/ZVOtherSettingsVC.h"

namespace zv::gallery::account_forms_scene {

using zv::gallery::Stage;

// The scenes share one server: the sample rider's password goes back to the
// one the other scenes sign in with.
void restoreSamplePassword(Stage& stage) {
  // Account 10001 is sample_rider, whose password both retrievalAndReset and accountKinds change.
  // Call this only after the server has answered the change, or the change would overwrite the
  // restored password.
  stage.server().withState([](zv::sim::ServerState& state) { state.accounts.setPassword("10001", "ride-along-1"); });
}

// Returns the top screen as the wanted class, or throws, which ends the scene and lets main count
// a failure. Callers can therefore use the result unchecked, but have to let a push finish first.
template <class Screen>
std::shared_ptr<Screen> top(Stage& stage) {
  auto screen = std::dynamic_pointer_cast<Screen>(stage.topScreen());
  if (!screen) throw std::runtime_error("not the screen expected on top");
  return screen;
}

// The tap gives the field the focus, and the 0.6 seconds let the keyboard come up before the text
// goes in. The text joins what the field already holds, so a field to be retyped has to be emptied
// first.
void type(Stage& stage, const std::shared_ptr<UITextField>& field, const std::string& text) {
  stage.tap(field);
  stage.advance(0.6);
  field->insertText(text);
}

// With nothing focused this only lets 0.6 seconds pass. Scenes call it before tapping a button
// lower on the form, which the keyboard could cover.
void hideKeyboard(Stage& stage) {
  if (auto responder = UIViewFindFirstResponder::findFirstResponder(stage.window())) responder->resignFirstResponder();
  stage.advance(0.6);
}

// Waits for two things together. The request alone would leave the spinner in the next picture,
// and the missing spinner alone would already hold before the request is sent. main clears the
// received requests ahead of each scene, so one from an earlier scene does not count.
void answered(Stage& stage, const char* action) {
  stage.waitFor([&] {
    return stage.server().lastRequest(action).has_value() &&
           ProgressHUDOverlay::kind() != ProgressHUDOverlay::Kind::spinner;
  });
  stage.advance(0.3);
}

// Works on the last of the visible alerts and compares whole titles, so callers pass the localized
// text. With Cancel at 0 and Sure at 1, asking for Sure skips the first and taps index 1. It
// throws when there is no alert or no such button, so a scene cannot go on past a prompt that
// never came.
void tapAlert(Stage& stage, const std::string& title) {
  auto alerts = UIAlertView::visibleAlerts();
  if (alerts.empty()) throw std::runtime_error("no alert");
  for (int64_t i = 0; i < alerts.back()->numberOfButtons(); ++i) {
    if (alerts.back()->buttonTitleAtIndex(i) == title) {
      alerts.back()->tapButtonAtIndex(i);
      stage.advance(0.4);
      return;
    }
  }
  throw std::runtime_error("no such alert button");
}

// Suits only scenes that have not signed in: once the guide is done, the login screen has to be on
// top, or top throws.
std::shared_ptr<ZVLoginVC> loginScreen(Stage& stage) {
  stage.finishGuide();
  return top<ZVLoginVC>(stage);
}

// Submits the same form twice. The first name belongs to the sample account and is refused, the
// second is new, and the two pictures show both answers.
void registration(Stage& stage) {
  auto login = loginScreen(stage);
  stage.tap(login->Register());
  stage.advance(0.6);
  auto screen = top<ZVRegisterUserVC>(stage);
  stage.shot("empty", "Registration: the empty form, the button dimmed");
  type(stage, screen->userNameFild(), "sample_rider");
  type(stage, screen->emailFiled(), "sample2@example.com");
  type(stage, screen->passwordFild(), "secret-77");
  type(stage, screen->passwordFild2(), "secret-77");
  stage.shot("keyboard", "Typing the repeated password: the form ends above the keyboard");
  hideKeyboard(stage);
  stage.tap(screen->login());
  answered(stage, "Member/register");
  stage.shot("refused", "A user name already taken: the server's answer, the fields kept");
  stage.advance(5);
  // Without this the new name would be added to sample_rider. The other three fields keep their
  // text, so the second attempt differs from the first only in the name.
  screen->userNameFild()->setText("");
  type(stage, screen->userNameFild(), "new_rider_9");
  hideKeyboard(stage);
  stage.tap(screen->login());
  answered(stage, "Member/register");
  stage.advance(1);
  stage.shot("signed-in", "Registered: signed in on the search screen");
}

// Follows the whole path through the server: name, code, check of the code, new password. Each
// step waits for its own action, since the next screen or code exists only after that answer.
void retrievalAndReset(Stage& stage) {
  auto login = loginScreen(stage);
  stage.tap(login->findPwd());
  stage.advance(0.6);
  auto form = top<ZVTextFieldCollectionVC>(stage);
  stage.shot("retrieval", "Account retrieval: the name and the code");
  type(stage, form->phoneFild(), "sample_rider");
  hideKeyboard(stage);
  stage.tap(form->btnCode());
  answered(stage, "Findpwd/send");
  stage.advance(2.2);
  stage.shot("retrieval-sent", "Code sent: where it went, masked, and the countdown");
  // The code is read back from the server by the phone number it was sent to, not by the name
  // typed above. If none was sent, the fallback is typed instead, and the check for the reset
  // screen below ends the scene should it not open.
  type(stage, form->passwordFild(), stage.server().lastTextCode("13800000001").value_or("000000"));
  hideKeyboard(stage);
  stage.tap(form->login());
  answered(stage, "Findpwd/jiaoyan");
  stage.advance(0.6);
  auto reset = top<ZVRestPwdVC>(stage);
  type(stage, reset->passwordFild(), "fresh-pass-1");
  type(stage, reset->passwordTFild(), "fresh-pass-1");
  hideKeyboard(stage);
  stage.shot("reset", "The new password, typed twice");
  stage.tap(reset->login());
  answered(stage, "Findpwd/findpwdCode");
  stage.shot("reset-done", "The password is changed; the login screen follows a second later");
  restoreSamplePassword(stage);
}

void phoneLogin(Stage& stage) {
  auto login = loginScreen(stage);
  stage.tap(login->fastLogin());
  stage.advance(0.6);
  auto form = top<ZVTextFieldCollectionVC>(stage);
  type(stage, form->phoneFild(), "13900000088");
  hideKeyboard(stage);
  stage.shot("filled", "Phone login: the number typed, the code to come");
  stage.tap(form->btnCode());
  answered(stage, "TelLogin/login");
  // Lets the countdown run for a while after the answer, so that the picture shows it under way
  // rather than at its start.
  stage.advance(5.2);
  stage.shot("countdown", "Code sent: the button counts down");
}

// Builds both forms directly by type instead of reaching them through the menus. They are the same
// class as the retrieval and phone login forms, so a change to that class shows in several scenes.
void accountKinds(Stage& stage) {
  stage.signIn();
  stage.finishGuide();
  auto password = ZVTextFieldCollectionVC::initWithType(ZVTextFieldCollectionVC::kTypeModifyPassword);
  password->setScroll(nullptr);
  stage.push(password);
  stage.advance(0.6);
  // Has to be the password the server holds at this moment, which is why each scene that changes
  // it also puts it back.
  type(stage, password->modifyPassWordOriginal(), "ride-along-1");
  type(stage, password->modifyPassWordNew(), "ride-along-2");
  type(stage, password->modifyPassWordConfirm(), "ride-along-2");
  hideKeyboard(stage);
  stage.shot("password", "Password change: the current one and the new one twice");
  stage.tap(password->btnSave());
  answered(stage, "Index/newprofile");
  stage.shot("password-done", "Changed; the form goes a second later");
  restoreSamplePassword(stage);
  // The changed form leaves a second after the answer. Two seconds let it go before the next form
  // is pushed, so the two do not overlap on the navigation stack.
  stage.advance(2);

  auto release = ZVTextFieldCollectionVC::initWithType(ZVTextFieldCollectionVC::kTypeDeauthentication);
  release->setScroll(nullptr);
  // This serial is certified to the sample rider. The certification scene takes it away for a time
  // and adds it again at its end, so that a release can be asked for here in either order.
  release->setStrSN("ZV1A0000000007");
  stage.push(release);
  stage.advance(0.6);
  stage.tap(release->btnCode());
  answered(stage, "Delauth/delauth");
  stage.advance(3.2);
  stage.shot("release", "Certification release: the code went to the owner's phone, the countdown runs");
}

void certification(Stage& stage) {
  stage.signIn();
  stage.finishGuide();
  // Nobody's vehicles at first: the rider's one is released.
  stage.server().withState([](zv::sim::ServerState& state) { state.certifications.remove("ZV1A0000000007"); });
  stage.push(std::make_shared<ZVOwerAuthVC>());
  // Waits for the count request alone and not for the overlay, unlike answered. The certificate
  // was removed before the push, so the count the screen asks for is already without it.
  stage.waitFor([&] { return stage.server().lastRequest("Index/authcount").has_value(); });
  stage.advance(1);
  stage.shot("none", "Owner certification: no vehicle certified yet");
  auto screen = top<ZVOwerAuthVC>(stage);
  type(stage, screen->snFild(), "ZV2A0000000005");
  type(stage, screen->phoneFild(), "13800000001");
  type(stage, screen->emailFild(), "rider@example.com");
  hideKeyboard(stage);
  stage.tap(screen->regBtn());
  answered(stage, "Index/auth");
  stage.advance(0.5);
  stage.shot("certified", "Certified: the points earned and the vehicle listed");
  stage.advance(4);
  stage.shot("listed", "The certified vehicle: its serial greys the send button");
  // The scenes share one server: the rider's vehicles as they were.
  stage.server().withState([](zv::sim::ServerState& state) {
    // Undoes both changes: the serial certified by this scene goes, and the one removed at the
    // start returns with its owner, phone and mail address. The rider ends with the first serial
    // only, as accountKinds needs it.
    state.certifications.remove("ZV2A0000000005");
    state.certifications.add({"ZV1A0000000007", "10001", "13800000001", "rider@example.com"});
  });
}

// Brings a signed-in rider with a connected vehicle to the black box form. The line picks the
// vehicle, and connected, when given, receives its simulated side so that the scene can change how
// it behaves.
std::shared_ptr<ZVTextFieldCollectionVC> blackBoxForm(Stage& stage, int line,
                                                       std::shared_ptr<zv::sim::SimulatedVehicle>* connected = nullptr) {
  stage.signIn();
  stage.finishGuide();
  auto vehicle = stage.connectVehicle(line);
  if (connected) *connected = vehicle.vehicle;
  // The dashboard's own prompts (firmware, tutorial, pairing code) declined.
  for (int i = 0; i < 20; ++i) {
    stage.advance(0.5);
    auto alerts = UIAlertView::visibleAlerts();
    if (alerts.empty()) continue;
    alerts.back()->tapButtonAtIndex(alerts.back()->cancelButtonIndex());
  }
  stage.advance(1);
  // The maker hands out a general screen, so the cast also checks that the black box form is what
  // it built.
  auto form = std::dynamic_pointer_cast<ZVTextFieldCollectionVC>(ZVScreenMakers::make(ZVScreenKind::BlackBoxForm));
  if (!form) throw std::runtime_error("no black-box form");
  stage.push(form);
  stage.advance(0.6);
  return form;
}

void blackBox(Stage& stage) {
  auto form = blackBoxForm(stage, 0);
  stage.shot("start", "Black box: what it does, before reading");
  stage.tap(form->btn());
  stage.advance(0.4);
  stage.shot("confirm", "Reading locks the vehicle: the rider confirms");
  tapAlert(stage, NSLocalizedString("Sure"));
  // With the 0.4 seconds spent inside tapAlert, the picture is taken 0.7 seconds after the
  // confirmation, while the boards are still being read.
  stage.advance(0.3);
  stage.shot("reading", "Reading the boards one record at a time");
  // Steps until the reading ends, but for 400 steps of 0.05 at most, which is 20 seconds of app
  // time. The bound keeps a reading that never ends from hanging the gallery.
  for (int i = 0; i < 400 && ZVTextFieldCollectionVC::isReadingBlackBox(); ++i) stage.advance(0.05);
  stage.advance(0.5);
  stage.shot("unlock", "Read: the unlock prompt");
  tapAlert(stage, NSLocalizedString("Sure"));
  stage.advance(0.5);
  // The problem text goes into a text view, which type does not accept, so the tap, the wait and
  // the insertion are written out here.
  stage.tap(form->tvRecv());
  stage.advance(0.6);
  form->tvRecv()->insertText("It beeped twice and stopped.");
  hideKeyboard(stage);
  stage.shot("done", "The file and the problem text; the upload button");
  stage.tap(form->login());
  answered(stage, "BlackBox/add_csv");
  stage.shot("uploaded", "Uploaded: the form goes when the rider taps OK");
}

void blackBoxSilent(Stage& stage) {
  std::shared_ptr<zv::sim::SimulatedVehicle> vehicle;
  auto form = blackBoxForm(stage, 3, &vehicle);
  // Set before the reading starts, so the board is silent from the first request on. The vehicle
  // pointer was filled by blackBoxForm through its last argument.
  vehicle->blackBox(17)->setSilent(true);
  stage.tap(form->btn());
  stage.advance(0.4);
  tapAlert(stage, NSLocalizedString("Sure"));
  for (int i = 0; i < 400 && ZVTextFieldCollectionVC::isReadingBlackBox(); ++i) stage.advance(0.05);
  stage.advance(0.5);
  // Answers the last alert on screen, and the picture comes after that answer and its 0.4 seconds,
  // so it shows what is left then.
  tapAlert(stage, NSLocalizedString("Cancel"));
  stage.shot("timeout", "A board that does not answer: the time-out alert");
}

// Registers the scenes while the program's globals are initialised, so they are listed before main
// asks for them. A name serves as the value of --only and as the scene's data folder, so keep it
// unique over all scene files. The named fields have to follow the order in which Scene declares
// them.
const bool added = zv::gallery::addScenes({
    {.area = "Account", .name = "register", .caption = "Registration", .run = registration},
    {.area = "Account", .name = "retrieval", .caption = "Account retrieval and the password reset", .run = retrievalAndReset},
    {.area = "Account", .name = "phone-login", .caption = "Phone login with a code", .run = phoneLogin},
    {.area = "Account", .name = "account-forms", .caption = "Password change and certification release", .run = accountKinds},
    {.area = "Account", .name = "owner-auth", .caption = "Owner certification", .run = certification},
    {.area = "Vehicle settings", .name = "black-box", .caption = "The black box read and uploaded", .run = blackBox},
    {.area = "Vehicle settings", .name = "black-box-silent", .caption = "The black box of a silent board", .run = blackBoxSilent},
});

}  // namespace zv::gallery::account_forms_scene
