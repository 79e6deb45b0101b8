// The remote control against a simulated vehicle, and the value input form.
#include <memory>
#include <stdexcept>

#include "gallery/GalleryScene.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVControlVC.h"
#include "vehicle/screens/ZVInputVC.h"
#include "vehicle/screens/ZVMainVC.h"

namespace zv::gallery::control_scene {

using zv::gallery::Stage;

// Puts up the remote control screen and the value input form and takes a shot of each state.
// Remote control scenes show a dashboard, connect a simulated vehicle and reach the screen through
// ZVRobotAdaptor. The form scenes share one helper that pushes a ZVInputVC over a bare page and
// leaves it on top for the caller. Nothing but the Stage carries state from step to step, so a
// shot shows what the calls and the advances of its clock before it have produced. The table at
// the end registers the scenes, two functions twice for a second language.
std::shared_ptr<ZVControlVC> openControl(Stage& stage, int line) {
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  stage.connectVehicle(line);
  stage.advance(0.3);
  ZVRobotAdaptor::settingRobot_CtolVC(
      std::dynamic_pointer_cast<UINavigationController>(stage.window()->rootViewController()));
  stage.advance(0.6);
  auto screen = std::dynamic_pointer_cast<ZVControlVC>(stage.topScreen());
  if (!screen) throw std::runtime_error("no remote control");
  return screen;
}

// Turns an offset counted in radii from the panel's centre into a point for the stage's touches.
// The centre lies at (r, r) in the panel's own coordinates, and y grows downwards, so a negative
// dy points ahead. With a radius of 100, (0.35, -0.6) gives (135, 40) in the panel; converting to
// a null view then makes it a window point.
CGPoint panelPoint(const std::shared_ptr<ZVControlVC>& screen, double dx, double dy) {
  const double r = screen->radium();
  return screen->pannelView()->convertPointToView(CGPointMake(r + dx * r, r + dy * r), nullptr);
}

void control(Stage& stage) {
  auto screen = openControl(stage, 0);
  stage.shot("detecting", "Just opened: detecting the vehicle's remote mode");
  stage.advance(1.2);
  stage.shot("ready", "Controlling, the knob at rest");
  // A finger ahead and a little right, held down while the vehicle drives.
  stage.drag(panelPoint(screen, 0.1, -0.1), panelPoint(screen, 0.35, -0.6), 0.2, false);
  // The drag ended with false, so the finger is still down and the knob stays out for these 1.5 s.
  stage.advance(1.5);
  stage.shot("pressed", "Knob pressed: driving ahead and to the right");
  // Start and end are the same point, so the knob does not travel; the final true lifts the finger
  // that the first drag left down.
  stage.drag(panelPoint(screen, 0.35, -0.6), panelPoint(screen, 0.35, -0.6), 0.05, true);
  stage.advance(1.0);
  // Set only after the finger is up and a second has passed, so the shot shows the hold and not a
  // pressed knob.
  screen->setBHoldRemoteCtrol(true);
  stage.advance(0.6);
  stage.shot("call", "Held during a phone call");
  screen->setBHoldRemoteCtrol(false);
  stage.advance(0.6);
}

// Repeats the opening steps instead of calling openControl, because the lock has to be set between
// connecting and opening, and because openControl throws when the remote control is not the top
// screen.
void locked(Stage& stage) {
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  auto v = stage.connectVehicle(1);
  auto& main = v.vehicle->mainBoard();
  // Bit 0 of word 178 is the lock. The OR keeps the word's other bits: 0x0100 would become 0x0101.
  main.setWord(178, static_cast<int16_t>(main.unsignedWord(178) | 1));
  // The write above goes straight to the simulated board. This call and the 0.3 s after it come
  // before the opening, to let the app learn of the lock first.
  ZVRobotAdaptor::readBool();
  stage.advance(0.3);
  ZVRobotAdaptor::settingRobot_CtolVC(
      std::dynamic_pointer_cast<UINavigationController>(stage.window()->rootViewController()));
  stage.advance(1.0);
  stage.shot("locked", "A locked vehicle refuses remote mode");
}

// Stands below the form as root page and is its delegate too. It overrides nothing, which compiles
// only as long as neither base leaves a pure virtual method.
struct Opener : ZVSecondLevelBaseVC, InputViewControllerDelegate {};

// Leaves the form as the top screen, where callers fetch it again if they need it. The title is a
// key for the localized strings, not the text itself.
void form(Stage& stage, uint64_t type, const char* title, const char* text) {
  stage.finishGuide();
  auto opener = std::make_shared<Opener>();
  stage.setRoot(opener);
  // The delegate pointer shares ownership with opener but points at its
  // InputViewControllerDelegate part.
  auto screen = ZVInputVC::initWithType(type, std::shared_ptr<InputViewControllerDelegate>(opener, opener.get()));
  screen->setTitle(NSLocalizedString(title));
  stage.push(screen);
  stage.advance(0.6);
  // A null text leaves the field alone. The mileage form needs that, as it shows a button and no
  // field.
  if (text) screen->textField()->insertText(text);
  stage.advance(0.1);
}

void forms(Stage& stage) {
  form(stage, ZVInputVC::kTypeSoundCode, "s_input_soundCode_placeholder", nullptr);
  stage.shot("sound-empty", "Sound code: the keyboard up, nothing typed");
  auto screen = std::dynamic_pointer_cast<ZVInputVC>(stage.topScreen());
  // One digit short or more of what the form accepts, so saving must leave it on screen with its
  // reason.
  screen->textField()->insertText("12345");
  stage.tap(std::static_pointer_cast<UIView>(screen->btnSave()));
  stage.advance(0.4);
  stage.shot("sound-rejected", "Five digits: the form says why and stays");
}

void email(Stage& stage) {
  form(stage, ZVInputVC::kTypeEmail, "s_input_email_placeholder", "rider@example.com");
  stage.shot("email", "E-mail address typed, the keyboard up");
}

void name(Stage& stage) {
  form(stage, ZVInputVC::kTypeBLEName, "s_input_bleName_placeholder", "Keld-Home");
  stage.shot("name", "Bluetooth name");
  // The "123" key: first in the keyboard's bottom row.
  const CGRect keys = zv::Keyboard::shared().frame();
  // The key is found by fractions of the keyboard's frame, so the tap follows its size but not a
  // changed key layout. For a frame 400 wide and 200 high, the point is 68 from the left edge and
  // 26 above the bottom.
  stage.tap(CGPointMake(CGRectGetMinX(keys) + keys.size.width * 0.17, CGRectGetMaxY(keys) - keys.size.height * 0.13));
  stage.advance(0.1);
  stage.shot("name-symbols", "Bluetooth name: the keyboard's digits and symbols");
}

void pairing(Stage& stage) {
  form(stage, ZVInputVC::kTypePairCode, "s_input_pairCode_placeholder", "2468");
  stage.shot("pair", "Pairing code, four of six digits typed");
}

void mileage(Stage& stage) {
  form(stage, ZVInputVC::kTypeSynMileage, "s_input_mileage_button", nullptr);
  stage.shot("mileage", "Restoring the mileage: a button, no field");
}

// The constant exists for its initializer, which registers the scenes while the program's static
// objects are set up.
const bool added = zv::gallery::addScenes({
    {.area = "Remote control", .name = "control", .caption = "The remote control driving a Keld", .run = control},
    {.area = "Remote control", .name = "control-zh", .caption = "The remote control in Chinese", .language = "zh-Hans",
     .run = control},
    {.area = "Remote control", .name = "control-refused", .caption = "Remote mode refused", .run = locked},
    {.area = "Value input form", .name = "input", .caption = "The sound code form", .run = forms},
    {.area = "Value input form", .name = "input-zh", .caption = "The sound code form in Chinese",
     .language = "zh-Hans", .run = forms},
    {.area = "Value input form", .name = "input-email", .caption = "The e-mail form", .run = email},
    {.area = "Value input form", .name = "input-name", .caption = "The Bluetooth name form", .run = name},
    {.area = "Value input form", .name = "input-pair", .caption = "The pairing code form", .run = pairing},
    {.area = "Value input form", .name = "input-mileage", .caption = "The mileage form", .run = mileage},
});

}  // namespace zv::gallery::control_scene
