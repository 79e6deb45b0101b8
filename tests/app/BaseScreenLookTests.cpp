// What the base screens look like: the brand-teal bar reaching under the
// status bar, white title and bar buttons drawn from the app's own pictures,
// and the page background under them, never the window's black.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/ZVLoginVC.h"
#include "app/AppDelegate.h"
#include "app/KDTGuideVC.h"
#include "app/ZVAppScreens.h"
#include "app/ZVNavigationController.h"
#include "app/ZVSecondLevelBaseVC.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIWindow.h"
#include "tests/app/AppWindowTest.h"
#include "vehicle/screens/ZVMoreVC.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"

namespace {

struct LookTest : zv::test::AppWindowTest {
  void SetUp() override {
    AppWindowTest::SetUp();
    ZVRegisterAppScreens();
  }
  // The colour the window shows at a point, as 0xRRGGBB.
  unsigned colorAt(CGFloat x, CGFloat y) {
    auto picture = window->screenImage();
    const CGFloat k = picture->scale();
    return picture->pixelRGBA(static_cast<int64_t>(x * k), static_cast<int64_t>(y * k)) >> 8;
  }
  static constexpr unsigned kTeal = 0x007897, kPage = 0xF6F6F6;
};

// The picture a bar item shows, whatever view carries it.
std::shared_ptr<UIImage> barPicture(const std::shared_ptr<UIBarButtonItem>& item) {
  if (!item) return nullptr;
  if (item->image()) return item->image();
  auto view = item->customView();
  if (auto image = std::dynamic_pointer_cast<UIImageView>(view ? view->viewWithTag(99999) : nullptr)) return image->image();
  return nullptr;
}

}  // namespace

TEST_F(LookTest, ATopLevelScreenHasTheBrandBarItsNameAndTheUserAndMoreButtons) {
  for (auto screen : {std::shared_ptr<UIViewController>(std::make_shared<ZVSearchDeviceVC>())}) {
    ZVHelper::setRootVC(screen);
    Clock::advance(0.1);
    auto item = screen->navigationItem();
    for (const auto& picture : {barPicture(item->leftBarButtonItem()), barPicture(item->rightBarButtonItem())}) {
      ASSERT_TRUE(picture);
      EXPECT_GT(picture->size().width, 0);
    }
    auto title = std::dynamic_pointer_cast<UIImageView>(item->titleView());
    ASSERT_TRUE(title);
    ASSERT_TRUE(title->image());
    EXPECT_EQ(colorAt(160, 5), kTeal);    // under the status bar
    EXPECT_EQ(colorAt(60, 40), kTeal);    // the bar
    // The body: the search screen's own dark ground, never the window's black.
    EXPECT_NE(colorAt(160, 300), 0x000000u);
    // The user icon is drawn white on the bar.
    auto user = item->leftBarButtonItem()->viewForBar();
    const CGRect f = user->convertRectToView(user->bounds(), window);
    auto picture = window->screenImage();
    const CGFloat k = picture->scale();
    bool white = false;
    for (CGFloat x = f.origin.x; x < CGRectGetMaxX(f) && !white; x += 0.5)
      for (CGFloat y = f.origin.y; y < CGRectGetMaxY(f) && !white; y += 0.5)
        white = picture->pixelRGBA(static_cast<int64_t>(x * k), static_cast<int64_t>(y * k)) >> 8 == 0xFFFFFF;
    EXPECT_TRUE(white);
  }
}

TEST_F(LookTest, APushedScreenHasTheBackChevronAndAWhiteTitle) {
  ZVHelper::setRootVC(std::make_shared<ZVLoginVC>());
  auto more = std::make_shared<ZVSecondLevelBaseVC>();  // any pushed screen
  more->setTitle("Settings");
  nav()->pushViewController(more, false);
  Clock::advance(0.1);
  auto back = barPicture(more->navigationItem()->leftBarButtonItem());
  ASSERT_TRUE(back);
  EXPECT_GT(back->size().width, 0);
  auto title = nav()->navigationBar()->titleLabel();
  EXPECT_EQ(title->text(), "Settings");
  CGFloat r = 0, g = 0, b = 0, a = 0;
  title->textColor()->getRed(&r, &g, &b, &a);
  EXPECT_EQ(r + g + b, 3);
  EXPECT_EQ(colorAt(160, 5), kTeal);
  EXPECT_EQ(colorAt(160, 300), kPage);
}

// The login screen: its title in the bar, no user centre or settings while
// nobody is signed in, the page background under the form.
TEST_F(LookTest, TheLoginScreenHasItsTitleAndNoBarButtons) {
  auto login = std::make_shared<ZVLoginVC>();
  ZVHelper::setRootVC(login);
  Clock::advance(0.1);
  EXPECT_EQ(nav()->navigationBar()->titleLabel()->text(), NSLocalizedString("lLogin"));
  EXPECT_FALSE(login->navigationItem()->leftBarButtonItem());
  EXPECT_FALSE(login->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(colorAt(160, 5), kTeal);
  EXPECT_EQ(colorAt(60, 40), kTeal);
  EXPECT_EQ(colorAt(5, 300), kPage);
}

// The bar buttons answer a finger where they are drawn.
TEST_F(LookTest, MoreAndBackAnswerATapOnTheirPlaceInTheBar) {
  auto login = std::make_shared<ZVSearchDeviceVC>();
  ZVHelper::setRootVC(login);
  Clock::advance(0.1);
  auto tap = [&](CGPoint p) {
    window->sendTouch(0, UITouchPhase::Began, p);
    Clock::advance(0.05);
    window->sendTouch(0, UITouchPhase::Ended, p);
    Clock::advance(1);
  };
  tap({320 - 8 - 15, 42});  // More, at the bar's right end
  ASSERT_TRUE(std::dynamic_pointer_cast<ZVMoreVC>(nav()->topViewController()));
  tap({23, 42});  // back, at the bar's left end
  EXPECT_EQ(nav()->topViewController(), login);
}

TEST(AppPictures, EveryPictureTheAppNamesIsThere) {
  std::vector<std::string> names = {"zv_nav_user", "zv_nav_more", "zv_nav_title", "back", "background_warn",
                                    "guide_1", "guide_2", "guide_3"};
  for (const char* prefix : {"digit_", "digit_white_", "digit_warn_"})
    for (int d = 0; d <= 9; ++d) names.push_back(prefix + std::to_string(d));
  for (int platform : {22, 23, 24, 1, 10}) names.push_back("share_platform_" + std::to_string(platform));
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    auto image = UIImage::imageNamed(name);
    ASSERT_TRUE(image);
    EXPECT_GT(image->size().width, 0);
    EXPECT_GT(image->size().height, 0);
  }
}

TEST(GuideLook, SkipSpeaksThePhonesLanguage) {
  for (const char* language : {"en", "zh-Hans"}) {
    SCOPED_TRACE(language);
    NSUserDefaults::standardUserDefaults()->setObject(nlohmann::json{language}, "AppleLanguages");
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto guide = std::make_shared<KDTGuideVC>();
    window->setRootViewController(guide);
    window->makeKeyAndVisible();
    guide->showIntroWithCustomView();
    ASSERT_TRUE(guide->introView());
    const std::string skip = guide->introView()->skipButton()->titleForState(UIControlStateNormal);
    EXPECT_EQ(skip, NSLocalizedString("guide_skip"));
    EXPECT_EQ(skip, std::string(language) == "en" ? "Skip" : "\u8df3\u8fc7");
  }
}
