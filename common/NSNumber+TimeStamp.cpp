/*
 * Turns time stamps into display texts and date texts back into millisecond stamps. The formatting
 * methods first pass their JSON argument through secondsOf, which filters out what cannot be
 * shown, and then hand the seconds to one formatter helper with their own pattern. The parsing
 * methods share millisecondsOf in the same way. A formatter is built for each call, so nothing is
 * shared between calls.
 */
#include "common/NSNumber+TimeStamp.h"

#include <cmath>

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSString.h"

namespace {

// The seconds of a number or numeric text; nullopt for nil and 0.
std::optional<double> secondsOf(const nlohmann::json& value) {
  double seconds = 0;
  if (value.is_number()) {
    seconds = value.get<double>();
  } else if (value.is_string()) {
    // Text without a leading number reads as 0 and is dropped by the test below.
    seconds = NSString::doubleValue(value.get<std::string>());
  } else {
    return std::nullopt;
  }
  // NaN and infinity stop here too; casting them to int64_t later would be undefined.
  if (seconds == 0 || !std::isfinite(seconds)) return std::nullopt;
  return seconds;
}

std::string formatted(double seconds, const char* pattern) {
  NSDateFormatter formatter;
  formatter.setDateFormat(pattern);
  return formatter.stringFromDate(NSDate(seconds));
}

int64_t millisecondsOf(const std::string& text, const char* pattern) {
  NSDateFormatter formatter;
  formatter.setDateFormat(pattern);
  const auto date = formatter.dateFromString(text);
  // 0 is also the stamp of the epoch itself, so the two cannot be told apart.
  if (!date) return 0;
  return static_cast<int64_t>(date->timeIntervalSince1970() * 1000);
}

}  // namespace

std::string NSNumberTimeStamp::timeFromNumer(const nlohmann::json& seconds) {
  const auto value = secondsOf(seconds);
  return value ? formatted(*value, "yyyy-MM-dd HH:mm:ss") : "";
}

std::string NSNumberTimeStamp::timeFromNumerShort(const nlohmann::json& seconds) {
  const auto value = secondsOf(seconds);
  return value ? formatted(*value, "MM-dd HH:mm") : "";
}

std::string NSNumberTimeStamp::shortTimeFromNumer(const nlohmann::json& seconds) {
  const auto value = secondsOf(seconds);
  if (!value) return "";
  const auto t = static_cast<int64_t>(*value);
  const NSCalendar calendar = NSCalendar::currentCalendar();
  auto parts = calendar.components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay |
                                       NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond,
                                   NSDate());
  parts.hour = 0, parts.minute = 0, parts.second = 0;
  // The hour may be negative and rolls back over whole days. On 10 March, -24 gives 9 March 00:00
  // and -48 gives 8 March 00:00. Each call sets the hour afresh, so earlier calls leave no trace.
  const auto midnight = [&](int hour) {
    parts.hour = hour;
    return static_cast<int64_t>(calendar.dateFromComponents(parts)->timeIntervalSince1970());
  };
  // The limits run from latest to earliest, so the first one passed decides: a stamp of 9 March
  // 08:00 fails the first and passes the second.
  if (t > midnight(0)) return formatted(*value, "HH:mm");
  if (t > midnight(-24)) return "昨天";
  if (t > midnight(-48)) return "前天";
  return formatted(*value, "MM-dd");
}

std::string NSNumberTimeStamp::stdTimeFromNumer(const nlohmann::json& milliseconds) {
  const auto value = secondsOf(milliseconds);
  // Divided as a double, so 1500 becomes 1.5 seconds.
  return value ? formatted(*value / 1000, "MM-dd HH:mm:ss") : "";
}

int64_t NSNumberTimeStamp::currentTimeStamp() { return std::llround(NSDate().timeIntervalSince1970() * 1000); }

// The distance back is the argument, whatever the name says: 2000 gives the stamp of two seconds
// ago.
int64_t NSNumberTimeStamp::earlyTwoSecondFormNowTimeStamp(int64_t milliseconds) {
  return std::llround(NSDate().timeIntervalSince1970() * 1000 - static_cast<double>(milliseconds));
}

int64_t NSNumberTimeStamp::timeStampFromString(const std::string& text) {
  return millisecondsOf(text, "yyyy-MM-dd HH:mm:ss");
}

int64_t NSNumberTimeStamp::timeStampFromStringHoureAndMiniute(const std::string& text) {
  return millisecondsOf(text, "yyyy-MM-dd HH:mm");
}
