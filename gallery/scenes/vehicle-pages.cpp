// The speed, riding, sensor and other settings pages and the vehicle
// information pages, against simulated vehicles of their lines.
#include <stdexcept>

#include "gallery/GalleryScene.h"
#include "platform/foundation/NSBundle.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "platform/uikit/controls/UISwitch.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/server/ApiServer.h"
#include "sim/vehicle/SimulatedRider.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVBasicInfoVC.h"
#include "vehicle/screens/ZVBexaCellandVoltageVC.h"
#include "vehicle/screens/ZVInputVC.h"
#include "vehicle/screens/ZVOtherSettingsVC.h"
#include "vehicle/screens/ZVSensorVC.h"
#include "vehicle/screens/ZVSpeedVC.h"
#include "vehicle/screens/ZVUvarRidVC.h"

namespace zv::gallery::vehicle_pages_scene {

using zv::gallery::Stage;

// A connected vehicle of the line under a quiet root screen.
Stage::Vehicle begin(Stage& stage, int line) {
  stage.finishGuide();
  // An empty controller takes the place of the dashboard; the pages are pushed on it directly,
  // without the menu.
  stage.setRoot(std::make_shared<UIViewController>());
  return stage.connectVehicle(line);
}

// Hands back the screen it was given, so a caller can create, show and keep a page in one
// expression. The settle time lets the page read its values from the vehicle before the first
// shot; the information pages ask for 4 s instead of the default 2.
template <class Screen>
std::shared_ptr<Screen> push(Stage& stage, std::shared_ptr<Screen> screen, double settle = 2.0) {
  stage.push(screen);
  stage.advance(settle);
  return screen;
}

// Taps a point and not a cell: 0.3 of the way across and halfway down the row, x = 112.5 for a row
// 375 wide, which stays clear of controls at the right end. It neither scrolls nor waits, so the
// row has to be on screen already and the caller has to advance afterwards.
void tapRow(Stage& stage, const std::shared_ptr<UITableView>& table, int64_t section, int64_t row) {
  const CGRect r = table->convertRectToView(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)),
                                            nullptr);
  stage.tap(CGPointMake(r.origin.x + r.size.width * 0.3, CGRectGetMidY(r)));
}

// The last alert in the list counts as the top one; null when none is shown.
std::shared_ptr<UIAlertView> topAlert() {
  auto alerts = UIAlertView::visibleAlerts();
  return alerts.empty() ? nullptr : alerts.back();
}

void closeAlert(Stage& stage) {
  // Prefers the cancel button, so closing an alert does not carry out what it asks. UIKit gives -1
  // for an alert without one, and button 0 is used then. With no alert up, only the time passes.
  if (auto alert = topAlert()) alert->tapButtonAtIndex(alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0);
  stage.advance(0.5);
}

// Looks the row up by kind because the page's list differs between lines, so a fixed index could
// hit another option. Throws when the line does not offer the row.
int64_t rowOf(const std::shared_ptr<ZVOtherSettingsVC>& page, ZVOtherSettingsVC::Row row) {
  const auto& rows = page->rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == row) return static_cast<int64_t>(i);
  }
  throw std::runtime_error("no such row");
}

void information(Stage& stage) {
  begin(stage, 0);
  push(stage, std::make_shared<ZVBasicInfoVC>(), 4);
  stage.shot("keld", "Keld: every group of values, refreshed while shown");
  // Takes the page off the screen before the scene ends, as it keeps refreshing while it is shown.
  stage.setRoot(std::make_shared<UIViewController>());
  stage.advance(0.5);
}

void bexaInformation(Stage& stage) {
  begin(stage, 2);
  auto page = push(stage, std::make_shared<ZVBasicInfoVC>(), 4);
  // Scrolls to the end: content 900 high in a view of 600 gives an offset of 300. Content shorter
  // than the view would give a negative offset, which max holds at 0. The scroll is also needed
  // for the tap below, since tapRow does not bring a row into view.
  page->tableView()->setContentOffset(
      CGPointMake(0, std::max<CGFloat>(0, page->tableView()->contentSize().height - page->tableView()->bounds().size.height)));
  stage.advance(0.3);
  stage.shot("bexa-battery", "Bexa: the battery rows and the cell voltages row at the end");
  // The cell voltages row is the last one. The size is made signed before 1 is taken off, so an
  // empty list would give -1 and not a huge number.
  tapRow(stage, page->tableView(), 0, static_cast<int64_t>(page->dataSource().size()) - 1);
  stage.advance(2.5);
  stage.shot("bexa-cells", "Bexa: the battery's cell voltages");
}

void tessarInformation(Stage& stage) {
  begin(stage, 3);
  auto page = push(stage, std::make_shared<ZVBasicInfoVC>(), 4);
  stage.shot("tessar-board1", "Tessar: the first battery board");
  if (!page->segment()) throw std::runtime_error("no battery switch");
  const CGRect r = page->segment()->convertRectToView(page->segment()->bounds(), nullptr);
  // Three quarters across is the middle of the right-hand half, the second of two boards: 150 on a
  // control 200 wide.
  stage.tap(CGPointMake(r.origin.x + r.size.width * 0.75, CGRectGetMidY(r)));
  // Kept short to show the page before the second board's values arrive; the 3 s below let them
  // come in.
  stage.advance(0.2);
  stage.shot("tessar-switching", "Tessar: the second board chosen, its values not read yet");
  stage.advance(3);
  stage.shot("tessar-board2", "Tessar: the second battery board");
}

void speed(Stage& stage) {
  begin(stage, 0);
  auto page = push(stage, std::make_shared<ZVSpeedVC>());
  stage.shot("page", "Speed settings read from the vehicle");
  tapRow(stage, page->tableView(), 0, ZVSpeedVC::kLimitSpeedRow);
  stage.advance(0.6);
  stage.shot("limit-list", "Choosing the limit-mode speed");
  stage.advance(0.1);
}

void riding(Stage& stage) {
  begin(stage, 0);
  auto page = push(stage, std::make_shared<ZVUvarRidVC>());
  stage.shot("page", "The riding page: ride mode, ride feel, limit and sensor options");
  tapRow(stage, page->zvMoreTableView(), 0, 0);
  stage.advance(0.5);
  stage.shot("workmode", "Changing the work mode: first the lock");
  // Cancels the question, so the work mode stays as it was.
  closeAlert(stage);
}

void sensor(Stage& stage) {
  auto v = begin(stage, 1);
  push(stage, std::make_shared<ZVSensorVC>());
  stage.shot("uvar", "Sensors: steering, response and balance point");
  v.rider->standOn();
  auto page = std::dynamic_pointer_cast<ZVSensorVC>(stage.topScreen());
  // Reads the vehicle again after the rider has stepped on, so the app knows about it before the
  // switch is tapped.
  ZVRobotAdaptor::readCmd();
  stage.advance(0.5);
  // The tap needs a switch that is really on screen. Without one it is left out and the walk goes
  // on to the shot.
  if (page && page->steeringsSensorSwitch()->window()) stage.tap(page->steeringsSensorSwitch());
  stage.advance(0.5);
  stage.shot("standing", "A change while someone stands on the vehicle");
  closeAlert(stage);
}

void tessarSensor(Stage& stage) {
  begin(stage, 3);
  push(stage, std::make_shared<ZVSensorVC>());
  stage.shot("tessar", "Tessar: the foot sensor and the work mode");
}

void other(Stage& stage) {
  auto v = begin(stage, 0);
  auto page = push(stage, std::make_shared<ZVOtherSettingsVC>());
  stage.shot("keld", "Keld: name, code, options, reboot and shutdown");
  tapRow(stage, page->tableView(), 0, rowOf(page, ZVOtherSettingsVC::Row::pairCode));
  stage.advance(1.2);
  auto form = std::dynamic_pointer_cast<ZVInputVC>(stage.topScreen());
  if (!form) throw std::runtime_error("no pairing-code form");
  // One character at a time, as typing would deliver them, so the form handles each digit
  // separately.
  for (char c : std::string("6543")) form->textField()->insertText(std::string(1, c));
  stage.advance(0.3);
  stage.shot("code-form", "The pairing-code form, four digits typed");
  stage.tap(form->btnSave());
  stage.advance(0.5);
  stage.shot("code-refused", "Four digits refused: the form says why and stays");
  closeAlert(stage);
  // The refused form is still open over the settings page. A new root drops both, and the second
  // half starts with a fresh page.
  stage.setRoot(std::make_shared<UIViewController>());
  stage.advance(0.5);
  page = push(stage, std::make_shared<ZVOtherSettingsVC>());
  // Called directly, so the row need not be scrolled into view.
  page->ZVReload();
  stage.advance(1);
  stage.shot("reboot", "Reboot asked while the vehicle stands still");
  // Cancelling leaves the vehicle running and connected for the shutdown part.
  closeAlert(stage);
  v.rider->standOn();
  page->ZVClose();
  stage.advance(1);
  stage.shot("standing", "Shutdown refused while someone stands on the vehicle");
  closeAlert(stage);
}

void bexaOther(Stage& stage) {
  auto v = begin(stage, 2);
  // The server has to hold a mileage under this vehicle's serial before the form asks for it, or
  // there would be nothing to offer.
  stage.server().withState(
      [&](zv::sim::ServerState& state) { state.mileages.set(v.vehicle->serial(), "1523"); });
  auto page = push(stage, std::make_shared<ZVOtherSettingsVC>());
  stage.shot("bexa", "Bexa: mileage sync, transport mode and factory settings");
  tapRow(stage, page->tableView(), 0, rowOf(page, ZVOtherSettingsVC::Row::syncMileage));
  stage.advance(1.2);
  auto form = std::dynamic_pointer_cast<ZVInputVC>(stage.topScreen());
  if (!form) throw std::runtime_error("no mileage form");
  stage.shot("mileage-form", "The mileage form: its button asks the server");
  stage.tap(form->btnSynMileage());
  // The alert depends on the server's answer, so the walk waits for the alert itself, with a limit
  // of 30, and not for a fixed time.
  stage.waitFor([] { return topAlert() != nullptr; }, 30);
  stage.advance(0.5);
  stage.shot("mileage", "The server's mileage offered");
  // Button 1 accepts the mileage; closeAlert would pick the cancel button and nothing would be
  // written.
  topAlert()->tapButtonAtIndex(1);
  // The write runs in the background; its end is confirmed by the HUD.
  for (int i = 0; i < 100 && ProgressHUDOverlay::status() != NSLocalizedString("s_sysSuccess"); ++i) {
    // At most 100 steps of 0.05 s, 5 s in all, ending early once the HUD shows the success text.
    // The text is compared in its localised form, so the check holds in other languages too. If it
    // never appears, the shot is still taken.
    stage.advance(0.05);
  }
  stage.advance(0.3);
  stage.shot("mileage-done", "The mileage written into the vehicle, confirmed");
  stage.advance(3);
}

// Three walks are registered a second time in Chinese. That works because they find rows, alerts
// and buttons by index or type and never by their text; a walk that searched for an English title
// would fail there.
const bool added = zv::gallery::addScenes({
    {.area = "Vehicle information", .name = "info", .caption = "Basic information", .run = information},
    {.area = "Vehicle information", .name = "info-bexa", .caption = "Bexa battery and cells", .run = bexaInformation},
    {.area = "Vehicle information", .name = "info-tessar", .caption = "Tessar battery boards", .run = tessarInformation},
    {.area = "Vehicle information", .name = "info-zh", .caption = "Basic information (Chinese)", .language = "zh-Hans",
     .run = information},
    {.area = "Speed and riding", .name = "speed", .caption = "Speed settings", .run = speed},
    {.area = "Speed and riding", .name = "riding", .caption = "Riding page", .run = riding},
    {.area = "Speed and riding", .name = "riding-zh", .caption = "Riding page (Chinese)", .language = "zh-Hans",
     .run = riding},
    {.area = "Sensors", .name = "sensor", .caption = "Sensor settings", .run = sensor},
    {.area = "Sensors", .name = "sensor-tessar", .caption = "Tessar sensor settings", .run = tessarSensor},
    {.area = "Other settings", .name = "other", .caption = "Other settings, reboot and shutdown", .run = other},
    {.area = "Other settings", .name = "other-bexa", .caption = "Bexa: mileage sync", .run = bexaOther},
    {.area = "Other settings", .name = "other-zh", .caption = "Other settings (Chinese)", .language = "zh-Hans",
     .run = other},
});

}  // namespace zv::gallery::vehicle_pages_scene
