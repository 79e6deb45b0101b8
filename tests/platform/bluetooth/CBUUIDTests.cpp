/*
 * Checks how CBUUID reads text and bytes: which spellings are accepted, what is printed back, when
 * two values are equal, and that malformed input gives an empty value.
 */
#include <gtest/gtest.h>

#include "platform/bluetooth/CBUUID.h"

TEST(CBUUID, ParsesShortAndLongFormsAndPrintsThemUpperCase) {
  struct Case {
    const char* text;
    const char* printed;
    size_t bytes;
  };
  const Case cases[] = {
      {"ffe0", "FFE0", 2},
      {"FFE1", "FFE1", 2},
      {"0000ffe0-0000-1000-8000-00805f9b34fb", "FFE0", 2},  // the base UUID collapses
      {"12345678", "12345678", 4},
      {"6e400001-b5a3-f393-e0a9-e50e24dcca9e", "6E400001-B5A3-F393-E0A9-E50E24DCCA9E", 16},
      {"6E400003-B5A3-F393-E0A9-E50E24DCCA9E", "6E400003-B5A3-F393-E0A9-E50E24DCCA9E", 16},
  };
  for (const auto& c : cases) {
    const auto uuid = CBUUID::UUIDWithString(c.text);
    EXPECT_EQ(uuid.UUIDString(), c.printed) << c.text;
    EXPECT_EQ(uuid.data().size(), c.bytes) << c.text;
  }
  // The bytes stand in the order they are written: "ffe0" gives 0xFF, then 0xE0.
  EXPECT_EQ(CBUUID::UUIDWithString("ffe0").data(), (std::vector<uint8_t>{0xFF, 0xE0}));
}

TEST(CBUUID, EqualityFollowsTheBytesNotTheSpelling) {
  EXPECT_EQ(CBUUID::UUIDWithString("ffe0"), CBUUID::UUIDWithString("FFE0"));
  EXPECT_EQ(CBUUID::UUIDWithString("ffe0"), CBUUID::UUIDWithString("0000FFE0-0000-1000-8000-00805F9B34FB"));
  EXPECT_FALSE(CBUUID::UUIDWithString("ffe0") == CBUUID::UUIDWithString("ffe1"));
  EXPECT_EQ(CBUUID::UUIDWithData({0xFF, 0xE1}), CBUUID::UUIDWithString("ffe1"));
}

TEST(CBUUID, MalformedTextGivesAnEmptyUuidInsteadOfFailing) {
  // In turn: no text, three digits, five digits, letters outside hex, one digit short, a wrong
  // separator, and a bad last digit.
  for (const char* text : {"", "ffe", "ffe0a", "gggg", "6e400001-b5a3-f393-e0a9-e50e24dcca9", "6e400001xb5a3-f393-e0a9-e50e24dcca9e",
                           "6e400001-b5a3-f393-e0a9-e50e24dcca9g"}) {
    const auto uuid = CBUUID::UUIDWithString(text);
    EXPECT_TRUE(uuid.isEmpty()) << text;
    EXPECT_EQ(uuid.UUIDString(), "") << text;
  }
  // Raw data is checked for length too: three bytes match none of the sizes 2, 4 and 16.
  EXPECT_TRUE(CBUUID::UUIDWithData({1, 2, 3}).isEmpty());
}
