// The community: the three feeds of the home, the language pop-up, a post's
// detail with its comments and the keyboard, the moderator sheet, composing
// a post with library photos, and the picture viewer.
#include "api/ZVHttpRequest.h"
#include "common/ZVScreenMakers.h"
#include "community/ZVBigImageViewController.h"
#include "community/ZVGoodFunViewController.h"
#include "community/ZVInputView.h"
#include "community/ZVLanguageView.h"
#include "community/ZVMineFunViewController.h"
#include "community/ZVNewDetailViewController.h"
#include "community/ZVNewDynamicsTableViewCell.h"
#include "community/ZVNewDynamicsViewController.h"
#include "community/ZVPostRecord.h"
#include "community/ZVSendDynamicVC.h"
#include "community/ZVZFunViewController.h"
#include "gallery/GalleryScene.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/kits/refresh/RefreshKit.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPhotoAlbum.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIActionSheet.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UITextView.h"
#include "sim/server/ApiServer.h"

namespace zv::gallery::community_scene {

using zv::gallery::Stage;

// The search screen's own notices (points for the version) are not the community's.
void closeAlerts(Stage& stage) {
  // The condition is never true, so the wait runs to its limit on purpose, while each pass moves
  // the app clock on by 0.1. That gives late notices the chance to appear before they are closed.
  // Other scenes here use the same form to let pictures arrive from the server.
  stage.waitFor([&] {
    stage.advance(0.1);
    return false;
  }, 1);
  for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
  stage.advance(0.5);
}

// Signed in as the account, on the search screen, the community home pushed
// as the user centre pushes it, its feeds loaded and their pictures drawn.
std::shared_ptr<ZVNewDynamicsViewController> openHome(Stage& stage, const char* name = "sample_rider",
                                                      const char* password = "ride-along-1") {
  stage.finishGuide();
  // Both callbacks set the flag, so a refused login ends the wait as well as a successful one.
  // They write to this local variable, so the wait has to stay in the same function.
  bool done = false;
  ZVHttpRequest().loginWithUsername(
      name, password, [&](const auto&) { done = true; }, [&](const NSError&) { done = true; });
  stage.waitFor([&] { return done; }, 30);
  // Puts the search screen in place directly instead of going through the login screen. Its
  // notices are closed before the community home is pushed over it.
  stage.setRoot(ZVScreenMakers::make(ZVScreenKind::Search));
  stage.advance(1);
  closeAlerts(stage);
  auto home = std::dynamic_pointer_cast<ZVNewDynamicsViewController>(ZVScreenMakers::make(ZVScreenKind::CommunityHome));
  if (!home) throw std::runtime_error("no community home");
  stage.push(home);
  auto refreshing = [](const std::shared_ptr<ZVPostFeedVC>& feed) { return feed->header()->isRefreshing(); };
  // All three feeds have to finish, not just the one in view, because the scenes switch between
  // them without waiting for a load again.
  stage.waitFor([&] {
    stage.advance(0.05);
    return !refreshing(home->zFunVC()) && !refreshing(home->goodFunVC()) && !refreshing(home->mineFunVC());
  }, 30);
  stage.advance(1);
  closeAlerts(stage);
  // The pictures come from the server: let them arrive.
  stage.waitFor([&] {
    stage.advance(0.1);
    return false;
  }, 1.5);
  // Time for the pictures that have arrived to be drawn before the scene takes its first shot.
  stage.advance(1);
  return home;
}

// Opens the first post of the newest feed that fits the condition. Only posts already loaded are
// searched. If the tap leads to some other screen, the loop tries the next fitting post, and it
// throws when none is left.
std::shared_ptr<ZVNewDetailViewController> openDetail(Stage& stage, const std::shared_ptr<ZVNewDynamicsViewController>& home,
                                                      const std::function<bool(const nlohmann::json&)>& match) {
  auto feed = home->zFunVC();
  for (size_t i = 0; i < feed->dataArray().size(); ++i) {
    if (!match(feed->dataArray()[i])) continue;
    // Each post is a section of its own with a single row used here: the post at index 4 is
    // section 4, row 0. It has to be scrolled into view and laid out first, since the table has no
    // cell for a row out of sight.
    feed->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, static_cast<int64_t>(i)),
                                              UITableViewScrollPosition::Top, false);
    feed->tableView()->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<ZVNewDynamicsTableViewCell>(
        feed->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, static_cast<int64_t>(i))));
    if (!row) break;
    stage.tap(row->bigComBtn());
    stage.advance(0.8);
    stage.waitFor([&] {
      stage.advance(0.1);
      return false;
    }, 1.5);
    stage.advance(0.5);
    if (auto detail = std::dynamic_pointer_cast<ZVNewDetailViewController>(stage.topScreen())) return detail;
  }
  throw std::runtime_error("no such post in the newest feed");
}

void feedsWalk(Stage& stage) {
  auto home = openHome(stage);
  stage.shot("newest", "The newest posts: search entry, rows with pictures, praises and comments");
  home->zFunVC()->tableView()->setContentOffset(CGPointMake(0, 600));
  stage.advance(1);
  stage.shot("newest-scrolled", "Further down the newest posts: grids of several shapes");
  // Changes the feed before the right button is used. On the featured feed that button opens the
  // languages, while composeWalk taps it on the newest feed and gets the compose screen.
  stage.tap(home->goodFunBtn());
  stage.advance(1);
  stage.shot("essence", "Featured posts: the likes-and-comments row, the pinned ones first with their label");
  stage.tap(home->rightBtn());
  stage.advance(0.5);
  stage.shot("languages", "The language partitions pop-up");
  auto pop = home->goodFunVC()->languageView();
  // Without the pop-up its three pictures are left out and the walk goes on with the rider's own
  // posts.
  if (pop) {
    stage.tap(pop->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    stage.advance(0.3);
    stage.shot("languages-ticked", "English ticked");
    stage.tap(pop->button());
    stage.waitFor([&] {
      stage.advance(0.05);
      return !home->goodFunVC()->dataArray().empty();
    }, 10);
    stage.advance(1.5);
    stage.shot("essence-english", "Featured posts of the English partition");
  }
  stage.tap(home->mineFunBtn());
  stage.advance(1);
  stage.shot("mine", "The rider's own posts");
}

void detailWalk(Stage& stage) {
  auto home = openHome(stage);
  // The post needs both replies and pictures, so that the first shot shows every part of the
  // detail screen.
  auto detail = openDetail(stage, home, [](const nlohmann::json& post) {
    return !ZVPostRecord::list(post, "reply_lst").empty() && !ZVPostRecord::list(post, "img_arr").empty();
  });
  stage.shot("comments", "A post with its pictures, praises and comments");
  stage.tap(detail->inPutView()->textView());
  stage.advance(0.6);
  detail->inPutView()->textView()->insertText("Lovely route, thanks for sharing!");
  stage.advance(0.3);
  stage.shot("keyboard", "Writing a comment: the bar above the keyboard");
  stage.tap(detail->inPutView()->sendButton());
  // The overlay has to be visible and no longer a spinner. Testing the kind alone could pass
  // before the sending has put anything on screen, and the picture would miss the new comment.
  stage.waitFor([&] {
    stage.advance(0.05);
    return ProgressHUDOverlay::kind() != ProgressHUDOverlay::Kind::spinner && ProgressHUDOverlay::isVisible();
  }, 10);
  stage.advance(0.4);
  stage.shot("commented", "Sent: the new comment listed, the count raised");
}

void moderatorWalk(Stage& stage) {
  auto home = openHome(stage, "sample_admin", "admin-rides-1");
  // The author's id is compared as text, so the condition does not depend on how the record stores
  // it.
  auto detail = openDetail(stage, home, [](const nlohmann::json& post) {
    return ZVPostRecord::text(post, "uid") != "10004";
  });
  stage.tap(detail->manageBtn());
  // The sheet does not exist straight after the tap, so the wait polls for it. The 0.6 seconds
  // after that let it slide in.
  stage.waitFor([&] {
    stage.advance(0.05);
    return detail->manageSheet() != nullptr;
  }, 10);
  stage.advance(0.6);
  stage.shot("sheet", "A moderator's sheet: delete, featured, pin and the talk ban");
}

// Paints a simple landscape: a sky, a round sun and a strip of ground, with hue shifting the
// colours so that the photos can be told apart. Keep hue between 0 and 0.75, or the blue of the
// sky falls below 0. At scale 1 the size given is the size in pixels.
std::shared_ptr<UIImage> samplePhoto(CGSize size, double hue) {
  UIGraphicsBeginImageContextWithOptions(size, true, 1);
  auto ctx = UIGraphicsGetCurrentContext();
  CGContextSetRGBFillColor(ctx, 0.2 + hue, 0.55, 0.75 - hue, 1);
  CGContextFillRect(ctx, CGRectMake(0, 0, size.width, size.height));
  CGContextSetRGBFillColor(ctx, 0.95, 0.85, 0.3, 1);
  // Both sides come from the width, which keeps the sun round for any photo shape. At 640 by 480
  // it is 128 across, with its corner at 384, 72.
  CGContextFillEllipseInRect(ctx, CGRectMake(size.width * 0.6, size.height * 0.15, size.width * 0.2, size.width * 0.2));
  CGContextSetRGBFillColor(ctx, 0.15, 0.45 + hue / 2, 0.25, 1);
  CGContextFillRect(ctx, CGRectMake(0, size.height * 0.65, size.width, size.height * 0.35));
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  // Has to follow the line that takes the image, since that reads from the current context, and
  // has to run once for each context begun.
  UIGraphicsEndImageContext();
  return image;
}

void composeWalk(Stage& stage) {
  // Saves four photos, 640, 580, 520 and 460 wide, with hue from 0 to 0.3. Each one is awaited
  // before the next is written, which fixes their order in the album and keeps the flag alive for
  // its callback.
  for (int i = 0; i < 4; ++i) {
    bool done = false;
    UIImageWriteToSavedPhotosAlbum(samplePhoto(CGSizeMake(640 - 60 * i, 480), 0.1 * i),
                                   [&](const auto&, const NSError*) { done = true; });
    stage.waitFor([&] { return done; }, 10);
  }
  auto home = openHome(stage);
  stage.tap(home->rightBtn());
  stage.advance(0.8);
  auto compose = std::dynamic_pointer_cast<ZVSendDynamicVC>(stage.topScreen());
  if (!compose) throw std::runtime_error("no compose screen");
  stage.shot("empty", "Writing a post: the text and the add-photo button");
  stage.tap(compose->addPhoto_btn());
  stage.advance(1);
  auto picker = compose->imagePickerController();
  picker->openGroupAtIndex(0);
  stage.advance(0.8);
  // Ticks the third photo before the first, so that the picture shows numbering by order of choice
  // and not by place in the album.
  picker->toggleAssetAtIndex(2);
  picker->toggleAssetAtIndex(0);
  stage.advance(0.3);
  stage.shot("picker", "The album picker: two photos ticked in their order");
  picker->done();
  stage.advance(1);
  stage.tap(compose->textView());
  stage.advance(0.6);
  compose->textView()->insertText("Two photos of this morning's ride");
  stage.tap(compose->textView()->superview());
  stage.advance(0.6);
  stage.shot("photos", "The text and two photos, ready to send");
}

void viewerWalk(Stage& stage) {
  auto home = openHome(stage);
  auto viewer = std::make_shared<ZVBigImageViewController>();
  // Set before the viewer is presented, so that it has an address to load when it appears. The
  // path is joined on without a slash, so the base address has to end with one.
  viewer->str = stage.server().baseAddress() + "samples/1-1600x1200.jpg";
  home->presentViewController(viewer, true);
  stage.waitFor([&] {
    stage.advance(0.1);
    return false;
  }, 1.5);
  stage.advance(1);
  stage.shot("viewer", "A picture full screen");
}

// The Chinese scene sets its own language, which main prefers to the one on the command line, so
// it stays Chinese in every run. It needs no more than openHome, and the screen that call pushed
// is what its one picture shows.
const bool added = zv::gallery::addScenes({
    {.area = "Community", .name = "community-feeds", .caption = "The community home and its three feeds", .run = feedsWalk},
    {.area = "Community", .name = "community-feeds-zh", .caption = "The feeds in Chinese", .language = "zh-Hans",
     .run = [](Stage& stage) {
       openHome(stage);
       stage.shot("newest", "The newest posts in Chinese");
     }},
    {.area = "Community", .name = "post-detail", .caption = "A post's detail: comments, the keyboard, a comment sent",
     .run = detailWalk},
    {.area = "Community", .name = "post-moderator", .caption = "The moderator sheet", .run = moderatorWalk},
    {.area = "Community", .name = "post-compose", .caption = "Writing a post with photos from the albums",
     .run = composeWalk},
    {.area = "Community", .name = "post-viewer", .caption = "The picture viewer", .run = viewerWalk},
});

}  // namespace zv::gallery::community_scene
