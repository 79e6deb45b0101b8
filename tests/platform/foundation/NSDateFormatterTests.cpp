/*
 * Checks date formatting and parsing, calendar arithmetic and time zone lookup against fixed
 * instants, so results do not depend on the day the tests run. The local format helper turns
 * seconds since 1970 into text through a new formatter on each call, and the calendar test reuses
 * it to read a computed date back. Parsing runs the other way, from text to seconds. The zone is
 * passed in explicitly wherever a result depends on it, except where the default or local zone is
 * itself under test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"

namespace {
// 2014-12-29 00:00:00 UTC
constexpr double k20141229 = 1419811200;

// Zone and pattern are both set before formatting, and the formatter is local, so no setting
// carries over from one expectation to the next.
std::string format(double seconds, const std::string& pattern, const NSTimeZone& zone) {
  NSDateFormatter formatter;
  formatter.setTimeZone(zone);
  formatter.setDateFormat(pattern);
  return formatter.stringFromDate(NSDate(seconds));
}
}  // namespace

TEST(NSDateFormatter, FormatsThePatternsInUse) {
  const auto utc = NSTimeZone::timeZoneWithName("UTC");
  const auto shanghai = NSTimeZone::timeZoneWithName("Asia/Shanghai");
  // This is 13:05:09.25 UTC. The quarter second shows that the ss pattern drops the fraction,
  // while SSS prints it as 250.
  const double t = k20141229 + 13 * 3600 + 5 * 60 + 9.25;
  EXPECT_EQ(format(t, "yyyy-MM-dd", utc), "2014-12-29");
  EXPECT_EQ(format(t, "yyyy-MM-dd HH:mm:ss", utc), "2014-12-29 13:05:09");
  EXPECT_EQ(format(t, "yyyy-MM-dd HH:mm:ss", shanghai), "2014-12-29 21:05:09");
  // Three hours later it is 16:05 UTC, which is 00:05 in Shanghai, so the date must turn over by
  // the zone's midnight and not by UTC's.
  EXPECT_EQ(format(t + 3 * 3600, "yyyy-MM-dd", shanghai), "2014-12-30");
  EXPECT_EQ(format(t, "MM-dd HH:mm", utc), "12-29 13:05");
  EXPECT_EQ(format(t, "yyyyMMddHHmmss", utc), "20141229130509");
  EXPECT_EQ(format(t, "h:mm a, EEE d MMM yy", utc), "1:05 PM, Mon 29 Dec 14");
  EXPECT_EQ(format(t, "HH:mm:ss.SSS Z", NSTimeZone::timeZoneForSecondsFromGMT(-5 * 3600)), "08:05:09.250 -0500");
  EXPECT_EQ(format(t, "'day' d 'of' MMMM", utc), "day 29 of December");
  EXPECT_EQ(format(0, "yyyy-MM-dd HH:mm:ss", utc), "1970-01-01 00:00:00");
}

// Dates beyond the printable years are held at 0001 and 9999. NaN has no nearer end and reads as
// second 0, the epoch.
TEST(NSDateFormatter, FarOffAndNaNDatesReadAsTheNearestEnd) {
  const auto utc = NSTimeZone::timeZoneWithName("UTC");
  EXPECT_EQ(format(1e300, "d MMMM yyyy", utc), "31 December 9999");
  EXPECT_EQ(format(-1e300, "d MMM yyyy", utc), "1 Jan 0001");
  EXPECT_EQ(format(std::nan(""), "yyyy-MM-dd", utc), "1970-01-01");
}

TEST(NSDateFormatter, UsesThePhonesZoneByDefault) {
  // No zone is set on the formatter below, so midnight UTC can only come out as 08:00 through this
  // default.
  NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
  NSDateFormatter formatter;
  formatter.setDateFormat("HH:mm");
  EXPECT_EQ(formatter.stringFromDate(NSDate(k20141229)), "08:00");
}

TEST(NSDateFormatter, ParsesWhatItFormatsAndRefusesTheRest) {
  NSDateFormatter formatter;
  formatter.setTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
  formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
  auto parsed = formatter.dateFromString("2014-12-29 08:00:00");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->timeIntervalSince1970(), k20141229);
  // The whole text must fit the pattern: nothing missing, no month 13, nothing left over at the
  // end and no letter in place of a digit.
  for (const char* bad : {"", "2014-12-29", "2014-13-01 00:00:00", "2014-12-29 08:00:00 extra", "x014-12-29 08:00:00"}) {
    EXPECT_FALSE(formatter.dateFromString(bad)) << bad;
  }
  formatter.setDateFormat("yyyyMMddHHmmss");
  parsed = formatter.dateFromString("20141229080000");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->timeIntervalSince1970(), k20141229);
}

TEST(NSCalendar, ComponentsAndRollOver) {
  NSCalendar calendar(NSTimeZone::timeZoneWithName("UTC"));
  const auto units = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
                     NSCalendarUnitMinute | NSCalendarUnitSecond | NSCalendarUnitWeekday;
  // 3661 seconds are 1 hour, 1 minute and 1 second past midnight.
  auto parts = calendar.components(units, NSDate(k20141229 + 3661));
  EXPECT_EQ(parts.year, 2014);
  EXPECT_EQ(parts.month, 12);
  EXPECT_EQ(parts.day, 29);
  EXPECT_EQ(parts.hour, 1);
  EXPECT_EQ(parts.second, 1);
  EXPECT_EQ(parts.weekday, 2);  // Monday
  // A unit that was not asked for leaves its field unset.
  EXPECT_FALSE(calendar.components(NSCalendarUnitYear, NSDate(0)).month);

  parts.hour = 0, parts.minute = 0, parts.second = 0;
  EXPECT_EQ(calendar.dateFromComponents(parts)->timeIntervalSince1970(), k20141229);
  // Out-of-range fields carry into the larger ones: hour -24 of the 29th is midnight on the 28th.
  parts.hour = -24;
  EXPECT_EQ(calendar.dateFromComponents(parts)->timeIntervalSince1970(), k20141229 - 86400);
  // The hour goes back to 0 first; left at -24 it would pull the result below to 2014-12-31.
  parts.hour = 0;
  parts.month = 13;
  parts.day = 1;
  EXPECT_EQ(format(calendar.dateFromComponents(parts)->timeIntervalSince1970(), "yyyy-MM-dd",
                   NSTimeZone::timeZoneWithName("UTC")),
            "2015-01-01");

  // The two instants are the second after midnight and the last second of the same day; one second
  // before midnight already belongs to the 28th.
  EXPECT_TRUE(calendar.isDate(NSDate(k20141229 + 1), NSDate(k20141229 + 86399)));
  EXPECT_FALSE(calendar.isDate(NSDate(k20141229 - 1), NSDate(k20141229)));
  EXPECT_EQ(calendar.startOfDayForDate(NSDate(k20141229 + 500)).timeIntervalSince1970(), k20141229);
}

TEST(NSTimeZone, NamesAndOffsets) {
  EXPECT_EQ(NSTimeZone::timeZoneWithName("Asia/Shanghai").secondsFromGMTForDate(NSDate(k20141229)), 8 * 3600);
  EXPECT_FALSE(NSTimeZone::timeZoneWithName("Mars/Olympus").isValid());
  // 19800 seconds are 5.5 hours, and the name gives them as hours and minutes, 0530.
  EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(19800).name(), "GMT+0530");
  EXPECT_EQ(NSTimeZone::localTimeZone().secondsFromGMT(), 0);  // TZ=UTC in tests
}
