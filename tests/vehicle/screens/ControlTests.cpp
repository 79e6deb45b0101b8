// The remote control against a simulated vehicle: opened as the dashboard
// opens it, the finger on the panel through the window's hit-testing, the
// clock virtual.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UISlider.h"
#include "tests/app/AppWindowTest.h"
#include "tests/vehicle/screens/FirmwareTestSupport.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/screens/ZVControlVC.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace {

// Command codes of the frames the simulated vehicle receives. The filters below pair them with a
// register index.
constexpr uint8_t kWrite = 3, kRead = 1;

// Fixture for the remote control over a connected dashboard. Its helpers open the screen, move one
// finger and sort the received frames into movements, stop words and status reads. Nothing happens
// until the clock is advanced, so a test decides which timer steps have run before it looks.
class ControlScreen : public zv::test::OverDashboardTest {
 public:
  // Pushed as the dashboard's remote-control button does it; the push animation ends.
  std::shared_ptr<ZVControlVC> open() {
    ZVRobotAdaptor::settingRobot_CtolVC(nav());
    // The push comes after the adaptor's speed check, and the extra 0.35 s covers its animation.
    // Looking earlier would still find the dashboard on top.
    Clock::advance(ZVRobotAdaptor::kRemoteSpeedCheck + 0.35);
    auto screen = std::dynamic_pointer_cast<ZVControlVC>(nav()->topViewController());
    EXPECT_TRUE(screen);
    return screen;
  }

  // Opens the screen and waits until control runs.
  std::shared_ptr<ZVControlVC> openControlling() {
    auto screen = open();
    if (!screen) return screen;
    // Detection steps come 0.5 s apart and two are needed before control starts, so 1.3 s leaves
    // some room.
    Clock::advance(1.3);
    EXPECT_TRUE(screen->remoteControlTimer());
    return screen;
  }

  CGPoint panelCentre(const std::shared_ptr<ZVControlVC>& screen) {
    // The panel is a square of side 2r, so its centre is at (r, r) in its own coordinates. The
    // null target turns that into a window point.
    const double r = screen->radium();
    return screen->pannelView()->convertPointToView(CGPointMake(r, r), nullptr);
  }

  // A finger down at `from` (relative to the panel's centre), drawn to `to`, and left there.
  void fingerDown(const std::shared_ptr<ZVControlVC>& screen, CGPoint from, CGPoint to) {
    const CGPoint c = panelCentre(screen);
    window->sendTouch(1, UITouchPhaseBegan, CGPointMake(c.x + from.x, c.y + from.y));
    Clock::advance(0.02);
    // The path is cut into four moves 20 ms apart, so the recogniser sees a drag and not a jump.
    // The finger stays down afterwards, and fingerUp has to end the touch.
    for (int i = 1; i <= 4; ++i) {
      const double t = i / 4.0;
      window->sendTouch(1, UITouchPhaseMoved,
                        CGPointMake(c.x + from.x + (to.x - from.x) * t, c.y + from.y + (to.y - from.y) * t));
      Clock::advance(0.02);
    }
    last_ = CGPointMake(c.x + to.x, c.y + to.y);
  }
  void fingerUp() {
    // The touch ends where it last was. A test that moves the finger itself must update last_
    // first, or the release would come from an old place.
    window->sendTouch(1, UITouchPhaseEnded, last_);
    Clock::advance(0.3);
  }

  // A tap, and the recognisers settle.
  void tap(const std::shared_ptr<UIView>& view) {
    AppWindowTest::tap(view);
    Clock::advance(0.05);
  }

  // The back chevron of the bar, tapped.
  void tapBack(const std::shared_ptr<ZVControlVC>& screen) {
    auto item = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item);
    tap(item->viewForBar());
  }

  // Movement commands: writes of registers 122 and 123 together.
  std::vector<zv::frames::Frame> movements() {
    std::vector<zv::frames::Frame> out;
    for (const auto& f : vehicle->receivedFrames()) {
      // Two registers of two bytes make four, and this length is what tells a movement from the
      // stop word, which writes register 122 alone. It also makes it safe for forward and turn to
      // read bytes 2 and 3.
      if (f.command == kWrite && f.index == 122 && f.data.size() >= 4) out.push_back(f);
    }
    return out;
  }
  int stopWords() {
    int n = 0;
    for (const auto& f : vehicle->receivedFrames()) {
      n += f.command == kWrite && f.index == 122 && f.data.size() == 2 && f.data[0] == 0 && f.data[1] == 0;
    }
    return n;
  }
  // The first stop word among the frames received, and nothing that moves after it.
  void expectStopWordBeforeAnyFurtherMovement() {
    const auto& frames = vehicle->receivedFrames();
    size_t first = frames.size();
    // The index equal to the size stands for "not found yet", so the loop ends at the first stop
    // word and the check below fails if there is none.
    for (size_t i = 0; i < frames.size() && first == frames.size(); ++i) {
      const auto& f = frames[i];
      if (f.command == kWrite && f.index == 122 && f.data == std::vector<uint8_t>{0, 0}) first = i;
    }
    ASSERT_LT(first, frames.size()) << "no stop word";
    for (size_t i = first; i < frames.size(); ++i) {
      // Movements before the stop word are allowed, as they may have been on their way already.
      // One after it would set the wheels going again.
      EXPECT_FALSE(frames[i].command == kWrite && frames[i].index == 122 && frames[i].data.size() >= 4) << i;
    }
  }
  // The back chevron: finger down, the frames so far forgotten, finger up.
  void tapBackFresh(const std::shared_ptr<ZVControlVC>& screen) {
    auto item = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item);
    const auto view = item->viewForBar();
    const CGRect r = view->convertRectToView(view->bounds(), nullptr);
    const CGPoint p = CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
    window->sendTouch(1, UITouchPhaseBegan, p);
    Clock::advance(0.05);
    // The button acts when the finger lifts, so forgetting the frames just before that keeps
    // driving commands sent during the press out of the count. The clock isn't advanced after the
    // lift, which lets a test see what happens at once.
    vehicle->clearReceivedFrames();
    window->sendTouch(1, UITouchPhaseEnded, p);
  }
  // The exit check's read of the status word (the dashboard's poll reads 20 bytes from there).
  static bool isStatusRead(const zv::frames::Frame& f) {
    // For a read the single data byte is the number of bytes wanted. The value 2 picks out the
    // exit check, as the dashboard asks for 20 from the same register.
    return f.command == kRead && f.index == 178 && f.data.size() == 1 && f.data[0] == 2;
  }
  static bool isRemoteWrite(const zv::frames::Frame& f) { return f.command == kWrite && f.index == 122; }
  // Speeds are signed bytes: 0xE2 is -30, which means backwards. Without the cast it would read as
  // 226.
  static int8_t forward(const zv::frames::Frame& f) { return static_cast<int8_t>(f.data[2]); }
  static int8_t turn(const zv::frames::Frame& f) { return static_cast<int8_t>(f.data[3]); }

  std::shared_ptr<UIAlertView> visibleAlert() {
    for (const auto& a : UIAlertView::visibleAlerts()) {
      if (a->isVisible()) return a;
    }
    return nullptr;
  }

  // Window point of the finger's last position, written by fingerDown and read by fingerUp.
  CGPoint last_{};
};

// Positions come from divisions such as r / 1.6, so they are compared within a hundredth of a
// point.
bool near(CGPoint a, CGPoint b) { return std::abs(a.x - b.x) < 0.01 && std::abs(a.y - b.y) < 0.01; }

TEST_F(ControlScreen, DetectsForHalfASecondBeforeAnyControl) {
  connectVehicle(0);
  auto screen = open();
  ASSERT_TRUE(screen);
  // What the dashboard beneath sent before it was covered has arrived.
  vehicle->clearReceivedFrames();
  ASSERT_TRUE(screen->detectTimer());
  EXPECT_FALSE(screen->remoteControlTimer());
  // The first detection step comes 0.5 s after the screen appeared.
  const double appeared = Clock::now() + screen->detectTimer()->fireDate().timeIntervalSinceNow() - 0.5;
  // The start time is worked out back from the timer's next firing, so the check doesn't depend on
  // how long the push took. At 0.49 s nothing may have been sent yet.
  Clock::advanceTo(appeared + 0.49);
  EXPECT_TRUE(vehicle->receivedFrames().empty());
  EXPECT_FALSE(vehicle->isInRemoteMode());

  // It asks for the top speed and for remote mode.
  Clock::advanceTo(appeared + 0.55);
  bool askedTop = false;
  for (const auto& f : vehicle->receivedFrames()) askedTop |= f.command == kRead && f.index == 125;
  EXPECT_TRUE(askedTop);
  EXPECT_TRUE(vehicle->isInRemoteMode());
  // The vehicle is in remote mode by now, but no movement may be sent until its top speed is
  // known.
  EXPECT_TRUE(movements().empty());

  // The next step finds both and hands over to control.
  Clock::advance(0.5);
  EXPECT_TRUE(screen->bMaxRemoteSpeedDetected());
  EXPECT_FALSE(screen->detectTimer());
  ASSERT_TRUE(screen->remoteControlTimer());
  // The limit comes from the vehicle's answer, and the slider has to show the same value.
  EXPECT_DOUBLE_EQ(screen->maxSpeedY(), zv::sim::RemoteControl::kTopSpeedDefault);
  EXPECT_FLOAT_EQ(screen->SliderSpeed()->value(), zv::sim::RemoteControl::kTopSpeedDefault);
  Clock::advance(0.5);
  // The loop below would pass on an empty list, so this first makes sure that commands are being
  // sent at all.
  ASSERT_FALSE(movements().empty());
  // No finger on the panel: commands that move nothing.
  for (const auto& f : movements()) {
    EXPECT_EQ(forward(f), 0);
    EXPECT_EQ(turn(f), 0);
  }
}

TEST_F(ControlScreen, TheKnobAndTheCommandFollowTheFinger) {
  connectVehicle(0);
  auto screen = openControlling();
  ASSERT_TRUE(screen);
  const double r = screen->radium();
  ASSERT_GT(r, 40);

  // Straight right of the centre: knob on its inner circle, pt on the rim.
  fingerDown(screen, CGPointMake(10, 0), CGPointMake(r * 0.5, 0));
  // Just the direction of the finger counts, not its distance. With r = 100 a finger 50 to the
  // right puts the knob at x = 162.5 and pt on the rim at x = 200, which means full turn.
  EXPECT_TRUE(near(screen->controlPoint()->center(), CGPointMake(r + r / 1.6, r)));
  EXPECT_TRUE(near(screen->pt(), CGPointMake(2 * r, r)));
  EXPECT_EQ(screen->controlPoint()->image(), UIImage::imageNamed("ic_remote_control_rocker_pressed"));
  // Older frames are dropped, so the last one read below was sent with the finger in its new
  // place.
  vehicle->clearReceivedFrames();
  Clock::advance(0.5);
  ASSERT_FALSE(movements().empty());
  // A command carries hundredths of the limit, so maxSpeedX of 1500 gives 15.
  const int fullTurn = static_cast<int>(std::lround(screen->maxSpeedX() / 100));
  EXPECT_EQ(turn(movements().back()), fullTurn);
  EXPECT_EQ(forward(movements().back()), 0);

  // Straight up: full speed ahead, and the vehicle goes north.
  const auto before = vehicle->remotePose();
  window->sendTouch(1, UITouchPhaseMoved, CGPointMake(panelCentre(screen).x, panelCentre(screen).y - r * 0.7));
  // The finger was moved without fingerDown, so its new place is stored here for the release.
  last_ = CGPointMake(panelCentre(screen).x, panelCentre(screen).y - r * 0.7);
  Clock::advance(1.0);
  EXPECT_TRUE(near(screen->controlPoint()->center(), CGPointMake(r, r - r / 1.6)));
  EXPECT_TRUE(near(screen->pt(), CGPointMake(r, 0)));
  EXPECT_EQ(forward(movements().back()), static_cast<int>(std::lround(screen->maxSpeedY() / 100)));
  EXPECT_EQ(turn(movements().back()), 0);
  // The vehicle's y grows to the north while the screen's y grows downwards, so an upward finger
  // must make this value larger.
  EXPECT_GT(vehicle->remotePose().y, before.y + 0.3);

  // Letting go puts knob, images and pt back.
  fingerUp();
  EXPECT_TRUE(near(screen->controlPoint()->center(), CGPointMake(r, r)));
  EXPECT_TRUE(near(screen->pt(), CGPointMake(r, r)));
  EXPECT_EQ(screen->controlPoint()->bounds().size.width, 40);
  EXPECT_EQ(screen->controlPoint()->image(), UIImage::imageNamed("ic_remote_control_rocker_normal"));
  EXPECT_EQ(screen->pannelViewImage()->image(), UIImage::imageNamed("remote_control_panel_normal"));
  EXPECT_NEAR(screen->pannelViewImage()->alpha(), 0.7, 1e-6);
  EXPECT_TRUE(CGAffineTransformIsIdentity(screen->pannelViewImage()->transform()));
  vehicle->clearReceivedFrames();
  Clock::advance(0.5);
  // Commands go on after the release, now with zeros. The vehicle is told to stand still and isn't
  // just left without news.
  ASSERT_FALSE(movements().empty());
  EXPECT_EQ(forward(movements().back()), 0);
  EXPECT_EQ(turn(movements().back()), 0);
}

TEST_F(ControlScreen, AFingerAtTheCentreSteersNothing) {
  connectVehicle(0);
  auto screen = openControlling();
  ASSERT_TRUE(screen);
  const double r = screen->radium();
  for (const CGPoint at : {CGPointMake(0, 0), CGPointMake(1, 0), CGPointMake(0, -2)}) {
    // The finger starts well off the centre, so the knob has first been out on its circle and has
    // to come back. Offsets of up to 2 points have no clear direction and must not be blown up to
    // full speed.
    fingerDown(screen, CGPointMake(r * 0.4, 0), at);
    EXPECT_TRUE(near(screen->pt(), CGPointMake(r, r))) << at.x << "," << at.y;
    EXPECT_TRUE(near(screen->controlPoint()->center(), CGPointMake(r, r)));
    vehicle->clearReceivedFrames();
    Clock::advance(0.5);
    ASSERT_FALSE(movements().empty());
    EXPECT_EQ(forward(movements().back()), 0);
    EXPECT_EQ(turn(movements().back()), 0);
    fingerUp();
  }
}

// Each speed byte is (offset from the centre / r) * limit / 100. At (200, 100) that is 100 / 100 *
// 1500 / 100 = 15. The y offset is turned round, so a point at the top drives forwards.
TEST_F(ControlScreen, CommandBytesFromTheControlPoint) {
  struct Case {
    CGPoint pt;
    double r, x, y;
    int8_t forward, turn;
  } cases[] = {
      {{100, 100}, 100, 1500, 3000, 0, 0},      // centre
      {{200, 100}, 100, 1500, 3000, 0, 15},     // right
      {{0, 100}, 100, 1500, 3000, 0, -15},      // left
      {{100, 0}, 100, 1500, 3000, 30, 0},       // ahead
      {{100, 200}, 100, 1500, 3000, -30, 0},    // back
      {{100, 0}, 100, 3000, 6000, 60, 0},       // the highest top speed still fits a byte
      {{NAN, 100}, 100, 1500, 3000, 0, 0},      // no NaN reaches the vehicle
      {{100, 100}, 0, 1500, 3000, 0, 0},        // no panel yet
  };
  for (const auto& c : cases) {
    const auto bytes = ZVControlVC::remoteCommand(c.pt, c.r, c.x, c.y);
    ASSERT_EQ(bytes.size(), 4u);
    // The first two bytes stay 1 and 0 even when nothing moves, so a movement command at rest
    // never looks like the stop word 0, 0.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(static_cast<int8_t>(bytes[2]), c.forward) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(static_cast<int8_t>(bytes[3]), c.turn) << c.pt.x << "," << c.pt.y;
  }
}

TEST_F(ControlScreen, BackStopsBothTimersAndSendsTheStopWordFirst) {
  connectVehicle(0);
  auto screen = openControlling();
  ASSERT_TRUE(screen);
  // The vehicle is driven first, so there is a real movement for the stop word to end.
  fingerDown(screen, CGPointMake(10, 0), CGPointMake(0, -screen->radium() * 0.6));
  Clock::advance(0.3);
  fingerUp();
  // Capturing starts before the tap, because the exit check writes its log line on the way out.
  testing::internal::CaptureStderr();
  tapBackFresh(screen);
  // No time has passed since the finger lifted, so both timers must be stopped by the tap itself
  // and not by the screen going away later.
  EXPECT_FALSE(screen->detectTimer());
  EXPECT_FALSE(screen->remoteControlTimer());
  Clock::advance(2.0);
  expectStopWordBeforeAnyFurtherMovement();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("timeout ==> "), std::string::npos);
  EXPECT_FALSE(vehicle->isInRemoteMode());
  EXPECT_NE(nav()->topViewController(), screen);
  // A call ending later releases the flag only: nothing starts again.
  screen->setBHoldRemoteCtrol(true);
  // Releasing the hold normally lets control run again. After leaving it must not, or a screen no
  // longer shown would drive the vehicle.
  screen->setBHoldRemoteCtrol(false);
  vehicle->clearReceivedFrames();
  Clock::advance(2.0);
  EXPECT_FALSE(screen->detectTimer());
  EXPECT_FALSE(screen->remoteControlTimer());
  for (const auto& f : vehicle->receivedFrames()) EXPECT_FALSE(isRemoteWrite(f) || f.index == 125);
}

TEST_F(ControlScreen, LeavingWithRemoteModeOffCostsOneLogLineAndNoFrames) {
  connectVehicle(0);
  auto& main = vehicle->mainBoard();
  // Bit 0 of the status word is the lock. It is set with OR, so the other status bits keep their
  // values.
  main.setWord(178, static_cast<int16_t>(main.unsignedWord(178) | 1));  // locked
  ZVRobotAdaptor::readBool();
  Clock::advance(0.2);
  auto screen = open();
  ASSERT_TRUE(screen);
  Clock::advance(0.6);  // the vehicle refuses: remote mode never came on
  EXPECT_FALSE(ZVRobotAdaptor::remoteStatus());
  auto alert = std::dynamic_pointer_cast<ZVUIAlertView>(visibleAlert());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), NSLocalizedString("s_remote_locked"));
  // The refusal also ends detection, otherwise the vehicle would be asked again behind the alert.
  EXPECT_FALSE(screen->detectTimer());
  alert->tapButtonAtIndex(0);  // Cancel: stays
  Clock::advance(0.5);
  EXPECT_EQ(nav()->topViewController(), screen);

  vehicle->clearReceivedFrames();
  testing::internal::CaptureStderr();
  tapBack(screen);
  Clock::advance(2.0);
  const std::string log = testing::internal::GetCapturedStderr();
  // The log shows the time left. The full 1500 means the exit check ended before its first pass,
  // as remote mode was already off.
  EXPECT_NE(log.find("timeout ==> 1500"), std::string::npos) << log;
  // Only the screen's own stop words (back, then disappearing).
  EXPECT_EQ(stopWords(), 2);
  for (const auto& f : vehicle->receivedFrames()) EXPECT_FALSE(isStatusRead(f));
  EXPECT_FALSE(ProgressHUDOverlay::isVisible());
}

TEST_F(ControlScreen, AVehicleThatStaysInRemoteModeGetsEightStopWordsAndAWarning) {
  connectVehicle(0);
  auto screen = openControlling();
  ASSERT_TRUE(screen);
  // The simulated vehicle now ignores the request to leave remote mode, so the exit check has to
  // run until its time is used up.
  vehicle->remoteControl().setKeepsRemoteMode(true);
  testing::internal::CaptureStderr();
  tapBackFresh(screen);
  std::vector<double> stops, reads;
  size_t seen = 0;
  const double start = Clock::now();
  // Steps of 10 ms give each frame a time fine enough for the 40 ms tolerance. The 300 steps make
  // 3 s, well over the 1.6 s that eight passes take.
  for (int i = 0; i < 300; ++i) {
    Clock::advance(0.01);
    const auto& frames = vehicle->receivedFrames();
    // The index is kept between steps, so a frame is recorded once, in the step in which it
    // arrived.
    for (; seen < frames.size(); ++seen) {
      const auto& f = frames[seen];
      if (f.command == kWrite && f.index == 122 && f.data == std::vector<uint8_t>{0, 0}) stops.push_back(Clock::now() - start);
      if (isStatusRead(f)) reads.push_back(Clock::now() - start);
    }
  }
  const std::string log = testing::internal::GetCapturedStderr();
  // Two from the screen (back and disappearing), eight from the check.
  ASSERT_EQ(stops.size(), 10u);
  ASSERT_EQ(reads.size(), 8u);
  // Each pass: the stop word, 100 ms, the status read, 100 ms.
  for (size_t i = 0; i < 8; ++i) {
    if (i > 0) {
      EXPECT_NEAR(reads[i] - reads[i - 1], 0.2, 0.04) << i;
    }
    bool stopBefore = false;
    // There are ten stop words and eight reads, so they can't be paired by position. Any stop word
    // about 0.1 s before the read will do.
    for (double t : stops) stopBefore |= std::abs(reads[i] - t - 0.1) < 0.04;  // the link may queue a frame behind the dashboard's
    EXPECT_TRUE(stopBefore) << i;
  }
  // The count starts at 1500 and loses 200 a pass: 1300 after the first, 100 after the seventh and
  // -100 after the eighth, which ends the check.
  EXPECT_NE(log.find("timeout ==> -100"), std::string::npos) << log;
  EXPECT_TRUE(ProgressHUDOverlay::isVisible());
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("s_remote_stillOn"));
}

TEST_F(ControlScreen, AnyOtherDisappearanceStopsTooAndTheSliderWritesTheTopSpeed) {
  connectVehicle(0);
  auto screen = openControlling();
  ASSERT_TRUE(screen);
  screen->SliderSpeed()->setValue(4520);
  // Setting the value in code doesn't fire the slider's action, so the event is sent by hand, as a
  // finger would do it.
  screen->SliderSpeed()->sendActionsForControlEvents(UIControlEventValueChanged);
  Clock::advance(0.3);
  // 4520 is brought to 4500 before it is written, so the vehicle, the limit and the label all
  // agree on the rounded value.
  EXPECT_EQ(vehicle->mainBoard().word(125), 4500);
  EXPECT_DOUBLE_EQ(screen->maxSpeedY(), 4500);
  // The limit for turning is half of the one for driving: 4500 / 2 = 2250.
  EXPECT_DOUBLE_EQ(screen->maxSpeedX(), 2250);
  EXPECT_EQ(screen->zv_labLimteSpeedValue()->text(), "4.5 Km/h");

  vehicle->clearReceivedFrames();
  // This way out doesn't use the back button, so the stop has to come from the screen
  // disappearing. The timers are checked before the clock moves again.
  nav()->popToRootViewControllerAnimated(false);
  EXPECT_FALSE(screen->remoteControlTimer());
  EXPECT_FALSE(screen->detectTimer());
  Clock::advance(1.0);
  expectStopWordBeforeAnyFurtherMovement();
  EXPECT_FALSE(vehicle->isInRemoteMode());
}

TEST_F(ControlScreen, UnitsFollowTheMileSetting) {
  connectVehicle(0);
  NSUserDefaults::standardUserDefaults()->setBool(true, "g_isMile");
  auto screen = open();
  ASSERT_TRUE(screen);
  // Detection hasn't finished yet, so the number is still 0 and just the unit is tested.
  EXPECT_EQ(screen->zv_labLimteSpeedValue()->text(), "0 Mph");
  EXPECT_EQ(screen->zv_labunit()->text(), "Mph");
  NSUserDefaults::standardUserDefaults()->setBool(false, "g_isMile");
  // A second screen is built after the setting changes, because this test checks the unit a screen
  // shows when it opens.
  auto km = std::make_shared<ZVControlVC>();
  nav()->pushViewController(km, false);
  Clock::advance(0.1);
  EXPECT_EQ(km->zv_labLimteSpeedValue()->text(), "0 Km/h");
  EXPECT_EQ(km->zv_labunit()->text(), "Km/h");
}

TEST_F(ControlScreen, AHeldControlSendsNoMovement) {
  connectVehicle(0);
  auto screen = openControlling();
  ASSERT_TRUE(screen);
  // The finger stays on the panel from here to the end, so it is the hold alone that stops the
  // movement.
  fingerDown(screen, CGPointMake(10, 0), CGPointMake(0, -screen->radium() * 0.6));
  screen->setBHoldRemoteCtrol(true);
  Clock::advance(0.1);  // what was on its way arrives
  // Frames sent before the hold may still arrive for a moment, so they are let in first and then
  // forgotten.
  vehicle->clearReceivedFrames();
  Clock::advance(1.5);
  EXPECT_TRUE(movements().empty());
  auto alert = visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), NSLocalizedString("s_remote_call"));
  // The wheels stop once the last command runs out.
  EXPECT_EQ(vehicle->mainBoard().word(39), 0);

  screen->setBHoldRemoteCtrol(false);
  Clock::advance(0.5);
  EXPECT_FALSE(movements().empty());
  // The finger hasn't moved or been put down again, so the command picks up from the position it
  // kept all through the hold.
  EXPECT_GT(forward(movements().back()), 0);
  EXPECT_FALSE(visibleAlert());
  fingerUp();
}

}  // namespace
