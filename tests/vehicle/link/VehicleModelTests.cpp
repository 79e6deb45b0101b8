// The vehicle model the app, the simulated vehicles and the tests share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vehicle/link/VehicleLines.h"

using zv::vehicle::vehicleLine;

// The last two rows pin the fallback: type -1 and type 5 both lie outside 0 to 4 and must read
// exactly like type 0, not index past the table.
TEST(VehicleModel, LinesAndTheirBoards) {
  struct Case {
    int type;
    std::string name;
    int mainBoard;
    std::vector<uint8_t> batteries;
    int third;
    bool mileage;
  } cases[] = {
      {0, "Keld", 1, {15}, 14, false},  {1, "Uvar", 2, {15}, 14, false},  {2, "Bexa", 3, {15}, 14, true},
      {3, "Tessar", 4, {19, 20}, 14, false}, {4, "Pivlo", 5, {37}, 36, true},
      {-1, "Keld", 1, {15}, 14, false},  {5, "Keld", 1, {15}, 14, false},  // out of range: Keld
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto& line = vehicleLine(c.type);
    EXPECT_EQ(line.name, c.name);
    EXPECT_EQ(line.mainBoard, c.mainBoard);
    EXPECT_EQ(line.batteryBoards, c.batteries);
    EXPECT_EQ(line.thirdBoard, c.third);
    EXPECT_EQ(line.takesMileageWrite, c.mileage);
  }
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. All
  // 256 values are tried, so a board number accepted by mistake fails too.
  for (int board = 0; board < 256; ++board) {
    const bool battery = board == 15 || board == 19 || board == 20 || board == 37;
    EXPECT_EQ(zv::vehicle::isBatteryBoard(static_cast<uint8_t>(board)), battery) << board;
    EXPECT_EQ(zv::vehicle::isThirdBoard(static_cast<uint8_t>(board)), board == 14 || board == 36) << board;
  }
}

TEST(VehicleModel, GuardWordRotatesTheSecondAndThirdIdentityWords) {
  // The expected words fit first XOR second rotated left by 8 XOR third rotated left by 16. Here
  // that is 0x22221111 ^ 0x44333344 ^ 0x55556666 = 0x33444433.
  EXPECT_EQ(zv::vehicle::mileageGuardWord(0x22221111, 0x44443333, 0x66665555), 0x33444433u);
  // Bits rotated out at the top come back at the bottom.
  EXPECT_EQ(zv::vehicle::mileageGuardWord(0x80000001, 0x00000001, 0xFFFF0000), 0x8000FEFEu);
  // The top bit alone moves eight places left and wraps round to bit 7.
  EXPECT_EQ(zv::vehicle::mileageGuardWord(0, 0x80000000, 0), 0x00000080u);
  EXPECT_EQ(zv::vehicle::mileageGuardWord(0, 0, 0), 0u);
}
