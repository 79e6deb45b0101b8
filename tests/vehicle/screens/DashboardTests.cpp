// The riding dashboard: its poll and redraw against a simulated vehicle, and
// the redraw's cases from the register mirror.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "tests/vehicle/screens/TutorialTestSupport.h"
#include "ui/ZVSimpleGauge.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVBackgroundCameraView.h"
#include "vehicle/screens/ZVTriangleView.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/media/AVCaptureVideoPreviewLayer.h"
#include "platform/media/RealTimeBlurView.h"

namespace {

using zv::test::TutorialTest;

// Register numbers, used both for the mirror ZVCmdMap and for the simulated board's own words.
// Speeds and the limit are in metres per hour, the range in hundredths of a kilometre: 1234 is
// shown as "12.34Km".
constexpr int kSpeedL = 39, kSpeedR = 40, kBattery = 34, kBattery1 = 35, kBattery2 = 36, kSecondBoard = 103,
              kLimit = 116, kStatus = 178, kError = 180, kRange = 37;

// The tests compare the returned pointers, not pixels, so they rely on imageNamed giving the same
// object for the same name.
std::shared_ptr<UIImage> image(const char* name) { return UIImage::imageNamed(name); }

// Colour components run from 0 to 1, so each is scaled to 255 and rounded before the comparison; a
// fraction such as 80/255 has no exact value. A null colour counts as different, which fails the
// expectation instead of crashing the test. Alpha is not compared.
bool sameColour(const std::shared_ptr<UIColor>& c, int r, int g, int b) {
  if (!c) return false;
  const CGColor v = c->CGColor();
  return std::lround(v.red * 255) == r && std::lround(v.green * 255) == g && std::lround(v.blue * 255) == b;
}

// Tests either connect a simulated vehicle and let the poll fill the mirror, or write the mirror
// by hand with speed() and ZVCmdMap.set and then call redraw(). The second way gives exact
// register values without a link.
class DashboardTest : public TutorialTest {
 protected:
  // The mirror as a reply would leave it, then the redraw the reply queues.
  void speed(int metresPerHour) {
    // Both wheel registers get the same value, so their average is exactly the speed asked for.
    // The value must fit in 16 signed bits, so at most 32767.
    ZVCmdMap.set(kSpeedL, static_cast<int16_t>(metresPerHour));
    ZVCmdMap.set(kSpeedR, static_cast<int16_t>(metresPerHour));
  }
  void redraw() {
    // The redraw is only queued here; the small step of the virtual clock lets it run, so
    // expectations placed after redraw() see its result.
    dashboard->readValueFromZelvane();
    Clock::advance(0.01);
  }
  std::string digits() { return speedDigits(); }
  // Looks for the dashboard's own recognizer by identity, so another recognizer on the digits does
  // not count.
  bool tapOnDigits() {
    const auto& r = dashboard->ShowZVProgressViewNumber()->gestureRecognizers();
    return std::find(r.begin(), r.end(), dashboard->tap()) != r.end();
  }
};

TEST_F(DashboardTest, FollowsTheSimulatedRideAndPollsOnlyWhileShown) {
  connect(2);
  Clock::advance(0.5);
  EXPECT_TRUE(dashboard->updateTimer() && dashboard->updateTimer()->isValid());
  vehicle->setCruiseSpeed(12300);
  rider->standOn();
  rider->ride(12300);
  Clock::advance(9);
  auto& main = vehicle->mainBoard();
  // Expected speed worked out from the board itself: the mean of both wheels' absolute values, in
  // km/h. The check above 10 that follows makes sure the ride really got going before anything is
  // compared.
  const double kmh = (std::abs(main.word(kSpeedL)) + std::abs(main.word(kSpeedR))) / 2.0 / 1000;
  ASSERT_GT(kmh, 10);
  EXPECT_NEAR(dashboard->progressView()->completed(), kmh, 1e-3);
  EXPECT_NEAR(dashboard->progressView()->ZVOuterSimpleGaugeView()->value(), kmh, 1e-3);
  // The digits are cut off, not rounded: 12.39 km/h gives 1, 2 and 3, shown as "12.3".
  const int whole = static_cast<int>(kmh);
  EXPECT_EQ(digits(), std::to_string(whole / 10) + std::to_string(whole % 10) + "." +
                          std::to_string(static_cast<int>(kmh * 10) % 10));
  EXPECT_EQ(dashboard->progressView()->innerrightelectric()->text(), std::to_string(main.word(kBattery)) + "%");
  EXPECT_EQ(dashboard->labremain()->text(), NSString::stringWithFormat("%.2fKm", main.word(kRange) / 100.0));
  EXPECT_EQ(dashboard->progressView()->maxValue(), static_cast<float>(ZVRobotAdaptor::fullScaleValue()));

  // The rider turns the limit on: the limit labels and button follow.
  main.setWord(kStatus, static_cast<int16_t>(main.word(kStatus) | 0x08));
  // The bit was set on the board, not in the mirror, so the poll needs time to read it and redraw.
  Clock::advance(1.5);
  EXPECT_EQ(dashboard->lablimitMode()->text(), NSLocalizedString("s_limte_speed"));
  EXPECT_TRUE(dashboard->btnLimitSpeed()->isSelected());
  EXPECT_EQ(dashboard->lablimitSpeed()->text(), ZVRobotAdaptor::limitSpeedValue(nav()));

  // Another screen over it: no more reads, and the timer is gone.
  push(std::make_shared<UIViewController>());
  // Half a second lets the push finish and the last reads go out. The count taken next is thrown
  // away, so the one after it covers only the two seconds with the dashboard hidden.
  Clock::advance(0.5);
  readsSince(true);
  Clock::advance(2);
  EXPECT_EQ(readsSince(true), 0u);
  EXPECT_FALSE(dashboard->updateTimer());
  nav()->popViewControllerAnimated(false);
  Clock::advance(1);
  EXPECT_GE(readsSince(true), 10u);  // two or more reads a tick at 10 Hz
}

// The mark itself is already red: with a limit of 8000, a speed of 8000 gives the red colour and
// 7999 the blue one.
TEST_F(DashboardTest, RedMarkColoursAtAndJustBelowTheMark) {
  gRobotType = 2;
  ZVCmdMap.set(kLimit, 8000);  // 8 km/h
  struct Case {
    int speed;
    int r, g, b;
  };
  // Red and blue cases alternate, so each redraw has to change the colour and cannot pass on what
  // the case before left behind.
  for (const Case& c : {Case{8000, 250, 80, 0}, Case{7999, 1, 220, 242}, Case{12000, 250, 80, 0}, Case{0, 1, 220, 242}}) {
    speed(c.speed);
    redraw();
    SCOPED_TRACE(c.speed);
    EXPECT_TRUE(sameColour(dashboard->progressView()->completedColor(), c.r, c.g, c.b));
    EXPECT_TRUE(sameColour(dashboard->progressView()->ZVOuterSimpleGaugeView()->fillArcFillColor(), c.r, c.g, c.b));
  }
  // No limit read yet: no red mark, as for the digits.
  ZVCmdMap.set(kLimit, 0);
  // A plain comparison with a limit of 0 would make every speed red; 5000 must stay blue.
  speed(5000);
  redraw();
  EXPECT_TRUE(sameColour(dashboard->progressView()->completedColor(), 1, 220, 242));
}

TEST_F(DashboardTest, SpeedDigitsAndStandstill) {
  gRobotType = 2;
  struct Case {
    int speed;
    const char* shown;
  };
  // Two whole digits with a leading zero and one decimal, cut off: 9990 gives "09.9", not "10.0",
  // and 50 gives "00.0". Reversing loses its sign, so -4200 gives "04.2".
  for (const Case& c : {Case{12300, "12.3"}, Case{9990, "09.9"}, Case{50, "00.0"}, Case{-4200, "04.2"}}) {
    speed(c.speed);
    redraw();
    EXPECT_EQ(digits(), c.shown) << c.speed;
  }
  // Standing still with the table up: no camera tap; 0.1 km/h keeps it.
  dashboard->TapUp();
  // Opened before the standstill, so that the redraw at 0.05 km/h has to leave camera mode as well
  // as take the tap away.
  dashboard->openCamera();
  speed(50);
  redraw();
  EXPECT_FALSE(tapOnDigits());
  EXPECT_FALSE(dashboard->is_openCamera());
  speed(100);
  redraw();
  EXPECT_TRUE(tapOnDigits());
}

// A single battery's marker runs from 126 degrees when empty to 54 when full. Two batteries share
// that arc, the first from 126 to 91 and the second from 89 to 54. The exact value for 57% is 126
// - 0.57 * 72 = 84.96, but 85 is expected: markers stand on whole degrees.
TEST_F(DashboardTest, BatteryMarkersAtTheEndsOfTheirArcs) {
  auto g = dashboard->progressView();
  struct Case {
    int line, board2, level1, level2;
    // A -1 means that this marker is not checked; a case with single at 0 or above expects the
    // layout with one battery.
    double single, first, second;  // degrees
  };
  for (const Case& c : {Case{2, 0, 0, 0, 126, -1, -1}, Case{2, 0, 100, 0, 54, -1, -1}, Case{2, 0, 57, 0, 85, -1, -1},
                        Case{3, 1, 0, 0, -1, 126, 89}, Case{3, 1, 100, 100, -1, 91, 54}}) {
    gRobotType = c.line;
    ZVCmdMap.set(kSecondBoard, static_cast<int16_t>(c.board2));
    ZVCmdMap.set(kBattery, static_cast<int16_t>(c.level1));
    ZVCmdMap.set(kBattery1, static_cast<int16_t>(c.level1));
    ZVCmdMap.set(kBattery2, static_cast<int16_t>(c.level2));
    redraw();
    // Time for the markers to come to rest before their angle and alpha are read.
    Clock::advance(1);
    SCOPED_TRACE(c.level1);
    if (c.single >= 0) {
      EXPECT_FALSE(g->isDouble());
      EXPECT_NEAR(g->triangleSingle()->angle() * 360, c.single, 1e-3);
      EXPECT_EQ(g->triangleSingle()->alpha(), 1);
      EXPECT_EQ(g->innerrightelectric()->text(), std::to_string(c.level1) + "%");
    } else {
      EXPECT_TRUE(g->isDouble());
      EXPECT_NEAR(g->triangleFirst()->angle() * 360, c.first, 1e-3);
      EXPECT_NEAR(g->triangleSecond()->angle() * 360, c.second, 1e-3);
      EXPECT_EQ(g->triangleSecond()->alpha(), 1);
      EXPECT_TRUE(g->innerelectricityView()->isHidden());
      EXPECT_FALSE(g->innerelectricityViewSecond()->isHidden());
    }
  }
}

TEST_F(DashboardTest, ErrorStateFadesTheRingAndAlertsOnce) {
  gRobotType = 2;
  // A good reading first, so that the values held during the error (12.3) differ from the 3000
  // that arrives with it.
  speed(12300);
  redraw();
  ZVCmdMap.set(kError, 5);
  speed(3000);
  ZVCmdMap.set(kRange, 1234);
  redraw();
  // A second redraw with the same error still set must not add another alert.
  redraw();
  EXPECT_NEAR(dashboard->progressView()->alpha(), 0.2, 1e-6);
  EXPECT_EQ(dashboard->backgroundImg()->image(), image("background_warn"));
  EXPECT_EQ(dashboard->progressView()->btnLock()->imageForState(UIControlStateNormal), image("ic_error"));
  EXPECT_TRUE(dashboard->is_showLock());
  EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(dashboard->alertView()->title(), ZVRobotAdaptor::errorStr()[0]);
  // The gauge keeps its last values; the range still refreshes.
  EXPECT_NEAR(dashboard->progressView()->completed(), 12.3, 1e-3);
  EXPECT_EQ(digits(), "12.3");
  EXPECT_EQ(dashboard->labremain()->text(), "12.34Km");

  ZVCmdMap.set(kError, 0);
  redraw();
  EXPECT_EQ(dashboard->progressView()->alpha(), 1);
  EXPECT_EQ(dashboard->backgroundImg()->image(), image("background_img"));
  ZVCmdMap.set(kError, 6);
  redraw();
  // The first alert was never dismissed, so a count of 1 means the new error code 6 added none.
  EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u) << "one error alert per dashboard";
}

// While the camera is open, the ring's completed value and the limit button hold still, but the
// outer gauge goes on following the speed. The first redraw after closing catches up with both
// from the mirror.
TEST_F(DashboardTest, CameraModeLeavesTheGaugeAlone) {
  gRobotType = 2;
  ZVCmdMap.set(kLimit, 8000);
  speed(5000);
  redraw();
  dashboard->openCamera();
  ZVCmdMap.set(kStatus, 0x08);
  speed(12000);
  redraw();
  EXPECT_NEAR(dashboard->progressView()->completed(), 5, 1e-3);
  EXPECT_FALSE(dashboard->btnLimitSpeed()->isSelected());
  EXPECT_NEAR(dashboard->progressView()->ZVOuterSimpleGaugeView()->value(), 12, 1e-3);
  dashboard->closeCamera();
  redraw();
  EXPECT_NEAR(dashboard->progressView()->completed(), 12, 1e-3);
  EXPECT_TRUE(dashboard->btnLimitSpeed()->isSelected());
}

TEST_F(DashboardTest, SwitchToTwoBatteriesShowsItsTipOnce) {
  gRobotType = 3;
  ZVCmdMap.set(kSecondBoard, 0);
  // Drawn with one battery first, so that setting the second board's register next is a real
  // change of layout.
  redraw();
  EXPECT_FALSE(dashboard->progressView()->isDouble());
  ZVCmdMap.set(kSecondBoard, 1);
  ZVCmdMap.set(kStatus, 1 << 11);  // the vehicle asks for the tip
  redraw();
  Clock::advance(1);
  EXPECT_TRUE(dashboard->progressView()->isDouble());
  EXPECT_EQ(dashboard->presentedViewController(), dashboard->tipVC());
  EXPECT_EQ(dashboard->labStrTitle()->text(), NSLocalizedString("s_batterUpgradeTip"));
  EXPECT_EQ(dashboard->btnAction()->titleForState(UIControlStateNormal), NSLocalizedString("s_ikonw"));
  dashboard->tipVC()->dismissViewControllerAnimated(false);
  Clock::advance(1);
  // The second board and the request bit are still set in the mirror, so only the dashboard's own
  // memory of the tip can hold it back.
  redraw();
  Clock::advance(1);
  EXPECT_FALSE(dashboard->presentedViewController()) << "once per dashboard";
}

// The tip's flag goes into a word whose other bits belong to the vehicle.
TEST_F(DashboardTest, TipFlagIsWrittenOverAFreshReadOnly) {
  connect(2);
  Clock::advance(0.5);
  // The board's word and the mirror differ on purpose. Adding the flag 0x20 to the board's 0x0101
  // gives 0x0121; built on the mirror's 0, the write would wipe the vehicle's bits.
  vehicle->mainBoard().setWord(211, 0x0101);
  ZVCmdMap.set(211, 0);  // a mirror never read
  dashboard->presentVC("t", "c");
  Clock::advance(1);
  // Drops the frames of the ordinary poll, so that only what follows the tap is counted.
  vehicle->clearReceivedFrames();
  tap(dashboard->btnAction());
  Clock::advance(0.6);  // the overlay goes, then the word is read
  EXPECT_TRUE(dashboard->updateTimer() == nullptr) << "the poll waits";
  Clock::advance(2);
  int writes = 0;
  for (const auto& f : vehicle->receivedFrames()) writes += f.command == 3 && f.index == 211 ? 1 : 0;
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(vehicle->mainBoard().word(211), 0x0121);
  EXPECT_TRUE(dashboard->updateTimer() && dashboard->updateTimer()->isValid()) << "the poll goes on";

  // A vehicle that does not answer gets no write at all.
  vehicle->setSilent(true);
  vehicle->clearReceivedFrames();
  dashboard->presentVC("t", "c");
  Clock::advance(1);
  tap(dashboard->btnAction());
  // Long enough for the unanswered read to be given up; without an answer there is no word to add
  // the flag to.
  Clock::advance(3);
  writes = 0;
  for (const auto& f : vehicle->receivedFrames()) writes += f.command == 3 && f.index == 211 ? 1 : 0;
  EXPECT_EQ(writes, 0);
}

TEST_F(DashboardTest, CameraBehindTheRingWithAndWithoutACamera) {
  // No camera: the view stays empty, and every call is harmless.
  NSUserDefaults::standardUserDefaults()->setObject("none", "ZVCamera");
  auto none = std::make_shared<ZVBackgroundCameraView>(CGRectMake(0, 0, 100, 100), ZVBackgroundCameraView::kPositionBack);
  EXPECT_FALSE(none->session());
  none->openCamera();
  // The callback fails the test if it is called at all, even with a null picture; the clock step
  // after it gives a late call its chance to show up.
  none->shutterCameraWIthBlock([](const std::shared_ptr<UIImage>&) { FAIL() << "no picture without a camera"; });
  Clock::advance(0.5);
  none->closeCamera();
  EXPECT_FALSE(none->stillView());

  NSUserDefaults::standardUserDefaults()->setObject("simulated", "ZVCamera");
  auto camera =
      std::make_shared<ZVBackgroundCameraView>(CGRectMake(0, 0, 100, 100), ZVBackgroundCameraView::kPositionFront, true);
  ASSERT_TRUE(camera->device()) << "the only camera, though it faces the other way";
  camera->openCamera();
  Clock::advance(0.5);
  EXPECT_TRUE(camera->preview()->contents());
  EXPECT_NEAR(camera->blurLayer()->alpha(), 0.2, 1e-6);
  int pictures = 0;
  for (int i = 0; i < 3; ++i) {
    camera->shutterCameraWIthBlock([&](const std::shared_ptr<UIImage>& image) { pictures += image ? 1 : 0; });
    // Each shot is delivered before the next is asked for, and while the counter captured by
    // reference is still alive.
    Clock::advance(0.2);
  }
  EXPECT_EQ(pictures, 3);
  const auto& subs = camera->subviews();
  // The same picture view must be in the list once, so repeated shots may not stack up views.
  EXPECT_EQ(std::count(subs.begin(), subs.end(), std::static_pointer_cast<UIView>(camera->stillView())), 1);
  EXPECT_EQ(subs.size(), 2u) << "the blur and one picture, however many shots";
  camera->closeCamera();
  EXPECT_FALSE(camera->session()->isRunning());
}

TEST(ArcGauge, ZeroRangeAndRemadeArcs) {
  auto gauge = std::make_shared<ZVSimpleGauge>(CGRectMake(0, 0, 100, 100), 4);
  gauge->setStartAngle(-45);
  gauge->setEndAngle(225);
  gauge->setMaxValue(0);
  // With a maximum of 0 the share 12/0 has no finite value, so the gauge stays at its start angle.
  EXPECT_EQ(gauge->angleForValue(12), -45);
  gauge->setValue(12);
  EXPECT_TRUE(std::isfinite(gauge->valueArcLayer()->endAngle()));
  gauge->setMaxValue(20);
  EXPECT_FLOAT_EQ(gauge->angleForValue(0), -45);
  EXPECT_FLOAT_EQ(gauge->angleForValue(20), 225);
  // Halfway through the 270 degrees from -45 to 225: -45 + 135 = 90.
  EXPECT_FLOAT_EQ(gauge->angleForValue(10), 90);
  auto wq = std::make_shared<WqSimpleGauge>(CGRectMake(0, 0, 100, 100), 4);
  wq->setStartAngle(0);
  wq->setEndAngle(180);
  // The layer's angles are the gauge's degrees turned by half a circle, in radians: 0 becomes pi
  // and 180 becomes 2 pi.
  EXPECT_NEAR(wq->valueArcLayer()->startAngle(), M_PI, 1e-6);
  EXPECT_NEAR(wq->backgroundArcLayer()->endAngle(), 2 * M_PI, 1e-6);
  // Making the arcs again must replace the old layers; otherwise the sublayer counts below would
  // grow with each pass.
  for (int i = 0; i < 3; ++i) {
    gauge->setupArcLayers();
    wq->setupArcLayers();
  }
  EXPECT_EQ(gauge->containerLayer()->sublayers().size(), 1u);
  EXPECT_EQ(wq->containerLayer()->sublayers().size(), 2u);
  EXPECT_EQ(gauge->containerLayer()->sublayers()[0], gauge->valueArcLayer());
}

// The value arc's end moves on the clock, drawn from its presentation values.
TEST(ArcGauge, AnimatedValueMovesTheArcFromWhatIsOnScreen) {
  auto gauge = std::make_shared<ZVSimpleGauge>(CGRectMake(0, 0, 100, 100), 4);
  gauge->setStartAngle(0);
  gauge->setEndAngle(180);
  gauge->setMaxValue(100);
  // Lets the changes made by the setters take effect before the starting angle is noted.
  Clock::flush();
  const double start = gauge->valueArcLayer()->endAngle();
  gauge->setValue(100, false);
  EXPECT_NEAR(gauge->valueArcLayer()->presentationLayer()->valueForKey("endAngle").toDouble(), 2 * M_PI, 1e-9)
      << "not animated: at once";
  // Back to empty without animation, so the animated change starts from the noted angle.
  gauge->setValue(0, false);
  gauge->setValue(50, true);
  Clock::advance(0.25);
  const double halfway = gauge->valueArcLayer()->presentationLayer()->valueForKey("endAngle").toDouble();
  // The bounds only ask that the arc is under way, between its start and the target of 1.5 pi, and
  // leave the pace of the animation open. By 0.55 seconds in all it must have arrived.
  EXPECT_GT(halfway, start + 0.1);
  EXPECT_LT(halfway, 1.5 * M_PI - 0.01);
  Clock::advance(0.3);
  EXPECT_NEAR(gauge->valueArcLayer()->presentationLayer()->valueForKey("endAngle").toDouble(), 1.5 * M_PI, 1e-9);
}

}  // namespace
