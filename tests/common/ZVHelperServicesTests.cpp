#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "tests/harness/TestSupport.h"
#include "vehicle/link/ZVRegisterMirror.h"

namespace {

struct WindowTest : testing::Test {
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  void SetUp() override {
    window->makeKeyAndVisible();
    // Let the window's first turn pass, so that its views animate.
    Clock::advance(0.01);
  }
};

using ShineTest = WindowTest;
using NoticeTest = WindowTest;

}  // namespace

TEST_F(ShineTest, PulsesWithTheGivenRepeatCountAndComesBackToScaleOne) {
  struct Case {
    unsigned count;
    double ends;  // seconds: forth and back per run, at least one run
  } cases[] = {{0, 0.16}, {1, 0.16}, {3, 0.48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 40, 40));
    window->addSubview(view);
    Clock::advance(0.01);
    ZVHelper::sharedManager()->makeViewShine(view, c.count);
    EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(1.2, 1.2));
    auto keys = view->layer()->animationKeys();
    ASSERT_EQ(keys.size(), 1u);  // one animation, also for a count of 0
    auto animation = view->layer()->animationForKey(keys.front());
    EXPECT_EQ(animation->repeatCount, static_cast<float>(c.count));
    EXPECT_TRUE(animation->autoreverses);
    EXPECT_DOUBLE_EQ(animation->duration, 0.08);
    EXPECT_TRUE(view->isUserInteractionEnabled());

    Clock::advance(c.ends - 0.03);
    EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(1.2, 1.2));  // still pulsing
    Clock::advance(0.06);
    EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(1, 1));
    EXPECT_TRUE(view->layer()->animationKeys().empty());
  }
  ZVHelper::sharedManager()->makeViewShine(nullptr, 2);  // nothing to pulse
}

TEST(ZVHelperDevice, CheckDeviceLooksForTheTextInTheModel) {
  EXPECT_EQ(UIDevice::currentDevice()->model(), "iPhone");
  EXPECT_TRUE(ZVHelper::checkDevice("iPhone"));
  EXPECT_TRUE(ZVHelper::checkDevice("Phone"));
  EXPECT_FALSE(ZVHelper::checkDevice("iPad"));
  EXPECT_FALSE(ZVHelper::checkDevice(""));
  UIDevice::currentDevice()->setModel("iPad");
  EXPECT_TRUE(ZVHelper::checkDevice("iPad"));
  EXPECT_FALSE(ZVHelper::checkDevice("iPhone"));
}

TEST(ZVHelperDevice, CameraIsRefusedOnlyWhenAccessWasDenied) {
  unsetenv("ZV_CAMERA_ACCESS");
  auto helper = ZVHelper::sharedManager();
  EXPECT_TRUE(helper->isOpenCamera());
  for (const char* access : {"denied", "restricted"}) {
    NSUserDefaults::standardUserDefaults()->setObject(std::string(access), "ZVCameraAccess");
    EXPECT_FALSE(helper->isOpenCamera()) << access;
  }
  NSUserDefaults::standardUserDefaults()->setObject(std::string("authorized"), "ZVCameraAccess");
  EXPECT_TRUE(helper->isOpenCamera());
}

TEST(ZVHelperTexts, PartnerVehiclesAndGender) {
  EXPECT_TRUE(ZVHelper::isVarNetRobot("VN1234567890AB"));
  EXPECT_TRUE(ZVHelper::isVarNetRobot("vn12"));
  EXPECT_FALSE(ZVHelper::isVarNetRobot("ZV1234567890AB"));
  EXPECT_FALSE(ZVHelper::isVarNetRobot("V"));
  EXPECT_FALSE(ZVHelper::isVarNetRobot(""));
  EXPECT_EQ(ZVHelper::genderString("1"), NSLocalizedString("s_male"));
  EXPECT_EQ(ZVHelper::genderString("2"), NSLocalizedString("s_female"));
  EXPECT_EQ(ZVHelper::genderString("0"), "");
  EXPECT_EQ(ZVHelper::genderString(""), "");
}

TEST(ZVHelperCache, RankPathsFollowTheKindAndThePeriod) {
  const std::string caches = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true).front();
  EXPECT_FALSE(gRankIsTotal);
  struct Case {
    int kind;
    const char* week;
    const char* total;
  } cases[] = {{0, "WeekKeldRank.json", "KeldRank.json"},
               {1, "WeekUvarRank.json", "UvarRank.json"},
               {2, "WeekBexaRank.json", "BexaRank.json"},
               {3, "WeekTessarRank.json", "TessarRank.json"},
               {4, "WeeLocalRank.json", "LocalRank.json"}};
  for (const auto& c : cases) {
    gRankIsTotal = false;
    EXPECT_EQ(ZVHelper::localPath(c.kind), caches + "/" + c.week);
    gRankIsTotal = true;
    EXPECT_EQ(ZVHelper::localPath(c.kind), caches + "/" + c.total);
  }
  for (int kind : {-1, 5, 1000}) {
    EXPECT_EQ(ZVHelper::localPath(kind), "");
    EXPECT_FALSE(ZVHelper::ifCacheFileExist(kind));
  }

  gRankIsTotal = false;
  EXPECT_FALSE(ZVHelper::ifCacheFileExist(2));
  std::filesystem::create_directories(caches);
  std::ofstream(ZVHelper::localPath(2)) << "{}";
  EXPECT_TRUE(ZVHelper::ifCacheFileExist(2));
  gRankIsTotal = true;
  EXPECT_FALSE(ZVHelper::ifCacheFileExist(2));  // the other period's file
  std::filesystem::create_directories(ZVHelper::localPath(3));
  EXPECT_FALSE(ZVHelper::ifCacheFileExist(3));  // a folder is no cache file
}

namespace {

// Digit pictures told apart by their width: 10 + d, 20 + d in white, 30 + d
// in the warning colour.
struct SpeedTest : WindowTest {
  std::string saved;
  std::shared_ptr<UIImageView> left = std::make_shared<UIImageView>();
  std::shared_ptr<UIImageView> right = std::make_shared<UIImageView>();
  std::shared_ptr<UIImageView> point = std::make_shared<UIImageView>();
  std::shared_ptr<UILabel> label = std::make_shared<UILabel>();

  void SetUp() override {
    WindowTest::SetUp();
    auto root = zv::test::dataFolder() / "resources";
    std::filesystem::create_directories(root);
    const std::pair<const char*, int> sets[] = {{"digit_", 10}, {"digit_white_", 20}, {"digit_warn_", 30}};
    for (const auto& [prefix, base] : sets) {
      for (int d = 0; d <= 9; ++d) {
        std::ofstream(root / (std::string(prefix) + std::to_string(d) + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='" << base + d
            << "' height='4'><rect width='4' height='4' fill='#000'/></svg>";
      }
    }
    if (const char* old = std::getenv("ZV_RESOURCE_DIR")) saved = old;
    setenv("ZV_RESOURCE_DIR", root.c_str(), 1);
  }
  void TearDown() override { setenv("ZV_RESOURCE_DIR", saved.c_str(), 1); }

  std::vector<int> shown() const {
    std::vector<int> widths;
    for (const auto& view : {left, right, point}) {
      widths.push_back(view->image() ? static_cast<int>(view->image()->size().width) : -1);
    }
    return widths;
  }
};

}  // namespace

TEST_F(SpeedTest, DigitsInTheModeColourAndTheWarningAtTheRedLine) {
  auto helper = ZVHelper::sharedManager();
  ZVCmdMap.set(116, 20000);  // red line at 20 km/h
  struct Case {
    int64_t n, tens, units, tenths;
    bool camera;
    std::vector<int> widths;
    std::shared_ptr<UIColor> colour;
  } cases[] = {
      {12, 1, 2, 5, false, {11, 12, 15}, UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1)},
      {12, 1, 2, 5, true, {21, 22, 25}, UIColor::whiteColor()},
      {0, 0, 0, 0, false, {10, 10, 10}, UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1)},
      {19, 1, 9, 9, false, {11, 19, 19}, UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1)},
      {20, 2, 0, 0, false, {32, 30, 30}, UIColor::orangeColor()},  // at the line
      {25, 2, 5, 1, true, {32, 35, 31}, UIColor::orangeColor()},   // the warning wins in camera mode
      {-3, 0, -3, -4, false, {10, 13, 14}, UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1)},
      {123, 12, 3, 4, false, {39, 39, 39}, UIColor::orangeColor()},
      // The far end of the range reads as the largest speed, never as a small one.
      {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN, false, {39, 39, 39}, UIColor::orangeColor()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << "." << c.tenths << (c.camera ? " camera" : ""));
    helper->CurrentSpeedImage(c.n, c.tens, c.units, c.tenths, left, right, point, label, c.camera);
    EXPECT_EQ(shown(), c.widths);
    EXPECT_EQ(label->textColor()->CGColor(), c.colour->CGColor());
  }

  // Without a red line nothing warns; missing views are skipped.
  ZVCmdMap.set(116, 0);
  helper->CurrentSpeedImage(35, 3, 5, 0, left, right, nullptr, nullptr, false);
  EXPECT_EQ(static_cast<int>(left->image()->size().width), 13);
}

TEST_F(NoticeTest, PointsNoticeShowsInTheViewAndClosesItself) {
  auto screen = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
  window->addSubview(screen);
  struct Case {
    nlohmann::json reply;
    std::string title;  // empty: no notice
  } cases[] = {
      {{{"code", "01"}, {"data", {{"integral", 5}}}}, "+5"},
      {{{"code", "01"}, {"integral", "10"}}, "+10"},
      {{{"code", "01"}, {"data", {{"other", 1}}}, {"integral", 3}}, "+3"},
      {{{"code", "01"}, {"data", {{"integral", 0}}}}, ""},
      {{{"code", "01"}, {"data", {{"integral", -4}}}}, ""},
      {{{"code", "01"}, {"data", {{"integral", "ten"}}}}, ""},
      {{{"code", "01"}}, ""},
      {nlohmann::json::array(), ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    ZVHelper::integralAlreadyChangedWithdata(c.reply, screen);
    auto alerts = UIAlertView::visibleAlerts();
    if (c.title.empty()) {
      EXPECT_TRUE(alerts.empty());
      continue;
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), c.title);
    EXPECT_EQ(alerts[0]->message(), NSLocalizedString("s_integral_add"));
    EXPECT_EQ(alerts[0]->numberOfButtons(), 0);
    EXPECT_EQ(alerts[0]->superview(), screen);
    EXPECT_FALSE(alerts[0]->isUserInteractionEnabled());
    Clock::advance(ZVHelper::kIntegralNoticeDuration - 0.1);
    EXPECT_TRUE(alerts[0]->isVisible());
    Clock::advance(0.1 + UIAlertView::kFadeDuration + 0.05);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_FALSE(alerts[0]->superview());
  }

  // A view that is not on screen shows nothing.
  ZVHelper::integralAlreadyChangedWithdata({{"integral", 5}}, std::make_shared<UIView>());
  ZVHelper::integralAlreadyChangedWithdata({{"integral", 5}}, nullptr);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(NoticeTest, SavingToTheAlbumTellsTheResult) {
  auto helper = ZVHelper::sharedManager();
  helper->image(nullptr, std::nullopt, nullptr);
  helper->image(nullptr, NSError("test", 1), nullptr);
  auto alerts = UIAlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0]->message(), NSLocalizedString("s_Succcess"));
  EXPECT_EQ(alerts[1]->message(), NSLocalizedString("s_Fail"));
  for (const auto& alert : alerts) {
    EXPECT_EQ(alert->numberOfButtons(), 1);
    alert->tapButtonAtIndex(0);
  }
  Clock::advance(1);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}
