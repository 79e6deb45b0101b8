// The firmware update screen against a simulated vehicle and the stand-in
// server's firmware catalogue.
#include <stdexcept>

#include "gallery/GalleryScene.h"
#include "api/ZVHttpAdaptor.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/uikit/UINavigationBar.h"
#include "sim/server/ApiServer.h"
#include "sim/server/FirmwareCatalogue.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "vehicle/link/FirmwareBoards.h"
#include "vehicle/screens/ZVFirmwareNotesVC.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVFirmwareCheckModel.h"
#include "vehicle/screens/ZVFirmwareUpdateVC.h"
#include "vehicle/screens/ZVMainVC.h"

namespace zv::gallery::firmware_scene {

using zv::gallery::Stage;
using State = ZVFirmwareUpdateVC::State;

void update(Stage& stage) {
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  stage.connectVehicle(3);
  ZVRobotAdaptor::settingRobot_UpdateVC(std::dynamic_pointer_cast<UINavigationController>(stage.window()->rootViewController()));
  stage.advance(0.1);
  stage.shot("checking", "Asking the server for the vehicle's firmware");
  stage.advance(1.1);  // the boards' versions read from the vehicle, then the request
  auto screen = std::dynamic_pointer_cast<ZVFirmwareUpdateVC>(stage.topScreen());
  if (!screen) throw std::runtime_error("no firmware screen");
  stage.waitFor([&] { return screen->state() != State::checking; }, 30);
  stage.advance(0.5);
  stage.shot("offer", "New firmware offered");
  if (!screen->alertView()) throw std::runtime_error("no offer");
  screen->alertView()->tapButtonAtIndex(1);
  stage.advance(1.2);  // the versions read again before the catalogue with the images
  stage.waitFor([&] {
    auto m = screen->versionModel();
    return m && m->firmMask && (!m->ctrl.empty() || !m->bms.empty() || !m->dash.empty() || !m->driv.empty());
  }, 30);
  stage.advance(0.5);
  for (int i = 0; i < 1200 && screen->state() == State::updating && screen->versionModel()->fPrg2.load() < 0.45f; ++i)
    stage.advance(0.1);
  stage.advance(0.1);
  stage.shot("updating", "Updating: the ring and the percentage");
  for (int i = 0; i < 1200 && screen->state() == State::updating; ++i) stage.advance(0.1);
  stage.advance(0.5);
  stage.shot("done", "Updated");
  // The update record's reply, before the scene ends.
  stage.waitFor([&] { return screen->request().adaptor()->manager()->operationQueue()->operationCount() == 0; }, 30);
}

// Opens the screen over a dashboard connected to a vehicle of the line and
// waits for the first check.
std::shared_ptr<ZVFirmwareUpdateVC> open(Stage& stage, const zv::gallery::Stage::Vehicle& v) {
  (void)v;
  ZVRobotAdaptor::settingRobot_UpdateVC(std::dynamic_pointer_cast<UINavigationController>(stage.window()->rootViewController()));
  stage.advance(1.2);  // the boards' versions read from the vehicle, then the request
  auto screen = std::dynamic_pointer_cast<ZVFirmwareUpdateVC>(stage.topScreen());
  if (!screen) throw std::runtime_error("no firmware screen");
  stage.waitFor([&] { return screen->state() != State::checking; }, 30);
  stage.advance(0.5);
  return screen;
}

// A test device whose boards all run the newest releases: the version, and
// the way back to the official firmware beside the notes.
void upToDate(Stage& stage) {
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  auto v = stage.connectVehicle(2);
  stage.server().firmwareCatalogue().setTestDevice(v.vehicle->serial(), true);
  for (const auto& board : zv::firmware::boardsOfLine(2)) {
    const auto release = stage.server().firmwareCatalogue().release(2, zv::firmware::keyOfChannel(board.channel));
    if (release) v.vehicle->mainBoard().setWord(board.versionRegister, static_cast<int16_t>(release->test ? release->test : release->official));
  }
  auto screen = open(stage, v);
  stage.shot("up-to-date", "Up to date, on a test device (back to the official firmware, release notes)");
  stage.tap(screen->infoItem()->viewForBar());
  stage.advance(0.5);
  if (auto notes = std::dynamic_pointer_cast<ZVFirmwareNotesVC>(stage.topScreen())) {
    stage.waitFor([&] { return !notes->webView()->isLoading(); }, 30);
  }
  stage.advance(0.5);
  stage.shot("notes", "The release notes of the line");
}

// A board that refuses its image: the rider is told, the vehicle stays on its
// old firmware and unlocked, and the update can be tried again.
void failure(Stage& stage) {
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  auto v = stage.connectVehicle(4);
  auto screen = open(stage, v);
  if (!screen->alertView()) throw std::runtime_error("no offer");
  v.vehicle->setFirmwareResult(zv::firmware::kVerify, zv::firmware::kResultCodeMismatch);
  screen->alertView()->tapButtonAtIndex(1);
  stage.advance(1.2);  // the versions read again before the catalogue with the images
  stage.waitFor([&] { return screen->versionModel() && !screen->versionModel()->bms.empty(); }, 30);
  stage.advance(0.5);
  for (int i = 0; i < 1200 && screen->state() == State::updating; ++i) stage.advance(0.1);
  stage.advance(0.5);
  stage.shot("failed", "A board refused its image: told, and ready to try again");
  if (screen->alertView()) screen->alertView()->tapButtonAtIndex(0);
  stage.advance(0.5);
  stage.shot("failed-after", "After the failure: the boards keep their firmware");
}

// Offline: the check gets no answer; the screen says so and offers to check again.
void offline(Stage& stage) {
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  auto v = stage.connectVehicle(1);
  // The dashboard's own check first, so the dropped reply is the screen's.
  stage.advance(1.5);
  stage.waitFor([&] { return stage.server().lastRequest("VersionCheck/check").has_value(); }, 30);
  stage.server().scriptNextReply("VersionCheck/check", zv::sim::ScriptedReply::dropConnection());
  open(stage, v);
  stage.advance(3);  // the request layer's message goes
  stage.shot("check-again", "No connection: said on the screen, with a button that checks again");
}

const bool added = zv::gallery::addScenes({
    {.area = "Vehicle settings", .name = "firmware", .caption = "Firmware update: check, offer, update, done", .run = update},
    {.area = "Vehicle settings", .name = "firmware-current", .caption = "Firmware up to date, and the release notes", .run = upToDate},
    {.area = "Vehicle settings", .name = "firmware-failure", .caption = "Firmware update that a board refuses", .run = failure},
    {.area = "Vehicle settings", .name = "firmware-offline", .caption = "Firmware check without a connection", .run = offline},
});

}  // namespace zv::gallery::firmware_scene
