/*
 * Checks the vehicle's table of 16-bit registers, 0 to 255, through its views as bytes, words,
 * 32-bit values and text. Addresses count registers while lengths count bytes, so a 32-bit value
 * fills two neighbouring registers.
 */
#include <gtest/gtest.h>

#include "sim/vehicle/RegisterFile.h"

using zv::sim::RegisterFile;

TEST(RegisterFile, WordsAreLittleEndianAndThirtyTwoBitValuesLowWordFirst) {
  RegisterFile regs;
  regs.setWord(26, 0x0123);
  EXPECT_EQ(regs.readBytes(26, 2), (std::vector<uint8_t>{0x23, 0x01}));
  regs.setU32(41, 12345678);  // 0x00BC614E
  EXPECT_EQ(regs.unsignedWord(41), 0x614E);
  EXPECT_EQ(regs.unsignedWord(42), 0x00BC);
  EXPECT_EQ(regs.u32(41), 12345678u);
  regs.setText(16, "ZV2A0000000001", 14);
  EXPECT_EQ(regs.readBytes(16, 2), (std::vector<uint8_t>{'Z', 'V'}));
  EXPECT_EQ(regs.text(16, 14), "ZV2A0000000001");
}

TEST(RegisterFile, ReadsAndWritesStopAtTheLastRegister) {
  RegisterFile regs;
  regs.setWord(255, 0x7F01);
  // Ten bytes are asked for, but registers 254 and 255 hold only four.
  EXPECT_EQ(regs.readBytes(254, 10).size(), 4u);
  EXPECT_EQ(regs.readBytes(255, 3), (std::vector<uint8_t>{0x01, 0x7F}));
  EXPECT_TRUE(regs.readBytes(256, 2).empty());
  EXPECT_TRUE(regs.readBytes(-1, 2).empty());
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  // The result counts registers, not bytes: four of the six bytes fit, which makes two.
  EXPECT_EQ(regs.writeBytes(254, bytes, 6), 2);
  EXPECT_EQ(regs.unsignedWord(254), 0x0201);
  EXPECT_EQ(regs.unsignedWord(255), 0x0403);
  EXPECT_EQ(regs.word(256), 0);
  // An odd last byte sets the low byte only.
  regs.setWord(10, 0x1111);
  EXPECT_EQ(regs.writeBytes(10, bytes, 1), 1);
  EXPECT_EQ(regs.unsignedWord(10), 0x1101);
}
