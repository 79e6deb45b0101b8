// Time zones, the calendar and date formatting, over Qt's time-zone database.
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/foundation/ResetHooks.h"

// The bridge between NSTimeZone and Qt: the code below builds zones through make() and turns them
// into a QTimeZone through qt().
class NSTimeZoneAccess {
 public:
  static NSTimeZone make(std::string name, bool fixed, int offset, bool valid) {
    return NSTimeZone(std::move(name), fixed, offset, valid);
  }
  static QTimeZone qt(const NSTimeZone& zone) {
    // A fixed zone is known by its offset alone; its name, such as GMT+0530, is for display and is
    // not looked up.
    if (zone.fixed_) return QTimeZone(zone.offset_);
    if (zone.name_ == "UTC" || zone.name_ == "GMT") return QTimeZone(QByteArrayLiteral("UTC"));
    QTimeZone qzone(QByteArray::fromStdString(zone.name_));
    // A name the database does not know falls back to UTC, so callers still get a usable zone.
    return qzone.isValid() ? qzone : QTimeZone(QByteArrayLiteral("UTC"));
  }
};

namespace {

std::mutex gZoneMutex;
// Empty means "follow the system zone". Read and write it only with gZoneMutex held.
std::optional<NSTimeZone> gDefaultZone;

// The bool exists so that its initializer runs at program start and registers the hook. The hook
// takes gZoneMutex, so it must not run while that mutex is held.
const bool gResetRegistered = [] {
  zv::ResetHooks::add([] { NSTimeZone::resetDefaultTimeZone(); });
  return true;
}();

// Dates are held within the years 1 to 9999, which every calendar call
// handles; a far-off or NaN date from outside reads as the nearest end.
QDateTime qtDateTime(const NSDate& date, const NSTimeZone& zone) {
  constexpr double kFirstMs = -62135596800000.0;  // 0001-01-01T00:00:00Z
  constexpr double kLastMs = 253402300799999.0;   // 9999-12-31T23:59:59.999Z
  // Rounds down, not toward zero, so moments before 1970 stay in their own millisecond: -0.0005 s
  // is -0.5 ms and becomes -1.
  double ms = std::floor(date.timeIntervalSince1970() * 1000.0);
  // NaN is the one value unequal to itself. It becomes 0, the 1970 epoch, because std::clamp would
  // let it through and casting it to an integer is undefined.
  if (!(ms == ms)) ms = 0;
  // Must come before the cast, which is undefined for a double outside the range of qint64.
  ms = std::clamp(ms, kFirstMs, kLastMs);
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), NSTimeZoneAccess::qt(zone));
}

}  // namespace

NSTimeZone NSTimeZone::systemTimeZone() {
  const QTimeZone system = QTimeZone::systemTimeZone();
  std::string id = system.id().toStdString();
  if (id.empty() || !system.isValid()) id = "UTC";
  return NSTimeZoneAccess::make(id, false, 0, true);
}

NSTimeZone NSTimeZone::localTimeZone() {
  std::lock_guard lock(gZoneMutex);
  // systemTimeZone() does not take gZoneMutex, so calling it under the lock cannot deadlock.
  return gDefaultZone ? *gDefaultZone : systemTimeZone();
}

void NSTimeZone::setDefaultTimeZone(const NSTimeZone& zone) {
  std::lock_guard lock(gZoneMutex);
  gDefaultZone = zone;
}

void NSTimeZone::resetDefaultTimeZone() {
  std::lock_guard lock(gZoneMutex);
  gDefaultZone.reset();
}

// An unknown name still gives a working zone, UTC, but one marked invalid, so the caller can tell
// it from a real match. UTC and GMT skip the lookup and keep the name they were asked by.
NSTimeZone NSTimeZone::timeZoneWithName(const std::string& name) {
  if (name == "UTC" || name == "GMT") return NSTimeZoneAccess::make(name, false, 0, true);
  const bool valid = QTimeZone(QByteArray::fromStdString(name)).isValid();
  return NSTimeZoneAccess::make(valid ? name : "UTC", false, 0, valid);
}

NSTimeZone NSTimeZone::timeZoneForSecondsFromGMT(int seconds) {
  char name[16];
  // The sign is printed on its own, hence the absolute values: -19800 gives 19800 / 3600 = 5 and
  // 330 % 60 = 30, so "GMT-0530".
  std::snprintf(name, sizeof name, "GMT%c%02d%02d", seconds < 0 ? '-' : '+', std::abs(seconds) / 3600,
                std::abs(seconds) / 60 % 60);
  return NSTimeZoneAccess::make(name, true, seconds, true);
}

int NSTimeZone::secondsFromGMTForDate(const NSDate& date) const {
  if (fixed_) return offset_;
  // A named zone's offset can change with daylight saving, so it is looked up for this very date.
  return qtDateTime(date, *this).offsetFromUtc();
}

std::string NSTimeZone::abbreviation() const {
  if (fixed_ || name_ == "UTC" || name_ == "GMT") return fixed_ ? name_ : "GMT";
  // The abbreviation can change with the season too; this is the one in force now.
  return qtDateTime(NSDate(), *this).timeZoneAbbreviation().toStdString();
}

// ---- calendar

NSDateComponents NSCalendar::components(uint64_t units, const NSDate& date) const {
  const QDateTime local = qtDateTime(date, timeZone_);
  NSDateComponents out;
  if (units & NSCalendarUnitYear) out.year = local.date().year();
  if (units & NSCalendarUnitMonth) out.month = local.date().month();
  if (units & NSCalendarUnitDay) out.day = local.date().day();
  if (units & NSCalendarUnitHour) out.hour = local.time().hour();
  if (units & NSCalendarUnitMinute) out.minute = local.time().minute();
  if (units & NSCalendarUnitSecond) out.second = local.time().second();
  // Qt counts Monday as 1 to Sunday as 7, the platform Sunday as 1 to Saturday as 7: Sunday gives
  // 7 % 7 + 1 = 1, Saturday 6 + 1 = 7.
  if (units & NSCalendarUnitWeekday) out.weekday = local.date().dayOfWeek() % 7 + 1;
  if (units & NSCalendarUnitNanosecond) {
    const double seconds = date.timeIntervalSince1970();
    // Taken from the date itself, since QDateTime stops at milliseconds. Subtracting the floor
    // keeps the fraction positive before 1970: -0.25 gives 0.75, or 750000000. Rounding can reach
    // a full billion, which the remainder turns into 0.
    out.nanosecond = static_cast<int64_t>(std::llround((seconds - std::floor(seconds)) * 1e9)) % 1000000000;
  }
  return out;
}

// Works from the first of the month outward, so fields beyond their usual range carry over instead
// of failing. Missing fields mean year 1, January, day 1 and midnight.
std::optional<NSDate> NSCalendar::dateFromComponents(const NSDateComponents& c) const {
  const int64_t year = c.year.value_or(1);
  const int64_t month = c.month.value_or(1);
  // These bounds keep the month arithmetic small enough for the int casts below.
  if (year < -9999 || year > 99999 || month < -1200000 || month > 1200000) return std::nullopt;
  // Months roll into years, days, hours, minutes and seconds roll forward or back.
  const int64_t monthIndex = (year * 12 + (month - 1));
  // Division that rounds down, since C++ rounds toward zero. Year 2024, month 14 gives index
  // 24301, so year 2025 and month 2. Index -1 gives year -1 and month 12, where plain division
  // would give year 0.
  const int64_t y = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
  const int m = static_cast<int>(monthIndex - y * 12) + 1;
  const QDate first(static_cast<int>(y), m, 1);
  // Qt has no year 0, so a month that lands there is refused here.
  if (!first.isValid()) return std::nullopt;
  const QTimeZone zone = NSTimeZoneAccess::qt(timeZone_);
  // Counting from the first lets the day overflow: day 31 of February 2023 is 30 days after the
  // 1st, March 3. Day 0 is the last day of the month before.
  const QDate day = first.addDays(c.day.value_or(1) - 1);
  QDateTime start(day, QTime(0, 0), zone);
  // Also catches a fixed zone whose offset is too large for Qt, which makes the date-time invalid.
  if (!start.isValid()) return std::nullopt;
  const int64_t seconds = c.hour.value_or(0) * 3600 + c.minute.value_or(0) * 60 + c.second.value_or(0);
  const QDateTime result = start.addSecs(seconds);
  // Nanoseconds are added to the double at the end because QDateTime would cut them to
  // milliseconds.
  return NSDate(static_cast<double>(result.toMSecsSinceEpoch()) / 1000.0 +
                static_cast<double>(c.nanosecond.value_or(0)) / 1e9);
}

NSDate NSCalendar::startOfDayForDate(const NSDate& date) const {
  // The time units are left out on purpose: dateFromComponents() reads their absence as midnight
  // in the same zone. If that fails, the date comes back unchanged.
  auto parts = components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, date);
  return dateFromComponents(parts).value_or(date);
}

bool NSCalendar::isDate(const NSDate& a, const NSDate& sameDayAs) const {
  const uint64_t units = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay;
  // Both days are read in the calendar's zone, so two moments an hour apart differ when its
  // midnight lies between them.
  const auto x = components(units, a), y = components(units, sameDayAs);
  return x.year == y.year && x.month == y.month && x.day == y.day;
}

// ---- formatter

namespace {

// Indexed by month - 1. Both directions use this table, and the short names are the first three
// letters, so a change here alters what can be parsed as well as what is printed.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// One run of the same pattern letter with its length, or a stretch of text to copy or match as it
// stands.
struct Token {
  char letter = 0;  // 0 for literal text
  int count = 0;
  std::string literal;
};

// Shared by formatting and parsing, so both read a pattern alike. "yyyy-MM'T'HH" becomes y4, "-",
// M2, "T", H2; neighbouring literals are merged into one token.
std::vector<Token> tokenize(const std::string& pattern) {
  std::vector<Token> tokens;
  auto addLiteral = [&](const std::string& text) {
    if (!tokens.empty() && tokens.back().letter == 0) {
      tokens.back().literal += text;
    } else {
      tokens.push_back({0, 0, text});
    }
  };
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      // Two quotes in a row stand for one apostrophe. Tested first, or they would read as an empty
      // quoted text.
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        addLiteral("'");
        i += 2;
        continue;
      }
      const size_t end = pattern.find('\'', i + 1);
      // An unclosed quote takes the rest of the pattern as literal text.
      addLiteral(pattern.substr(i + 1, (end == std::string::npos ? pattern.size() : end) - i - 1));
      i = end == std::string::npos ? pattern.size() : end + 1;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      size_t j = i;
      while (j < pattern.size() && pattern[j] == c) ++j;
      tokens.push_back({c, static_cast<int>(j - i), {}});
      i = j;
    } else {
      addLiteral(std::string(1, c));
      ++i;
    }
  }
  return tokens;
}

// The width is a minimum: 7 at width 2 gives "07", while 2024 at width 1 is printed whole.
std::string padded(int64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
  return buffer;
}

std::string offsetText(int seconds, bool colon) {
  const int minutes = std::abs(seconds) / 60;
  char buffer[16];
  // The sign comes from the seconds, not the hours, so -1800 gives "-0030" although its hour part
  // is 0.
  std::snprintf(buffer, sizeof buffer, colon ? "%c%02d:%02d" : "%c%02d%02d", seconds < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return buffer;
}

}  // namespace

std::string NSDateFormatter::stringFromDate(const NSDate& date) const {
  const QDateTime local = qtDateTime(date, timeZone_);
  const QDate day = local.date();
  const QTime time = local.time();
  std::string out;
  for (const auto& token : tokenize(dateFormat_)) {
    const int n = token.count;
    switch (token.letter) {
      case 0: out += token.literal; break;
      case 'y':
      case 'Y':
      case 'u': out += n == 2 ? padded(day.year() % 100, 2) : padded(day.year(), n); break;
      case 'M':
      case 'L':
        if (n >= 4) {
          out += kMonths[day.month() - 1];
        } else if (n == 3) {
          out += std::string(kMonths[day.month() - 1]).substr(0, 3);
        } else {
          out += padded(day.month(), n);
        }
        break;
      case 'd': out += padded(day.day(), n); break;
      case 'D': out += padded(day.dayOfYear(), n); break;
      case 'H': out += padded(time.hour(), n); break;
      case 'k': out += padded(time.hour() == 0 ? 24 : time.hour(), n); break;
      // Hours 0 and 12 both print as 12 and 13 prints as 1; only the a field tells the halves of
      // the day apart.
      case 'h': out += padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, n); break;
      case 'K': out += padded(time.hour() % 12, n); break;
      case 'm': out += padded(time.minute(), n); break;
      case 's': out += padded(time.second(), n); break;
      case 'S': {
        const double seconds = date.timeIntervalSince1970();
        const double fraction = seconds - std::floor(seconds);
        // Digits are cut, not rounded: 0.9996 with SSS gives 999, where rounding would give 1000,
        // one digit too many.
        out += padded(static_cast<int64_t>(std::floor(fraction * std::pow(10.0, n))), n);
        break;
      }
      case 'a': out += time.hour() < 12 ? "AM" : "PM"; break;
      case 'E':
      case 'e':
      case 'c': {
        const std::string name = kWeekdays[day.dayOfWeek() % 7];
        out += n >= 4 ? name : name.substr(0, 3);
        break;
      }
      case 'Z':
      case 'x':
      case 'X': out += offsetText(local.offsetFromUtc(), n >= 5 || token.letter != 'Z'); break;
      case 'z': out += timeZone_.abbreviation(); break;
      // An unknown letter is printed as written, whereas dateFromString() refuses it.
      default: out += std::string(static_cast<size_t>(n), token.letter); break;
    }
  }
  return out;
}

// Walks the pattern's tokens with i as the read position in the text; each token must match there
// and moves i past what it used. Ranges, AM/PM and the zone are settled after the loop, so the
// order of fields does not matter.
std::optional<NSDate> NSDateFormatter::dateFromString(const std::string& text) const {
  NSDateComponents parts;
  parts.year = 1970;
  std::optional<bool> pm;
  std::optional<int> offset;
  size_t i = 0;
  // Reads digits at i and moves i only on success. A minus sign is accepted only where more than
  // four digits are allowed.
  auto readNumber = [&](int minDigits, int maxDigits) -> std::optional<int64_t> {
    size_t j = i;
    bool negative = false;
    if (j < text.size() && text[j] == '-' && maxDigits > 4) negative = true, ++j;
    const size_t start = j;
    while (j < text.size() && j - start < static_cast<size_t>(maxDigits) && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    if (j - start < static_cast<size_t>(minDigits) || j == start) return std::nullopt;
    const int64_t value = std::stoll(text.substr(start, j - start));
    i = j;
    return negative ? -value : value;
  };
  const auto tokens = tokenize(dateFormat_);
  for (size_t t = 0; t < tokens.size(); ++t) {
    const Token& token = tokens[t];
    // A field followed directly by another field reads exactly its width.
    const bool adjacent = t + 1 < tokens.size() && tokens[t + 1].letter != 0;
    const int maxDigits = adjacent ? token.count : (token.letter == 'y' && token.count != 2 ? 9 : 2);
    const int minDigits = adjacent ? token.count : 1;
    std::optional<int64_t> value;
    switch (token.letter) {
      case 0:
        if (text.compare(i, token.literal.size(), token.literal) != 0) return std::nullopt;
        i += token.literal.size();
        continue;
      case 'y':
      case 'Y':
      case 'u':
        if (!(value = readNumber(minDigits, token.count == 2 ? 2 : std::max(maxDigits, 4)))) return std::nullopt;
        // Two-digit years land in 2000 to 2099: 24 is 2024.
        parts.year = token.count == 2 ? 2000 + *value : *value;
        continue;
      case 'M':
      case 'L':
        if (token.count >= 3) {
          bool found = false;
          for (int m = 0; m < 12 && !found; ++m) {
            const std::string name = token.count == 3 ? std::string(kMonths[m]).substr(0, 3) : kMonths[m];
            // The match is case-sensitive. MMM consumes just three letters, so "June" leaves an
            // "e" that the next token or the end check must account for.
            if (text.compare(i, name.size(), name) == 0) parts.month = m + 1, i += name.size(), found = true;
          }
          if (!found) return std::nullopt;
          continue;
        }
        if (!(value = readNumber(minDigits, std::max(maxDigits, 2)))) return std::nullopt;
        parts.month = value;
        continue;
      case 'd': if (!(value = readNumber(minDigits, std::max(maxDigits, 2)))) return std::nullopt; parts.day = value; continue;
      case 'H':
      case 'h':
      case 'k':
      case 'K':
        if (!(value = readNumber(minDigits, std::max(maxDigits, 2)))) return std::nullopt;
        // 12 on the h clock and 24 on the k clock both mean hour 0; PM adds its 12 hours after the
        // loop.
        parts.hour = (token.letter == 'h' && *value == 12) || (token.letter == 'k' && *value == 24) ? 0 : *value;
        continue;
      case 'm': if (!(value = readNumber(minDigits, std::max(maxDigits, 2)))) return std::nullopt; parts.minute = value; continue;
      case 's': if (!(value = readNumber(minDigits, std::max(maxDigits, 2)))) return std::nullopt; parts.second = value; continue;
      case 'S': {
        const size_t start = i;
        if (!(value = readNumber(1, adjacent ? token.count : 9))) return std::nullopt;
        // Scales by the number of digits read, i - start, so leading zeros count: "25" gives 25 *
        // 10^7 = 250000000 and "025" gives 25 * 10^6.
        parts.nanosecond = static_cast<int64_t>(static_cast<double>(*value) * std::pow(10.0, 9 - static_cast<double>(i - start)));
        continue;
      }
      case 'a':
        if (text.compare(i, 2, "AM") == 0) pm = false;
        else if (text.compare(i, 2, "PM") == 0) pm = true;
        else return std::nullopt;
        i += 2;
        continue;
      case 'Z':
      case 'x':
      case 'X': {
        if (i < text.size() && text[i] == 'Z') { offset = 0; ++i; continue; }
        if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return std::nullopt;
        const int sign = text[i++] == '-' ? -1 : 1;
        auto hours = readNumber(2, 2);
        if (!hours) return std::nullopt;
        // The colon is optional whatever the pattern letter: "+0530" and "+05:30" both give 19800
        // seconds.
        if (i < text.size() && text[i] == ':') ++i;
        auto minutes = readNumber(2, 2);
        if (!minutes) return std::nullopt;
        offset = sign * static_cast<int>(*hours * 3600 + *minutes * 60);
        continue;
      }
      // Weekday names, day of year and zone abbreviations can be printed but not read back.
      default: return std::nullopt;
    }
  }
  if (i != text.size()) return std::nullopt;
  // The calendar would roll such values over, turning month 13 into the next January, so they have
  // to be refused here.
  if (parts.month && (*parts.month < 1 || *parts.month > 12)) return std::nullopt;
  if (parts.day && (*parts.day < 1 || *parts.day > 31)) return std::nullopt;
  if (parts.hour && (*parts.hour < 0 || *parts.hour > 23)) return std::nullopt;
  if (parts.minute && *parts.minute > 59) return std::nullopt;
  // 60 is let through for a leap second and rolls into the next minute.
  if (parts.second && *parts.second > 60) return std::nullopt;
  // 12 PM arrives as hour 0 and becomes 0 + 12 = 12; 12 AM stays 0; 3 PM becomes 15.
  if (pm && parts.hour) parts.hour = *parts.hour % 12 + (*pm ? 12 : 0);
  // An offset written in the text outranks the formatter's own zone.
  NSCalendar calendar(offset ? NSTimeZone::timeZoneForSecondsFromGMT(*offset) : timeZone_);
  return calendar.dateFromComponents(parts);
}
