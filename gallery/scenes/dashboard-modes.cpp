// The dashboard's prompts after a connection, the value table slid up over
// the ring, and camera mode without a camera and with the camera refused.
#include <memory>
#include <string>

#include "gallery/GalleryScene.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "sim/server/ApiServer.h"
#include "sim/vehicle/RegisterFile.h"
#include "sim/vehicle/SimulatedRider.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVMainVC.h"

namespace zv::gallery::dashboard_modes_scene {

using zv::gallery::Stage;

constexpr int kSerial = 16, kStatus = 178, kControllerVersion = 26;
// A line-2 controller from before the unit moved beside the digits.
constexpr int16_t kOldController = 0x0120;
constexpr int16_t kLocked = 0x01, kFirstUse = 1 << 8;

std::shared_ptr<UIAlertView> alertSaying(const std::string& key) {
  for (const auto& a : UIAlertView::visibleAlerts())
    if (a->message() == NSLocalizedString(key)) return a;
  return nullptr;
}

// The dashboard pushed once the vehicle is connected, as the search screen
// does; `prepare` changes the vehicle before the dashboard checks it.
Stage::Vehicle connectedDashboard(Stage& stage, int line,
                                  const std::function<void(zv::sim::SimulatedVehicle&)>& prepare = {}) {
  stage.finishGuide();
  auto v = stage.connectVehicle(line);
  if (prepare) prepare(*v.vehicle);
  stage.setRoot(std::make_shared<ZVMainVC>());
  return v;
}

// Runs the check and the server's replies until the prompt with the key's
// text is up.
void waitForPrompt(Stage& stage, const std::string& key) {
  for (int i = 0; i < 100 && !alertSaying(key); ++i) {
    stage.advance(0.1);
    stage.waitFor([&] { return alertSaying(key) != nullptr; }, 0.02);
  }
  stage.advance(0.5);  // the alert's fade-in
}

void setStatusBit(zv::sim::SimulatedVehicle& v, int16_t bit) {
  v.mainBoard().setWord(kStatus, static_cast<int16_t>(v.mainBoard().word(kStatus) | bit));
}

void firmwareOffer(Stage& stage) {
  connectedDashboard(stage, 4);
  waitForPrompt(stage, "s_is_up");
  stage.shot("offer", "Newer firmware on the server: the update is offered");
}

void firmwareOfferLocked(Stage& stage) {
  connectedDashboard(stage, 4, [](zv::sim::SimulatedVehicle& v) { setStatusBit(v, kLocked); });
  waitForPrompt(stage, "s_is_up2");
  stage.shot("offer-locked", "Newer firmware for a locked vehicle: unlock first");
}

void placeholderSerial(Stage& stage) {
  connectedDashboard(stage, 4, [](zv::sim::SimulatedVehicle& v) { v.mainBoard().setText(kSerial, "Z6KQX2207B0042", 14); });
  waitForPrompt(stage, "s_snError");
  stage.shot("placeholder-serial", "A vehicle with the placeholder serial: nothing else follows");
}

void tutorialOffer(Stage& stage) {
  connectedDashboard(stage, 3, [](zv::sim::SimulatedVehicle& v) { setStatusBit(v, kFirstUse); });
  waitForPrompt(stage, "s_teach");
  stage.shot("tutorial-offer", "A first use: the tutorial is offered");
}

// The invitation and the firmware offer of the same connection: one alert at
// a time, the offer after the rider is back from the invitation's form.
void pairCodeInvitation(Stage& stage) {
  connectedDashboard(stage, 3);
  waitForPrompt(stage, "s_conn_tip");
  // The firmware reply comes meanwhile and waits.
  stage.waitFor([&] {
    auto dashboard = std::dynamic_pointer_cast<ZVMainVC>(stage.topScreen());
    return dashboard && dashboard->waitingPromptCount() > 0;
  });
  stage.shot("pair-code-invitation", "The vehicle still has the factory pairing code; the firmware offer waits its turn");
  if (auto invitation = alertSaying("s_conn_tip")) invitation->tapButtonAtIndex(1);
  stage.advance(1);
  stage.shot("pair-code-form", "Sure: the form of the new pairing code");
  if (auto back = stage.topScreen()->navigationItem()->leftBarButtonItem()) stage.tap(back->viewForBar());
  waitForPrompt(stage, "s_is_up");
  stage.shot("then-firmware-offer", "Back on the dashboard: now the firmware offer");
}

void informationUnread(Stage& stage) {
  connectedDashboard(stage, 2, [](zv::sim::SimulatedVehicle& v) { v.setSilent(true); });
  stage.advance(4.5);
  stage.shot("info-unread", "The vehicle's information could not be read: the rider is told");
}

// A dashboard on screen first, then the vehicle (no prompts come).
Stage::Vehicle riding(Stage& stage, int line, int speed) {
  stage.finishGuide();
  auto dashboard = std::make_shared<ZVMainVC>();
  stage.setRoot(dashboard);
  auto v = stage.connectVehicle(line);
  v.vehicle->setCruiseSpeed(speed);
  v.rider->standOn();
  v.rider->ride(speed);
  stage.advance(5);
  return v;
}

// An older controller: the unit under the digits, beside them once slid up.
void slide(Stage& stage) {
  auto v = riding(stage, 2, 12400);
  auto dashboard = std::dynamic_pointer_cast<ZVMainVC>(stage.topScreen());
  if (!dashboard) return;
  v.vehicle->mainBoard().setWord(kControllerVersion, kOldController);
  ZVRobotAdaptor::robotSendReadCmd(kControllerVersion, 1);
  stage.advance(1);
  stage.drag({187, 560}, {187, 380}, 0.1);
  stage.advance(0.2);
  stage.shot("half", "Swiped up while riding: the table on its way, the ring tipping back");
  stage.advance(1);
  stage.shot("up", "The value table slid up over the ring, the unit beside the digits");
  stage.drag({187, 90}, {187, 200}, 0.1);  // above the table
  stage.advance(1);
  stage.shot("down", "Swiped down: the ring is back");
  stage.tap(dashboard->btnUp());
  stage.advance(1);
  stage.shot("up-by-handle", "The handle slides it up too, riding or not");
}

// A newer controller keeps the unit beside the digits, down and up.
void slideNewLayout(Stage& stage) {
  riding(stage, 3, 8300);
  auto dashboard = std::dynamic_pointer_cast<ZVMainVC>(stage.topScreen());
  if (!dashboard) return;
  stage.shot("down", "A newer controller: the unit beside the digits");
  stage.tap(dashboard->btnUp());
  stage.advance(1);
  stage.shot("up", "Slid up: the unit stays beside the digits");
}

void cameraWithoutDevice(Stage& stage) {
  riding(stage, 3, 9000);
  auto dashboard = std::dynamic_pointer_cast<ZVMainVC>(stage.topScreen());
  if (!dashboard) return;
  stage.tap(dashboard->ShowZVProgressViewNumber());
  stage.advance(1.5);
  stage.shot("on", "Camera mode on a phone without a camera");
  stage.tap(dashboard->ShowZVProgressViewNumber());
  stage.advance(1.5);
  stage.shot("off", "Camera mode off again: the dashboard's own colours");
}

void cameraRefused(Stage& stage) {
  NSUserDefaults::standardUserDefaults()->setObject("denied", "ZVCameraAccess");
  riding(stage, 2, 0);
  auto dashboard = std::dynamic_pointer_cast<ZVMainVC>(stage.topScreen());
  if (!dashboard) return;
  stage.tap(dashboard->ShowZVProgressViewNumber());
  stage.advance(0.5);
  stage.shot("refused", "The camera may not be used: the way to the settings");
}

const bool added = zv::gallery::addScenes({
    {.area = "Dashboard", .name = "dashboard-firmware", .caption = "The firmware offer", .run = firmwareOffer},
    {.area = "Dashboard", .name = "dashboard-firmware-locked", .caption = "The firmware offer, locked",
     .run = firmwareOfferLocked},
    {.area = "Dashboard", .name = "dashboard-serial", .caption = "The placeholder serial", .run = placeholderSerial},
    {.area = "Dashboard", .name = "dashboard-tutorial", .caption = "The tutorial offer", .run = tutorialOffer},
    {.area = "Dashboard", .name = "dashboard-pair-code", .caption = "The pairing-code invitation",
     .run = pairCodeInvitation},
    {.area = "Dashboard", .name = "dashboard-unread", .caption = "The information check failed",
     .run = informationUnread},
    {.area = "Dashboard", .name = "dashboard-slide", .caption = "The value table's slide", .run = slide},
    {.area = "Dashboard", .name = "dashboard-slide-new", .caption = "The slide with a newer controller's layout",
     .run = slideNewLayout},
    {.area = "Dashboard", .name = "dashboard-camera-none", .caption = "Camera mode without a camera",
     .run = cameraWithoutDevice},
    {.area = "Dashboard", .name = "dashboard-camera-refused", .caption = "The camera refused", .run = cameraRefused},
});

}  // namespace zv::gallery::dashboard_modes_scene
