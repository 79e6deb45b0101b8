// The multi-selection photo picker: groups of the library, ticks in the order
// they were made up to the largest number, Done and Cancel.
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/kits/imagepicker/QBImagePickerController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIPhotoAlbum.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UITableView.h"

namespace {

// Writes down the file names in the order they are handed over and counts each kind of answer, so
// a test can tell one answer from two.
struct Chooser : QBImagePickerControllerDelegate {
  std::vector<std::string> chosen;
  int cancels = 0;
  int picks = 0;
  void qb_imagePickerController(QBImagePickerController*, const std::vector<std::shared_ptr<ALAsset>>& assets) override {
    ++picks;
    for (const auto& a : assets) chosen.push_back(a->defaultRepresentation()->filename());
  }
  void qb_imagePickerControllerDidCancel(QBImagePickerController*) override { ++cancels; }
};

// Each test begins with five saved photos and the picker already presented over a root controller,
// showing its list of groups.
class ImagePicker : public testing::Test {
 protected:
  void SetUp() override {
    UIScreen::mainScreen()->setBoundsAndScale({375, 667}, 2);
    for (int i = 0; i < 5; ++i) {
      // The widths run from 30 to 34, so no two photos have the same size.
      UIGraphicsBeginImageContextWithOptions(CGSizeMake(30 + i, 20), true, 1);
      auto image = UIGraphicsGetImageFromCurrentImageContext();
      UIGraphicsEndImageContext();
      bool done = false;
      // The save answers through a callback that writes to a local variable, so the loop waits for
      // it before going on. Waiting also keeps the saves in sequence, which the numbered file
      // names expected below rely on.
      UIImageWriteToSavedPhotosAlbum(image, [&](const auto&, const NSError*) { done = true; });
      ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return done; }, 10));
    }
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    picker->setDelegate(chooser);
    picker->setGroupTypes({ALAssetsGroupSavedPhotos, ALAssetsGroupAlbum});
    picker->setFilterType(QBImagePickerControllerFilterTypePhotos);
    picker->setAllowsMultipleSelection(true);
    picker->setMaximumNumberOfSelection(3);
    root->presentViewController(picker, true);
    // Lets the animated presentation finish, since the touches below are aimed at final positions.
    Clock::advance(1);
  }

  void tapAt(CGPoint p) {
    window->sendTouch(1, UITouchPhaseBegan, p);
    Clock::advance(0.05);
    window->sendTouch(1, UITouchPhaseEnded, p);
    Clock::advance(0.6);
  }
  // Taps the middle of a grid cell. Four cells and five gaps fill the width of 375, and the grid
  // starts 64 below the top of the window. Index 4, for instance, is column 0 of row 1.
  void tapPhoto(size_t index) {
    const CGFloat side = (375 - QBImagePickerController::kGap * 5) / 4;
    const CGFloat x = QBImagePickerController::kGap + (side + QBImagePickerController::kGap) * (index % 4) + side / 2;
    const CGFloat y = 64 + QBImagePickerController::kGap + (side + QBImagePickerController::kGap) * (index / 4) + side / 2;
    tapAt({x, y});
  }

  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
  std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
  std::shared_ptr<QBImagePickerController> picker = std::make_shared<QBImagePickerController>();
  std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
};

TEST_F(ImagePicker, TicksInTheirOrderUpToTheLargestNumber) {
  ASSERT_EQ(picker->groups().size(), 1u);
  tapAt({187, 64 + QBImagePickerController::kRowHeight / 2});  // the camera roll's row
  ASSERT_EQ(picker->shownAssets().size(), 5u);
  EXPECT_FALSE(picker->topViewController()->navigationItem()->rightBarButtonItem()->isEnabled());
  tapPhoto(3);
  tapPhoto(0);
  tapPhoto(4);
  tapPhoto(1);  // a fourth is refused
  // The ticks are now 3, 0 and 4; the tap on photo 1 left them alone.
  EXPECT_EQ(picker->selectedAssets().size(), 3u);
  tapPhoto(0);  // untick, then tick another
  // Unticking 0 leaves 3 and 4 and makes room, so 2 joins at the end. File numbers start at one,
  // hence 0004, 0005, 0003.
  tapPhoto(2);
  EXPECT_TRUE(picker->topViewController()->navigationItem()->rightBarButtonItem()->isEnabled());
  picker->topViewController()->navigationItem()->rightBarButtonItem()->perform();
  EXPECT_EQ(chooser->picks, 1);
  EXPECT_EQ(chooser->chosen, (std::vector<std::string>{"IMG_0004.PNG", "IMG_0005.PNG", "IMG_0003.PNG"}));
  // Done has already answered, so neither of these calls may reach the delegate again.
  picker->done();
  picker->cancel();
  EXPECT_EQ(chooser->picks + chooser->cancels, 1) << "one answer per picker";
}

TEST_F(ImagePicker, CancelHandsNothingOver) {
  picker->topViewController()->navigationItem()->leftBarButtonItem()->perform();
  EXPECT_EQ(chooser->cancels, 1);
  EXPECT_TRUE(chooser->chosen.empty());
}

}  // namespace
