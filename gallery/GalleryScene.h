#pragma once

// The screen gallery's scenes. A scene walks the app (launched afresh, on the
// virtual clock, beside the stand-in server and the simulated vehicles) to one
// or more states of its screens and takes a picture of each. Scenes live in
// gallery/scenes, one small file per screen area, and register themselves.
// The scenes are compiled eight to a translation unit, so each file keeps its
// names in a namespace of its own, named after the file:
//
//   namespace zv::gallery::login_scene {
//   const bool added = zv::gallery::addScenes({
//       {.area = "Base screens", .name = "login", .caption = "The login screen",
//        .run = [](zv::gallery::Stage& stage) {
//          stage.finishGuide();
//          stage.shot("login", "Top-level screen: user and More buttons");
//        }},
//   });
//   }  // namespace zv::gallery::login_scene
//
// See gallery/README.md.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/quartz/CGGeometry.h"
#include "platform/foundation/NSDate.h"

class AppDelegate;
class UIView;
class UIWindow;
class UIViewController;
namespace zv::sim {
class ApiServer;
class SimulatedVehicle;
class SimulatedRider;
}

namespace zv::gallery {

class Stage {
 public:
  // The app, launched when the scene begins: the first-start guide is coming on.
  std::shared_ptr<AppDelegate> app() const;
  std::shared_ptr<UIWindow> window() const;
  // The screen on top of the window's navigation stack (null during the guide).
  std::shared_ptr<UIViewController> topScreen() const;
  zv::sim::ApiServer& server() const;

  // Moves the virtual clock on, running what falls due (animations, timers,
  // replies of the stand-in server that have arrived).
  void advance(NSTimeInterval seconds);
  // Waits (real time, at most timeout) until the condition holds, running the
  // main queue meanwhile without moving the clock: for replies of the server.
  bool waitFor(const std::function<bool()>& condition, double timeout = 5);
  // A finger on the screen, through the window's hit-testing (points).
  void tap(CGPoint point);
  // The middle of a view, in the window's points.
  CGPoint middleOf(const std::shared_ptr<UIView>& view) const;
  void tap(const std::shared_ptr<UIView>& view) { tap(middleOf(view)); }
  // A drag in steps over the duration; lift = false leaves the finger down.
  void drag(CGPoint from, CGPoint to, NSTimeInterval duration = 0.2, bool lift = true);
  // Ends the guide with Skip and lets the first screen come on.
  void finishGuide();
  // Logs the stand-in server's sample rider in, as the login screen would:
  // "zv_uid" is stored and the session's requests are answered. With
  // `upgradeAskedToday` the once-a-day upgrade question (and the version
  // report that goes with it) counts as done today, so no alert covers the
  // screen.
  void signIn(bool upgradeAskedToday = true);
  // Makes the screen the root of a fresh navigation stack, as the app's
  // first screens are installed; then pushes one over it.
  void setRoot(const std::shared_ptr<UIViewController>& screen);
  void push(const std::shared_ptr<UIViewController>& screen);

  // A new simulated vehicle of the line (0-4) nearby, found and connected as
  // the search screen does it, with a rider beside it.
  struct Vehicle {
    std::shared_ptr<zv::sim::SimulatedVehicle> vehicle;
    std::shared_ptr<zv::sim::SimulatedRider> rider;
  };
  Vehicle connectVehicle(int line);

  // Writes a picture of what the screen shows now. state names the file
  // (letters, digits, dashes), caption says what it shows.
  void shot(const std::string& state, const std::string& caption);

  struct Shot {
    std::string state, caption, file;
  };
  const std::vector<Shot>& shots() const { return shots_; }

  // Used by the gallery's runner.
  Stage(std::string folder, std::string prefix, std::shared_ptr<AppDelegate> app, zv::sim::ApiServer* server);

 private:
  std::string folder_, prefix_;
  std::shared_ptr<AppDelegate> app_;
  zv::sim::ApiServer* server_;
  std::vector<Shot> shots_;
};

struct Scene {
  std::string area;     // the screen area, a heading of the index page
  std::string name;     // the scene's name (letters, digits, dashes)
  std::string caption;  // what it walks through
  // Set before the app launches: a logged-in user ("zv_uid"), the phone's language.
  std::string loggedInUser = {};
  std::string language = {};
  std::function<void(Stage&)> run = {};
};

std::vector<Scene>& scenes();
// Adds scenes to the gallery (call at static initialisation); answers true.
bool addScenes(std::vector<Scene> more);

}  // namespace zv::gallery

