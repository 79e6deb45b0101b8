// The full-screen photo browser over the app, with the stand-in server's
// pictures: one loading, loaded, paged on, zoomed and saved.
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "gallery/GalleryScene.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "sim/server/ApiServer.h"
#include "ui/KzPhoto.h"
#include "ui/KzPhotoBrowser.h"
#include "ui/KzPhotoLoadingView.h"
#include "ui/KzPhotoToolbar.h"
#include "ui/KzPhotoView.h"

namespace zv::gallery::photos_scene {

using zv::gallery::Stage;

// Pages are told apart by tag, the base plus the photo's index, and only those now on show are
// searched. The exception makes the lookup double as a check that the browser is on the expected
// page.
std::shared_ptr<KzPhotoView> page(const std::shared_ptr<KzPhotoBrowser>& browser, int index) {
  for (const auto& p : browser->visiblePhotoViews())
    if (p->tag() == KzPhotoBrowser::kPageTagBase + index) return p;
  throw std::runtime_error("page " + std::to_string(index) + " is not on show");
}

void photos(Stage& stage) {
  stage.finishGuide();
  auto& server = stage.server();
  const std::string files = server.baseAddress() + "files/";
  // The first picture comes in two halves, so that it can be caught half-way.
  std::ifstream in(server.fixturesDirectory() + "/files/ride_mountains.png", std::ios::binary);
  // A file that cannot be opened reads as an empty string without an exception, hence the check
  // that follows.
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) throw std::runtime_error("no picture in the fixtures");
  // Has to be in place before the browser is shown, since showing it is what starts the loading.
  server.scriptNextReply("/files/ride_mountains.png", zv::sim::ScriptedReply::halves(bytes, "image/png"));

  std::vector<std::shared_ptr<KzPhoto>> list;
  for (const char* name : {"ride_mountains.png", "ride_road.png", "ride_lake.png"}) {
    auto photo = std::make_shared<KzPhoto>();
    photo->setUrl(files + name);
    list.push_back(photo);
  }
  auto browser = KzPhotoBrowser::init();
  browser->setPhotos(list);
  browser->setCurrentPhotoIndex(0);
  browser->setShowSaveBtn(1);
  browser->show();
  stage.advance(KzPhotoBrowser::kFadeDuration);
  auto first = page(browser, 0);
  // The neighbour's picture may be asked first; the halves go to the first one's.
  if (!stage.waitFor([&] { return server.lastRequest("/files/ride_mountains.png").has_value(); }, 30))
    throw std::runtime_error("no request");
  server.sendNextHalves();
  // Compares with 0.49 because a half rounded down can fall just short of 0.5: 50000 of 100001
  // bytes is 0.499995.
  stage.waitFor([&] { return first->loadingView()->progress() >= 0.49f; }, 30);
  stage.advance(0.1);
  stage.shot("loading", "Half of the picture has come");
  server.sendNextHalves();
  // Waits for the second picture as well, so that paging on below lands on a loaded one.
  if (!stage.waitFor([&] { return list[0]->image() != nullptr && list[1]->image() != nullptr; }, 30))
    throw std::runtime_error("the pictures did not load");
  stage.advance(0.5);
  stage.shot("loaded", "Loaded: the position and the save button");

  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  // The finger travels 0.7 of the width to the left, on a screen 375 wide from 300 to 37.5, which
  // turns one page.
  stage.drag({screen.width * 0.8, screen.height / 2}, {screen.width * 0.1, screen.height / 2}, 0.2);
  stage.advance(1);
  // Called for its exception: the scene stops here if the drag did not bring up the second page.
  page(browser, 1);
  // Its neighbour loads ahead of its page.
  stage.waitFor([&] { return list[2]->image() != nullptr; }, 30);
  stage.shot("paged", "Paged on to the second picture");

  // Two short touches on the same spot, each held for 0.05 with 0.1 between them, close enough to
  // count as one double tap. The pause after the loop lets the zoom finish.
  for (int i = 0; i < 2; ++i) {
    stage.window()->sendTouch(0, UITouchPhase::Began, {screen.width / 2, screen.height / 2});
    stage.advance(0.05);
    stage.window()->sendTouch(0, UITouchPhase::Ended, {screen.width / 2, screen.height / 2});
    stage.advance(0.1);
  }
  stage.advance(0.6);
  stage.shot("zoomed", "Zoomed in by a double tap");

  stage.tap(browser->toolbar()->saveImageBtn());
  // The flag is read from the second photo, the one on show since the drag.
  stage.waitFor([&] { return list[1]->save(); }, 30);
  stage.advance(0.3);
  stage.shot("saved", "Saved to the phone's photos");
  stage.advance(2);

  // The single tap waits out a possible second tap before the browser fades.
  stage.tap({screen.width / 2, screen.height / 3});
  stage.advance(UITapGestureRecognizer::kMaximumTapInterval + KzPhotoBrowser::kFadeDuration + 0.2);
  // The scene ends on a check instead of a shot, as a closed browser leaves nothing of its own to
  // show.
  if (browser->isShown()) throw std::runtime_error("a single tap left the browser open");
}

const bool added = zv::gallery::addScenes({
    {.area = "Photo browser", .name = "photos", .caption = "Pictures of a post, full screen", .run = photos},
});

}  // namespace zv::gallery::photos_scene
