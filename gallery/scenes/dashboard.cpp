// The riding dashboard against a simulated vehicle: riding, two batteries,
// an error, camera mode.
#include "gallery/GalleryScene.h"
#include "api/ZVHttpRequest.h"
#include "platform/foundation/NSUserDefaults.h"
#include "sim/vehicle/RegisterFile.h"
#include "sim/vehicle/SimulatedRider.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "platform/uikit/UIButton.h"
#include "vehicle/screens/ZVMainVC.h"

namespace zv::gallery::dashboard_scene {

using zv::gallery::Stage;

// Shows the riding dashboard in several states by changing a simulated vehicle under it. Each
// scene starts with onDashboard, then writes words of the vehicle's main board or sets its rider
// moving, and advances the clock so that the dashboard can follow before the shot. The constants
// are the numbers of the words written.
constexpr int kSecondBoard = 103, kStatus = 178, kError = 180, kLimit = 116;

// The dashboard goes up before the vehicle connects. In that order it skips its start-up checks,
// so their prompts do not cover the shots.
Stage::Vehicle onDashboard(Stage& stage, int line) {
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  return stage.connectVehicle(line);
}

void riding(Stage& stage) {
  auto v = onDashboard(stage, 2);
  stage.advance(1);
  stage.shot("standing", "Connected, standing still");
  // Speeds are in thousandths of a km/h: 13600 is 13.6 km/h. Cruise speed and rider get the same
  // figure.
  v.vehicle->setCruiseSpeed(13600);
  v.rider->standOn();
  v.rider->ride(13600);
  stage.advance(8);
  stage.shot("riding", "Riding at about 13.6 km/h");
  if (auto dashboard = std::dynamic_pointer_cast<ZVMainVC>(stage.topScreen())) {
    stage.tap(dashboard->btnRemoteControl());
    stage.advance(0.5);
    stage.shot("remote-refused", "The dimmed remote control tapped on the move: it says why not");
    stage.advance(6);
  }
  // The limit uses the same unit, so 10000 is 10 km/h, below the 13.6 being ridden. The value is
  // written before the bit that switches the limit on.
  v.vehicle->mainBoard().setWord(kLimit, 10000);
  // Bit 3 turns the limit on; the OR keeps the rest of the status word.
  v.vehicle->mainBoard().setWord(kStatus, static_cast<int16_t>(v.vehicle->mainBoard().word(kStatus) | 0x08));
  stage.advance(2);
  stage.shot("over-limit", "Speed limit 10 km/h on, riding above it");
}

void twoBatteries(Stage& stage) {
  auto v = onDashboard(stage, 3);
  v.vehicle->mainBoard().setWord(kSecondBoard, 0x0105);
  v.vehicle->setCruiseSpeed(8200);
  v.rider->standOn();
  v.rider->ride(8200);
  stage.advance(6);
  stage.shot("two-batteries", "A Tessar with two batteries");
}

void tip(Stage& stage) {
  auto v = onDashboard(stage, 3);
  // Writes the whole status word, 0x0800, so bit 11 is set and the others are cleared, unlike the
  // OR used for the speed limit.
  v.vehicle->mainBoard().setWord(kStatus, static_cast<int16_t>(1 << 11));
  stage.advance(3);
  stage.shot("battery-tip", "The vehicle asks for the battery tip");
}

void error(Stage& stage) {
  auto v = onDashboard(stage, 2);
  // The error texts the dashboard fetches after its start-up checks, which a
  // dashboard shown before the connection skips.
  bool fetched = false;
  ZVHttpRequest().errorCodeWithType(2, [&fetched] { fetched = true; }, nullptr);
  stage.waitFor([&fetched] { return fetched; }, 10);
  // Written only after the wait for the texts, so that the alert can find the one for error 5.
  v.vehicle->mainBoard().setWord(kError, 5);
  stage.advance(2);
  stage.shot("error-alert", "The vehicle reports error 5: the alert");
  if (auto dashboard = std::dynamic_pointer_cast<ZVMainVC>(stage.topScreen())) {
    // Taps a fixed window point, not a view, so a changed layout could alter what it hits.
    stage.tap(CGPoint{187, 380});
  }
  stage.advance(1);
  stage.shot("error", "Error state: faded ring, warning ground, error lock");
}

void camera(Stage& stage) {
  // The simulated camera films a road.
  NSUserDefaults::standardUserDefaults()->setObject("simulated", "ZVCamera");
  // The dashboard is created after the camera setting is stored, so the setting is in place
  // whenever it is read.
  auto v = onDashboard(stage, 2);
  v.vehicle->setCruiseSpeed(9400);
  v.rider->standOn();
  v.rider->ride(9400);
  stage.advance(5);
  if (auto dashboard = std::dynamic_pointer_cast<ZVMainVC>(stage.topScreen())) {
    // A tap on the speed number switches camera mode; a second one would switch it off again.
    stage.tap(dashboard->ShowZVProgressViewNumber());
  }
  stage.advance(2);
  stage.shot("camera", "Camera mode: the road behind the ring");
}

const bool added = zv::gallery::addScenes({
    {.area = "Dashboard", .name = "dashboard", .caption = "Riding with a Bexa", .run = riding},
    {.area = "Dashboard", .name = "dashboard-double", .caption = "Two batteries", .run = twoBatteries},
    {.area = "Dashboard", .name = "dashboard-tip", .caption = "The battery tip", .run = tip},
    {.area = "Dashboard", .name = "dashboard-error", .caption = "A vehicle error", .run = error},
    {.area = "Dashboard", .name = "dashboard-camera", .caption = "Camera mode", .run = camera},
});

}  // namespace zv::gallery::dashboard_scene
