// The settings menu reached from the dashboard's More button, per line, on
// simulated vehicles.
#include <gtest/gtest.h>

#include <map>

#include "common/ZVScreenMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UILabel.h"
#include "tests/vehicle/screens/SettingsTestSupport.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVMainCell.h"
#include "vehicle/screens/ZVMoreVC.h"
#include "vehicle/screens/ZVNewHandVC.h"
#include "vehicle/screens/ZVSpeedVC.h"

namespace zv::test {
namespace {

using Row = ZVRobotAdaptor::MoreRow;

// What each row opens.
std::optional<ZVScreenKind> kindOf(Row row, int line) {
  // Two rows depend on the vehicle. The kind of light is asked of the adaptor, so a vehicle must
  // be connected before the call, while the tutorial is picked by the line passed in.
  switch (row) {
    case Row::Light: return ZVRobotAdaptor::hasColourLight() ? ZVScreenKind::LightColor : ZVScreenKind::Light;
    case Row::Speed: return ZVScreenKind::Speed;
    case Row::Riding: return ZVScreenKind::RidingSettings;
    case Row::SoundAndAlarm: return ZVScreenKind::SoundAndAlarm;
    case Row::Sensor: return ZVScreenKind::Sensor;
    case Row::Handle: return ZVScreenKind::HandleSettings;
    case Row::Other: return ZVScreenKind::OtherSettings;
    case Row::Control: return ZVScreenKind::RemoteControl;
    case Row::BasicInfo: return ZVScreenKind::BasicInfo;
    case Row::Update: return ZVScreenKind::FirmwareUpdate;
    case Row::Instructions: return ZVScreenKind::Instructions;
    case Row::Tutorial: return line == 3 ? ZVScreenKind::NewHandTessar : ZVScreenKind::NewHand;
    // A row that leads to no screen gives no kind, which the caller's assertion turns into a
    // failure instead of a wrong comparison.
    default: return std::nullopt;
  }
}

class MenuTest : public SettingsTest {
 protected:
  // Goes in by the More button, as a rider does. The result is null if anything but the menu ended
  // up on top.
  std::shared_ptr<ZVMoreVC> openMenu(int line) {
    connect(line);
    tapMore();
    return std::dynamic_pointer_cast<ZVMoreVC>(nav()->topViewController());
  }
};

TEST_F(MenuTest, EveryRowOfEveryLineOpensItsScreenAndBackReturnsToTheMenu) {
  const std::map<int, std::vector<Row>> settingsRows = {
      {0, {Row::Light, Row::Speed, Row::Riding, Row::SoundAndAlarm, Row::Sensor, Row::Control, Row::Other}},
      {1, {Row::Light, Row::Speed, Row::SoundAndAlarm, Row::Sensor, Row::Control, Row::Other}},
      {2, {Row::Light, Row::Speed, Row::SoundAndAlarm, Row::Sensor, Row::Control, Row::Other}},
      {3, {Row::Light, Row::Speed, Row::SoundAndAlarm, Row::Sensor, Row::Handle, Row::Control, Row::Other}},
      {4, {Row::Light, Row::Speed, Row::SoundAndAlarm, Row::Sensor, Row::Control, Row::Other}},
  };
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE(testing::Message() << "line " << line);
    // From the second pass on, the previous vehicle is taken away and its alerts are answered
    // before a fresh dashboard becomes the root, so no line inherits the stack or link of the one
    // before.
    if (vehicle) {
      vehicle->dropLink();
      vehicle->uninstall();
      Clock::advance(1.5);
      for (auto& a : UIAlertView::visibleAlerts()) a->tapButtonAtIndex(0);
      ZVHelper::setRootVC(dashboard = std::make_shared<ZVMainVC>());
      Clock::advance(0.5);
    }
    auto menu = openMenu(line);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->navigationItem()->title(), NSLocalizedString("s_more"));
    auto table = menu->tableView();
    ASSERT_EQ(table->numberOfSections(), 4);
    std::vector<Row> rows;
    for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r) rows.push_back(ZVRobotAdaptor::moreRowAt(0, r));
    EXPECT_EQ(rows, settingsRows.at(line));
    EXPECT_EQ(table->numberOfRowsInSection(2), line == 2 || line == 3 ? 2 : 1);  // a tutorial on Bexa and Tessar
    EXPECT_EQ(table->numberOfRowsInSection(3), 1);

    // Section 3 is left out: its one row opens the unit sheet, not a screen.
    for (int64_t section = 0; section < 3; ++section) {
      for (int64_t r = 0; r < table->numberOfRowsInSection(section); ++r) {
        const Row row = ZVRobotAdaptor::moreRowAt(section, r);
        const auto kind = kindOf(row, line);
        ASSERT_TRUE(kind);
        SCOPED_TRACE(testing::Message() << "row " << section << "/" << r << " " << menu->dataSourceArray()[section][r]);
        tapRow(table, section, r);
        auto top = nav()->topViewController();
        ASSERT_TRUE(ZVScreenMakers::has(*kind));  // every row's screen is built
        EXPECT_TRUE(ZVScreenMakers::is(*kind, top));
        // An alert left up would cover the menu and swallow the tap on the next row.
        for (auto& a : UIAlertView::visibleAlerts()) a->tapButtonAtIndex(0);  // prompts a screen raises
        Clock::advance(0.3);
        // Popping to the menu by name works however many screens a row pushed.
        nav()->popToViewController(menu, false);
        Clock::advance(0.3);
        EXPECT_EQ(nav()->topViewController(), menu);
      }
    }
  }
}

TEST_F(MenuTest, BackFromAPageReturnsToTheMenuAndBackFromTheMenuToTheDashboard) {
  auto menu = openMenu(3);
  ASSERT_TRUE(menu);
  tapRow(menu->tableView(), 0, 0);  // lights
  ASSERT_NE(nav()->topViewController(), menu);
  tapBack();
  EXPECT_EQ(nav()->topViewController(), menu);
  tapBack();
  EXPECT_EQ(nav()->topViewController(), dashboard);
}

// A finger from the left edge across the rows of a settings list: the screen
// follows it, a short drag snaps back, a long one goes back a screen, and
// the row under the finger is not opened.
TEST_F(MenuTest, SwipeBackFromTheLeftEdgeOfTheMenuAndItsPages) {
  auto menu = openMenu(2);
  ASSERT_TRUE(menu);
  // The row is looked up by what it is, not by position. The search has no upper bound, so it
  // relies on the line having a Speed row.
  int64_t speedRow = 0;
  while (ZVRobotAdaptor::moreRowAt(0, speedRow) != Row::Speed) ++speedRow;
  tapRow(menu->tableView(), 0, speedRow);
  auto page = nav()->topViewController();
  ASSERT_TRUE(std::dynamic_pointer_cast<ZVSpeedVC>(page));
  // The finger lands 4 points from the left edge and moves 6 points every 16 ms, almost level.
  // With lift false it stays down, and the caller has to end touch 1 before starting another.
  auto drag = [&](CGFloat toX, bool lift) {
    window->sendTouch(1, UITouchPhaseBegan, {4, 90});
    for (CGFloat x = 10; x <= toX; x += 6) {
      Clock::advance(0.016);
      window->sendTouch(1, UITouchPhaseMoved, {x, 92});
    }
    if (lift) window->sendTouch(1, UITouchPhaseEnded, {toX, 92});
  };

  drag(154, false);  // held half-way: the screen sits under the finger
  // The finger went from 4 to 154, so the screen should have moved 150 points; the tolerance is
  // one step of the drag.
  EXPECT_NEAR(nav()->view()->frame().origin.x, 150, 6);
  // The view behind shows only while a drag is under way, and it must be hidden again once the
  // screen has snapped back.
  EXPECT_FALSE(nav()->backgroundView()->isHidden());
  window->sendTouch(1, UITouchPhaseMoved, {40, 92});  // back towards the edge, then let go
  // Lifted 36 points from where it began, which is too short to leave the page.
  window->sendTouch(1, UITouchPhaseEnded, {40, 92});
  Clock::advance(0.5);
  EXPECT_EQ(nav()->topViewController(), page);
  EXPECT_EQ(nav()->view()->frame().origin.x, 0);
  EXPECT_TRUE(nav()->backgroundView()->isHidden());
  EXPECT_FALSE(sheet());  // the row under the finger stayed shut

  // Travelling almost 200 points is enough to go back one screen; the same drag again then leaves
  // the menu as well.
  drag(200, true);
  Clock::advance(0.5);
  EXPECT_EQ(nav()->topViewController(), menu);
  EXPECT_EQ(nav()->view()->frame().origin.x, 0);
  drag(200, true);
  Clock::advance(0.5);
  EXPECT_EQ(nav()->topViewController(), dashboard);

  // Up and down the list is a scroll, not a swipe back.
  tapMore();
  menu = std::dynamic_pointer_cast<ZVMoreVC>(nav()->topViewController());
  ASSERT_TRUE(menu);
  // This finger moves 200 points up but only 6 sideways, so the table must take it and the screen
  // must not shift at all.
  window->sendTouch(1, UITouchPhaseBegan, {30, 400});
  for (CGFloat y = 390; y >= 200; y -= 10) {
    Clock::advance(0.016);
    window->sendTouch(1, UITouchPhaseMoved, {36, y});
  }
  EXPECT_EQ(nav()->view()->frame().origin.x, 0);
  EXPECT_GT(menu->tableView()->contentOffset().y, 50);
  window->sendTouch(1, UITouchPhaseEnded, {36, 200});
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), menu);
}

TEST_F(MenuTest, TheUnitSheetOpensAtTheStoredChoiceAndEverySpeedFollows) {
  auto menu = openMenu(2);
  ASSERT_TRUE(menu);
  vehicle->mainBoard().setWord(116, 20000);  // limit speed 20 km/h
  // The board was changed directly, so the app has to read the register before it knows the limit.
  ZVRobotAdaptor::robotSendReadCmd(116, 2);
  settle();
  const auto units = ZVRobotAdaptor::unit();
  // The cell is fetched anew on each call, since the table may have replaced it after a choice.
  // The menu is captured by reference, so the same helper also serves the second menu opened
  // further down.
  auto unitCell = [&] { return menu->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 3)); };

  tapRow(menu->tableView(), 3, 0);
  ASSERT_TRUE(sheet());
  EXPECT_EQ(sheet()->selectedItemIndex(), 0u);
  EXPECT_EQ(sheet()->items(), units);
  choose(1);
  EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("g_isMile"));
  EXPECT_TRUE(ZVRobotAdaptor::isMile());
  EXPECT_EQ(unitCell()->detailTextLabel()->text(), units[1]);
  // Only the shown value is converted: 20 km/h becomes 12.42, which the dashboard prints as 12.4
  // mph.
  EXPECT_NEAR(ZVRobotAdaptor::limitSpeedVaue(), 20 * 0.621, 1e-9);

  // Back on the dashboard, built before the choice, riding: every speed in mph.
  tapBack();
  ASSERT_EQ(nav()->topViewController(), dashboard);
  // The bit is added to the word already there, so the other flags in register 178 keep their
  // values.
  vehicle->mainBoard().setWord(178, static_cast<int16_t>(vehicle->mainBoard().word(178) | (1 << 3)));  // limit on
  vehicle->setCruiseSpeed(18000);
  rider->standOn();
  rider->ride(18000);
  // Gives the rider time to reach 18 km/h and the dashboard time to read it.
  Clock::advance(8);
  EXPECT_EQ(dashboard->labUnit()->text(), "mph");
  EXPECT_EQ(dashboard->lablimitSpeed()->text(), "12.4 mph");
  tap(dashboard->btnUp());
  Clock::advance(1.5);
  EXPECT_EQ(dashboard->labUnit()->text(), "mph");
  // At 18 km/h the speed is about 11.178 mph, so t is 111 and the digits read 11.1; rounding would
  // have shown 11.2.
  const int t = static_cast<int>(ZVRobotAdaptor::speedValue() * 10);  // the digits cut, they do not round
  EXPECT_EQ(speedDigits(), std::to_string(t / 100) + std::to_string(t / 10 % 10) + "." + std::to_string(t % 10));
  EXPECT_NEAR(ZVRobotAdaptor::speedValue(), 18 * 0.621, 0.3);
  auto average = std::dynamic_pointer_cast<ZVMainCell>(
      dashboard->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(4, 0)));
  ASSERT_TRUE(average);
  EXPECT_EQ(average->mZVUnit()->text(), "mph");
  dashboard->TapDown();
  Clock::advance(1);
  tapMore();
  // Going back dropped the first menu, so the one now on top is picked up before its rows are
  // used.
  menu = std::dynamic_pointer_cast<ZVMoreVC>(nav()->topViewController());
  ASSERT_TRUE(menu);

  tapRow(menu->tableView(), 3, 0);
  ASSERT_TRUE(sheet());
  EXPECT_EQ(sheet()->selectedItemIndex(), 1u);
  choose(0);
  EXPECT_FALSE(ZVRobotAdaptor::isMile());
  EXPECT_EQ(unitCell()->detailTextLabel()->text(), units[0]);
  // The limit returns to exactly 20 because the vehicle's register was never rewritten in miles.
  EXPECT_NEAR(ZVRobotAdaptor::limitSpeedVaue(), 20, 1e-9);
}

TEST_F(MenuTest, AFirstRiderIsOfferedTheTutorialInsteadOfTheSpeedLists) {
  for (int line : {2, 0}) {  // the Keld has no tutorial: its lists open
    SCOPED_TRACE(line);
    if (vehicle) {
      vehicle->dropLink();
      vehicle->uninstall();
      Clock::advance(1.5);
      ZVHelper::setRootVC(dashboard = std::make_shared<ZVMainVC>());
      Clock::advance(0.5);
    }
    auto menu = openMenu(line);
    ASSERT_TRUE(menu);
    // Alerts raised while connecting are cleared, so the one checked later can only come from the
    // speed row.
    for (auto& a : UIAlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
    auto& main = vehicle->mainBoard();
    main.setWord(178, static_cast<int16_t>(main.word(178) | (1 << 8)));  // a first rider
    // The flag was set after the app had connected, so it must be read again before the speed page
    // can act on it.
    ZVRobotAdaptor::readCmd();
    settle();
    int64_t speedRow = 0;
    while (ZVRobotAdaptor::moreRowAt(0, speedRow) != Row::Speed) ++speedRow;
    tapRow(menu->tableView(), 0, speedRow);
    auto page = std::dynamic_pointer_cast<ZVSpeedVC>(nav()->topViewController());
    ASSERT_TRUE(page);
    tapRow(page->tableView(), 0, ZVSpeedVC::kNormalSpeedRow);
    if (line == 0) {
      EXPECT_TRUE(sheet());
      EXPECT_FALSE(topAlert());
      continue;
    }
    // The offer takes the place of the list, so both may not appear together. Accepting it leads
    // straight into the tutorial.
    EXPECT_FALSE(sheet());
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), NSLocalizedString("m_TeachTip_speed"));
    topAlert()->tapButtonAtIndex(1);  // Sure
    Clock::advance(0.6);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVNewHandVC>(nav()->topViewController()));
  }
}

TEST_F(MenuTest, TheFirmwareMarkFollowsItsNotification) {
  auto menu = openMenu(1);
  ASSERT_TRUE(menu);
  const auto update = NSIndexPath::indexPathForRow(1, 1);
  // A cell exists only while its row is on show, so the row is scrolled into view before its text
  // is read.
  menu->tableView()->scrollToRowAtIndexPath(update, UITableViewScrollPosition::Middle, false);
  auto updateCell = [&] { return menu->tableView()->cellForRowAtIndexPath(update); };
  EXPECT_EQ(updateCell()->detailTextLabel()->text(), "");
  // The notification carries no value of its own, so the stored flag has to be in place before it
  // is posted.
  NSUserDefaults::standardUserDefaults()->setBool(true, "Notification_FirmNewVersion");
  NSNotificationCenter::defaultCenter()->postNotificationName("Notification_FirmNewVersion");
  EXPECT_EQ(updateCell()->detailTextLabel()->text(), NSLocalizedString("s_more_new_firmware"));
}

// One rule for both ways into the remote control: on the move (5 km/h or
// more) neither the dashboard's button nor the menu's row opens it, and each
// tells the rider why; standing, both open it.
TEST_F(MenuTest, RemoteControlOnTheMoveIsRefusedFromBothEntriesWithTheReason) {
  connect(2);
  vehicle->setCruiseSpeed(15000);
  rider->standOn();
  rider->ride(15000);
  // Eight seconds bring the vehicle up to 15 km/h, well over the limit of 5.
  Clock::advance(8);
  ASSERT_TRUE(ZVRobotAdaptor::isTooFastForRemoteControl());
  // The button is dimmed but still takes the tap, as otherwise it could not give the reason.
  EXPECT_LT(dashboard->btnRemoteControl()->alpha(), 1);
  tap(dashboard->btnRemoteControl());
  Clock::advance(0.6);
  EXPECT_EQ(nav()->topViewController(), dashboard);
  EXPECT_TRUE(ProgressHUDOverlay::isVisible());
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("s_remote_moving"));
  // The first message has to be gone, or the check after the menu's row could be satisfied by the
  // one from the dashboard.
  Clock::advance(6);  // the message goes by itself

  tapMore();
  auto menu = std::dynamic_pointer_cast<ZVMoreVC>(nav()->topViewController());
  ASSERT_TRUE(menu);
  int64_t controlRow = 0;
  while (ZVRobotAdaptor::moreRowAt(0, controlRow) != Row::Control) ++controlRow;
  tapRow(menu->tableView(), 0, controlRow);
  EXPECT_EQ(nav()->topViewController(), menu);
  EXPECT_TRUE(ProgressHUDOverlay::isVisible());
  EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString("s_remote_moving"));

  // Stopped under the menu, where nothing reads the speed: the row asks the
  // vehicle afresh rather than trust the last reading.
  rider->stop();
  Clock::advance(6);
  // This pins down the starting point: the app still believes the vehicle is moving, so the screen
  // can open only if the tap led to a new reading.
  ASSERT_TRUE(ZVRobotAdaptor::isTooFastForRemoteControl());  // the mirror's old reading
  tapRow(menu->tableView(), 0, controlRow);
  EXPECT_TRUE(ZVScreenMakers::is(ZVScreenKind::RemoteControl, nav()->topViewController()));
  nav()->popToViewController(dashboard, false);
  // Back on the dashboard the speed is read again, and the button returns to full strength before
  // it is tapped.
  Clock::advance(1);
  EXPECT_EQ(dashboard->btnRemoteControl()->alpha(), 1);
  tap(dashboard->btnRemoteControl());
  Clock::advance(0.6);
  EXPECT_TRUE(ZVScreenMakers::is(ZVScreenKind::RemoteControl, nav()->topViewController()));
}

TEST_F(MenuTest, EveryPusherPushesANewScreenEachTime) {
  connect(3);
  ZVRobotAdaptor::settingRobot_HandleVC(nav());
  Clock::advance(0.5);
  auto first = nav()->topViewController();
  ZVRobotAdaptor::settingRobot_HandleVC(nav());
  Clock::advance(0.5);
  EXPECT_NE(nav()->topViewController(), first);
  // The dashboard and two separate handle screens: the second call neither reused the first screen
  // nor replaced it.
  EXPECT_EQ(nav()->viewControllers().size(), 3u);
  ZVRobotAdaptor::settingRobot_HandleVC(nullptr);  // nothing without a controller
}

}  // namespace
}  // namespace zv::test
