// The firmware update screen against a simulated vehicle and the stand-in
// server's firmware catalogue.
#include <stdexcept>

#include "gallery/GalleryScene.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVFirmwareCheckModel.h"
#include "vehicle/screens/ZVFirmwareUpdateVC.h"
#include "vehicle/screens/ZVMainVC.h"

namespace {

using zv::gallery::Stage;
using State = ZVFirmwareUpdateVC::State;

void update(Stage& stage) {
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  stage.connectVehicle(3);
  // The versions of the boards, as the dashboard reads them.
  ZVRobotAdaptor::robotSendReadCmd(0x1A, 2);
  ZVRobotAdaptor::robotSendReadCmd(0x66, 6);
  ZVRobotAdaptor::readBool();
  stage.advance(0.3);
  ZVRobotAdaptor::settingRobot_UpdateVC(std::dynamic_pointer_cast<UINavigationController>(stage.window()->rootViewController()));
  stage.advance(0.1);
  stage.shot("checking", "Asking the server for the vehicle's firmware");
  auto screen = std::dynamic_pointer_cast<ZVFirmwareUpdateVC>(stage.topScreen());
  if (!screen) throw std::runtime_error("no firmware screen");
  stage.waitFor([&] { return screen->state() != State::checking; }, 30);
  stage.advance(0.5);
  stage.shot("offer", "New firmware offered");
  if (!screen->alertView()) throw std::runtime_error("no offer");
  screen->alertView()->tapButtonAtIndex(1);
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
}

const bool added = zv::gallery::addScenes({
    {.area = "Vehicle settings", .name = "firmware", .caption = "Firmware update: check, offer, update, done", .run = update},
});

}  // namespace
