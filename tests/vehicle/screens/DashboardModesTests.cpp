// Camera mode, the value table's slide with the ring tipped back, and the
// battery arcs' shrink and restore: the geometry and colours as tables, the
// screen driven through taps, swipes and the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UITableView.h"
#include "tests/vehicle/screens/TutorialTestSupport.h"
#include "ui/ZVSimpleGauge.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVBackgroundCameraView.h"
#include "vehicle/screens/ZVMainCell.h"
#include "vehicle/screens/ZVMainVC+Rules.h"
#include "vehicle/screens/ZVProgressView.h"
#include "vehicle/screens/ZVTriangleView.h"

namespace {

using zv::test::TutorialTest;

using std::numbers::pi;

// Colour as 0-255 channels and an alpha, as the screen's colours are given.
struct Rgba {
  int r, g, b;
  double a;
};

::testing::AssertionResult colourIs(const std::shared_ptr<UIColor>& c, Rgba want) {
  if (!c) return ::testing::AssertionFailure() << "no colour";
  const CGColor v = c->CGColor();
  const bool ok = std::lround(v.red * 255) == want.r && std::lround(v.green * 255) == want.g &&
                  std::lround(v.blue * 255) == want.b && std::fabs(v.alpha - want.a) < 0.01;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << v.red * 255 << ", " << v.green * 255 << ", " << v.blue * 255
                                       << ", " << v.alpha << ")";
}

// Frames kept as centre and bounds may differ in the last bit.
::testing::AssertionResult rectNear(CGRect got, CGRect want) {
  const double e = 1e-9;
  if (std::fabs(got.origin.x - want.origin.x) < e && std::fabs(got.origin.y - want.origin.y) < e &&
      std::fabs(got.size.width - want.size.width) < e && std::fabs(got.size.height - want.size.height) < e)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.origin.x << ", " << got.origin.y << ", " << got.size.width
                                       << ", " << got.size.height << ")";
}

constexpr Rgba kWhite{255, 255, 255, 1}, kLightGrey{170, 170, 170, 1}, kRed{255, 0, 0, 1};

class DashboardModes : public TutorialTest {
 protected:
  // The colours of the dashboard's own look (camera off), by element. With a
  // vehicle the redraw colours the battery's percentage by its level.
  void expectOwnLook(bool live = false) {
    auto d = dashboard;
    auto ring = d->progressView();
    EXPECT_FALSE(d->is_openCamera());
    EXPECT_TRUE(d->backgroundCamera()->isHidden());
    EXPECT_TRUE(colourIs(ring->backgroundColor(), {10, 55, 80, 1}));
    EXPECT_TRUE(ring->zvOpenCameraRoundLayer()->isHidden());
    EXPECT_FALSE(ring->zvRoundLayer()->isHidden());
    EXPECT_FALSE(ring->zvOuterBottomRoundLayer()->isHidden());
    EXPECT_FALSE(ring->zvOuterRoundLayer()->isHidden());
    const struct {
      const char* what;
      std::shared_ptr<UIColor> colour;
      Rgba want;
    } table[] = {
        {"bottomLine", d->bottomLine()->backgroundColor(), {23, 30, 37, 1}},
        {"line", d->line()->backgroundColor(), {233, 233, 233, 0.2}},
        {"serialNumber", d->serialNumber()->textColor(), kLightGrey},
        {"locationName", d->locationName()->textColor(), kLightGrey},
        {"labUnit", d->labUnit()->textColor(), {88, 113, 132, 1}},
        {"labremain", d->labremain()->textColor(), {1, 220, 242, 1}},
        {"labKm", d->labKm()->textColor(), {88, 113, 132, 1}},
        {"lablimitMode", d->lablimitMode()->textColor(), kRed},
        {"labtxtremain", d->labtxtremain()->textColor(), {141, 145, 147, 0.5}},
        {"zvview", d->zvview()->backgroundColor(), {141, 145, 147, 0.3}},
        {"lablimitSpeed", d->lablimitSpeed()->textColor(), {0, 240, 255, 1}},
        {"battery left", ring->innerleftelectric()->textColor(), kLightGrey},
        {"battery fill", ring->innerelectricityView()->fillArcFillColor(), {81, 115, 132, 1}},
        {"battery stroke", ring->innerelectricityView()->fillArcStrokeColor(), {81, 115, 132, 1}},
    };
    for (const auto& row : table) EXPECT_TRUE(colourIs(row.colour, row.want)) << row.what;
    if (!live) {
      EXPECT_TRUE(colourIs(ring->innerrightelectric()->textColor(), kLightGrey));
    }
  }

  // A finger drawn straight up across the lower screen, or down above the
  // slid-up table (a drag over the table scrolls the table).
  void swipe(bool up) {
    const CGFloat x = 160, from = up ? 400 : 70, to = up ? 200 : 150;
    window->sendTouch(1, UITouchPhaseBegan, {x, from});
    for (int i = 1; i <= 5; ++i) {
      Clock::advance(0.02);
      window->sendTouch(1, UITouchPhaseMoved, {x, from + (to - from) * i / 5});
    }
    window->sendTouch(1, UITouchPhaseEnded, {x, to});
    Clock::advance(0.7);
  }

  static CATransform3D tipped(double angle) {
    CATransform3D t = CATransform3DIdentity;
    t.m34 = -1.0 / 700;
    return CATransform3DRotate(t, angle, 1, 0, 0);
  }
};

TEST_F(DashboardModes, CameraModeTurnsTheTextsWhiteAndClosingRestoresTheOwnLook) {
  connect(2);
  Clock::advance(0.5);
  const auto track = dashboard->progressView()->color();
  tap(dashboard->ShowZVProgressViewNumber());  // the tap on the speed digits
  Clock::advance(1.1);
  auto d = dashboard;
  auto ring = d->progressView();
  ASSERT_TRUE(d->is_openCamera());
  EXPECT_FALSE(d->backgroundCamera()->isHidden());
  EXPECT_TRUE(colourIs(ring->backgroundColor(), {0, 0, 0, 0}));
  EXPECT_FALSE(ring->zvOpenCameraRoundLayer()->isHidden());
  EXPECT_TRUE(ring->zvRoundLayer()->isHidden());
  EXPECT_TRUE(ring->zvOuterBottomRoundLayer()->isHidden());
  EXPECT_TRUE(ring->zvOuterRoundLayer()->isHidden());
  for (const auto& label : {d->serialNumber(), d->labremain(), d->labKm(), d->locationName(), d->labUnit(),
                            d->lablimitMode(), d->labtxtremain(), d->lablimitSpeed(), ring->innerleftelectric()})
    EXPECT_TRUE(colourIs(label->textColor(), kWhite));
  EXPECT_TRUE(colourIs(ring->ZVOuterSimpleGaugeView()->fillArcFillColor(), kWhite));
  EXPECT_TRUE(colourIs(d->line()->backgroundColor(), kLightGrey));
  EXPECT_TRUE(colourIs(d->bottomLine()->backgroundColor(), kLightGrey));
  EXPECT_TRUE(colourIs(d->zvview()->backgroundColor(), kWhite));
  shoot("dashboard-camera-mode");

  tap(dashboard->ShowZVProgressViewNumber());
  Clock::advance(1.1);
  expectOwnLook(true);
  EXPECT_EQ(ring->color(), track) << "the ring's track is back";
}

// The look comes back even when the camera never opened, and it is the look
// the dashboard was built with.
TEST_F(DashboardModes, ClosingACameraThatNeverOpenedGivesTheOwnLook) {
  expectOwnLook(true);  // the percentage has its level's colour
  dashboard->labUnit()->setTextColor(UIColor::greenColor());
  dashboard->line()->setBackgroundColor(UIColor::greenColor());
  dashboard->closeCamera();
  Clock::advance(1.1);
  expectOwnLook();
}

TEST_F(DashboardModes, RefusedCameraAsksForTheSettingsAndStaysOff) {
  connect(2);
  NSUserDefaults::standardUserDefaults()->setObject("denied", "ZVCameraAccess");
  std::string opened;
  auto app = UIApplication::sharedApplication();
  // Without a settings page nothing opens, and nothing breaks.
  dashboard->tapActionOpenVideo();
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->message(), NSLocalizedString("s_open_camera"));
  topAlert()->tapButtonAtIndex(1);
  Clock::advance(0.5);
  app->setURLHandler("app-settings", [&](const std::string& url) {
    opened = url;
    return true;
  });
  tap(dashboard->ShowZVProgressViewNumber());
  ASSERT_TRUE(topAlert());
  shoot("dashboard-camera-refused");
  topAlert()->tapButtonAtIndex(1);
  Clock::advance(0.5);
  EXPECT_EQ(opened, UIApplicationOpenSettingsURLString);
  EXPECT_FALSE(dashboard->is_openCamera());
  EXPECT_TRUE(dashboard->backgroundCamera()->isHidden());
}

TEST(DashboardRules, LabelLayoutByLineAndController) {
  struct Case {
    int line;
    int word;
    bool newLayout;
  } cases[] = {{2, 293, false}, {2, 294, true},  {3, 255, false}, {3, 256, true},
               {2, 0x1126, true}, {3, 0xF0FF, false}, {4, 900, false}, {0, 900, false}};
  for (const Case& c : cases)
    EXPECT_EQ(zv::dashboard::usesNewLabelLayout(c.line, static_cast<int16_t>(c.word)), c.newLayout)
        << c.line << " " << c.word;
  // Declining the update leaves only on an old line-2 controller.
  EXPECT_TRUE(zv::dashboard::mustLeaveWithoutUpdate(2, 0x064));
  EXPECT_FALSE(zv::dashboard::mustLeaveWithoutUpdate(2, 0x065));
  EXPECT_TRUE(zv::dashboard::mustLeaveWithoutUpdate(2, static_cast<int16_t>(0x3064)));  // bits 12-15 ignored
  EXPECT_FALSE(zv::dashboard::mustLeaveWithoutUpdate(3, 0x064));
}

// The unit label by the controller's layout, down and slid up, on a 480-point
// screen and a taller one: never on the digits, beside them or under them as
// the layout says, and slid up clear of the table with the digits.
TEST_F(DashboardModes, UnitLabelSitsBesideOrUnderTheDigitsNeverOnThem) {
  const struct {
    int word;
    bool newLayout;
  } layouts[] = {{293, false}, {294, true}};
  for (const CGSize screen : {CGSize{320, 480}, CGSize{375, 667}}) {
    UIScreen::mainScreen()->setBoundsAndScale(screen, 2);
    window->setFrame(CGRectMake(0, 0, screen.width, screen.height));
    auto d = std::make_shared<ZVMainVC>();
    ZVHelper::setRootVC(d);
    Clock::advance(0.1);
    ASSERT_EQ(d->view()->bounds().size.height, screen.height);
    gRobotType = 2;
    for (const auto& layout : layouts) {
      ZVCmdMap.set(26, static_cast<int16_t>(layout.word));
      for (const bool up : {false, true}) {
        SCOPED_TRACE(std::to_string(screen.height) + (layout.newLayout ? " new" : " old") + (up ? " up" : " down"));
        up ? d->TapUp() : d->TapDown();
        Clock::advance(0.6);
        // In the digits' own frame.
        const CGRect unit = d->labUnit()->frame();
        const CGRect tenths = d->currentSpeedPoint()->frame();
        for (const CGRect digit : {d->currentSpeed_l()->frame(), d->currentSpeed_r()->frame(), tenths,
                                   d->currentSpeedlabPoint()->frame()})
          EXPECT_FALSE(CGRectIntersectsRect(unit, digit));
        const CGPoint c = d->labUnit()->center();
        EXPECT_DOUBLE_EQ(c.y, tenths.origin.y + tenths.size.height / 2 + (up || layout.newLayout ? 10 : 40));
        if (up || layout.newLayout) {
          EXPECT_GE(CGRectGetMinX(unit), CGRectGetMaxX(tenths));
          EXPECT_EQ(d->labUnit()->textAlignment(), NSTextAlignmentLeft);
        } else {
          EXPECT_DOUBLE_EQ(c.x, d->ShowZVProgressViewNumber()->bounds().size.width * 0.5);
          EXPECT_GE(CGRectGetMinY(unit), CGRectGetMaxY(d->currentSpeed_l()->frame()));
        }
        if (!up) continue;
        // On the screen: above the table's top edge, label and digits alike.
        const CGFloat tableTop = CGRectGetMinY(d->tableView()->frame());
        EXPECT_LE(CGRectGetMaxY(d->labUnit()->convertRectToView(d->labUnit()->bounds(), nullptr)), tableTop);
        auto number = d->ShowZVProgressViewNumber();
        EXPECT_LE(CGRectGetMaxY(number->convertRectToView(number->bounds(), nullptr)), tableTop);
        EXPECT_DOUBLE_EQ(number->center().y, screen.height / 3 * 0.5 + 50);
      }
    }
  }
}

// On an older layout the unit changes sides as the table slides: at no frame
// of the slide, either way, is it seen over the digits, and it ends seen.
TEST_F(DashboardModes, TheUnitChangesSidesWithoutCrossingTheDigits) {
  auto d = std::make_shared<ZVMainVC>();
  ZVHelper::setRootVC(d);
  Clock::advance(0.1);
  gRobotType = 2;
  ZVCmdMap.set(26, static_cast<int16_t>(293));
  for (const bool up : {true, false}) {
    SCOPED_TRACE(up ? "up" : "down");
    up ? d->TapUp() : d->TapDown();
    for (double t = 0; t < 0.6; t += 0.02) {
      Clock::advance(0.02);
      const auto shown = d->labUnit()->layer()->presentationLayer();
      if (shown->opacity() < 0.05) continue;
      const CGSize size = shown->bounds().size;
      const CGRect unit = CGRectMake(shown->position().x - size.width / 2, shown->position().y - size.height / 2, size.width, size.height);
      for (const CGRect digit : {d->currentSpeed_l()->frame(), d->currentSpeed_r()->frame(), d->currentSpeedPoint()->frame(),
                                 d->currentSpeedlabPoint()->frame()})
        EXPECT_FALSE(CGRectIntersectsRect(unit, digit)) << "at " << t << " s";
    }
    EXPECT_DOUBLE_EQ(d->labUnit()->alpha(), 1);
    EXPECT_EQ(d->labUnit()->textAlignment(), up ? NSTextAlignmentLeft : NSTextAlignmentCenter);
  }
}

// Up and down on a 480-point screen and a taller one: the table's frames,
// the ring faded and tipped back edge-on, the handle and the labels.
TEST_F(DashboardModes, SlideUpAndDownWithTheRingTippedBack) {
  connect(2);
  Clock::advance(0.5);
  for (const CGSize screen : {CGSize{320, 480}, CGSize{375, 667}}) {
    SCOPED_TRACE(screen.height);
    UIScreen::mainScreen()->setBoundsAndScale(screen, 2);
    const double W = screen.width, H = screen.height;
    auto d = dashboard;
    auto ring = d->progressView();
    swipe(true);
    ASSERT_TRUE(d->is_MoveUp());
    EXPECT_TRUE(rectNear(d->tableView()->frame(), CGRectMake(0, H / 3, W, H - H / 3 - 40)));
    EXPECT_EQ(ring->alpha(), 0);
    EXPECT_EQ(d->ShowZVProgressViewNumber()->alpha(), 1);
    EXPECT_DOUBLE_EQ(d->ShowZVProgressViewNumber()->center().x, d->view()->center().x);
    EXPECT_DOUBLE_EQ(d->ShowZVProgressViewNumber()->center().y, H / 3 * 0.5 + 50);
    const CATransform3D up = ring->layer()->transform();
    EXPECT_DOUBLE_EQ(up.m34, tipped(pi / 2).m34);
    EXPECT_NEAR(up.m23, 1, 1e-9);
    EXPECT_NEAR(up.m22, 0, 1e-9);
    for (const std::shared_ptr<UIView>& v :
         {d->upView(), std::static_pointer_cast<UIView>(d->lablimitMode()),
          std::static_pointer_cast<UIView>(d->lablimitSpeed()), std::static_pointer_cast<UIView>(ring->btnLock()),
          std::static_pointer_cast<UIView>(d->triangeView()), std::static_pointer_cast<UIView>(d->locationName())})
      EXPECT_EQ(v->alpha(), 0);
    EXPECT_FALSE(d->labUnit()->isHidden());
    EXPECT_FALSE(d->bottomLine()->isHidden());
    EXPECT_TRUE(d->btnUp()->isHidden());

    swipe(false);
    ASSERT_FALSE(d->is_MoveUp());
    EXPECT_TRUE(rectNear(d->tableView()->frame(), CGRectMake(0, H, W, H == 480 ? 260 : 370)));
    EXPECT_EQ(ring->alpha(), 1);
    EXPECT_TRUE(CGPointEqualToPoint(d->ShowZVProgressViewNumber()->center(), d->view()->center()));
    const CATransform3D down = ring->layer()->transform();
    EXPECT_DOUBLE_EQ(down.m34, -1.0 / 700);
    EXPECT_NEAR(down.m22, 1, 1e-12);
    EXPECT_NEAR(down.m23, 0, 1e-12);
    for (const std::shared_ptr<UIView>& v :
         {d->upView(), std::static_pointer_cast<UIView>(d->lablimitMode()),
          std::static_pointer_cast<UIView>(d->lablimitSpeed()), std::static_pointer_cast<UIView>(ring->btnLock()),
          std::static_pointer_cast<UIView>(d->triangeView()), std::static_pointer_cast<UIView>(d->locationName())})
      EXPECT_EQ(v->alpha(), 1);
    EXPECT_TRUE(d->bottomLine()->isHidden());
    EXPECT_FALSE(d->btnUp()->isHidden());
  }
}

// Halfway up the ring is part-way through its turn, perspective kept, and
// the picture is drawn with it; the up button starts the same slide.
TEST_F(DashboardModes, TheRingTurnsOnTheClockAsTheTableSlides) {
  connect(2);
  Clock::advance(0.5);
  tap(dashboard->btnUp());
  Clock::advance(0.2);
  auto shown = dashboard->progressView()->layer()->presentationLayer()->transform();
  EXPECT_LT(shown.m34, 0);  // still seen in perspective
  EXPECT_GT(shown.m34, -1.0 / 700 - 1e-12);
  const double angle = std::atan2(shown.m23, shown.m22);
  EXPECT_GT(angle, 0.2);
  EXPECT_LT(angle, pi / 2 - 0.2);
  shoot("dashboard-slide-half");
  Clock::advance(0.5);
  EXPECT_TRUE(dashboard->is_MoveUp());
  shoot("dashboard-slid-up");
}

// The search-again button is part of the ring, as the help button it
// mirrors: slid up it goes with the ring and no tap reaches it; back down it
// answers again.
TEST_F(DashboardModes, SearchAgainGoesAndComesBackWithTheRing) {
  auto button = dashboard->btnRsearch();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->superview(), dashboard->progressView());
  const CGRect r = button->convertRectToView(button->bounds(), nullptr);
  const CGPoint centre = CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
  EXPECT_EQ(window->hitTest(centre, nullptr), button);
  dashboard->TapUp();
  Clock::advance(0.6);
  EXPECT_NE(window->hitTest(centre, nullptr), button);
  dashboard->TapDown();
  Clock::advance(0.6);
  EXPECT_EQ(window->hitTest(centre, nullptr), button);
  g_inUserCenter = false;
  tap(button);
  EXPECT_TRUE(g_inUserCenter);  // leaving on purpose: the drop that follows is no loss
}

// Riding, the table slides by its handle as by a swipe; only the remote
// control dims on the move (a tap on it says why: MenuTests).
TEST_F(DashboardModes, RidingTheHandleSlidesTheTableAsTheSwipeDoes) {
  connect(2);
  vehicle->setCruiseSpeed(12300);
  rider->standOn();
  rider->ride(12300);
  Clock::advance(6);
  ASSERT_GT(ZVRobotAdaptor::speedValue(), 5);
  EXPECT_LT(dashboard->btnRemoteControl()->alpha(), 1);
  EXPECT_EQ(dashboard->btnUp()->alpha(), 1);
  tap(dashboard->btnUp());
  Clock::advance(0.7);
  EXPECT_TRUE(dashboard->is_MoveUp());
  // Up, the table's values follow the ride.
  auto rideTime = [&] {
    auto cell = std::dynamic_pointer_cast<ZVMainCell>(
        dashboard->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    return cell ? cell->mZVDetail()->text() : std::string("no cell");
  };
  const std::string before = rideTime();
  Clock::advance(2.5);
  EXPECT_NE(rideTime(), before);
  EXPECT_EQ(rideTime(), ZVRobotAdaptor::singleRidTime());
  swipe(false);
  EXPECT_FALSE(dashboard->is_MoveUp());
  swipe(true);
  EXPECT_TRUE(dashboard->is_MoveUp());
  // A slow pull down over the table, too slow for a swipe, takes it away as well.
  window->sendTouch(1, UITouchPhaseBegan, {160, 250});
  for (int i = 1; i <= 30; ++i) {
    Clock::advance(0.05);
    window->sendTouch(1, UITouchPhaseMoved, {160, 250.0 + 5 * i});
  }
  window->sendTouch(1, UITouchPhaseEnded, {160, 400});
  Clock::advance(0.7);
  EXPECT_FALSE(dashboard->is_MoveUp());
}

// The battery arcs' look while the lock display is up and after it, per
// screen height.
TEST_F(DashboardModes, BatteryArcsShrinkAndRestore) {
  struct Row {
    bool shrink;
    double height;
    double thickness, shadow, d, markerAlpha;
  } rows[] = {{true, 480, 2.5, 0, 10, 0}, {false, 480, 11, 0.8, 0, 1}, {true, 667, 2.5, 0, 18, 0}, {false, 667, 11, 0.8, 5, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.height) + (r.shrink ? " shrink" : " restore"));
    UIScreen::mainScreen()->setBoundsAndScale({r.height == 480 ? 320.0 : 375.0, r.height}, 2);
    r.shrink ? dashboard->ZVHiddenView() : dashboard->ZVShowView();
    Clock::advance(0.6);
    auto ring = dashboard->progressView();
    auto gauge = ring->innerelectricityView();
    const CGRect f = ring->frame();
    EXPECT_DOUBLE_EQ(gauge->center().x, f.size.width * 0.5);
    EXPECT_DOUBLE_EQ(gauge->center().y, f.size.height - r.d);
    EXPECT_FLOAT_EQ(gauge->layer()->shadowOpacity(), static_cast<float>(r.shadow));
    EXPECT_FLOAT_EQ(gauge->backgroundArcLayer()->arcThickness(), static_cast<float>(r.thickness));
    EXPECT_FLOAT_EQ(gauge->valueArcLayer()->arcThickness(), static_cast<float>(r.thickness));
    EXPECT_DOUBLE_EQ(ring->triangleSingle()->alpha(), r.markerAlpha);
  }
}

}  // namespace
