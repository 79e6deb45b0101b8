/*
 * Checks case-insensitive search, regular expressions and the property list reader behind the
 * bundle's information. Both kinds of search report ranges in UTF-16 units of the original text,
 * even where folding case changes its length or an emoji takes two units. Bad input gives an empty
 * result: no range, no expression or no entries.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSRegularExpression.h"
#include "platform/foundation/NSString.h"

// The match is made on folded text but the range must point into the original. Folded, the three İ
// take six units and would put ride at 7, while the answer is 4. Straße is six units long although
// the search text has seven.
TEST(NSStringSearch, CaseInsensitiveRangesAreTheSearchedTexts) {
  struct Case {
    std::string text, search;
    NSRange range;
  } cases[] = {
      {"Ride safe", "RIDE", {0, 4}},
      {"safe ride", "Ride", {5, 4}},
      {"İİİ ride", "RIDE", {4, 4}},       // "İ" lower-cases to two units
      {"Die Straße", "STRASSE", {4, 6}},  // "ß" folds to "ss"
      {"STRASSE", "straße", {0, 7}},
      {"骑行 😀 Ride", "ride", {6, 4}},     // past a surrogate pair
      {"Ride", "", {NSNotFound, 0}},
      {"Rid", "ride", {NSNotFound, 0}},
      {"Straß", "strasse", {NSNotFound, 0}},  // "ß" is matched whole or not at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.search);
    const NSRange range = NSString::rangeOfString(c.text, c.search, NSCaseInsensitiveSearch);
    EXPECT_EQ(range, c.range);
    // NSNotFound is a marker and not a position, so only real matches are held against the text's
    // length.
    if (range.location != NSNotFound) {
      EXPECT_LE(NSMaxRange(range), NSString::length(c.text));
    }
  }
  EXPECT_EQ(NSString::rangeOfString("Ride", "ride", 0), (NSRange{NSNotFound, 0})) << "no option: case counts";
}

TEST(NSRegularExpression, MatchesInUtf16RangesAndRefusesBadPatterns) {
  auto digits = NSRegularExpression::regularExpressionWithPattern("[0-9]+", 0);
  ASSERT_TRUE(digits);
  std::vector<NSRange> found;
  for (const auto& m : digits->matchesInString("骑行 12 km, 😀 345 km")) found.push_back(m.range);
  // Two characters and a space put 12 at 3. The emoji fills units 10 and 11, so 345 starts at 13
  // and not 12.
  EXPECT_EQ(found, (std::vector<NSRange>{{3, 2}, {13, 3}}));
  found.clear();
  // The range covers units 2 to 5, a blank, 34 and a blank, and the match is still counted from
  // the start of the text.
  for (const auto& m : digits->matchesInString("12 34 56", 0, {2, 4})) found.push_back(m.range);
  EXPECT_EQ(found, (std::vector<NSRange>{{3, 2}})) << "only within the range";

  auto folded = NSRegularExpression::regularExpressionWithPattern("ride", NSRegularExpressionCaseInsensitive);
  ASSERT_TRUE(folded);
  EXPECT_EQ(folded->matchesInString("Ride RIDE ride").size(), 3u);
  // The pattern is returned as it was given, whatever the options.
  EXPECT_EQ(folded->pattern(), "ride");

  std::string error;
  EXPECT_EQ(NSRegularExpression::regularExpressionWithPattern("(", 0, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(NSRegularExpression::regularExpressionWithPattern("[a-", 0), nullptr);
}

// Only scalar values are kept, as text, with true read as 1. The array and the nested dictionary
// are skipped whole, so the inner key a does not appear, and reading goes on at After.
TEST(NSBundleInfo, ReadsTheTopLevelOfAPropertyList) {
  const auto info = zv::parsePropertyList(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleShortVersionString</key><string>2.3.1</string>
  <key>Count</key><integer>7</integer>
  <key>Flag</key><true/>
  <key>List</key><array><string>x</string></array>
  <key>Nested</key><dict><key>a</key><string>b</string></dict>
  <key>After</key><string>kept</string>
</dict></plist>)");
  EXPECT_EQ(info, (std::map<std::string, std::string>{
                      {"CFBundleShortVersionString", "2.3.1"}, {"Count", "7"}, {"Flag", "1"}, {"After", "kept"}}));
  EXPECT_TRUE(zv::parsePropertyList("<plist><dict><key>a</key><string>b</dict>").empty()) << "broken: none";
  EXPECT_TRUE(zv::parsePropertyList("not xml").empty());
  EXPECT_EQ(NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString"), "1.0.0");
  EXPECT_EQ(NSBundle::mainBundle()->objectForInfoDictionaryKey("missing"), "");
}
