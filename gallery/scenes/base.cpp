// Base screens: the top-level screens' bar, a pushed screen's back button, the
// push and the swipe back of the navigation controller (the login screen's bar
// is in signin.cpp).
#include "gallery/GalleryScene.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace zv::gallery::base_scene {

using zv::gallery::Stage;

// Finds the view of a bar item on the screen that is on top at the time of the call, so call it
// before the tap that changes screens. Gives null when there is no screen or no item on that side.
std::shared_ptr<UIView> barButton(Stage& stage, bool right) {
  auto screen = stage.topScreen();
  if (!screen) return nullptr;
  auto item = right ? screen->navigationItem()->rightBarButtonItem() : screen->navigationItem()->leftBarButtonItem();
  return item ? item->viewForBar() : nullptr;
}

// The user id given here is stored by main before the app launches.
const bool added = zv::gallery::addScenes({
    {.area = "Base screens",
     .name = "search",
     .caption = "A top-level screen of a logged-in rider (vehicle search)",
     .loggedInUser = "17",
     .run =
         [](Stage& stage) {
           stage.signIn();
           stage.finishGuide();
           stage.shot("search", "Vehicle search screen");
         }},
    {.area = "Base screens",
     .name = "more",
     .caption = "More pushes the settings menu, a second-level screen with the back chevron",
     .loggedInUser = "17",
     .run =
         [](Stage& stage) {
           stage.signIn();
           stage.finishGuide();
           stage.tap(barButton(stage, true));
           // Stops 0.15 seconds into the push to catch the slide half done. The further 0.5
           // seconds below let it finish.
           stage.advance(0.15);
           stage.shot("pushing", "Sliding in");
           stage.advance(0.5);
           stage.shot("pushed", "Settings menu (its rows come later)");
           // Starts 10 points from the left edge, where the back swipe begins, and moves 180
           // points to the right. The final false leaves the finger down, so the transition stays
           // part-way for the picture.
           stage.drag({10, 300}, {190, 300}, 0.3, false);
           stage.shot("swiping-back", "Swipe back half-way: the screen below under its dark mask");
           stage.advance(0.01);
           // Lifts the finger the drag left down, at the point where it stopped. Without it the
           // swipe would never complete and the screen below could not settle.
           stage.window()->sendTouch(0, UITouchPhase::Ended, {190, 300});
           stage.advance(0.6);
           stage.shot("swiped-back", "Back on the search screen");
         }},
    {.area = "Base screens",
     .name = "user-centre",
     .caption = "The user button opens the user centre",
     .loggedInUser = "17",
     .run =
         [](Stage& stage) {
           stage.signIn();
           stage.finishGuide();
           stage.tap(barButton(stage, false));
           stage.advance(0.6);
           stage.shot("user-centre", "User centre (its contents come later)");
         }},
});

}  // namespace zv::gallery::base_scene
