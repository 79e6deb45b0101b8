/*
 * Checks the string helpers, which keep text as UTF-8 but count and cut it in UTF-16 units, as the
 * platform does. The tests cover formatting, lengths and ranges, malformed bytes, lenient number
 * reading, and splitting and joining. Input that does not fit is mostly clamped, replaced or read
 * as zero, but decoding data as text refuses malformed bytes outright.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSString.h"

// The arguments are typed, so a specifier that does not match its argument converts it: %d reads
// the leading digits of a string, giving 12 for 12abc, and %f takes the integer 3 as 3.000000. A
// missing argument prints as (null), and a lone percent sign at the end stays as it is.
TEST(NSString, FormatsLikeThePlatform) {
  const std::string name = "Keld";
  const nlohmann::json number = 3;
  const nlohmann::json text = "01";
  struct Case {
    std::string got;
    std::string expected;
  };
  // The value 4294967297 is 2^32 + 1, so its low 32 bits are 1. Positions such as %2$@ pick
  // arguments by number, whatever their order.
  const Case cases[] = {
      {NSString::stringWithFormat("%@", name), "Keld"},
      {NSString::stringWithFormat("%@-%@", number, text), "3-01"},
      {NSString::stringWithFormat("%@", nlohmann::json()), "(null)"},
      {NSString::stringWithFormat("%@", 2.5), "2.5"},
      {NSString::stringWithFormat("%@", 0.1), "0.1"},
      {NSString::stringWithFormat("%zi items", size_t{12}), "12 items"},
      {NSString::stringWithFormat("%ld/%lu", int64_t{-5}, uint64_t{7}), "-5/7"},
      {NSString::stringWithFormat("%d", int64_t{4294967297}), "1"},  // %d reads 32 bits
      {NSString::stringWithFormat("%02d:%02d", 7, 5), "07:05"},
      {NSString::stringWithFormat("%.2fKm", 12345.678), "12345.68Km"},
      {NSString::stringWithFormat("%.1f%%", 99.95), "100.0%"},
      {NSString::stringWithFormat("%x %X %04x", 255, 255, 10), "ff FF 000a"},
      {NSString::stringWithFormat("%s", "c text"), "c text"},
      {NSString::stringWithFormat("%c", 'A'), "A"},
      {NSString::stringWithFormat("%2$@ %1$@", std::string("a"), std::string("b")), "b a"},
      {NSString::stringWithFormat("%@ and %@", std::string("one")), "one and (null)"},
      {NSString::stringWithFormat("%d", std::string("12abc")), "12"},
      {NSString::stringWithFormat("%f", 3), "3.000000"},
      {NSString::stringWithFormat("tail %"), "tail %"},
      {NSString::stringWithFormat("Filedata%d", 0), "Filedata0"},
      {NSString::stringWithFormat("%@", true), "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(NSString, CountsAndCutsInUtf16Units) {
  // The units start at 0 for a, 1 for 中, 2 for the emoji and 4 for b, and the ranges below are
  // given in these offsets.
  const std::string mixed = "a中😀b";  // 1 + 1 + 2 + 1 units
  EXPECT_EQ(NSString::length(mixed), 5u);
  EXPECT_EQ(NSString::length(""), 0u);
  EXPECT_EQ(NSString::substringToIndex(mixed, 2), "a中");
  EXPECT_EQ(NSString::substringFromIndex(mixed, 2), "😀b");
  EXPECT_EQ(NSString::substringWithRange(mixed, NSMakeRange(1, 3)), "中😀");
  // Index 3 falls between the two halves of the emoji. The lone half has no UTF-8 form, so U+FFFD
  // stands in its place.
  EXPECT_EQ(NSString::substringToIndex(mixed, 3), "a中\xEF\xBF\xBD");  // half a pair
  EXPECT_EQ(NSString::substringFromIndex(mixed, 99), "");
  // A range that runs past the end is trimmed to what is there, here one unit, and a start past
  // the end gives empty text.
  EXPECT_EQ(NSString::substringWithRange(mixed, NSMakeRange(4, 99)), "b");
  EXPECT_EQ(NSString::rangeOfString(mixed, "b"), NSMakeRange(4, 1));
  EXPECT_EQ(NSString::rangeOfString(mixed, "z").location, NSNotFound);
}

TEST(NSString, MalformedUtf8NeverCrashes) {
  // The explicit length on the last entry keeps its zero byte, which would otherwise end the
  // string at once.
  const std::string bad[] = {"\xff", "\xe4\xb8", "a\xc0\x80z", "\xed\xa0\x80", std::string("\0x", 2)};
  for (const auto& text : bad) {
    const auto units = NSString::length(text);
    EXPECT_LE(units, text.size());
    // Going to UTF-16 and back must keep the unit count, so whatever replaces a bad byte has to
    // count the same the second time.
    EXPECT_EQ(NSString::length(NSString::fromUtf16(NSString::utf16(text))), units);
  }
}

// The refused sequences sit at the edges of UTF-8: ED A0 80 would be U+D800, the first surrogate,
// and F4 90 80 80 would be U+110000, one past the last code point. Empty data is valid and gives
// empty text, which differs from no text at all.
TEST(NSString, TextFromDataTakesOnlyWellFormedUtf8) {
  struct Case {
    NSData bytes;
    bool valid;
  } cases[] = {
      {{}, true},
      {{'h', 'i'}, true},
      {{0xC3, 0xA9}, true},                    // é
      {{0xE4, 0xB8, 0xAD}, true},              // 中
      {{0xF0, 0x9F, 0x9B, 0xB4}, true},        // a scooter, past U+FFFF
      {{0xEF, 0xBF, 0xBD}, true},              // U+FFFD itself
      {{0xE4, 0xB8}, false},                   // cut short
      {{0x80}, false},                         // a stray continuation byte
      {{0xC0, 0x80}, false},                   // overlong
      {{0xE0, 0x80, 0x80}, false},             // overlong
      {{0xED, 0xA0, 0x80}, false},             // a surrogate
      {{0xF4, 0x90, 0x80, 0x80}, false},       // past U+10FFFF
      {{0xFF}, false},
      {{'o', 'k', 0xC3}, false},               // good text, then a cut sequence
  };
  for (const auto& c : cases) {
    const std::string raw(c.bytes.begin(), c.bytes.end());
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const auto text = NSString::initWithData(c.bytes, NSUTF8StringEncoding);
    EXPECT_EQ(text.has_value(), c.valid);
    if (text) {
      EXPECT_EQ(*text, raw);
    }
    // The separate check must reach the same verdict as the decoder for each case.
    EXPECT_EQ(NSString::isValidUTF8(raw), c.valid);
  }
  EXPECT_FALSE(NSString::initWithData({'a'}, 1));  // only UTF-8 is read
}

TEST(NSString, ReadsNumbersLeniently) {
  EXPECT_EQ(NSString::intValue(" 42px"), 42);
  EXPECT_EQ(NSString::intValue("-7"), -7);
  EXPECT_EQ(NSString::intValue("abc"), 0);
  EXPECT_EQ(NSString::intValue("99999999999"), INT32_MAX);
  EXPECT_EQ(NSString::integerValue("99999999999"), 99999999999);
  EXPECT_EQ(NSString::integerValue("01"), 1);
  EXPECT_DOUBLE_EQ(NSString::doubleValue(" 3.5e2x"), 350);
  EXPECT_DOUBLE_EQ(NSString::doubleValue("nan"), 0);
  EXPECT_TRUE(NSString::boolValue("YES"));
  // Leading zeros are passed over until a nonzero digit decides.
  EXPECT_TRUE(NSString::boolValue("007"));
  EXPECT_FALSE(NSString::boolValue("0"));
  EXPECT_FALSE(NSString::boolValue("no"));
}

TEST(NSString, SplitsJoinsAndReplaces) {
  EXPECT_EQ(NSString::componentsSeparatedByString("2014-12-29", "-"),
            (std::vector<std::string>{"2014", "12", "29"}));
  // There is one piece more than there are separators, so empty text gives one empty piece, and
  // a|| gives three.
  EXPECT_EQ(NSString::componentsSeparatedByString("", "|"), std::vector<std::string>{""});
  EXPECT_EQ(NSString::componentsSeparatedByString("a||", "|"), (std::vector<std::string>{"a", "", ""}));
  EXPECT_EQ(NSString::componentsJoinedByString({"a", "b"}, "@"), "a@b");
  // The dot is searched for literally and is not a pattern character.
  EXPECT_EQ(NSString::stringByReplacingOccurrencesOfString("a.b.c", ".", ""), "abc");
  EXPECT_EQ(NSString::stringByTrimmingWhitespace("\n  x y \t"), "x y");
}
