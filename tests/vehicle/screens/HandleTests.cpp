// The Tessar's handle page and calibration against a simulated Tessar, on
// the virtual clock.
#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UISwitch.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "sim/vehicle/SettingsRegisters.h"
#include "ui/ZVUIAlertView.h"
#include "tests/vehicle/screens/TutorialTestSupport.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVTessarHandleCalibrateVC.h"
#include "vehicle/screens/ZVTessarHandleSettingsVC.h"

namespace zv::test {
namespace {

using R = sim::SettingsRegisters;

// Takes the handle settings page and its calibration screen through their flows and compares the
// screens with the simulated vehicle's registers. open() connects and shows the settings page, and
// askToCalibrate() goes on from there to the point where the page has locked the vehicle and
// pushed the calibration. The page learns of the lock by polling, so the tests move the virtual
// clock between steps and change the vehicle's replies to reach the late and missing cases. The
// settings page is kept in the fixture, because it must outlive the screens pushed over it.
class HandleTest : public TutorialTest {
 protected:
  void open() {
    connect(3);
    settings = std::make_shared<ZVTessarHandleSettingsVC>();
    push(settings);
    Clock::advance(0.5);
  }
  std::shared_ptr<UITableViewCell> cell(int row) {
    return settings->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
  }
  // Taps the calibration row and confirms.
  void askToCalibrate() {
    tap(cell(0));
    Clock::advance(0.1);
    // A fatal failure here leaves only this helper, so the tests check calibration() again before
    // they use the screen.
    ASSERT_TRUE(settings->alertView());
    EXPECT_EQ(settings->alertView()->message(), NSLocalizedString("zv_robot_settings_handler_calibration_confirm"));
    // Button 1 confirms and button 0 cancels, in this alert and in the mode switch's alert alike.
    settings->alertView()->tapButtonAtIndex(1);
    Clock::advance(1.0);  // the lock, a poll or two and the push
  }
  // Null when something else is on top, which the tests use to tell whether the calibration was
  // pushed.
  std::shared_ptr<ZVTessarHandleCalibrateVC> calibration() {
    return std::dynamic_pointer_cast<ZVTessarHandleCalibrateVC>(nav()->topViewController());
  }
  // Searches the whole stack rather than its top, so a calibration screen buried under another one
  // is found too.
  int calibrationScreens() {
    int n = 0;
    for (const auto& s : nav()->viewControllers()) n += std::dynamic_pointer_cast<ZVTessarHandleCalibrateVC>(s) ? 1 : 0;
    return n;
  }
  // The lock is bit 0 of the word; the mask keeps the other bits from counting as locked. This
  // reads the vehicle itself, not the app's copy.
  bool vehicleLocked() { return vehicle->mainBoard().word(178) & 1; }
  int16_t vehicleState() { return vehicle->mainBoard().word(R::kCalibrationState); }

  // Empty until open() has run; the abandoned-calibration test relies on that to open the page
  // only once.
  std::shared_ptr<ZVTessarHandleSettingsVC> settings;
};

TEST_F(HandleTest, TwoRowsInOneSectionWithTheModesExplained) {
  open();
  // The mode is changed on the vehicle and given a second to reach the page, so the titles are
  // checked with a mode other than the one it opened with.
  vehicle->mainBoard().setWord(R::kHandleMode, 1);
  Clock::advance(1.0);
  auto table = settings->tableView();
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  EXPECT_EQ(cell(0)->textLabel()->text(), NSLocalizedString("zv_robot_settings_handler_calibration_tessar"));
  EXPECT_EQ(cell(1)->textLabel()->text(), NSLocalizedString("zv_robot_settings_handler_mode_switch_tessar"));
  EXPECT_EQ(settings->tableViewTitleForFooterInSection(table.get(), 0),
            NSLocalizedString("zv_robot_settings_handler_mode_tips_tessar"));
  EXPECT_EQ(settings->navigationItem()->title(), NSLocalizedString("zv_robot_settings_handler_settings_tessar"));
}

TEST_F(HandleTest, CalibrationFromStartToFinishSavesItAndUnlocks) {
  open();
  ASSERT_FALSE(vehicleLocked());
  askToCalibrate();
  ASSERT_TRUE(calibration());
  EXPECT_TRUE(vehicleLocked());
  EXPECT_FALSE(settings->lockstateTimer());  // stopped before the push
  auto screen = calibration();
  Clock::advance(0.5);
  EXPECT_EQ(vehicleState(), R::kMeasuringFirst);
  // The button follows the vehicle's state: it is off during a measurement and comes on only once
  // the measuring time has passed, in both steps.
  EXPECT_FALSE(screen->btnSure()->isEnabled());  // the vehicle is still measuring
  EXPECT_EQ(screen->labTips()->text(), NSLocalizedString("zv_robot_settings_handler_calibration_step1"));
  // With the 0.5 s already run, this lands a full second past the end of the measurement, leaving
  // time for the page to read the new state.
  Clock::advance(R::kMeasuringTime + 0.5);
  ASSERT_TRUE(screen->btnSure()->isEnabled());
  tap(screen->btnSure());
  Clock::advance(0.3);
  EXPECT_TRUE(screen->isSecondStep());
  EXPECT_EQ(screen->labTips()->text(), NSLocalizedString("zv_robot_settings_handler_calibration_step2"));
  EXPECT_FALSE(screen->btnSure()->isEnabled());
  Clock::advance(R::kMeasuringTime + 0.5);
  ASSERT_TRUE(screen->btnSure()->isEnabled());
  EXPECT_EQ(screen->btnSure()->titleForState(UIControlStateNormal),
            NSLocalizedString("zv_robot_settings_handler_calibration_finish"));
  tap(screen->btnSure());
  Clock::advance(1.0);
  EXPECT_EQ(nav()->topViewController(), settings);
  // The count goes up only when both steps are finished; the abandoned case below expects it to
  // stay at 0.
  EXPECT_EQ(vehicle->mainBoard().word(R::kCalibrationCount), 1);
  EXPECT_EQ(vehicleState(), R::kIdle);
  EXPECT_FALSE(vehicleLocked());
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("zv_robot_settings_handler_calibration_done"));
  // More polling time passes: no second calibration screen ever comes.
  Clock::advance(5.0);
  EXPECT_EQ(calibrationScreens(), 0);
}

TEST_F(HandleTest, AbandonedHalfWayKeepsTheOldCalibrationAndLeavesTheLockAsItWas) {
  for (bool lockedBefore : {false, true}) {
    SCOPED_TRACE(lockedBefore ? "locked before" : "unlocked before");
    // The second pass goes on with the same page and vehicle, which the first pass has left
    // unlocked and idle.
    if (!settings) open();
    if (lockedBefore) {
      ZVRobotAdaptor::lock();
      Clock::advance(0.5);
      // The app must read the lock back before the calibration is asked for; otherwise it could
      // not know that the lock was there before and has to stay.
      ZVRobotAdaptor::readCmd();
      Clock::advance(0.5);
      ASSERT_TRUE(vehicleLocked());
    }
    askToCalibrate();
    ASSERT_TRUE(calibration());
    Clock::advance(R::kMeasuringTime + 0.5);
    tap(calibration()->btnSure());
    Clock::advance(0.5);
    EXPECT_EQ(vehicleState(), R::kMeasuringSecond);
    // The rider goes back half-way.
    calibration()->goBackAction();
    Clock::advance(1.0);
    EXPECT_EQ(nav()->topViewController(), settings);
    EXPECT_EQ(vehicleState(), R::kIdle);
    EXPECT_EQ(vehicle->mainBoard().word(R::kCalibrationCount), 0);
    // Going back restores the earlier state: a lock set by the calibration is released, one set by
    // the rider is kept.
    EXPECT_EQ(vehicleLocked(), lockedBefore);
  }
}

TEST_F(HandleTest, LeavingWhilePollingTheLockStopsThePoll) {
  open();
  // askToCalibrate() moves the clock by little more than a second, so with replies three seconds
  // late the page is still polling when it is left.
  vehicle->setReplyDelay(3.0);  // the lock shows late
  askToCalibrate();
  ASSERT_TRUE(settings->lockstateTimer());
  nav()->popViewControllerAnimated(false);
  Clock::advance(0.1);
  EXPECT_FALSE(settings->lockstateTimer());
  // Long enough for the delayed replies to arrive; a poll still alive would then see the lock and
  // push a calibration onto a page that is gone.
  Clock::advance(6.0);
  EXPECT_EQ(calibrationScreens(), 0);
}

TEST_F(HandleTest, AVehicleThatNeverReadsLockedIsToldAndNoCalibrationComes) {
  open();
  // Silenced only after open(), so the page is fully set up and just the lock goes unanswered.
  vehicle->setSilent(true);
  askToCalibrate();
  // Interval times ticks is the longest the poll may last; the extra half second lets the last
  // tick end it and show the message.
  Clock::advance(ZVTessarHandleSettingsVC::kLockPollInterval * ZVTessarHandleSettingsVC::kLockPollTicks + 0.5);
  EXPECT_FALSE(settings->lockstateTimer());
  EXPECT_EQ(calibrationScreens(), 0);
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("zv_robot_settings_handler_lock_failed"));
}

TEST_F(HandleTest, ACoveredCalibrationComesBackAtTheOtherStep) {
  open();
  askToCalibrate();
  auto screen = calibration();
  ASSERT_TRUE(screen);
  // Each return from a covering screen flips the step: the first pass goes from step one to two,
  // the second from two back to one.
  for (bool second : {false, true}) {
    ASSERT_EQ(screen->isSecondStep(), second);
    push(std::make_shared<UIViewController>());
    nav()->popViewControllerAnimated(false);
    Clock::advance(0.1);
    EXPECT_EQ(screen->isSecondStep(), !second);
    EXPECT_EQ(screen->labTips()->text(), NSLocalizedString(second ? "zv_robot_settings_handler_calibration_step1"
                                                                  : "zv_robot_settings_handler_calibration_step2"));
  }
}

TEST_F(HandleTest, TheModeSwitchWritesOnlyWhenConfirmed) {
  open();
  auto s = settings->carrySwitch();
  ASSERT_FALSE(s->isOn());
  tap(s);
  Clock::advance(0.1);
  settings->alertView()->tapButtonAtIndex(0);  // cancel: back to what the vehicle holds
  Clock::advance(0.5);
  // The switch is fetched from the page again, so what counts is the one now shown, not the one
  // tapped.
  EXPECT_FALSE(settings->carrySwitch()->isOn());
  EXPECT_EQ(vehicle->mainBoard().word(R::kHandleMode), 0);
  tap(s);
  Clock::advance(0.1);
  settings->alertView()->tapButtonAtIndex(1);
  Clock::advance(0.5);
  EXPECT_EQ(vehicle->mainBoard().word(R::kHandleMode), 1);
  EXPECT_TRUE(settings->carrySwitch()->isOn());
  EXPECT_EQ(cell(1)->detailTextLabel()->text(), NSLocalizedString("zv_robot_settings_handler_mode_carry"));
}

}  // namespace
}  // namespace zv::test
