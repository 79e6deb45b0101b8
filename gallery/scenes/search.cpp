// The vehicle search screen of a logged-in rider: the radar, the list, the
// connection with its pairing code, and what goes wrong.
#include <stdexcept>

#include "gallery/GalleryScene.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "sim/server/ApiServer.h"
#include "sim/server/ServerState.h"
#include "sim/server/store/Database.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/ZVBLEDevice.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"

namespace zv::gallery::search_scene {

using zv::gallery::Stage;

// Signed in, the upgrade question asked today: the search screen, untouched.
std::shared_ptr<ZVSearchDeviceVC> arrive(Stage& stage, bool askedToday = true) {
  stage.signIn(askedToday);
  stage.finishGuide();
  // The cast is also a check: if signing in leads to another screen, the scene stops here and
  // takes no shots of the wrong one.
  auto screen = std::dynamic_pointer_cast<ZVSearchDeviceVC>(stage.topScreen());
  if (!screen) throw std::runtime_error("no search screen");
  return screen;
}

// Returns the first match. The cast passes over peripherals that are not simulated vehicles, and a
// line without a vehicle throws, so callers can use the result without a null check.
std::shared_ptr<zv::sim::SimulatedVehicle> vehicleOfLine(int line) {
  for (const auto& p : zv::SimulatedRadio::shared().peripherals()) {
    auto v = std::dynamic_pointer_cast<zv::sim::SimulatedVehicle>(p);
    if (v && v->config().line == line) return v;
  }
  throw std::runtime_error("no vehicle of line " + std::to_string(line));
}

void tapRowOf(Stage& stage, const std::shared_ptr<ZVSearchDeviceVC>& screen,
              const std::shared_ptr<zv::sim::SimulatedVehicle>& vehicle) {
  const auto& list = *screen->peripheralArray();
  for (size_t row = 0; row < list.size(); ++row) {
    // The list holds the app's own device objects, not the simulated vehicles, so the two are
    // matched by identifier. The position in the array is also the row in the table, which is why
    // the row is looked up anew for each tap: the list is sorted by signal.
    if (list[row]->identifier() != vehicle->identifier()) continue;
    stage.tap(screen->ZVSearchTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(static_cast<int64_t>(row), 0)));
    return;
  }
  throw std::runtime_error("the vehicle is not listed");
}

void typeCode(Stage& stage, const std::string& code) {
  // The keys go to the window, not to a field, so the prompt must already be open and have the
  // focus.
  for (char c : code) stage.window()->sendKeyPress(UIKeyPress{c, std::string(1, c)});
}

void tapAlert(Stage& stage, int64_t button) {
  auto alerts = UIAlertView::visibleAlerts();
  if (alerts.empty()) throw std::runtime_error("no alert");
  // Takes the last alert in the list when several are up. The short advance afterwards lets the
  // tap take effect before the next step.
  alerts.back()->tapButtonAtIndex(button);
  stage.advance(0.3);
}

void searchAndPair(Stage& stage) {
  auto screen = arrive(stage);
  stage.advance(2.0);
  stage.shot("start", "Start: the radar turning, the rider's vehicles around it");
  stage.tap(screen->ZVBtnSearch());
  stage.advance(0.5);
  stage.shot("search-started", "Search: the title and status rise, the radar shrinks to the middle");
  stage.advance(1.8);
  stage.shot("searching", "Searching: vehicles found join the list below the radar");
  // Together with the 0.5 and 1.8 above this makes 11.3 since the search began, enough for the
  // scan to end. The other scenes that need the finished list allow 11.
  stage.advance(9);
  stage.shot("list", "The scan over: the vehicles found, strongest signal first");
  auto bexa = vehicleOfLine(2);
  tapRowOf(stage, screen, bexa);
  // Kept very short to catch the connecting state; the 2 that follow take the scene on to the
  // pairing prompt.
  stage.advance(0.1);
  stage.shot("connecting", "A row tapped: connecting");
  stage.advance(2);
  stage.shot("pairing-prompt", "Bexa and Tessar ask for the vehicle's pairing code");
  // This must differ from the vehicle's own code, or the wrong-code shot would show a successful
  // pairing.
  typeCode(stage, "000000");
  stage.shot("pairing-typed", "The code typed on the number pad");
  tapAlert(stage, 1);
  stage.advance(1);
  stage.shot("wrong-code", "A wrong code: the vehicle is disconnected");
  tapAlert(stage, 0);
  // The wrong code ended the connection, so the row has to be tapped again to get a new prompt.
  // This time the code is read from the vehicle itself, so the scene holds for whatever code it is
  // set up with.
  tapRowOf(stage, screen, bexa);
  stage.advance(2);
  typeCode(stage, bexa->pairingCode());
  tapAlert(stage, 1);
  stage.advance(1);
  stage.shot("dashboard", "The right code: kept for next time, and on to the dashboard");
}

void pausedAndNothingFound(Stage& stage) {
  auto screen = arrive(stage);
  stage.tap(screen->ZVBtnSearch());
  stage.advance(3);
  // A fixed point on the screen, not a view, so a change to the radar's place or size has to be
  // followed here. It comes 3 into the scan, while vehicles are still being found.
  stage.tap(CGPointMake(187, 333));  // the inner ring
  stage.advance(1.6);
  stage.shot("paused", "A tap on the radar stops waiting for the scan: the vehicles found so far");
  // Every vehicle rides off.
  zv::SimulatedRadio::shared().removeAllPeripherals();
  // Time passes between the vehicles leaving and the new search, which then finds an empty radio
  // and ends in the alert.
  stage.advance(2);
  stage.tap(screen->ZVBtnSearch());
  stage.advance(10);
  stage.shot("nothing-found-alert", "Nothing found: the alert");
  tapAlert(stage, 0);
  stage.shot("nothing-found", "Nothing found: search again");
}

void notConnected(Stage& stage) {
  auto screen = arrive(stage);
  stage.tap(screen->ZVBtnSearch());
  stage.advance(11);
  auto keld = vehicleOfLine(0);
  // Silenced only after the scan: the vehicle has to be found and listed first, and then fail to
  // answer when its row is tapped.
  keld->setSilent(true);
  tapRowOf(stage, screen, keld);
  stage.advance(6);
  stage.shot("not-connected", "The vehicle never answered: not connected");
}

void news(Stage& stage) {
  // The scenes share one server: an earlier scene may have reported this
  // version for the rider already, and the server answers once a version.
  stage.server().withState([](zv::sim::ServerState& state) {
    state.database().run("DELETE FROM reported_versions WHERE uid = ?", std::string("10001"));
  });
  // Set before the screen arrives, so that the flag is there when the screen first decides about
  // the dot.
  NSUserDefaults::standardUserDefaults()->setBool(true, "kAppNewVersion");
  // Passing false leaves today's version report still to be made, which is what brings the answer;
  // the other scenes keep the default and stay free of this alert.
  auto screen = arrive(stage, false);
  if (!stage.waitFor([] { return !UIAlertView::visibleAlerts().empty(); }, 10)) throw std::runtime_error("no answer");
  stage.advance(0.3);
  stage.shot("upgrade-answer", "Once a day the server is told the app's version; its answer shows");
  tapAlert(stage, 0);
  stage.shot("new-version-dot", "A newer app: a dot on the user button");
}

void remembered(Stage& stage) {
  // Stored before signing in, because the search screen looks for the remembered vehicle by itself
  // once it shows.
  NSUserDefaults::standardUserDefaults()->setObject(vehicleOfLine(4)->identifier(), "zv_ble_identifier");
  arrive(stage);
  // Moves on in steps of 0.05 and stops as soon as the overlay appears, to catch the short
  // reconnecting state. After 100 steps, 5 in all, it gives up and the shot is taken anyway.
  for (int i = 0; i < 100 && !ProgressHUDOverlay::isVisible(); ++i) stage.advance(0.05);
  stage.shot("reconnecting", "The vehicle used last: searched for and connected a second after the screen shows");
  stage.advance(3);
  stage.shot("reconnected", "Connected without a tap: the dashboard");
}

void chinese(Stage& stage) {
  auto screen = arrive(stage);
  stage.advance(1);
  stage.shot("start", "Start in Chinese: the Chinese title mark");
  stage.tap(screen->ZVBtnSearch());
  stage.advance(11);
  stage.shot("list", "The list in Chinese");
}

// Registered during static initialization. Every scene here names a signed-in rider, as arrive
// expects the sign-in to end on the search screen.
const bool added = zv::gallery::addScenes({
    {.area = "Vehicle search",
     .name = "vehicle-search",
     .caption = "Search, the list, connecting and the pairing code",
     .loggedInUser = "10001",
     .run = searchAndPair},
    {.area = "Vehicle search",
     .name = "vehicle-search-nothing",
     .caption = "A tap on the radar, and nothing found",
     .loggedInUser = "10001",
     .run = pausedAndNothingFound},
    {.area = "Vehicle search",
     .name = "vehicle-search-failed",
     .caption = "A connection that fails",
     .loggedInUser = "10001",
     .run = notConnected},
    {.area = "Vehicle search",
     .name = "vehicle-search-news",
     .caption = "The daily upgrade answer and the new-version dot",
     .loggedInUser = "10001",
     .run = news},
    {.area = "Vehicle search",
     .name = "vehicle-search-remembered",
     .caption = "The vehicle used last, reconnected without a tap",
     .loggedInUser = "10001",
     .run = remembered},
    {.area = "Vehicle search",
     .name = "vehicle-search-zh",
     .caption = "The search screen in Chinese",
     .loggedInUser = "10001",
     .language = "zh-Hans",
     .run = chinese},
});

}  // namespace zv::gallery::search_scene
