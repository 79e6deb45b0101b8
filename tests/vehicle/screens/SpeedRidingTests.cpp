// The speed and riding pages against the simulated vehicles, driven by taps.
#include <gtest/gtest.h>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"
#include "sim/vehicle/VehicleSettings.h"
#include "tests/vehicle/screens/VehiclePagesTestSupport.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/screens/ZVSettingChoices.h"
#include "vehicle/screens/ZVSpeedVC.h"
#include "vehicle/screens/ZVUvarRidVC.h"
#include "vehicle/screens/ZVWorkModeStep.h"

using zv::sim::VehicleSettings;
using zv::test::L;

namespace {

// Checks the speed and riding pages from both ends: what they show for the words a simulated
// vehicle holds, and which words change when the rider picks from a sheet, drags a slider or taps
// a switch. openList opens a row's sheet and checks its entries, its mark and its place on screen;
// choose then picks by index. Several settings share one word, so tests mask out the bits they
// mean and check that neighbours survive. Frames are cleared before a stretch whose reads or
// writes are counted.
class SpeedRiding : public zv::test::SettingsScreenTest {
 public:
  std::string detail(const std::shared_ptr<UITableView>& table, int64_t section, int64_t row) {
    auto c = cell(table, NSIndexPath::indexPathForRow(row, section));
    return c ? c->detailTextLabel()->text() : "(no cell)";
  }
  // Opens the list of a row: the sheet shows the row's title and marks the entry the vehicle holds.
  void openList(const std::shared_ptr<UITableView>& table, NSIndexPath path, size_t entries, uint64_t marked) {
    tapRow(table, path);
    Clock::advance(0.5);
    auto sheet = zv::test::shownSheet();
    // A fatal assertion leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(sheet) << "no sheet";
    EXPECT_EQ(sheet->items().size(), entries);
    EXPECT_EQ(sheet->selectedItemIndex(), marked);
    // The marked entry is whole in view, and a list that fits shows every entry whole.
    auto list = sheet->tableView();
    // The bounds' origin moves as the list scrolls, so this is the visible part in the same
    // coordinates as the row's rectangle.
    const CGRect seen = list->bounds();
    const CGRect row = list->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(static_cast<int64_t>(marked), 0));
    EXPECT_GE(row.origin.y, seen.origin.y);
    EXPECT_LE(CGRectGetMaxY(row), CGRectGetMaxY(seen));
    if (entries <= YxSheetMenu::kMostRowsShown) {
      EXPECT_LE(list->contentSize().height, seen.size.height);
    }
    // Converted to window coordinates, to check that the list does not run off the bottom of the
    // window.
    EXPECT_LE(CGRectGetMaxY(list->convertRectToView(seen, nullptr)), window->bounds().size.height);
  }
};

TEST(SpeedTexts, LimitTextInKilometresAndMiles) {
  struct Case {
    int16_t value;
    const char* kmh;
    const char* mph;
  };
  // Values are thousandths of a km/h, and the part below a whole km/h is dropped before the
  // conversion to miles: 15500 becomes 15, then 9.3 mph, where 15.5 would give 9.6. 0xFC18 is
  // -1000 as a signed word, hence -1.0.
  for (const Case& c : {Case{20000, "20.0", "12.4"}, Case{15500, "15.0", "9.3"}, Case{999, "0.0", "0.0"},
                        Case{static_cast<int16_t>(0xFC18), "-1.0", "-0.6"}, Case{0, "0.0", "0.0"}}) {
    EXPECT_EQ(ZVSpeedText::limitText(c.value, false), c.kmh) << c.value;
    EXPECT_EQ(ZVSpeedText::limitText(c.value, true), c.mph) << c.value;
  }
}

TEST_F(SpeedRiding, TheSpeedPageReadsTheVehicleAndWritesWhatTheRiderPicks) {
  connectVehicle(0);
  vehicle->clearReceivedFrames();
  auto page = std::dynamic_pointer_cast<ZVSpeedVC>(ZVScreenMakers::make(ZVScreenKind::Speed));
  ASSERT_TRUE(page);
  open(page);
  EXPECT_EQ(reads(vehicle->line().mainBoard, 0xD3, 2), 1);
  EXPECT_EQ(reads(vehicle->line().mainBoard, 0x73, 4), 1);
  auto table = page->tableView();
  EXPECT_EQ(detail(table, 0, ZVSpeedVC::kNormalSpeedRow), "18.0 km/h");
  EXPECT_EQ(detail(table, 0, ZVSpeedVC::kLimitSpeedRow), "8.0 km/h");
  EXPECT_EQ(detail(table, 0, ZVSpeedVC::kRideFeelRow), L("s_rideFeel_standard"));
  EXPECT_FALSE(page->backFastSwitch()->isOn());
  shoot("speed-page");

  // 4 to 10 km/h, the vehicle's 8 marked.
  openList(table, NSIndexPath::indexPathForRow(ZVSpeedVC::kLimitSpeedRow, 0), 7, 4);
  EXPECT_EQ(zv::test::shownSheet()->items()[4], "8.0 km/h");
  shoot("speed-limit-sheet");
  // The list starts at 4 km/h, so entry 2 is 4 + 2 = 6 km/h, stored as 6000.
  choose(2);
  EXPECT_EQ(vehicleWord(VehicleSettings::kSpeedLimit), 6000);
  EXPECT_EQ(detail(table, 0, ZVSpeedVC::kLimitSpeedRow), "6.0 km/h");

  // 11 km/h up to the end of the Keld's gauge, the vehicle's 18 marked.
  openList(table, NSIndexPath::indexPathForRow(ZVSpeedVC::kNormalSpeedRow, 0), 20, 7);
  // This list starts at 11 km/h: entry 7 was the marked 18, and entry 4 is 15, stored as 15000.
  choose(4);
  EXPECT_EQ(vehicleWord(VehicleSettings::kNormalSpeed), 15000);
  EXPECT_EQ(detail(table, 0, ZVSpeedVC::kNormalSpeedRow), "15.0 km/h");

  openList(table, NSIndexPath::indexPathForRow(ZVSpeedVC::kRideFeelRow, 0), 3, 1);
  choose(2);
  // The ride feel occupies bits 2 and 3 of the shared settings word: hard, 2, appears there as
  // binary 1000.
  EXPECT_EQ((vehicleWord(VehicleSettings::kSettingsWord) >> 2) & 3, 2);
  EXPECT_EQ(detail(table, 0, ZVSpeedVC::kRideFeelRow), L("s_rideFeel_hard"));

  // A tap beside the sheet closes it and writes nothing.
  vehicle->clearReceivedFrames();
  openList(table, NSIndexPath::indexPathForRow(ZVSpeedVC::kLimitSpeedRow, 0), 7, 2);
  tapPoint(CGPointMake(187, 100));
  Clock::advance(0.5);
  EXPECT_FALSE(zv::test::shownSheet());
  EXPECT_TRUE(writes(VehicleSettings::kSpeedLimit).empty());

  tap(page->backFastSwitch());
  Clock::advance(0.3);
  // This switch is bit 1 of the same word. With ride feel 2 kept, the low bits read 101x in
  // binary.
  EXPECT_TRUE(vehicleWord(VehicleSettings::kSettingsWord) & 2);
  EXPECT_EQ((vehicleWord(VehicleSettings::kSettingsWord) >> 2) & 3, 2);  // the other bits kept

  // A change made elsewhere shows on the next reply; once left, nothing is read.
  vehicle->mainBoard().setWord(VehicleSettings::kSpeedLimit, 15500);
  // The unit is changed before the read, so the reply's redraw picks up both changes: 15500 shows
  // as 9.3 mph.
  NSUserDefaults::standardUserDefaults()->setBool(true, "g_isMile");
  ZVRobotAdaptor::robotSendReadCmd(0x73, 4);
  Clock::advance(0.3);
  EXPECT_EQ(detail(table, 0, ZVSpeedVC::kLimitSpeedRow), "9.3 mph");
  back();
  vehicle->clearReceivedFrames();
  Clock::advance(3);
  EXPECT_EQ(anyReads(), 0);
}

TEST_F(SpeedRiding, TheRidingPageShowsTheLimitAndWritesTheSliderTheSwitchesAndTheLimit) {
  connectVehicle(1);
  vehicle->mainBoard().setWord(VehicleSettings::kSpeedLimit, 15500);
  vehicle->clearReceivedFrames();
  auto page = std::dynamic_pointer_cast<ZVUvarRidVC>(ZVScreenMakers::make(ZVScreenKind::RidingSettings));
  ASSERT_TRUE(page);
  open(page);
  const uint8_t main = vehicle->line().mainBoard;
  EXPECT_EQ(reads(main, 0xD2, 4), 1);
  EXPECT_EQ(reads(main, 0x74, 2), 1);
  auto table = page->zvMoreTableView();
  EXPECT_EQ(table->numberOfSections(), 3);
  EXPECT_EQ(detail(table, 1, 0), "15.0 km/h");
  EXPECT_EQ(page->ridValue(), 60u);
  EXPECT_EQ(page->ridValueLabel()->text(), "60");
  EXPECT_TRUE(page->sensorSwitch(0)->isOn());
  EXPECT_FALSE(page->sensorSwitch(1)->isOn());
  shoot("riding-page");

  // The finger drags the ride-feel slider right to its end (the screen stays): one write on lifting.
  cell(table, NSIndexPath::indexPathForRow(1, 0));
  auto slider = page->ridSlider();
  const CGRect r = slider->convertRectToView(slider->bounds(), nullptr);
  // At a ride value of 60 the thumb stands at about 0.6 of the width, near enough for the finger
  // to catch it.
  const CGPoint thumb = CGPointMake(r.origin.x + r.size.width * 0.6, CGRectGetMidY(r));
  window->sendTouch(1, UITouchPhaseBegan, thumb);
  Clock::advance(0.3);  // a finger resting on the thumb while replies arrive
  for (int i = 1; i <= 5; ++i) {
    Clock::advance(0.02);
    window->sendTouch(1, UITouchPhaseMoved, CGPointMake(thumb.x + i * 20, thumb.y));
  }
  window->sendTouch(1, UITouchPhaseEnded, CGPointMake(r.origin.x + r.size.width + 20, thumb.y));
  Clock::advance(0.3);
  EXPECT_EQ(writes(VehicleSettings::kRideSetting).size(), 1u);
  // The ride value sits in the low byte, so the high byte is masked off.
  EXPECT_EQ(vehicleWord(VehicleSettings::kRideSetting) & 0xFF, 100);
  EXPECT_EQ(page->ridValueLabel()->text(), "100");
  EXPECT_EQ(nav()->topViewController(), page);

  tap(page->sensorSwitch(1));
  Clock::advance(0.3);
  // Switch 0 is bit 0 and switch 1 is bit 1. The word starts with 01, becomes 11 (3) here, and 10
  // (2) once switch 0 is tapped off.
  EXPECT_EQ(vehicleWord(VehicleSettings::kSettingsWord) & 3, 3);
  tap(page->sensorSwitch(0));
  Clock::advance(0.3);
  EXPECT_EQ(vehicleWord(VehicleSettings::kSettingsWord) & 3, 2);

  openList(table, NSIndexPath::indexPathForRow(0, 1), 7, UINT64_MAX);  // 15.5 km/h is none of the entries: none marked
  // Entry 6 of a list that starts at 4 km/h is 10 km/h, stored as 10000.
  choose(6);
  EXPECT_EQ(vehicleWord(VehicleSettings::kSpeedLimit), 10000);
  EXPECT_EQ(detail(table, 1, 0), "10.0 km/h");
}

TEST_F(SpeedRiding, WorkModeStepDecliningUnlocksAtOnceConfirmingWritesOnceAndUnlocksTwoSecondsLater) {
  connectVehicle(1);
  auto page = open(std::make_shared<ZVUvarRidVC>());
  auto table = page->zvMoreTableView();
  // Remembered because the test only asks that the step changes the mode, whatever it was before.
  const int modeBefore = vehicleWord(VehicleSettings::kWorkMode);

  // Not now: nothing is locked or written.
  tapRow(table, NSIndexPath::indexPathForRow(0, 0));
  answer("Cancel");
  EXPECT_FALSE(vehicleLocked());

  vehicle->clearReceivedFrames();
  tapRow(table, NSIndexPath::indexPathForRow(0, 0));
  EXPECT_EQ(topAlert()->message(), L("s_workmode_lockTip"));
  answer("Sure");
  // Long enough for the lock to take hold and the second question to come up.
  Clock::advance(1.2);
  EXPECT_TRUE(vehicleLocked());
  EXPECT_EQ(alertCount(), 1u);
  EXPECT_FALSE(page->workModeStep()->timer());  // stopped before it asked
  EXPECT_EQ(topAlert()->message(), L("s_workmode_changeTip"));
  answer("Cancel");
  Clock::advance(0.2);
  EXPECT_FALSE(vehicleLocked());
  // Covers everything since the frames were cleared: locking and declining must leave the step
  // register unwritten.
  EXPECT_TRUE(writes(VehicleSettings::kWorkModeStep).empty());

  tapRow(table, NSIndexPath::indexPathForRow(0, 0));
  answer("Sure");
  Clock::advance(1.2);
  answer("Sure");
  Clock::advance(0.2);
  EXPECT_EQ(writes(VehicleSettings::kWorkModeStep), std::vector<int>{1});
  EXPECT_NE(vehicleWord(VehicleSettings::kWorkMode), modeBefore);
  // With the 0.2 s above this makes 1.7 s since the confirmation, short of the 2 s; the next 0.6 s
  // brings it to 2.3 s, past the unlock.
  Clock::advance(1.5);
  EXPECT_TRUE(vehicleLocked());  // still within the 2 s
  Clock::advance(0.6);
  EXPECT_FALSE(vehicleLocked());
  // Counted again after the unlock, to show that unlocking did not repeat the step.
  EXPECT_EQ(writes(VehicleSettings::kWorkModeStep).size(), 1u);
}

TEST_F(SpeedRiding, LeavingTheRidingPageClearsOnlyItsOwnDelegateAndStopsReading) {
  connectVehicle(1);
  auto other = std::make_shared<ZVUvarRidVC>();
  auto page = open(std::make_shared<ZVUvarRidVC>());
  // Set after the page has opened, so that this is the delegate the page finds on leaving. It
  // belongs to someone else and must stay.
  manager->setDelegate(other);
  back();
  EXPECT_EQ(manager->delegate(), other);

  page = open(std::make_shared<ZVUvarRidVC>());
  // Now the page itself is the delegate, and leaving has to clear it.
  manager->setDelegate(page);
  back();
  EXPECT_FALSE(manager->delegate());
  vehicle->clearReceivedFrames();
  Clock::advance(3);
  EXPECT_EQ(anyReads(), 0);
}

}  // namespace
