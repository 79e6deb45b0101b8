// The search screen's radar by screen size, the ring rotation, its badge and
// the once-a-day upgrade question.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/ZVAppHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CGPath.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "tests/vehicle/screens/SearchTestSupport.h"
#include "ui/SmallRect.h"
#include "ui/TbNotificationHub.h"
#include "ui/TbView.h"
#include "ui/ThreeView.h"
#include "vehicle/screens/ZVSearchRadarViews.h"

namespace zv::test {
namespace {

using SearchRadar = SearchTest;

// Compares each coordinate with a small tolerance, because the expected points are products of
// screen sizes and fractions that need not be exact in floating point.
void expectNear(CGPoint actual, CGPoint expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6);
  EXPECT_NEAR(actual.y, expected.y, 1e-6);
}

// Reads the horizontal factor of the transform, which equals the scale only while the view is not
// rotated. The rings turn through a layer animation, which leaves this value alone.
CGFloat scaleOf(const std::shared_ptr<UIView>& view) { return view->transform().a; }

// Null when the view has no animation under the orbit key or one of another class, so callers must
// check before using it.
std::shared_ptr<CAKeyframeAnimation> orbitOf(const std::shared_ptr<UIView>& view) {
  return std::dynamic_pointer_cast<CAKeyframeAnimation>(view->layer()->animationForKey(ZVSearchDeviceVC::kOrbitKey));
}

TEST_F(SearchRadar, RingsArePlacedAndScaledForTheScreen) {
  // The expected layout for one screen size. Centres are in points and follow the width: 320 x
  // 0.35 = 112 and 375 x 0.35 = 131.25 for the small ring, but 414 x 0.4 = 165.6 on the largest
  // screen.
  struct Case {
    CGSize size;
    CGFloat scale;
    CGPoint small;
    CGFloat smallScale;
    CGPoint next;
    CGFloat nextScale;
    // Side of the square around the orbit of three(), the one orbit that depends on the screen
    // size.
    CGFloat threeOrbit;
  };
  const Case cases[] = {
      {{320, 480}, 2, {112, 172.8}, 1.1, {144, 182.4}, 1.5, 25},
      {{320, 568}, 2, {112, 568 * 0.369}, 1.4, {144, 224}, 1.7, 45},
      {{375, 667}, 2, {131.25, 667 * 0.369}, 1.4, {168.75, 262.5}, 1.7, 45},
      {{414, 736}, 3, {165.6, 289.8}, 1.45, {186.3, 310.5}, 1.9, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height << "@" << c.scale);
    UIScreen::mainScreen()->setBoundsAndScale(c.size, c.scale);
    // Each case needs a window of its own size, handed to the delegate as in SetUp, before open()
    // lays the screen out in it.
    window = std::make_shared<UIWindow>(CGRectMake(0, 0, c.size.width, c.size.height));
    delegate->window_ = window;
    window->makeKeyAndVisible();
    open();
    const CGPoint mid = CGPointMake(c.size.width / 2, c.size.height / 2);

    expectNear(screen->small()->center(), c.small);
    EXPECT_DOUBLE_EQ(scaleOf(screen->small()), c.smallScale);
    expectNear(screen->next()->center(), c.next);
    EXPECT_DOUBLE_EQ(scaleOf(screen->next()), c.nextScale);
    // This ring shares the centre and scale of next(); only the size and duration of its orbit
    // tell the two apart.
    expectNear(screen->three()->center(), c.next);
    EXPECT_DOUBLE_EQ(scaleOf(screen->three()), c.nextScale);
    expectNear(screen->bexa()->center(), CGPointMake(mid.x + 50, mid.y + 40));
    expectNear(screen->bexaLight()->center(), CGPointMake(mid.x + 100, mid.y + 20));
    for (const auto& ring : {screen->SearchRoundView(), screen->SearchRoundView2()}) {
      EXPECT_EQ(ring->bounds().size, CGSizeMake(650, 650));
      // The centre lies high on the screen: at 320 x 480 it is (110, -10), above the top edge, so
      // less than half of each big ring is in view.
      expectNear(ring->center(), CGPointMake(mid.x - 50, mid.y - 250));
    }
    EXPECT_NEAR(screen->SearchRoundView2()->alpha(), 0.7, 1e-6);
    EXPECT_TRUE(screen->SearchRoundView2()->isHidden());
    // Every small ring is made with the screen view's frame.
    EXPECT_EQ(screen->small()->bounds().size, c.size);

    // The orbits: an ellipse each, paced, added to the view's own place, forever.
    struct Orbit {
      std::shared_ptr<UIView> view;
      // As the animation is additive, these are offsets from the view's own position, not places
      // on the screen. A box of (0, 0, 20, 20) carries the view up to 20 points right and down;
      // one starting at -20 with width 15 keeps it 5 to 20 points to the left.
      CGRect ellipse;
      NSTimeInterval duration;
    };
    const Orbit orbits[] = {
        {screen->small(), CGRectMake(0, 0, 20, 20), 5},
        {screen->next(), CGRectMake(0, 0, 45, 45), 9},
        {screen->three(), CGRectMake(0, 0, c.threeOrbit, c.threeOrbit), 6},
        {screen->bexa(), CGRectMake(0, 0, 12, 12), 4},
        {screen->bexaLight(), CGRectMake(-20, 0, 15, 15), 6},
    };
    for (const Orbit& o : orbits) {
      auto orbit = orbitOf(o.view);
      ASSERT_TRUE(orbit);
      EXPECT_EQ(orbit->keyPath, "position");
      EXPECT_TRUE(orbit->additive);
      // Paced means an even speed along the path, whatever the spacing of its points.
      EXPECT_EQ(orbit->calculationMode, kCAAnimationPaced);
      // With no rotation mode the view keeps its orientation instead of turning to follow the
      // path.
      EXPECT_TRUE(orbit->rotationMode.empty());
      EXPECT_TRUE(std::isinf(orbit->repeatCount));
      EXPECT_EQ(orbit->duration, o.duration);
      EXPECT_EQ(CGPathGetPathBoundingBox(orbit->path), o.ellipse);
    }
    shoot("search-radar-" + std::to_string(static_cast<int>(c.size.width)) + "x" +
          std::to_string(static_cast<int>(c.size.height)));
  }
}

TEST_F(SearchRadar, SearchingShrinksTheRadarToTheMiddle) {
  open();
  search();
  Clock::advance(1.0);  // the 1.8 s shrink is over
  // Half of 320 x 480, the screen size this test expects the fixture to have set.
  const CGPoint mid = CGPointMake(160, 240);
  EXPECT_TRUE(screen->SearchRoundView()->isHidden());
  EXPECT_DOUBLE_EQ(scaleOf(screen->SearchRoundView2()), 0.3);
  for (const auto& ring : std::initializer_list<std::shared_ptr<UIView>>{screen->small(), screen->next(), screen->three()})
    EXPECT_DOUBLE_EQ(scaleOf(ring), 0.5);
  expectNear(screen->small()->center(), mid);
  expectNear(screen->three()->center(), mid);
  expectNear(screen->SearchRoundView2()->center(), mid);
  // Does not join the others in the middle but stops 20 points right of it and below it.
  expectNear(screen->next()->center(), CGPointMake(mid.x + 20, mid.y + 20));
  // 160 + 200 = 360, which puts both centres beyond the right edge of a screen 320 points wide.
  expectNear(screen->bexa()->center(), CGPointMake(mid.x + 200, mid.y));
  expectNear(screen->bexaLight()->center(), CGPointMake(mid.x + 200, mid.y));
  shoot("search-searching");
}

TEST_F(SearchRadar, TheRingsTurnOnAppearingAndAgainWhenTheAppBecomesActive) {
  open();
  auto rings = {screen->SearchRoundView(), screen->SearchRoundView2()};
  for (const auto& ring : rings) {
    auto turn = std::dynamic_pointer_cast<CABasicAnimation>(ring->layer()->animationForKey(ZVSearchDeviceVC::kRotationKey));
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->keyPath, "transform.rotation.z");
    EXPECT_DOUBLE_EQ(turn->toValue.toDouble(), 2 * std::numbers::pi);
    // One full turn takes 5 s. Being cumulative and endless, each repeat starts from the angle
    // where the last one ended.
    EXPECT_EQ(turn->duration, 5);
    EXPECT_TRUE(turn->cumulative);
    EXPECT_TRUE(std::isinf(turn->repeatCount));
    // Without removing it here, the check after the notification would find the old animation and
    // pass even if nothing had been restarted.
    ring->layer()->removeAnimationForKey(ZVSearchDeviceVC::kRotationKey);
  }
  NSNotificationCenter::defaultCenter()->postNotificationName("Notification_StartAnimations");
  for (const auto& ring : rings) EXPECT_TRUE(ring->layer()->animationForKey(ZVSearchDeviceVC::kRotationKey));
  // Half a turn after 2.5 s, a whole one after 5 s, and on it goes.
  Clock::advance(2.5);
  // The animation does not alter the layer's own transform, so the angle on show has to be read
  // from the presentation layer.
  auto shown = screen->SearchRoundView()->layer()->presentationLayer();
  // 2.5 s of a 5 s turn is an angle of pi. Around that point atan2 may give either +pi or -pi,
  // hence the absolute value.
  EXPECT_NEAR(std::fabs(std::atan2(shown->transform().m12, shown->transform().m11)), std::numbers::pi, 0.05);
}

TEST_F(SearchRadar, TheBadgeMarksANewVersionOnTheUserButton) {
  open();
  auto hub = screen->hub();
  ASSERT_TRUE(hub);
  auto item = screen->navigationItem()->leftBarButtonItem()->viewForBar();
  EXPECT_EQ(hub->hubView(), item);
  // The bar button's badge (0.7, 5 points left), then 8 left, 1 down and half the size.
  const CGFloat w = item->bounds().size.width;
  // The centre is w - 18.25 + 5.25 = w - 13 across and -4.25 + 5.25 = 1 down: 5 and 8 points left
  // of the item's right edge and 1 below its top.
  EXPECT_EQ(hub->redCircle()->frame(), CGRectMake(w - 18.25, -4.25, 10.5, 10.5));
  EXPECT_TRUE(hub->redCircle()->isHidden());

  auto* defaults = NSUserDefaults::standardUserDefaults();
  // The flag is written before each refresh, since both the direct call and the notification must
  // show the value it holds at that moment.
  defaults->setBool(true, "kAppNewVersion");
  screen->newVersionAction();
  EXPECT_FALSE(hub->redCircle()->isHidden());
  EXPECT_TRUE(hub->countLabel()->isHidden());  // a dot, no number
  shoot("search-new-version-dot");
  defaults->setBool(false, "kAppNewVersion");
  NSNotificationCenter::defaultCenter()->postNotificationName("redMes");
  EXPECT_TRUE(hub->redCircle()->isHidden());
  EXPECT_TRUE(hub->countLabel()->isHidden());
  defaults->setBool(true, "kAppNewVersion");
  NSNotificationCenter::defaultCenter()->postNotificationName("redMes");
  EXPECT_FALSE(hub->redCircle()->isHidden());
}

TEST(SearchPictures, EveryPictureTheScreenNamesIsDrawn) {
  for (const char* name : {"background_guide", "background_img", "zv_searching", "zv_searching2", "zv_nofound",
                           "zvtitles2", "log-R", "zelvane&tavrin", "zv_radar_keld", "zv_radar_uvar", "zv_radar_bexa",
                           "zv_radar_tessar", "zv_radar_pivlo"}) {
    auto image = UIImage::imageNamed(name);
    // Stops at the first picture that cannot be loaded and prints its name; the size check below
    // lets the loop go on.
    ASSERT_TRUE(image) << name;
    EXPECT_GT(image->size().width, 0) << name;
  }
  EXPECT_EQ(UIImage::imageNamed("zv_searching")->size(), CGSizeMake(650, 650));
  EXPECT_EQ(UIImage::imageNamed("zv_nofound")->size(), CGSizeMake(120, 120));
}

// ---- the upgrade question --------------------------------------------------------------

class SearchUpgrade : public SearchTest {
 protected:
  // Opens the screen and waits until the unread poll, sent after the
  // upgrade question, has reached the server.
  void openAndSettle() {
    open();
    ASSERT_TRUE(waitFor([&] { return server.lastRequest("News/unread").has_value(); }));
    // The condition never holds, so this waits out its full time, and its result is deliberately
    // not checked.
    waitFor([] { return false; }, 0.3);  // anything else in flight lands
    Clock::advance(0.1);
  }
  // Counts since the list of requests was last cleared, so a test that opens the screen repeatedly
  // has to clear it between cases.
  size_t upgradeQuestions() {
    size_t n = 0;
    for (const auto& r : server.receivedRequests()) n += r.action == "Upgradeaddpoint/index" ? 1 : 0;
    return n;
  }
  // Seconds since the reference date, the same scale in which "currentTime" is stored, so the two
  // can be subtracted.
  static double now() { return NSDate().timeIntervalSinceReferenceDate(); }
};

TEST_F(SearchUpgrade, AskedOnlyOfAStoredUserOnceADay) {
  struct Case {
    const char* name;
    bool user;
    // The two cases around the limit of 86400 s sit close to it: 86399 is one second short of a
    // day, and 86400.5 is half a second past it.
    double askedAgo;  // seconds; negative: never
    bool asks;
  };
  const Case cases[] = {
      {"logged out", false, -1, false},
      {"asked an hour ago", true, 3600, false},
      {"asked just under a day ago", true, 86399, false},
      {"asked a day ago", true, 86400.5, true},
      {"never asked", true, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* defaults = NSUserDefaults::standardUserDefaults();
    // Taking away the user id makes the case logged out; the sign-in at the end of the pass
    // restores it for the cases that follow.
    if (!c.user) defaults->removeObjectForKey("zv_uid");
    if (c.askedAgo < 0) {
      defaults->removeObjectForKey("currentTime");
    } else {
      defaults->setObject(NSString::stringWithFormat("%f", now() - c.askedAgo), "currentTime");
    }
    // Requests from the previous case would otherwise be added to this one's count.
    server.clearReceivedRequests();
    openAndSettle();
    EXPECT_EQ(upgradeQuestions(), c.asks ? 1u : 0u);
    if (!c.user) signIn();
    while (!UIAlertView::visibleAlerts().empty()) tapAlertButton(NSLocalizedString("Sure"));
  }
}

TEST_F(SearchUpgrade, TheAnswerIsShownAndTheDayStartsThen) {
  NSUserDefaults::standardUserDefaults()->removeObjectForKey("currentTime");
  openAndSettle();
  auto question = server.lastRequest("Upgradeaddpoint/index");
  ASSERT_TRUE(question);
  EXPECT_EQ(question->field("version"), ZVAppHelper::currentVersion());
  // The request having reached the server does not mean that its reply has been handled, so the
  // alert is waited for separately.
  ASSERT_TRUE(waitFor([&] { return topAlert() != nullptr; }));
  auto alert = topAlert();
  EXPECT_EQ(alert->message(), "Thanks for updating the app: 10 points have been added to your account.");  // the reply's "desc"
  ASSERT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), NSLocalizedString("Sure"));
  // The time of the answer, as text with six decimals.
  const std::string stored = NSUserDefaults::standardUserDefaults()->stringForKey("currentTime");
  // The point and six digits make 7 characters: for "12.345678" the size is 9, the point is at 2,
  // and 9 - 2 = 7.
  ASSERT_EQ(stored.size() - stored.find('.'), 7u) << stored;
  EXPECT_NEAR(std::stod(stored), now(), 0.5);
  shoot("search-upgrade-answer");
}

TEST_F(SearchUpgrade, ARefusalOrAFailureSaysNothingAndAsksAgainNextTime) {
  struct Case {
    const char* name;
    sim::ScriptedReply reply;
  };
  const Case cases[] = {
      {"refused", sim::ScriptedReply::withCode("03", "Already counted")},
      {"connection lost", sim::ScriptedReply::dropConnection()},
      {"not JSON", sim::ScriptedReply::rawBody("<html>portal</html>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes the question due in every case, independent of what the previous pass left behind.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("currentTime");
    server.scriptNextReply("Upgradeaddpoint/index", c.reply);
    openAndSettle();
    EXPECT_EQ(upgradeQuestions(), 1u);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // The day starts only with a proper answer. With the time still unset, the next opening asks
    // again.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey("currentTime").is_null());
    server.clearReceivedRequests();
  }
}

}  // namespace
}  // namespace zv::test
