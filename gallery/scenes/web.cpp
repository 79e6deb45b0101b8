// The in-app web screens over the stand-in server's pages: loading, loaded,
// the action button's sheet and the mail sheet, the system messages.
#include "gallery/GalleryScene.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/controls/UIActionSheet.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/server/ApiServer.h"
#include "support/ZVWebVC.h"

namespace zv::gallery::web_scene {

using zv::gallery::Stage;

// Walks the in-app browser through its states for the gallery and registers three scenes that do
// so. A scene signs in, finishes the guide, pushes a web controller and takes its "loaded" shot
// once waitLoaded has seen the page come to rest. browserWalk goes further: it holds a reply to
// catch the loading state, stops, reloads, opens a second page and ends in the mail sheet. Its
// steps build on one another, so their order matters.
void waitLoaded(Stage& stage, const std::shared_ptr<ZVWebVC>& web) {
  stage.waitFor([&] {
    // Both signs must be off: the web view idle and the status bar's indicator hidden. Waiting for
    // the view alone could leave the indicator in the shot.
    return !web->mainWebView()->isLoading() && !UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible();
  });
  stage.advance(0.3);
}

void browserWalk(Stage& stage) {
  stage.signIn();
  stage.finishGuide();
  const std::string site = stage.server().baseAddress() + "files/site_en.html";
  // Scripted before the push, so that the page's first request finds its reply held and the load
  // stays open for the loading shot.
  stage.server().scriptNextReply("/files/site_en.html", zv::sim::ScriptedReply::hold());
  auto web = ZVWebVC::initWithURL(site);
  web->setTitle("Zelvane");
  stage.push(web);
  stage.waitFor([&] { return stage.server().lastRequest("/files/site_en.html").has_value(); });
  stage.shot("loading", "A page loading: the indicator turns in the status bar, Stop in the toolbar");
  stage.tap(web->stopBarButtonItem()->viewForBar());
  stage.advance(0.3);
  // The hold was for one reply, so this reload can finish.
  stage.tap(web->refreshBarButtonItem()->viewForBar());
  waitLoaded(stage, web);
  stage.shot("loaded", "The maker's site with its picture; back and forward wait for a history");
  NSURLRequest help;
  help.URL = stage.server().baseAddress() + "files/help_en.html";
  web->mainWebView()->loadRequest(help);
  // Without this wait, waitLoaded could see the first page still at rest and return before the new
  // load had begun.
  stage.waitFor([&] { return stage.server().lastRequest("/files/help_en.html").has_value(); });
  waitLoaded(stage, web);
  stage.shot("second-page", "A second page: back is usable");
  stage.tap(web->actionBarButtonItem()->viewForBar());
  stage.advance(0.5);
  stage.shot("actions", "The action button: copy or mail the page's link");
  auto sheets = UIActionSheet::visibleSheets();
  if (!sheets.empty()) {
    for (int64_t i = 0; i < sheets[0]->numberOfButtons(); ++i) {
      // Found by its localized title, so the walk does not depend on the order of the sheet's
      // buttons.
      if (sheets[0]->buttonTitleAtIndex(i) == NSLocalizedString("web_mail_link")) sheets[0]->tapButtonAtIndex(i);
    }
  }
  stage.advance(1);
  stage.shot("mail", "The mail sheet with the page's title and link");
}

// Initialising this constant is what registers the scenes.
const bool added = zv::gallery::addScenes({
    {.area = "Web pages",
     .name = "browser",
     .caption = "The in-app browser: loading, loaded, a second page, the actions and the mail sheet",
     .loggedInUser = "17",
     .run = browserWalk},
    {.area = "Web pages",
     .name = "system-messages",
     .caption = "The system messages page",
     .loggedInUser = "17",
     .run =
         [](Stage& stage) {
           stage.signIn();
           stage.finishGuide();
           auto messages = std::make_shared<ZVSysMsgViewController>();
           stage.push(messages);
           waitLoaded(stage, messages);
           stage.shot("loaded", "System messages");
         }},
    {.area = "Web pages",
     .name = "browser-zh",
     .caption = "The maker's site in Chinese",
     .loggedInUser = "17",
     .language = "zh-Hans",
     .run =
         [](Stage& stage) {
           stage.signIn();
           stage.finishGuide();
           auto web = ZVWebVC::initWithURL(stage.server().baseAddress() + "files/site_zh.html");
           stage.push(web);
           waitLoaded(stage, web);
           stage.shot("loaded", "The site in Chinese, titled by the page");
         }},
});

}  // namespace zv::gallery::web_scene
