#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSTimeZone.h"

enum NSCalendarUnit : uint64_t {
  NSCalendarUnitEra = 1u << 1,
  NSCalendarUnitYear = 1u << 2,
  NSCalendarUnitMonth = 1u << 3,
  NSCalendarUnitDay = 1u << 4,
  NSCalendarUnitHour = 1u << 5,
  NSCalendarUnitMinute = 1u << 6,
  NSCalendarUnitSecond = 1u << 7,
  NSCalendarUnitWeekday = 1u << 9,
  NSCalendarUnitNanosecond = 1u << 15,
};

// Fields the calendar did not fill stay empty.
struct NSDateComponents {
  std::optional<int64_t> year, month, day, hour, minute, second, weekday, nanosecond;
};

// The Gregorian calendar in a time zone (the phone's unless set).
class NSCalendar {
 public:
  static NSCalendar currentCalendar() { return NSCalendar(NSTimeZone::localTimeZone()); }
  explicit NSCalendar(NSTimeZone zone) : timeZone_(std::move(zone)) {}

  const NSTimeZone& timeZone() const { return timeZone_; }
  void setTimeZone(const NSTimeZone& zone) { timeZone_ = zone; }

  // weekday: 1 is Sunday.
  NSDateComponents components(uint64_t units, const NSDate& date) const;
  // Out-of-range fields roll over as on the platform: hour -24 is the day before.
  std::optional<NSDate> dateFromComponents(const NSDateComponents& components) const;
  NSDate startOfDayForDate(const NSDate& date) const;
  bool isDate(const NSDate& a, const NSDate& sameDayAs) const;

 private:
  NSTimeZone timeZone_;
};
