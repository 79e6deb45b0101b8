// Writing a post from the newest feed with photos of the photo library, and
// the picture viewer's pinch and tap.
#include <gtest/gtest.h>

#include "community/ZVBigImageViewController.h"
#include "community/ZVSendDynamicVC.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIPhotoAlbum.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/controls/UITextView.h"
#include "tests/community/CommunityTestSupport.h"

namespace zv::test {
namespace {

// A photo of w x h stored pixels, shown turned as the orientation says.
std::shared_ptr<UIImage> picture(CGFloat w, CGFloat h, UIImageOrientation orientation = UIImageOrientation::Up) {
  // Scale 1 makes one point equal one pixel, so the sizes checked later are the stored pixel
  // sizes.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), true, 1);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  // The pixels stay as they are; only the orientation tag changes, so a 40 x 20 picture tagged
  // Right is shown as 20 x 40.
  return UIImage::imageWithCGImage(image->CGImage(), 1, orientation);
}

class Compose : public CommunityTest {
 protected:
  void SetUp() override {
    CommunityTest::SetUp();
    // The library holds photos 31 to 35 pixels wide, oldest first.
    for (int i = 0; i < 5; ++i) save(picture(31 + i, 20));
  }
  // Waits for each save to finish, which keeps the library in the order of the calls. The callback
  // also writes to a local variable, so it must have run before this returns.
  void save(const std::shared_ptr<UIImage>& image) {
    bool done = false;
    UIImageWriteToSavedPhotosAlbum(image, [&](const auto&, const NSError*) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
  }
  // The compose screen, opened with the newest feed's right button.
  std::shared_ptr<ZVSendDynamicVC> openCompose() {
    signInAs("sample_rider", "ride-along-1");
    home = openHome();
    if (!home) return nullptr;
    tap(home->rightBtn());
    Clock::advance(0.6);
    return std::dynamic_pointer_cast<ZVSendDynamicVC>(nav()->topViewController());
  }
  // Picks the library's photos at the indexes, in this order, with the album picker.
  void choose(const std::shared_ptr<ZVSendDynamicVC>& compose, const std::vector<size_t>& indexes) {
    tap(compose->addPhoto_btn());
    Clock::advance(0.8);
    auto picker = compose->imagePickerController();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->groupTypes(), (std::vector<ALAssetsGroupType>{16, 2}));
    EXPECT_EQ(picker->filterType(), QBImagePickerControllerFilterTypePhotos);
    EXPECT_TRUE(picker->allowsMultipleSelection());
    EXPECT_EQ(picker->maximumNumberOfSelection(), 9 - compose->fullImgArray().size());
    picker->openGroupAtIndex(0);
    Clock::advance(0.6);
    // The order of the toggles is the order in which the photos reach the post, not their order in
    // the library.
    for (size_t index : indexes) EXPECT_TRUE(picker->toggleAssetAtIndex(index));
    picker->done();
    Clock::advance(0.8);
  }
  // Each library photo has its own width, so the widths tell which photos were taken and in what
  // order.
  std::vector<CGFloat> widths(const std::vector<std::shared_ptr<UIImage>>& images) {
    std::vector<CGFloat> out;
    for (const auto& image : images) out.push_back(image->size().width);
    return out;
  }

  // Kept so that a test can tell when the compose screen has gone and this one is on top again.
  std::shared_ptr<ZVNewDynamicsViewController> home;
};

TEST_F(Compose, ThreePhotosThenTwoGiveFiveInChoiceOrderAndAPublishedPostShowsWithThemInTheNewestFeed) {
  auto compose = openCompose();
  ASSERT_TRUE(compose);
  // Indexes 4, 0, 2 are the photos 35, 31 and 33 pixels wide. The second batch is added behind
  // them with 32 and 34 and does not replace them.
  choose(compose, {4, 0, 2});
  choose(compose, {1, 3});
  ASSERT_EQ(compose->fullImgArray().size(), 5u);
  ASSERT_EQ(compose->thuimgsMutArr().size(), 5u);
  // The library lists the oldest first: index 0 is the 31-pixel photo.
  EXPECT_EQ(widths(compose->fullImgArray()), (std::vector<CGFloat>{35, 31, 33, 32, 34}));

  tap(compose->textView());
  compose->textView()->insertText("Five photos of today");
  tap(compose->submit_btn());
  ASSERT_TRUE(waitFor([&] {
    Clock::advance(0.05);
    // Both conditions are needed: the server may have received the request while the compose
    // screen is still showing.
    return server.lastRequest("Circle/publish").has_value() && nav()->topViewController() == home;
  }));
  EXPECT_EQ(lastFields("Circle/publish").at("content"), "Five photos of today");
  // The points notice, and the feed reloaded with the post on top.
  EXPECT_FALSE(visibleAlertMessages().empty());
  ASSERT_TRUE(feedsSettled(home));
  const auto& top = home->zFunVC()->dataArray()[0];
  EXPECT_EQ(top["content"], "Five photos of today");
  EXPECT_EQ(ZVPostRecord::list(top, "img_arr").size(), 5u);
  closeAlerts();
}

TEST_F(Compose, APortraitPhotoIsStoredUprightAndNinePhotosAreTheMostAcrossBatches) {
  // Saved after the five from SetUp, so it has index 5.
  save(picture(40, 20, UIImageOrientation::Right));
  auto compose = openCompose();
  ASSERT_TRUE(compose);
  choose(compose, {5});
  ASSERT_EQ(compose->fullImgArray().size(), 1u);
  EXPECT_EQ(compose->fullImgArray()[0]->imageOrientation(), UIImageOrientation::Up);
  // Stored as 40 x 20 and turned, it comes out as 20 x 40 with orientation Up: the pixels
  // themselves were redrawn, so the photo stays upright where the tag is ignored.
  EXPECT_EQ(compose->fullImgArray()[0]->size(), CGSizeMake(20, 40));
  // Photo 5 is taken a second time. A photo already in the post can be chosen again in a later
  // batch and counts again, giving 1 + 5 = 6.
  choose(compose, {1, 2, 3, 4, 5});
  ASSERT_EQ(compose->fullImgArray().size(), 6u);
  // Three more fill the post; the add button goes.
  choose(compose, {0, 1, 2});
  EXPECT_EQ(compose->fullImgArray().size(), 9u);
  // Without a superview the button is out of the view tree, so a tenth photo cannot be added.
  EXPECT_FALSE(compose->addPhoto_btn()->superview());
}

TEST_F(Compose, ARefusalOrAFailedUploadKeepsTheTextAndThePhotos) {
  auto compose = openCompose();
  ASSERT_TRUE(compose);
  choose(compose, {0, 1});
  tap(compose->textView());
  compose->textView()->insertText("Kept");
  // Makes the server turn down posts from the signed-in account, so the request arrives but is
  // answered with a refusal.
  server.withState([](sim::ServerState& state) { state.accounts.setOffTalk("10001", true); });
  tap(compose->submit_btn());
  ASSERT_TRUE(waitFor([&] {
    Clock::advance(0.05);
    // Waits for the request as well as the error, so this is the server's refusal and not a
    // failure to reach it.
    return server.lastRequest("Circle/publish").has_value() && hudState().kind == ProgressHUDOverlay::Kind::error;
  }));
  EXPECT_FALSE(hudState().status.empty());
  EXPECT_EQ(nav()->topViewController(), compose);
  EXPECT_EQ(compose->textView()->text(), "Kept");
  EXPECT_EQ(compose->fullImgArray().size(), 2u);

  // The server gone: the upload fails, nothing is published, everything stays.
  server.withState([](sim::ServerState& state) { state.accounts.setOffTalk("10001", false); });
  // Leaves time for the refusal's message to go before the next attempt.
  Clock::advance(3);
  server.stop();
  tap(compose->submit_btn());
  ASSERT_TRUE(waitFor([&] {
    Clock::advance(0.05);
    // The refused request still counts as the last Circle/publish, so this wait goes by the exact
    // text of the message instead.
    return hudState() == HUDState{ProgressHUDOverlay::Kind::error, "Sending failed. Please try again."};
  }));
  EXPECT_EQ(nav()->topViewController(), compose);
  EXPECT_EQ(compose->fullImgArray().size(), 2u);
  EXPECT_EQ(compose->textView()->text(), "Kept");
}

TEST_F(Compose, TwoPinchesOfTwoLeaveTheViewerFourTimesAsLargeAndATapClosesIt) {
  signInAs("sample_rider", "ride-along-1");
  auto viewer = std::make_shared<ZVBigImageViewController>();
  viewer->str = "10001";
  // Presented over the stack and not pushed onto it, so closing it shows in
  // presentedViewController and not in the top controller.
  nav()->topViewController()->presentViewController(viewer, true);
  Clock::advance(0.8);
  std::shared_ptr<UIPinchGestureRecognizer> pinch;
  // The image view may carry other recognizers too, so the pinch is picked out by its type.
  for (const auto& recognizer : viewer->bigImageView()->gestureRecognizers()) {
    if (auto found = std::dynamic_pointer_cast<UIPinchGestureRecognizer>(recognizer)) pinch = found;
  }
  ASSERT_TRUE(pinch);
  for (int i = 0; i < 2; ++i) {
    // The handler multiplies the current transform by the pinch's scale and then sets that scale
    // back to 1. The view goes from 1 to 2 and then to 4; without the reset, a continuing pinch
    // would apply its earlier growth again at each call.
    pinch->setScale(2);
    viewer->pinClick(pinch.get());
    EXPECT_EQ(pinch->scale(), 1);
  }
  EXPECT_DOUBLE_EQ(viewer->bigImageView()->transform().a, 4);
  EXPECT_DOUBLE_EQ(viewer->bigImageView()->transform().d, 4);
  // Enlarging the image leaves the scroll view around it at the size of the window.
  EXPECT_EQ(viewer->scrollView()->frame(), window->bounds());
  tap(viewer->view());
  // Gives the closing animation time to end before the presented screen is checked.
  Clock::advance(1);
  EXPECT_FALSE(nav()->topViewController()->presentedViewController());
}

}  // namespace
}  // namespace zv::test
