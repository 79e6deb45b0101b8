// What the app tells the rider over any screen: alerts, the HUD, notices and
// the share sheet.
#include "common/ZVHelper.h"
#include "gallery/GalleryScene.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVUIAlertView.h"

namespace zv::gallery::feedback_scene {

using zv::gallery::Stage;

// Calls the app's messages directly, without the events that normally cause them, and takes a shot
// of each. The scenes are lambdas inside the table that registers them. Each finishes the guide
// and sets no root screen of its own, then alternates a message with a short advance of the clock.
// Messages are closed or left time to go where the next one must appear alone.
const bool added = zv::gallery::addScenes({
    {.area = "Alerts and HUD",
     .name = "alerts",
     .caption = "Alerts over the login screen",
     .run =
         [](Stage& stage) {
           stage.finishGuide();
           // Both button handlers are empty, as the scene never taps a button and closes the alert
           // itself.
           auto alert = ZVUIAlertView::initWithTitle(NSLocalizedString("s_medal_remind_title"), "", NSLocalizedString("Cancel"),
                                                     NSLocalizedString("Sure"), {}, {});
           alert->show();
           stage.advance(0.5);
           stage.shot("two-buttons", "An alert with two buttons");
           alert->dismissAlertView();
           stage.advance(0.5);
           // No vehicle is connected in this scene; the call alone brings up the alert.
           ZVHelper::disconnectAlertShow();
           stage.advance(0.5);
           stage.shot("disconnected", "The vehicle's link dropped");
         }},
    {.area = "Alerts and HUD",
     .name = "hud",
     .caption = "The HUD: waiting, done, failed, a warning",
     .run =
         [](Stage& stage) {
           stage.finishGuide();
           ZVProgressHUD::show();
           stage.advance(0.3);
           stage.shot("loading", "Waiting");
           // There is no dismiss between the states: each call changes the HUD that is already up,
           // and only the last state is dismissed.
           ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("s_Succcess"));
           stage.advance(0.3);
           stage.shot("success", "Done");
           ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_network_error"));
           stage.advance(0.3);
           stage.shot("error", "Failed");
           ZVProgressHUD::showWarningWithStatus(NSLocalizedString("s_ble_disconnected"));
           stage.advance(0.3);
           stage.shot("warning", "A warning");
           ZVProgressHUD::dismiss();
         }},
    {.area = "Alerts and HUD",
     .name = "notices",
     .caption = "Points notice and the share sheet",
     .loggedInUser = "17",
     .run =
         [](Stage& stage) {
           stage.finishGuide();
           // The argument has the nested form of a reply, with the points, here 5, under
           // "integral" inside "data".
           ZVHelper::integralAlreadyChangedWithdata({{"data", {{"integral", 5}}}}, stage.window());
           stage.advance(0.4);
           stage.shot("points", "Points earned");
           // Gives the notice time to go before the next line captures the window; otherwise it
           // could end up in the shared picture.
           stage.advance(3);
           ZVHelper::sharedManager()->shareWithContent(stage.window()->screenImage());
           stage.advance(0.5);
           stage.shot("share-sheet", "Share sheet");
           ZVHelper::sharedManager()->cancleTapAction();
           stage.advance(0.5);
         }},
});

}  // namespace zv::gallery::feedback_scene
