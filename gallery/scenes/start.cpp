// Start-up: the first-start guide and its ends.
#include "app/AppDelegate.h"
#include "app/KDTGuideVC.h"
#include "gallery/GalleryScene.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIWindow.h"

namespace zv::gallery::start_scene {

using zv::gallery::Stage;

// Null when the root is not the guide, as after its end, and also when the guide has no pages
// view. Callers have to check before they use it.
std::shared_ptr<IntroPagesView> intro(Stage& stage) {
  auto guide = std::dynamic_pointer_cast<KDTGuideVC>(stage.window()->rootViewController());
  return guide ? guide->introView() : nullptr;
}

void guideWalk(Stage& stage) {
  // The walk starts at launch without finishGuide, since the guide is its subject. This wait stops
  // partway through the fade.
  stage.advance(0.15);
  stage.shot("fading-in", "The guide fading in at launch");
  stage.advance(0.5);
  stage.shot("page-1", "Page 1");
  // The last argument leaves the finger down after 170 points to the left, so the shot shows the
  // pages between two stops. The Ended touch below lifts it at the same point; until then the
  // swipe is not complete.
  stage.drag({300, 330}, {130, 330}, 0.2, false);
  stage.shot("following-the-finger", "Page 1 to 2, following the finger");
  stage.advance(0.01);
  stage.window()->sendTouch(0, UITouchPhase::Ended, {130, 330});
  stage.advance(0.5);
  stage.shot("page-2", "Page 2, after a swipe");
  stage.tap(CGPointMake(187, 330));
  stage.advance(0.5);
  stage.shot("page-3", "Page 3, after a tap");
  // The same tap as on page 2, but page 3 is the last, so it ends the guide. The short advance
  // catches the fade before the login screen is reached.
  stage.tap(CGPointMake(187, 330));
  stage.advance(0.15);
  stage.shot("fading-out", "A tap on the last page: the guide fading out");
  stage.advance(1);
  stage.shot("first-screen", "The first screen after the guide: login");
}

const bool added = zv::gallery::addScenes({
    {.area = "Start-up",
     .name = "guide",
     .caption = "The first-start guide: pages by swipe and by tap, then the first screen",
     .run = guideWalk},
    {.area = "Start-up",
     .name = "guide-zh",
     .caption = "The guide in Chinese",
     .language = "zh-Hans",
     .run =
         [](Stage& stage) {
           stage.advance(0.5);
           stage.shot("page-1", "Page 1, Skip in Chinese");
         }},
    {.area = "Start-up",
     .name = "guide-skip",
     .caption = "Skip ends the guide from the first page; a stored user goes to the search screen",
     .loggedInUser = "17",
     .run =
         [](Stage& stage) {
           // Signs in before Skip is tapped, because the end of the guide leads a stored user to
           // the search screen and others to login.
           stage.signIn();
           stage.advance(0.5);
           if (auto pages = intro(stage)) stage.tap(pages->skipButton());
           stage.advance(0.15);
           stage.shot("skipping", "Skip: the guide fading out");
           stage.advance(1);
           stage.shot("search-screen", "The vehicle search screen of a logged-in rider");
         }},
});

}  // namespace zv::gallery::start_scene
