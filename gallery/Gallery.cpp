/*
 * Drives the app for the screen gallery and saves pictures of it. Scenes collect in one shared
 * list; each is run with a Stage, which sends touches to the window, moves the virtual clock and
 * writes PNG files. The clock stands still unless advance is called, so most steps end with a
 * short advance to let their effects run, while waitFor waits in real time for replies. Steps a
 * scene cannot do without throw when they fail, but a picture that cannot be written is reported
 * and left out.
 */
#include "gallery/GalleryScene.h"

#include <cstdio>
#include <stdexcept>
#include <filesystem>

#include "account/ZVLoginModel.h"
#include "api/ZVHttpRequest.h"
#include "app/AppDelegate.h"
#include "app/KDTGuideVC.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "sim/vehicle/SimulatedRider.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/sim/vehicle/SearchAndConnect.h"

namespace zv::gallery {

std::vector<Scene>& scenes() {
  // Created on first use, so scenes that register during static initialisation find the list ready
  // whatever order their files are initialised in.
  static std::vector<Scene> all;
  return all;
}

bool addScenes(std::vector<Scene> more) {
  for (auto& s : more) scenes().push_back(std::move(s));
  return true;
}

Stage::Stage(std::string folder, std::string prefix, std::shared_ptr<AppDelegate> app, zv::sim::ApiServer* server)
    : folder_(std::move(folder)), prefix_(std::move(prefix)), app_(std::move(app)), server_(server) {}

std::shared_ptr<AppDelegate> Stage::app() const { return app_; }
std::shared_ptr<UIWindow> Stage::window() const { return app_->window(); }
zv::sim::ApiServer& Stage::server() const { return *server_; }

std::shared_ptr<UIViewController> Stage::topScreen() const {
  // The cast gives null while the root is something other than a navigation controller, such as
  // the guide.
  auto nav = std::dynamic_pointer_cast<UINavigationController>(window()->rootViewController());
  return nav ? nav->topViewController() : nullptr;
}

void Stage::advance(NSTimeInterval seconds) { Clock::advance(seconds); }

bool Stage::waitFor(const std::function<bool()>& condition, double timeout) {
  return NSRunLoop::mainRunLoop()->runUntil(condition, timeout);
}

void Stage::tap(CGPoint point) {
  window()->sendTouch(0, UITouchPhase::Began, point);
  // Gives the press a length on the virtual clock; without it both touches would fall at the same
  // instant.
  advance(0.05);
  window()->sendTouch(0, UITouchPhase::Ended, point);
  advance(0.01);
}

CGPoint Stage::middleOf(const std::shared_ptr<UIView>& view) const {
  if (!view) return {};
  const CGRect r = view->convertRectToView(view->bounds(), window());
  return {CGRectGetMidX(r), CGRectGetMidY(r)};
}

void Stage::drag(CGPoint from, CGPoint to, NSTimeInterval duration, bool lift) {
  constexpr int kSteps = 12;
  window()->sendTouch(0, UITouchPhase::Began, from);
  for (int i = 1; i <= kSteps; ++i) {
    advance(duration / kSteps);
    // The points lie evenly on the line, and the twelfth is exactly the end point. At the default
    // 0.2 seconds they come about 0.017 seconds apart.
    window()->sendTouch(0, UITouchPhase::Moved, {from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
  }
  if (!lift) return;
  advance(0.01);
  window()->sendTouch(0, UITouchPhase::Ended, to);
}

void Stage::finishGuide() {
  // Gives the guide half a second to come on before its Skip button is looked for; with another
  // root screen nothing is tapped.
  advance(0.5);
  if (auto guide = std::dynamic_pointer_cast<KDTGuideVC>(window()->rootViewController())) {
    if (auto intro = guide->introView()) tap(intro->skipButton());
  }
  advance(1);
}

void Stage::signIn(bool upgradeAskedToday) {
  // Two flags, so a refused login ends the wait at once instead of using up the 30 seconds, and
  // still throws.
  bool done = false, ok = false;
  ZVHttpRequest().loginWithUsername(
      "sample_rider", "ride-along-1", [&](const std::shared_ptr<ZVLoginModel>&) { done = ok = true; },
      [&](const NSError&) { done = true; });
  if (!waitFor([&] { return done; }, 30) || !ok) throw std::runtime_error("the sample rider could not log in");
  if (upgradeAskedToday) {
    NSUserDefaults::standardUserDefaults()->setObject(
        NSString::stringWithFormat("%f", NSDate().timeIntervalSinceReferenceDate()), "currentTime");
  }
}

void Stage::setRoot(const std::shared_ptr<UIViewController>& screen) {
  ZVHelper::setRootVC(screen);
  advance(0.1);
}

void Stage::push(const std::shared_ptr<UIViewController>& screen) {
  auto nav = std::dynamic_pointer_cast<UINavigationController>(window()->rootViewController());
  if (!nav) throw std::runtime_error("no navigation stack to push on");
  nav->pushViewController(screen, true);
  // Time for the animated push to run, so the next step meets the new screen.
  advance(0.6);
}

Stage::Vehicle Stage::connectVehicle(int line) {
  zv::sim::VehicleConfig config;
  config.line = line;
  config.number = 7;
  Vehicle v;
  v.vehicle = zv::sim::SimulatedVehicle::make(config);
  v.vehicle->install();
  v.rider = zv::sim::SimulatedRider::attach(v.vehicle);
  if (!zv::test::connectListed(*v.vehicle)) throw std::runtime_error("the simulated vehicle did not connect");
  return v;
}

void Stage::shot(const std::string& state, const std::string& caption) {
  // Layout still pending is carried out first, or the picture could show old frames.
  window()->layoutAndDisplayIfNeeded();
  auto image = window()->screenImage();
  const std::string file = prefix_ + "-" + state + ".png";
  const auto png = image ? UIImagePNGRepresentation(image) : std::vector<uint8_t>();
  FILE* f = png.empty() ? nullptr : std::fopen((std::filesystem::path(folder_) / file).c_str(), "wb");
  // An empty picture, a file that will not open and a short write all end as not ok. The shot is
  // then not listed, so the list holds just the pictures whose bytes were all accepted.
  const bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  if (f) std::fclose(f);
  if (!ok) {
    std::fprintf(stderr, "gallery: could not write %s\n", file.c_str());
    return;
  }
  shots_.push_back({state, caption, file});
}

}  // namespace zv::gallery
