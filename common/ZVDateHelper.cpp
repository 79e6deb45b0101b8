/*
 * Turns timestamps and "yyyy-MM-dd HH:mm:ss" texts into dates and ages for display. The three
 * relative-age methods share one path: parse the text, negate the interval to now so that the past
 * counts as positive, ask withinADay about anything under 24 hours, and only then choose their own
 * form for older moments. The wording is Chinese or English by the first preferred language. No
 * state is kept between calls.
 */
#include "common/ZVDateHelper.h"

#include <cmath>
#include <optional>

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSString.h"

namespace {

std::string formatted(const NSDate& date, const char* pattern) {
  NSDateFormatter formatter;
  formatter.setDateFormat(pattern);
  return formatter.stringFromDate(date);
}

std::optional<NSDate> parsed(const std::string& text) {
  NSDateFormatter formatter;
  formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
  return formatter.dateFromString(text);
}

// Only the prefix is compared, so zh-Hans and zh-Hant both count as Chinese.
bool chinese() { return NSLocale::preferredLanguages().front().starts_with("zh"); }

// "just now", minutes or hours; nullopt from a day on.
std::optional<std::string> withinADay(double secondsAgo) {
  const bool zh = chinese();
  // A moment in the future has a negative age and also lands here.
  if (secondsAgo < 60) return zh ? "刚刚" : "just now";
  if (secondsAgo < 3600) {
    return NSString::stringWithFormat(zh ? "%d分钟前" : "%d min ago", static_cast<int>(secondsAgo / 60));
  }
  if (secondsAgo < 86400) {
    return NSString::stringWithFormat(zh ? "%d小时前" : "%d h ago", static_cast<int>(secondsAgo / 3600));
  }
  return std::nullopt;
}

}  // namespace

std::string ZVDateHelper::stringFromTimestamp(const nlohmann::json& seconds) {
  // A value that is neither a number nor a text leaves 0 and gives the date of Unix second 0.
  double value = 0;
  if (seconds.is_number()) value = seconds.get<double>();
  if (seconds.is_string()) value = NSString::doubleValue(seconds.get<std::string>());
  return formatted(NSDate(value), "yyyy-MM-dd");
}

std::string ZVDateHelper::stringFromCurrentTime() { return formatted(NSDate(), "yyyy-MM-dd"); }

std::string ZVDateHelper::timestampStr() {
  return NSString::stringWithFormat("%.f", NSDate().timeIntervalSince1970());
}

std::string ZVDateHelper::formatDate(int seconds) {
  // 3725 gives 1h 2m 5s; hours are not carried into days, so 90000 gives 25h 0m 0s.
  return NSString::stringWithFormat("%dh %dm %ds", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

std::string ZVDateHelper::intervalSinceNow(const std::string& fullTime) {
  const auto date = parsed(fullTime);
  if (!date) return fullTime;
  if (auto recent = withinADay(-date->timeIntervalSinceNow())) return *recent;
  return formatted(*date, "yyyy-MM-dd");
}

std::string ZVDateHelper::intervalSinceNowBeShortOfYear(const std::string& fullTime, const std::string& shortTime) {
  const auto date = parsed(fullTime);
  if (!date) return shortTime.empty() ? fullTime : shortTime;
  if (auto recent = withinADay(-date->timeIntervalSinceNow())) return *recent;
  const auto calendar = NSCalendar::currentCalendar();
  // Calendar years are compared, not a span of 365 days: on 2 January a moment from 30 December
  // already shows its full date.
  if (calendar.components(NSCalendarUnitYear, *date).year == calendar.components(NSCalendarUnitYear, NSDate()).year) {
    return shortTime;
  }
  return formatted(*date, "yyyy-MM-dd");
}

std::string ZVDateHelper::compareCurrentTime(const std::string& fullTime) {
  const auto date = parsed(fullTime);
  if (!date) return fullTime;
  const double ago = -date->timeIntervalSinceNow();
  if (auto recent = withinADay(ago)) return *recent;
  const bool zh = chinese();
  const int days = static_cast<int>(ago / 86400);
  if (days < 30) return NSString::stringWithFormat(zh ? "%d天前" : "%d d ago", days);
  // Months count as 30 days and years as 365, so 45 days are 1 month and 364 days are 12 months.
  if (days < 365) return NSString::stringWithFormat(zh ? "%d个月前" : "%d mo ago", days / 30);
  return NSString::stringWithFormat(zh ? "%d年前" : "%d y ago", days / 365);
}

bool ZVDateHelper::isTimeout(double timeout, double since) {
  return NSDate().timeIntervalSinceReferenceDate() - since >= timeout;
}
