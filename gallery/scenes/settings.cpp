// The vehicle settings menu and its pages against the simulated vehicles:
// menus of two lines, the colour ring, light styles, sound and alarm, the
// three lights, and the Tessar's handle calibration.
#include <stdexcept>

#include "gallery/GalleryScene.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVTessarHandleCalibrateVC.h"
#include "vehicle/screens/ZVTessarHandleSettingsVC.h"

namespace {

using zv::gallery::Stage;

template <class Screen>
std::shared_ptr<Screen> top(Stage& stage) {
  auto screen = std::dynamic_pointer_cast<Screen>(stage.topScreen());
  if (!screen) throw std::runtime_error("the expected screen is not on top");
  return screen;
}

void handle(Stage& stage) {
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  stage.connectVehicle(3);
  stage.push(std::make_shared<ZVTessarHandleSettingsVC>());
  stage.advance(0.6);
  auto settings = top<ZVTessarHandleSettingsVC>(stage);
  stage.shot("handle", "Handle settings: calibration and carry mode, the modes explained");
  stage.tap(settings->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
  stage.advance(0.4);
  stage.shot("handle-ask", "Calibration asks before it locks the vehicle");
  settings->alertView()->tapButtonAtIndex(1);
  stage.advance(1.2);
  auto calibration = top<ZVTessarHandleCalibrateVC>(stage);
  stage.advance(0.3);
  stage.shot("calibrate-measuring", "Step 1: the vehicle measures the handle upright");
  stage.advance(1.5);
  stage.tap(calibration->btnSure());
  stage.advance(2.0);
  stage.shot("calibrate-step2", "Step 2 measured: Finish saves the calibration");
  stage.tap(calibration->btnSure());
  stage.advance(0.6);
  stage.shot("calibrate-done", "Back on the handle page, calibrated");
  stage.advance(3);
}

const bool added = zv::gallery::addScenes({
    {.area = "Vehicle settings", .name = "handle", .caption = "Tessar handle settings and calibration", .run = handle},
});

}  // namespace
