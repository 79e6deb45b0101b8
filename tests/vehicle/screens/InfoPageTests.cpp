// The vehicle information pages against the simulated vehicles of every line.
#include <gtest/gtest.h>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "tests/vehicle/screens/VehiclePagesTestSupport.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/screens/ZVBasicInfoVC.h"
#include "vehicle/screens/ZVBexaCellandVoltageVC.h"

using zv::test::L;

namespace {

// Opens the information page and the cell voltage page against simulated vehicles and checks both
// sides of them: the read commands the vehicle receives and the texts the rows show. openInfo()
// builds the page through the screen makers, and shown() finds a row by its localized title, so
// the tests do not depend on row numbers. Values travel from a board's registers through the app's
// mirror to the rows, one group per timer tick, which is why the clock must run for a whole round
// before values are compared.
class InfoPages : public zv::test::SettingsScreenTest {
 public:
  std::shared_ptr<ZVBasicInfoVC> openInfo() {
    auto page = std::dynamic_pointer_cast<ZVBasicInfoVC>(ZVScreenMakers::make(ZVScreenKind::BasicInfo));
    EXPECT_TRUE(page);
    return open(page);
  }
  // The row showing the title's text, -1 when none.
  int64_t rowOf(const std::shared_ptr<ZVBasicInfoVC>& page, const char* key) {
    for (size_t i = 0; i < page->dataSource().size(); ++i) {
      if (page->dataSource()[i].value("title", "") == L(key)) return static_cast<int64_t>(i);
    }
    return -1;
  }
  // The two bracketed texts can't be mistaken for a value or for the "--" placeholder, so a failed
  // comparison tells whether the row or its cell was absent.
  std::string shown(const std::shared_ptr<ZVBasicInfoVC>& page, const char* key) {
    const auto row = rowOf(page, key);
    if (row < 0) return "(no row)";
    auto c = cell(page->tableView(), NSIndexPath::indexPathForRow(row, 0));
    return c ? c->detailTextLabel()->text() : "(no cell)";
  }
};

// One read the page is expected to send: the board asked, the first register and the number of
// bytes, two for each register.
struct ReadCommand {
  int target;  // 0: the line's main controller
  uint8_t index;
  uint8_t bytes;
};

TEST_F(InfoPages, EachLineReadsItsGroupsInTurnsAndStopsWhenLeft) {
  const std::vector<ReadCommand> common = {{0, 0x10, 22}, {0, 0x22, 6},  {0, 0x25, 22},
                                           {0, 0x32, 24}, {0, 0x47, 28}, {0, 0x61, 8}};
  const std::vector<std::vector<ReadCommand>> ownOfLine = {
      {}, {{0, 0x66, 6}}, {{15, 0x10, 38}}, {{19, 0x10, 38}}, {{37, 0x10, 38}}};
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE(line);
    connectVehicle(line, 10 + line);
    // Connecting sends reads of its own; clearing them leaves only the page's.
    vehicle->clearReceivedFrames();
    auto page = openInfo();
    EXPECT_EQ(page->type(), static_cast<uint64_t>(line));
    // Six common groups and at most one of the line's own make seven, so at one group a tick each
    // has had its turn by 3.5 s.
    Clock::advance(3.6);  // seven ticks of 0.5 s
    auto expected = common;
    expected.insert(expected.end(), ownOfLine[line].begin(), ownOfLine[line].end());
    for (const auto& c : expected) {
      // The main controller's address differs by line, so 0 in the table is replaced by the
      // connected vehicle's.
      const uint8_t target = c.target ? static_cast<uint8_t>(c.target) : vehicle->line().mainBoard;
      EXPECT_GE(reads(target, c.index, c.bytes), 1) << int(target) << " " << int(c.index);
    }
    EXPECT_EQ(reads(20, 0x10, 38), 0);  // the Tessar's second board only when chosen

    back();
    vehicle->clearReceivedFrames();
    Clock::advance(5);
    EXPECT_EQ(anyReads(), 0) << "a page that is gone still reads";
    // The page is still held here, so its timer must have been stopped by leaving and not by the
    // page's destruction.
    EXPECT_FALSE(page->timer());
    manager->disconnectDevice();
    Clock::advance(0.5);
    vehicle->uninstall();
  }
}

TEST_F(InfoPages, RowsShowTheVehiclesValuesAndNoBatteryValueBeforeTheBoardAnswers) {
  connectVehicle(2);
  // Values of a vehicle seen before must not show: the search clears the battery mirror.
  ZVBmsCmdMap.set(34, 12);
  ZVBmsCmdMap.set(26, 0x0101);
  // Starting a search is what empties the mirror. Without that, the 12 written above would show as
  // a value of the next vehicle.
  manager->searchDevices();
  EXPECT_EQ(ZVBmsCmdMap[34], 0);
  manager->disconnectDevice();
  Clock::advance(0.5);
  connect();
  // Silent before the page opens, so the battery rows have no answer to show and must fall back to
  // the placeholder.
  vehicle->setSilent(true);
  auto page = openInfo();
  EXPECT_EQ(shown(page, "s_batteryCapacity"), "--");
  EXPECT_EQ(shown(page, "s_batterySerialNumber"), "--");

  vehicle->setSilent(false);
  // More than the seven ticks of a full round, so the battery group has been read whatever its
  // place in the order.
  Clock::advance(4);
  EXPECT_EQ(shown(page, "s_serialNumber"), vehicle->serial());
  EXPECT_EQ(shown(page, "s_batteryCapacity"), "4400mAh");
  EXPECT_EQ(shown(page, "s_batteryCycleCount"), "37");
  EXPECT_EQ(shown(page, "s_batteryProduceDate"), "2025-06-18");
  // Register 16 is 0x10, the first one in the battery group's read.
  EXPECT_EQ(shown(page, "s_batterySerialNumber"), vehicle->board(15)->text(16, 14));
  EXPECT_EQ(shown(page, "s_voltage12"), ZVRobotAdaptor::voltage12());
  EXPECT_NE(ZVRobotAdaptor::voltage12(), "");
  shoot("info-bexa");
}

TEST_F(InfoPages, TheTessarsSwitchReadsTheOtherBatteryBoardAndForgetsTheFirstOnesValues) {
  connectVehicle(3);
  // The second board gets a capacity unlike the first one's 4400, so the text alone tells whose
  // value is shown.
  vehicle->board(20)->setWord(29, 5200);
  auto page = openInfo();
  Clock::advance(4);
  EXPECT_EQ(shown(page, "s_batteryCapacity"), "4400mAh");
  ASSERT_TRUE(page->segment());

  // The slow reply opens a gap between the tap and the new board's answer, in which the old value
  // would be seen if it were not cleared.
  vehicle->setReplyDelay(1.0);
  vehicle->clearReceivedFrames();
  page->tableView()->setContentOffset(CGPointMake(0, 0));
  Clock::advance(0.05);
  // Converting to a null view gives window coordinates, which the tap needs. The list was scrolled
  // to its top first so that the control is on the screen.
  const CGRect r = page->segment()->convertRectToView(page->segment()->bounds(), nullptr);
  // Three quarters across is the middle of the second of two segments: a control from x = 10 and
  // 100 wide is tapped at 85, past the border at 60.
  tapPoint(CGPointMake(r.origin.x + r.size.width * 0.75, CGRectGetMidY(r)));
  EXPECT_EQ(page->segment()->selectedSegmentIndex(), 1);
  EXPECT_EQ(shown(page, "s_batteryCapacity"), "--");  // not board 1's value under board 2's name
  vehicle->setReplyDelay(0);
  Clock::advance(4);
  EXPECT_EQ(shown(page, "s_batteryCapacity"), "5200mAh");
  EXPECT_GE(reads(20, 0x10, 38), 2);
  EXPECT_EQ(reads(19, 0x10, 38), 0);
  shoot("info-tessar-board2");
}

TEST_F(InfoPages, CellVoltageTexts) {
  struct Case {
    int16_t base;
    int64_t offset;
    const char* text;
  };
  // Base and offset are added in millivolts: 3000 + 600 gives 3.60V. -100 must keep its sign
  // although the whole volts are 0, and 32767 + 32767 = 65534 would overflow a 16-bit sum; its
  // last digit is dropped, not rounded up.
  for (const Case& c : {Case{3650, 0, "3.65V"}, Case{-100, 0, "-0.10V"}, Case{3000, 600, "3.60V"},
                        Case{0, 0, "0.00V"}, Case{32767, 32767, "65.53V"}}) {
    ZVBmsCmdMap.set(0x40, c.base);
    EXPECT_EQ(ZVBexaCellandVoltageVC::strVol(c.offset), c.text) << c.base << " " << c.offset;
  }
}

TEST_F(InfoPages, TheBexasCellRowOpensTheCellVoltagesWhichReadUntilLeft) {
  connectVehicle(2);
  // Registers 65 to 80 hold each cell's offset from the base in 0x40. Cell 0 gets 650 and cell 15
  // gets 500, which on a base of 3000 read 3.65V and 3.50V as checked below.
  for (int cell = 0; cell < 16; ++cell) vehicle->board(15)->setWord(65 + cell, static_cast<int16_t>(650 - 10 * cell));
  auto page = openInfo();
  Clock::advance(1);
  const auto cellsRow = rowOf(page, "s_cellVoltage");
  ASSERT_EQ(cellsRow, static_cast<int64_t>(page->dataSource().size()) - 1);
  tapRow(page->tableView(), NSIndexPath::indexPathForRow(cellsRow, 0));
  Clock::advance(0.6);
  auto cells = std::dynamic_pointer_cast<ZVBexaCellandVoltageVC>(nav()->topViewController());
  ASSERT_TRUE(cells);
  Clock::advance(1.5);
  // 34 bytes are 17 registers: the base and the sixteen cells in one read.
  EXPECT_GE(reads(15, 0x40, 34), 1);
  ASSERT_EQ(cells->tableView()->numberOfRowsInSection(0), 16);
  auto first = cell(cells->tableView(), NSIndexPath::indexPathForRow(0, 0));
  EXPECT_EQ(first->detailTextLabel()->text(), "3.65V");
  auto last = cell(cells->tableView(), NSIndexPath::indexPathForRow(15, 0));
  EXPECT_EQ(last->detailTextLabel()->text(), "3.50V");
  shoot("info-cells");

  // Back on the information page only its own reads go on; once both are gone, none.
  back();
  vehicle->clearReceivedFrames();
  Clock::advance(3);
  // The voltage page's reads must end when it is popped, although the page below it goes on
  // reading the same board.
  EXPECT_EQ(reads(15, 0x40, 34), 0);
  back();
  vehicle->clearReceivedFrames();
  Clock::advance(3);
  EXPECT_EQ(anyReads(), 0);
}

// Pushed to its end by a finger, the list shows its last row whole, above the
// screen's foot: the Bexa's last row is the one that opens the cell voltages.
TEST_F(InfoPages, ScrolledToTheEndTheLastRowIsWhollyOnTheScreen) {
  connectVehicle(2);
  auto page = openInfo();
  Clock::advance(1);
  auto table = page->tableView();
  const CGFloat screenFoot = window->bounds().size.height;
  EXPECT_LE(CGRectGetMaxY(table->convertRectToView(table->bounds(), nullptr)), screenFoot);
  // Each push drags from y = 600 to 200 in ten steps of 40. Twelve of them are far more than the
  // list needs, so it is pressed against its end and must settle there.
  for (int push = 0; push < 12; ++push) {  // a finger pushes the list up, again and again
    window->sendTouch(1, UITouchPhaseBegan, {200, 600});
    for (int step = 1; step <= 10; ++step) {
      Clock::advance(0.02);
      window->sendTouch(1, UITouchPhaseMoved, {200, 600.0 - 40 * step});
    }
    window->sendTouch(1, UITouchPhaseEnded, {200, 200});
    // Lets the list run out and spring back, so the next push and the final measurement find it at
    // rest.
    Clock::advance(1.5);
  }
  const auto last = NSIndexPath::indexPathForRow(table->numberOfRowsInSection(0) - 1, 0);
  EXPECT_EQ(page->dataSource().back().value("title", ""), L("s_cellVoltage"));
  const CGRect row = table->convertRectToView(table->rectForRowAtIndexPath(last), nullptr);
  EXPECT_LE(CGRectGetMaxY(row), screenFoot);
  // Together with the check above this puts the whole row between the top edge at 64 and the foot
  // of the screen.
  EXPECT_GE(row.origin.y, 64);
}

TEST_F(InfoPages, AnEmptyDataSourceShowsAnEmptyTableWithoutSeparators) {
  auto page = open(ZVBasicInfoVC::initWithDataSource(nlohmann::json::array(), 0));
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
  // A table fills the space below its last row with separator lines unless it has a footer view;
  // one of zero height removes them and takes no room.
  ASSERT_TRUE(page->tableView()->tableFooterView());
  EXPECT_EQ(page->tableView()->tableFooterView()->frame().size.height, 0);
  auto cells = open(std::make_shared<ZVBexaCellandVoltageVC>());
  // The sixteen rows are fixed and do not wait for a vehicle; none is connected here.
  EXPECT_EQ(cells->tableView()->numberOfRowsInSection(0), 16);
}

}  // namespace
