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
#include "ui/YxActionView.h"
#include "ui/YxSheetMenu.h"
#include "platform/uikit/UINavigationBar.h"
#include "sim/vehicle/SimulatedRider.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "ui/ZVColorPickerView.h"
#include "vehicle/screens/ZVLightColorVC.h"
#include "vehicle/screens/ZVLightStyleVC.h"
#include "vehicle/screens/ZVLightVC.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVMoreVC.h"
#include "vehicle/screens/ZVSoundandAlarmVC.h"
#include "vehicle/screens/ZVTessarHandleCalibrateVC.h"
#include "vehicle/screens/ZVTessarHandleSettingsVC.h"

namespace zv::gallery::settings_scene {

using zv::gallery::Stage;

// Casts the top screen to the page the walk expects and throws on a null result, so a tap that
// opened something else ends the scene there and not in a picture of the wrong page. Callers may
// use the result without a check. Where the result is dropped, as in lights, the call serves only
// as that check.
template <class Screen>
std::shared_ptr<Screen> top(Stage& stage) {
  auto screen = std::dynamic_pointer_cast<Screen>(stage.topScreen());
  if (!screen) throw std::runtime_error("the expected screen is not on top");
  return screen;
}

// The dashboard of a line with its More button tapped.
std::shared_ptr<ZVMoreVC> menu(Stage& stage, int line) {
  // The guide has to end before the root is replaced, and the vehicle is connected with the
  // dashboard already in place. The connected vehicle's handle is dropped here, so a scene that
  // also moves the rider has to do these steps itself, as miles does.
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  stage.connectVehicle(line);
  stage.tap(stage.topScreen()->navigationItem()->rightBarButtonItem()->viewForBar());
  stage.advance(0.6);
  return top<ZVMoreVC>(stage);
}

// Takes the section first, the reverse of indexPathForRow. The scroll is not animated and is
// followed by a short advance because a UIKit table returns a cell only for a row that is on
// screen. The closing 0.6 s give the page or sheet that the row opens time to arrive, so callers
// can look it up at once.
void tapRow(Stage& stage, const std::shared_ptr<UITableView>& table, int64_t section, int64_t row) {
  const auto path = NSIndexPath::indexPathForRow(row, section);
  table->scrollToRowAtIndexPath(path, UITableViewScrollPosition::Middle, false);
  stage.advance(0.05);
  stage.tap(table->cellForRowAtIndexPath(path));
  stage.advance(0.6);
}

void menus(Stage& stage) {
  auto more = menu(stage, 3);
  stage.shot("menu-tessar", "The Tessar's menu: lights, speed, sound, sensors, handle, remote, other; information; help");
  more->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 3), UITableViewScrollPosition::Bottom,
                                            false);
  stage.advance(0.3);
  stage.shot("menu-tessar-end", "Scrolled to the end: help and the unit row");
  tapRow(stage, more->tableView(), 3, 0);
  stage.shot("unit-sheet", "The unit sheet with the stored choice ticked");
}

// Miles chosen in the menu, then a ride: every speed and distance in miles.
void miles(Stage& stage) {
  stage.finishGuide();
  // The dashboard is kept in a variable because the walk comes back to it after the menu and taps
  // its button during the ride.
  auto dashboard = std::make_shared<ZVMainVC>();
  stage.setRoot(dashboard);
  auto v = stage.connectVehicle(2);
  stage.tap(dashboard->navigationItem()->rightBarButtonItem()->viewForBar());
  stage.advance(0.6);
  auto more = top<ZVMoreVC>(stage);
  tapRow(stage, more->tableView(), 3, 0);
  const auto& sheets = YxActionView::sharedActionView()->menus();
  // The last sheet in the list is taken as the one just opened. An empty list and a menu of
  // another type both end as null, so the one check below covers both.
  auto sheet = sheets.empty() ? nullptr : std::dynamic_pointer_cast<YxSheetMenu>(sheets.back());
  if (!sheet) throw std::runtime_error("no unit sheet");
  stage.tap(sheet->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
  stage.advance(0.6);
  // Leaves the menu first, since the ride is shown on the dashboard.
  stage.tap(more->navigationItem()->leftBarButtonItem()->viewForBar());
  stage.advance(0.6);
  // Speeds are in metres an hour: 18000 is 18 km/h, and 18 / 1.609 gives the 11.2 mph of the
  // caption. At that speed, 5 m/s, the 8 s below cover at most 40 m.
  v.vehicle->setCruiseSpeed(18000);
  v.rider->standOn();
  v.rider->ride(18000);
  stage.advance(8);
  stage.shot("riding", "Miles chosen in the menu: riding at 18 km/h shows 11.2 mph");
  stage.tap(dashboard->btnUp());
  stage.advance(1.5);
  stage.shot("table", "The value table up: the speed and every distance in miles");
}

void menuKeld(Stage& stage) {
  menu(stage, 0);
  stage.shot("menu-keld", "The Keld's menu: with the riding page, without handle and tutorial");
}

void colour(Stage& stage) {
  auto more = menu(stage, 1);
  tapRow(stage, more->tableView(), 0, 0);
  auto screen = top<ZVLightColorVC>(stage);
  stage.advance(0.6);
  stage.shot("ring", "The colour ring at the vehicle's colour, the cyan preset ticked");
  auto picker = screen->picker();
  const CGRect ring = picker->donutFrameForRect(picker->bounds());
  // Radius of the middle of the coloured band: half the outer width less half the band's
  // thickness. A ring 200 wide with a band of 40 gives 100 - 20 = 80, so the tap lands on the
  // colour and not on an edge.
  const double r = ring.size.width / 2 - picker->donutThickness() / 2;
  // Subtracting r from the centre's y gives the topmost point of the band, as y grows downwards.
  // The null target view makes UIKit convert to window coordinates.
  stage.tap(picker->convertPointToView(CGPointMake(CGRectGetMidX(ring), CGRectGetMidY(ring) - r), nullptr));
  stage.advance(0.6);
  stage.shot("ring-picked", "A hue picked on the ring (violet): no preset ticked");
  stage.tap(screen->presetButton(1));
  stage.advance(0.6);
  // Slides the settings table up. The later taps on setTable need it in place, hence the wait
  // before the next shot.
  stage.tap(screen->setBtn());
  stage.advance(0.8);
  stage.shot("ring-table", "Orange preset; the light settings slid up");
  tapRow(stage, screen->setTable(), 0, 1);
  stage.advance(0.3);
  stage.shot("styles", "The light styles, the current one ticked");
  // The tap after this one goes to the colour page's own table again, so the walk counts on a
  // chosen style leading back from the style page.
  tapRow(stage, top<ZVLightStyleVC>(stage)->tableView(), 0, 1);
  stage.advance(0.6);
  tapRow(stage, screen->setTable(), 0, 2);
  stage.shot("modes", "The light mode sheet");
}

void lights(Stage& stage) {
  auto more = menu(stage, 2);
  tapRow(stage, more->tableView(), 0, 0);
  // Only checks that the row led to the lights page; the screen itself is not needed.
  top<ZVLightVC>(stage);
  stage.advance(0.6);
  stage.shot("lights", "Bexa: forward, handle and splash-guard lights");
}

void sound(Stage& stage) {
  auto more = menu(stage, 2);
  tapRow(stage, more->tableView(), 0, 2);
  auto screen = top<ZVSoundandAlarmVC>(stage);
  stage.advance(0.6);
  stage.shot("sound", "Sound code, volumes, sound mode and the alarm as the vehicle holds them");
  tapRow(stage, screen->tableView(), 0, 0);
  stage.advance(0.3);
  stage.shot("sound-code", "The value form for a new seven-digit sound code");
}

void handle(Stage& stage) {
  stage.finishGuide();
  stage.setRoot(std::make_shared<ZVMainVC>());
  stage.connectVehicle(3);
  // Pushes the page directly and not through the menu, so the scene does not depend on where the
  // handle row stands there.
  stage.push(std::make_shared<ZVTessarHandleSettingsVC>());
  stage.advance(0.6);
  auto settings = top<ZVTessarHandleSettingsVC>(stage);
  stage.shot("handle", "Handle settings: calibration and carry mode, the modes explained");
  stage.tap(settings->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
  stage.advance(0.4);
  stage.shot("handle-ask", "Calibration asks before it locks the vehicle");
  // Button 1 goes ahead with the calibration. The 1.2 s after it cover the change to the
  // calibration page, which top then requires.
  settings->alertView()->tapButtonAtIndex(1);
  stage.advance(1.2);
  auto calibration = top<ZVTessarHandleCalibrateVC>(stage);
  stage.advance(0.3);
  stage.shot("calibrate-measuring", "Step 1: the vehicle measures the handle upright");
  // With the 0.3 s before the shot this leaves the first measurement 1.8 s on the page before the
  // button is tapped. Shortening it risks a tap while step 1 is still measuring.
  stage.advance(1.5);
  stage.tap(calibration->btnSure());
  stage.advance(2.0);
  stage.shot("calibrate-step2", "Step 2 measured: Finish saves the calibration");
  // The same button as in step 1: there it led on to step 2, here it finishes and returns to the
  // handle page.
  stage.tap(calibration->btnSure());
  stage.advance(0.6);
  stage.shot("calibrate-done", "Back on the handle page, calibrated");
  stage.advance(3);
}

// Initialising this constant is what registers the scenes, during static initialisation; the walks
// are not called by name anywhere in this file. Designated initialisers must follow the order of
// the struct's fields, and a field left out, such as the language, keeps its default.
const bool added = zv::gallery::addScenes({
    {.area = "Vehicle settings", .name = "menu", .caption = "The settings menu of the Tessar and its unit sheet", .run = menus},
    {.area = "Vehicle settings", .name = "miles", .caption = "Miles chosen in the menu, then a ride", .run = miles},
    {.area = "Vehicle settings", .name = "menu-keld", .caption = "The settings menu of the Keld", .run = menuKeld},
    {.area = "Vehicle settings", .name = "colour", .caption = "The colour light: ring, presets, settings, styles, modes", .run = colour},
    {.area = "Vehicle settings", .name = "lights", .caption = "The three lights of the Bexa", .run = lights},
    {.area = "Vehicle settings", .name = "sound", .caption = "Sound and alarm, and the sound code form", .run = sound},
    {.area = "Vehicle settings", .name = "handle", .caption = "Tessar handle settings and calibration", .run = handle},
});

}  // namespace zv::gallery::settings_scene
