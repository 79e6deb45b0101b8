/*
 * Drives the shared helper's view work on a stepped clock: a pulse animation, a points notice that
 * closes itself, alerts for album saves, a dashed shape layer, image scaling and label measuring.
 * Both window suites are aliases of one fixture, which puts up a key window before each test; the
 * last test needs none. Since the checks on animations and alerts read state at a chosen moment,
 * the size and order of the Clock::advance calls are part of what is tested.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"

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
  // One run is 0.08 s forth and 0.08 s back, so three runs end at 3 * 0.16 = 0.48 s, while a count
  // of 0 still plays one run and ends at 0.16 s.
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
    // No clock step separates this from the call, so the view's own transform must take the peak
    // scale at once.
    EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(1.2, 1.2));
    auto keys = view->layer()->animationKeys();
    ASSERT_EQ(keys.size(), 1u);  // one animation, also for a count of 0
    auto animation = view->layer()->animationForKey(keys.front());
    EXPECT_EQ(animation->repeatCount, static_cast<float>(c.count));
    EXPECT_TRUE(animation->autoreverses);
    EXPECT_DOUBLE_EQ(animation->duration, 0.08);
    EXPECT_TRUE(view->isUserInteractionEnabled());

    // The two checks lie 0.03 s either side of the expected end, at 0.45 s and 0.51 s for a count
    // of 3, so a reset that comes early or late fails.
    Clock::advance(c.ends - 0.03);
    EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(1.2, 1.2));  // still pulsing
    Clock::advance(0.06);
    EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(1, 1));
    EXPECT_TRUE(view->layer()->animationKeys().empty());
  }
  ZVHelper::sharedManager()->makeViewShine(nullptr, 2);  // nothing to pulse
}

TEST_F(NoticeTest, PointsNoticeShowsInTheViewAndClosesItself) {
  auto screen = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
  window->addSubview(screen);
  // The points may be a number or numeric text, inside data or at the top level, and a data object
  // without them falls back to the top level. Zero, negative or unreadable points give no notice,
  // as do replies that are not objects.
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
    // This covers the rest of the notice, its fade and 0.05 s of slack. The next case counts on
    // finding exactly one alert, so this one must be gone by then.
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
  // An empty error means success and a filled one failure; the alerts stay up together in the
  // order of the calls.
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

TEST(ZVHelperViews, ShapeLayerAndScaledImage) {
  auto helper = ZVHelper::sharedManager();
  auto path = UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, 10, 10));
  // After the frame come opacity, line width and dash phase, and the last list is the dash
  // pattern. Width and phase differ here so that swapping them shows.
  auto layer = helper->ZVRound(CGRectMake(1, 2, 30, 40), 0.5f, 2, 3, path, UIColor::redColor(), {4, 2});
  EXPECT_EQ(layer->frame(), CGRectMake(1, 2, 30, 40));
  EXPECT_FLOAT_EQ(layer->opacity(), 0.5f);
  EXPECT_EQ(layer->lineWidth(), 2);
  EXPECT_EQ(layer->lineDashPhase(), 3);
  EXPECT_EQ(layer->lineDashPattern(), (std::vector<double>{4, 2}));
  EXPECT_EQ(layer->fillColor().alpha, 0);

  UIGraphicsBeginImageContextWithOptions(CGSizeMake(8, 8), true, 2);
  auto source = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  // The source is 8 by 8 points at scale 2. The result takes the asked size exactly, without
  // keeping the square shape, and its scale is 1.
  auto scaled = helper->imageWithImage(source, CGSizeMake(20, 10));
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->size(), CGSizeMake(20, 10));
  EXPECT_EQ(scaled->scale(), 1);
  EXPECT_FALSE(helper->imageWithImage(nullptr, CGSizeMake(20, 10)));
  EXPECT_GT(ZVHelper::labelHeightForString("one two three four five six seven", 60, 14),
            ZVHelper::labelHeightForString("one", 60, 14));
}
