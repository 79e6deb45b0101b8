/*
 * Exercises a full-screen photo browser: opening, paging, zooming, saving, closing and the states
 * of a loading page. Most tests give the browser a fake loader, which records each request and
 * lets the test report progress or completion by hand, so the order of events is fixed. The last
 * fixture uses the real loader against a local server that sends a picture in two halves. A shown
 * browser keeps itself alive until it is closed, so each fixture tracks its browsers by weak
 * pointer and closes them before the window goes away. Clock steps drive fades and gestures, while
 * run loop waits cover file and network work.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "UiTestSupport.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPhotoAlbum.h"
#include "sim/server/ApiServer.h"
#include "ui/KzPhoto.h"
#include "ui/KzPhotoBrowser.h"
#include "ui/KzPhotoImageLoader.h"
#include "ui/KzPhotoLoadingView.h"
#include "ui/KzPhotoProgressView.h"
#include "ui/KzPhotoToolbar.h"
#include "ui/KzPhotoView.h"

using zv::test::KitWindowTest;

namespace {

// Loads that the test answers by hand.
struct FakeLoader : KzPhotoImageLoader {
  // One request with the callbacks the page handed over. The test plays the network by calling
  // them itself.
  struct Load {
    std::string url;
    Progress progress;
    Completion completion;
    bool cancelled = false;
  };
  // Holds each request in the order it was made, including cancelled ones, so a test can see what
  // was dropped as well as what is pending.
  std::vector<std::shared_ptr<Load>> loads;

  Cancel loadImageWithURL(const std::string& url, Progress progress, Completion completion) override {
    auto load = std::make_shared<Load>(Load{url, std::move(progress), std::move(completion)});
    loads.push_back(load);
    // Cancelling just sets a flag and calls no callback. The closure shares ownership of the
    // record, so it stays valid for as long as the browser holds it.
    return [load] { load->cancelled = true; };
  }
  // Searches from the newest request back and skips cancelled ones, so a page that was recycled
  // and asked again yields its current load. Returns null if nothing is pending for the address.
  std::shared_ptr<Load> running(const std::string& url) const {
    for (auto it = loads.rbegin(); it != loads.rend(); ++it)
      if ((*it)->url == url && !(*it)->cancelled) return *it;
    return nullptr;
  }
};

std::shared_ptr<UIImage> picture(CGSize size) {
  // Scale 1 makes the pixel size equal the point size, so the sizes expected in the tests hold on
  // any screen. The begin and end calls must pair up, or later drawing would land in this context.
  UIGraphicsBeginImageContextWithOptions(size, true, 1);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

// Gives n photos with distinct addresses, base + "0.png", base + "1.png" and so on, and no image
// yet, so a page has to load each of them.
std::vector<std::shared_ptr<KzPhoto>> photos(size_t n, const std::string& base = "https://pics.example/") {
  std::vector<std::shared_ptr<KzPhoto>> list;
  for (size_t i = 0; i < n; ++i) {
    auto p = std::make_shared<KzPhoto>();
    p->setUrl(base + std::to_string(i) + ".png");
    list.push_back(p);
  }
  return list;
}

// A browser left open keeps itself alive; each test closes what it showed.
void closeAll(std::vector<std::weak_ptr<KzPhotoBrowser>>& shown) {
  // A browser that the test already closed is either gone or no longer shown, and is skipped. The
  // others are closed through the same handler as a user's single tap.
  for (auto& weak : shown)
    if (auto browser = weak.lock(); browser && browser->isShown()) browser->photoViewSingleTap(nullptr);
  // The wait runs past the fade, so that the browsers have finished closing before the caller goes
  // on to tear down the window.
  Clock::advance(KzPhotoBrowser::kFadeDuration + 0.1);
  shown.clear();
}

struct PhotoBrowserTest : KitWindowTest {
  std::shared_ptr<FakeLoader> loader = std::make_shared<FakeLoader>();
  // Weak pointers, because a strong one would keep a closed browser alive and spoil the check that
  // it is let go.
  std::vector<std::weak_ptr<KzPhotoBrowser>> shown;
  void show(const std::shared_ptr<KzPhotoBrowser>& browser) {
    shown.push_back(browser);
    browser->show();
  }
  void TearDown() override {
    // The browsers must close first, while the window they sit in still exists.
    closeAll(shown);
    KitWindowTest::TearDown();
  }

  // Pages carry their index in the tag, offset by kPageTagBase. Gives null when the page is not
  // among the visible ones.
  std::shared_ptr<KzPhotoView> page(const std::shared_ptr<KzPhotoBrowser>& browser, int index) {
    for (const auto& p : browser->visiblePhotoViews())
      if (p->tag() == KzPhotoBrowser::kPageTagBase + index) return p;
    return nullptr;
  }
  std::string toolbarText(const std::shared_ptr<KzPhotoBrowser>& browser) {
    return browser->toolbar()->indexLabel()->text();
  }
  // A double tap at a window point.
  void doubleTap(CGPoint p) {
    // The second touch starts 0.15 seconds after the first, close enough to count as a double tap.
    // The longer pause at the end lets the zoom finish.
    for (int i = 0; i < 2; ++i) {
      window->sendTouch(1, UITouchPhaseBegan, p);
      Clock::advance(0.05);
      window->sendTouch(1, UITouchPhaseEnded, p);
      Clock::advance(0.1);
    }
    Clock::advance(0.5);
  }
};

}  // namespace

TEST_F(PhotoBrowserTest, OpensAtTheTappedPictureAndCountsInTheToolbar) {
  auto browser = KzPhotoBrowser::init(loader);
  browser->setPhotos(photos(5));
  // The starting index is set before show, so the browser opens on that page and does not scroll
  // to it.
  browser->setCurrentPhotoIndex(2);
  browser->setShowSaveBtn(1);
  show(browser);
  EXPECT_EQ(browser->view()->superview(), window);
  EXPECT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden());
  EXPECT_EQ(toolbarText(browser), "3 / 5");
  // Each page is wider than the screen by the padding on both sides, which leaves a gap between
  // pictures. The third picture therefore starts at two such widths.
  const CGFloat pageWidth = UIScreen::mainScreen()->bounds().size.width + 2 * KzPhotoBrowser::kPadding;
  EXPECT_EQ(browser->photoScrollView()->contentOffset().x, 2 * pageWidth);
  ASSERT_TRUE(page(browser, 2));
  EXPECT_TRUE(browser->isShowingPhotoViewAtIndex(2));
  // The neighbour is already loading, but it does not count as showing until it scrolls into view.
  EXPECT_FALSE(browser->isShowingPhotoViewAtIndex(3));
  // The page and its neighbours load.
  EXPECT_TRUE(loader->running("https://pics.example/2.png"));
  EXPECT_TRUE(loader->running("https://pics.example/1.png"));
  EXPECT_TRUE(loader->running("https://pics.example/3.png"));
  Clock::advance(KzPhotoBrowser::kFadeDuration);
  EXPECT_EQ(browser->view()->alpha(), 1);

  // Not loaded yet: the save button shows but is off.
  EXPECT_FALSE(browser->toolbar()->saveImageBtn()->isHidden());
  EXPECT_FALSE(browser->toolbar()->saveImageBtn()->isEnabled());
  // The toolbar never counts past the pictures.
  browser->toolbar()->setCurrentPhotoIndex(99);
  EXPECT_EQ(toolbarText(browser), "5 / 5");
  // The toolbar is set again from the browser's own index, which the 99 above did not touch.
  browser->updateTollbarState();
  EXPECT_EQ(toolbarText(browser), "3 / 5");
}

TEST_F(PhotoBrowserTest, ProgressOnlyFromAKnownSizeThenThePicture) {
  auto browser = KzPhotoBrowser::init(loader);
  browser->setPhotos(photos(1));
  show(browser);
  auto p = page(browser, 0);
  ASSERT_TRUE(p);
  auto loading = p->loadingView();
  EXPECT_EQ(loading->superview(), p);
  auto load = loader->running("https://pics.example/0.png");
  ASSERT_TRUE(load);
  load->progress(0, 100);
  // A total of -1 cannot be turned into a fraction, so this report must leave the progress at 0.
  load->progress(40, -1);  // the size is not known
  EXPECT_EQ(loading->progress(), 0);
  // The view and the ring inside it both show 40 / 100 = 0.4.
  load->progress(40, 100);
  EXPECT_FLOAT_EQ(loading->progress(), 0.4f);
  EXPECT_FLOAT_EQ(loading->progressView()->progress(), 0.4f);
  load->progress(150, 100);  // more than announced
  // 150 / 100 would be 1.5 and is held at 1.
  EXPECT_EQ(loading->progress(), 1);
  // Loading view keeps the screen's size whatever it is given.
  loading->setFrame(CGRectMake(5, 5, 10, 10));
  EXPECT_EQ(loading->frame(), UIScreen::mainScreen()->bounds());

  load->completion(picture({640, 480}));
  // The completion has its effect before it returns: the loading view is gone, and the photo and
  // the page share one image object.
  EXPECT_EQ(loading->superview(), nullptr);
  EXPECT_TRUE(browser->photos()[0]->image());
  EXPECT_EQ(p->imageView()->image(), browser->photos()[0]->image());
  // Fitted to the width, in the middle of the page.
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  // The height keeps the 4:3 shape; a screen 320 wide would give 480 * 320 / 640 = 240. The top is
  // rounded down to a whole point.
  const CGFloat h = 480 * screen.width / 640;
  EXPECT_EQ(p->imageView()->frame(), CGRectMake(0, std::floor((screen.height - h) / 2), screen.width, h));
}

TEST_F(PhotoBrowserTest, AFailedLoadSaysSo) {
  auto browser = KzPhotoBrowser::init(loader);
  browser->setPhotos(photos(1));
  show(browser);
  auto p = page(browser, 0);
  // A null image is how a loader reports failure.
  loader->running("https://pics.example/0.png")->completion(nullptr);
  ASSERT_TRUE(p->loadingView()->failureLabel());
  EXPECT_EQ(p->loadingView()->failureLabel()->text(), NSLocalizedString("s_photo_load_failed"));
  // Unlike after a success, the loading view stays on the page, since it carries the failure text.
  EXPECT_EQ(p->loadingView()->superview(), p);
  EXPECT_EQ(p->maximumZoomScale(), p->minimumZoomScale()) << "nothing to zoom";
}

TEST_F(PhotoBrowserTest, PagingFollowsTheOffsetAndRecyclesPages) {
  auto browser = KzPhotoBrowser::init(loader);
  browser->setPhotos(photos(5));
  show(browser);
  auto scroll = browser->photoScrollView();
  const CGFloat pageWidth = scroll->frame().size.width;
  // At 1.6 pages, rounding would already give index 2. The index is cut down to 1, so the toolbar
  // reads "2 / 5".
  scroll->setContentOffset({1.6 * pageWidth, 0});
  EXPECT_EQ(browser->currentPhotoIndex(), 1u) << "truncated";
  EXPECT_EQ(toolbarText(browser), "2 / 5");
  scroll->setContentOffset({4 * pageWidth, 0});
  EXPECT_EQ(toolbarText(browser), "5 / 5");
  // Exactly on a page boundary no neighbour is in view. The pages that left are kept for reuse and
  // not thrown away.
  EXPECT_EQ(browser->visiblePhotoViews().size(), 1u);
  EXPECT_FALSE(browser->reusablePhotoViews().empty());
  // The page that left dropped its load; the shown one loads.
  ASSERT_EQ(loader->loads[0]->url, "https://pics.example/0.png");
  EXPECT_TRUE(loader->loads[0]->cancelled);
  EXPECT_TRUE(loader->running("https://pics.example/4.png"));
  // Past the end the toolbar stays on the last picture.
  scroll->setContentOffset({7 * pageWidth, 0});
  EXPECT_EQ(toolbarText(browser), "5 / 5");

  // A finger swipes back a page.
  scroll->setContentOffset({4 * pageWidth, 0});
  Clock::advance(KzPhotoBrowser::kFadeDuration);
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  // The finger travels right from 60 to 310 in ten steps of 25 points, 0.02 seconds apart. Moving
  // right pulls in the page before, from index 4 to index 3.
  window->sendTouch(1, UITouchPhaseBegan, {60, screen.height / 2});
  for (int i = 1; i <= 10; ++i) {
    Clock::advance(0.02);
    window->sendTouch(1, UITouchPhaseMoved, {60.0 + 25 * i, screen.height / 2});
  }
  window->sendTouch(1, UITouchPhaseEnded, {310, screen.height / 2});
  // The scroll view needs time to settle after the finger lifts; the offset below must then be an
  // exact multiple of the page width.
  Clock::advance(1);
  EXPECT_EQ(toolbarText(browser), "4 / 5");
  EXPECT_EQ(scroll->contentOffset().x, 3 * pageWidth);
}

TEST_F(PhotoBrowserTest, DoubleTapAndPinchZoom) {
  auto browser = KzPhotoBrowser::init(loader);
  auto list = photos(2);
  list[0]->setImage(picture({640, 480}));  // already loaded: no progress
  browser->setPhotos(list);
  show(browser);
  Clock::advance(1);
  auto p = page(browser, 0);
  ASSERT_TRUE(p);
  // A photo that already has its image never gets a loading view attached when its page opens.
  EXPECT_EQ(p->loadingView()->superview(), nullptr);
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  doubleTap({screen.width / 2, screen.height / 2});
  EXPECT_TRUE(p->zoomByDoubleTap());
  EXPECT_DOUBLE_EQ(p->zoomScale(), KzPhotoView::kDoubleTapZoomScale);
  // The first tap of the pair looks like a single tap, which would close the browser, so it has to
  // wait until a second tap is ruled out.
  EXPECT_TRUE(browser->isShown()) << "a double tap does not close";
  doubleTap({screen.width / 2, screen.height / 2});
  EXPECT_DOUBLE_EQ(p->zoomScale(), 1);
  // Short pictures sit in the middle again once the zoom ends.
  EXPECT_EQ(p->imageView()->frame().origin.y, std::floor((screen.height - 480 * screen.width / 640) / 2));

  // Two fingers apart: zoom in, up to the limit.
  const CGPoint c{screen.width / 2, screen.height / 2};
  // The fingers start 40 points apart and end 80 apart, each moving 2 points per step. The
  // distance doubles, so the scale goes from 1 to 2.
  window->sendTouch(1, UITouchPhaseBegan, {c.x - 20, c.y});
  window->sendTouch(2, UITouchPhaseBegan, {c.x + 20, c.y});
  for (int i = 1; i <= 10; ++i) {
    Clock::advance(0.02);
    window->sendTouch(1, UITouchPhaseMoved, {c.x - 20 - 2.0 * i, c.y});
    window->sendTouch(2, UITouchPhaseMoved, {c.x + 20 + 2.0 * i, c.y});
  }
  window->sendTouch(1, UITouchPhaseEnded, {c.x - 40, c.y});
  window->sendTouch(2, UITouchPhaseEnded, {c.x + 40, c.y});
  Clock::advance(1);
  EXPECT_NEAR(p->zoomScale(), 2, 1e-9);
  EXPECT_TRUE(browser->isShown());
}

TEST_F(PhotoBrowserTest, SavingTheCurrentPictureOnce) {
  auto browser = KzPhotoBrowser::init(loader);
  auto list = photos(2);
  // Just the second photo has an image, so the button's state shows which page the toolbar is
  // following.
  list[1]->setImage(picture({64, 48}));
  browser->setPhotos(list);
  browser->setCurrentPhotoIndex(1);
  browser->setShowSaveBtn(1);
  show(browser);
  Clock::advance(KzPhotoBrowser::kFadeDuration);
  auto save = browser->toolbar()->saveImageBtn();
  EXPECT_TRUE(save->isEnabled());
  tapView(save);
  // The button goes off as soon as it is tapped, before the file is written, so a second tap
  // cannot start another save of the same picture.
  EXPECT_FALSE(save->isEnabled()) << "one save at a time";
  // The save finishes later, through the main run loop, so the loop has to be run until the photo
  // is marked as saved. The wait gives up after 10 seconds.
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return list[1]->save(); }, 10));
  EXPECT_FALSE(save->isEnabled()) << "a saved picture is not saved again";
  ASSERT_EQ(zv::savedPhotos().size(), 1u);
  // Reading the file back shows that a whole picture was written, not just that a file exists.
  EXPECT_EQ(UIImage::imageWithContentsOfFile(zv::savedPhotos()[0])->size(), CGSizeMake(64, 48));
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("s_photo_saved"));

  // A failed write says so and leaves the picture unsaved.
  list[0]->setImage(picture({10, 10}));
  browser->photoScrollView()->setContentOffset({0, 0});
  // The saved mark belongs to the photo and not to the button, so moving to an unsaved picture
  // turns the button on again.
  EXPECT_TRUE(save->isEnabled());
  // The directory has to go before a plain file can take its name. With that file in its place,
  // nothing can be created inside the album and the write must fail.
  std::filesystem::remove_all(zv::photoAlbumDirectory());
  std::ofstream(zv::photoAlbumDirectory()) << "in the way";
  tapView(save);
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil(
      [&] { return ProgressHUDOverlay::status() == NSLocalizedString("s_photo_save_failed"); }, 10));
  EXPECT_FALSE(list[0]->save());
  // After a failure the button comes back on, so the user can try again.
  EXPECT_TRUE(save->isEnabled());

  browser->setShowSaveBtn(0);
  EXPECT_TRUE(save->isHidden());
}

TEST_F(PhotoBrowserTest, ASingleTapClosesAndLetsTheBrowserGo) {
  // Both are weak, so the test can watch the browser and its view without prolonging their lives.
  std::weak_ptr<KzPhotoBrowser> weak;
  std::weak_ptr<UIView> view;
  {
    auto browser = KzPhotoBrowser::init(loader);
    browser->setPhotos(photos(3));
    show(browser);
    Clock::advance(KzPhotoBrowser::kFadeDuration);
    weak = browser;
    view = browser->view();
  }
  // The local strong pointer ended with the block above, so whatever keeps the browser alive now
  // is its own doing.
  ASSERT_FALSE(weak.expired()) << "kept alive while shown";
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  tap({screen.width / 2, screen.height / 3});
  // The tap starts a fade, and the browser is let go when that ends, so the checks wait a little
  // longer than its duration.
  Clock::advance(KzPhotoBrowser::kFadeDuration + 0.1);
  EXPECT_FALSE(UIApplication::sharedApplication()->isStatusBarHidden());
  // The fake loader still holds the progress and completion callbacks of each request. This
  // therefore also shows that those callbacks do not own the browser.
  EXPECT_TRUE(weak.expired()) << "let go once closed";
  EXPECT_TRUE(view.expired());
  // Closing has to cancel the neighbours' loads too, not just that of the page in view.
  for (const auto& load : loader->loads) EXPECT_TRUE(load->cancelled) << load->url;
}

TEST_F(PhotoBrowserTest, NothingToShowShowsNothing) {
  auto browser = KzPhotoBrowser::init(loader);
  browser->setPhotos({});
  show(browser);
  EXPECT_FALSE(browser->isShown());
  // With an empty list show does nothing at all: no view is added, so there is nothing the user
  // would have to close.
  EXPECT_EQ(browser->view()->superview(), nullptr);
}

// The placeholder is the thumbnail's own image object, while capture is a new drawing of the view
// at its size. A view of zero size has nothing to draw and gives null.
TEST(KzPhoto, SourceViewGivesPlaceholderAndSnapshot) {
  auto thumb = std::make_shared<UIImageView>(picture({40, 30}));
  auto photo = std::make_shared<KzPhoto>();
  photo->setSrcImageView(thumb);
  EXPECT_EQ(photo->placeholder(), thumb->image());
  ASSERT_TRUE(photo->capture());
  EXPECT_EQ(photo->capture()->size(), CGSizeMake(40, 30));
  EXPECT_EQ(KzPhoto::capture(std::make_shared<UIView>(CGRectZero)), nullptr);
}

// Against the stand-in server's pictures, through the platform's loader.
struct ServerPhotoTest : KitWindowTest {
  // If the server does not start, the fatal assertion in the setup keeps the test body from
  // running.
  void SetUp() override {
    KitWindowTest::SetUp();
    ASSERT_TRUE(server.start());
  }
  void TearDown() override {
    // Closing comes before the server member is destroyed, so open pages do not lose their server
    // in the middle of a load.
    closeAll(shown);
    KitWindowTest::TearDown();
  }
  std::vector<std::weak_ptr<KzPhotoBrowser>> shown;
  void show(const std::shared_ptr<KzPhotoBrowser>& browser) {
    shown.push_back(browser);
    browser->show();
  }
  zv::sim::ApiServer server;
};

TEST_F(ServerPhotoTest, LoadingAndLoadedPictures) {
  std::ifstream in(server.fixturesDirectory() + "/files/ride_mountains.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(bytes.empty());
  // The reply is scripted before the browser opens, because it applies to the next request for
  // that path. The server then holds each half back until the test asks for it.
  server.scriptNextReply("/files/ride_mountains.png", zv::sim::ScriptedReply::halves(bytes, "image/png"));
  // Without an argument the browser uses its default loader, so requests really go out over the
  // network.
  auto browser = KzPhotoBrowser::init();
  auto list = photos(3, server.baseAddress() + "files/");
  list[0]->setUrl(server.baseAddress() + "files/ride_mountains.png");
  list[1]->setUrl(server.baseAddress() + "files/ride_road.png");
  list[2]->setUrl("file:///etc/passwd");  // not from the web: never loaded
  browser->setPhotos(list);
  browser->setShowSaveBtn(1);
  show(browser);
  Clock::advance(KzPhotoBrowser::kFadeDuration);
  // The lambda is called on the spot and finds the page at index 0 by its tag, or gives null.
  auto first = [&] {
    for (const auto& p : browser->visiblePhotoViews())
      if (p->tag() == KzPhotoBrowser::kPageTagBase) return p;
    return std::shared_ptr<KzPhotoView>();
  }();
  ASSERT_TRUE(first);
  // Half the picture has come: the progress shows half.
  // The neighbour's picture may be asked first; the halves go to the first one's.
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil(
      [&] { return server.lastRequest("/files/ride_mountains.png").has_value(); }, 10));
  // The first half is released after the request is known to have arrived, so there is a reply
  // waiting for it.
  server.sendNextHalves();
  // The window from 0.49 to 0.51 allows for a byte count that does not split evenly. Progress
  // cannot pass it, since the second half has not been sent yet.
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return first->loadingView()->progress() >= 0.49f; }, 10));
  EXPECT_LT(first->loadingView()->progress(), 0.51f);
  shoot("photo_browser_loading");
  server.sendNextHalves();
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return list[0]->image() != nullptr; }, 10));
  EXPECT_EQ(list[0]->image()->size(), CGSizeMake(640, 480));
  // The toolbar follows the load by itself: the button turns on when the current picture arrives,
  // without any paging.
  EXPECT_TRUE(browser->toolbar()->saveImageBtn()->isEnabled());
  Clock::advance(1);
  shoot("photo_browser_loaded");
  // The neighbour arrived ahead of its page.
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return list[1]->image() != nullptr; }, 10));

  // The page of an address that is not http(s) fails without a request.
  const size_t requests = server.receivedRequests().size();
  // The request count was taken after both web pictures had arrived, so any growth from here on
  // would come from this page.
  browser->setCurrentPhotoIndex(2);
  auto last = [&] {
    for (const auto& p : browser->visiblePhotoViews())
      if (p->tag() == KzPhotoBrowser::kPageTagBase + 2) return p;
    return std::shared_ptr<KzPhotoView>();
  }();
  ASSERT_TRUE(last);
  // The failure is awaited through the run loop and not expected at once, as it may be reported in
  // a later turn of the loop.
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return last->loadingView()->failureLabel() != nullptr; }, 10));
  EXPECT_EQ(last->loadingView()->failureLabel()->superview(), last->loadingView());
  EXPECT_EQ(server.receivedRequests().size(), requests);
  shoot("photo_browser_failed");
}
