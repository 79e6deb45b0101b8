// The screen gallery: walks the app through every scene of gallery/scenes and
// writes one PNG per screen state and an index.html that shows them side by
// side. Runs headless on the virtual clock, with the stand-in server on
// loopback and the simulated vehicles.
//
//   zelvane-gallery DIR [--only NAME] [--language zh-Hans]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "gallery/GalleryScene.h"
#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/FreshProcess.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/host/DesktopHost.h"
#include "platform/uikit/UIApplication.h"
#include "sim/server/ApiServer.h"
#include "sim/vehicle/DefaultVehicles.h"

namespace {

// Escapes text for the page in one pass over the input, so the ampersand of an entity already
// written is never escaped a second time. The single quote passes through unchanged, so attributes
// filled with this text must stay in double quotes, as writeIndex has them.
std::string html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// One scene with the pictures it took. The scene is held by pointer, not copied, so the scene list
// has to outlive the results until writeIndex has read area and caption from it.
struct Result {
  const zv::gallery::Scene* scene;
  std::vector<zv::gallery::Stage::Shot> shots;
};

void writeIndex(const std::filesystem::path& folder, const std::vector<Result>& results, const std::string& language) {
  std::ofstream out(folder / "index.html");
  out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Zelvane screen gallery</title>\n"
         "<style>body{font-family:sans-serif;background:#f6f6f6;color:#222;margin:24px}"
         "h1{color:#007897}h2{border-bottom:1px solid #e9e9e9;padding-bottom:4px;margin-top:32px}"
         "h3{font-weight:normal;color:#555;margin:16px 0 8px}.row{display:flex;flex-wrap:wrap;gap:16px}"
         "figure{margin:0;width:250px}figure img{width:250px;border:1px solid #ccc;background:#000}"
         "figcaption{font-size:13px;margin-top:4px}code{color:#888;font-size:11px}</style></head><body>\n"
      << "<h1>Zelvane screen gallery</h1>\n<p>Every screen state built so far, drawn at 750 x 1334 pixels"
      << (language.empty() ? "" : " in " + html(language)) << ".</p>\n";
  // The map gathers the scenes of an area but sorts by name, so order keeps the areas as they
  // first appear. Scenes of Community, Account and Community again give two headings, Community
  // then Account, with both Community scenes under the first.
  std::map<std::string, std::vector<const Result*>> byArea;
  std::vector<std::string> order;
  // Must iterate by reference: the address of each element goes into byArea and is read again in
  // the loop below.
  for (const auto& r : results) {
    if (!byArea.count(r.scene->area)) order.push_back(r.scene->area);
    byArea[r.scene->area].push_back(&r);
  }
  for (const auto& area : order) {
    out << "<h2>" << html(area) << "</h2>\n";
    for (const Result* r : byArea[area]) {
      out << "<h3>" << html(r->scene->caption) << "</h3>\n<div class=\"row\">\n";
      for (const auto& shot : r->shots) {
        out << "<figure><a href=\"" << html(shot.file) << "\"><img src=\"" << html(shot.file) << "\" alt=\""
            << html(shot.caption) << "\"></a><figcaption>" << html(shot.caption) << "<br><code>" << html(shot.file)
            << "</code></figcaption></figure>\n";
      }
      out << "</div>\n";
    }
  }
  out << "</body></html>\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string folderArg, only, language;
  // An option given last without its value fails the i + 1 test, begins with a dash and so ends in
  // the usage text with code 2. A second folder ends there too.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (a == "--language" && i + 1 < argc) {
      language = argv[++i];
    } else if (!a.empty() && a[0] != '-' && folderArg.empty()) {
      folderArg = a;
    } else {
      std::fprintf(stderr, "usage: zelvane-gallery DIR [--only NAME] [--language zh-Hans]\n");
      return 2;
    }
  }
  if (folderArg.empty()) {
    std::fprintf(stderr, "usage: zelvane-gallery DIR [--only NAME] [--language zh-Hans]\n");
    return 2;
  }
  // The environment is settled before the application starts, because Qt picks its platform plugin
  // at that point. The final 0 keeps a platform the caller has chosen, while the time zone is
  // forced so that the pictures do not vary with the host.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TZ", "UTC", 1);
  if (language.empty()) setenv("LANG", "en_US.UTF-8", 1);
  // LC_ALL and LANGUAGE take precedence over LANG, so a value inherited from the shell would
  // defeat the line above.
  unsetenv("LANGUAGE");
  unsetenv("LC_ALL");
  unsetenv("ZV_SCREEN");

  const std::filesystem::path folder = std::filesystem::absolute(folderArg);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path data = folder / ".data";

  zv::startGuiApplication(argc, argv);
  Clock::useVirtualTime();
  zv::sim::ApiServer server;
  if (!server.start()) {
    std::fprintf(stderr, "gallery: the stand-in server did not start\n");
    return 1;
  }

  std::vector<Result> results;
  int failures = 0;
  for (const auto& scene : zv::gallery::scenes()) {
    if (!only.empty() && scene.name != only) continue;
    // A fresh process, as every test case gets.
    zv::startAsFreshProcess();
    // The error code overload reports instead of throwing, so a folder that is not there yet does
    // not stop the run. What an earlier run left under this scene name is gone before ZV_DATA_DIR
    // points to it.
    std::filesystem::remove_all(data / scene.name, error);
    std::filesystem::create_directories(data / scene.name, error);
    setenv("ZV_DATA_DIR", (data / scene.name).c_str(), 1);
    zv::setAPIBaseAddress(server.baseAddress());
    server.clearReceivedRequests();
    std::vector<std::shared_ptr<zv::sim::SimulatedVehicle>> vehicles;
    if (zv::SimulatedRadio::isSelected()) vehicles = zv::sim::installDefaultVehicles();
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The scene's own language wins over the command line: community-feeds-zh runs in zh-Hans
    // whatever --language says. This and the user id below are written before the delegate
    // launches.
    if (!language.empty() || !scene.language.empty())
      defaults->setObject(nlohmann::json{scene.language.empty() ? language : scene.language}, "AppleLanguages");
    if (!scene.loggedInUser.empty()) defaults->setObject(scene.loggedInUser, "zv_uid");

    auto app = std::make_shared<AppDelegate>();
    UIApplication::sharedApplication()->setDelegate(app);
    UIApplication::sharedApplication()->finishLaunching();
    zv::gallery::Stage stage(folder.string(), scene.name, app, &server);
    // A failing scene does not end the run. The pictures it took before the exception still reach
    // the index, and the next scene starts fresh. One that throws before its first picture adds
    // two to failures, which only matters as not zero.
    try {
      scene.run(stage);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "gallery: %s failed: %s\n", scene.name.c_str(), e.what());
      ++failures;
    }
    if (stage.shots().empty()) {
      std::fprintf(stderr, "gallery: %s took no picture\n", scene.name.c_str());
      ++failures;
    }
    std::printf("gallery: %s: %zu pictures\n", scene.name.c_str(), stage.shots().size());
    results.push_back({&scene, stage.shots()});
    UIApplication::sharedApplication()->setDelegate(nullptr);
    app.reset();
    vehicles.clear();
  }
  // The last scene gets no successor to clear it away, so the reset is repeated here before its
  // server stops and its data folder goes.
  zv::startAsFreshProcess();
  server.stop();
  std::filesystem::remove_all(data, error);
  writeIndex(folder, results, language);
  std::printf("gallery: %s\n", (folder / "index.html").c_str());
  // An --only name that matches no scene leaves results empty and so gives 1, although an index
  // without scenes has been written by then.
  return failures == 0 && !results.empty() ? 0 : 1;
}
