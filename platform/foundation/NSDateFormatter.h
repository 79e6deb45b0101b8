#pragma once

#include <optional>
#include <string>

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSTimeZone.h"

// Dates to text and back with the platform's patterns: y yy yyyy, M MM MMM
// MMMM, d dd, H HH, h hh, m mm, s ss, S..., a, E EEE EEEE, Z ZZZZZ, z, and
// quoted literals ('at'). Month and day names are English. The time zone is
// the phone's unless set.
class NSDateFormatter {
 public:
  NSDateFormatter() : timeZone_(NSTimeZone::localTimeZone()) {}

  const std::string& dateFormat() const { return dateFormat_; }
  void setDateFormat(const std::string& format) { dateFormat_ = format; }
  const NSTimeZone& timeZone() const { return timeZone_; }
  void setTimeZone(const NSTimeZone& zone) { timeZone_ = zone; }

  std::string stringFromDate(const NSDate& date) const;
  // nullopt when the text does not follow the pattern.
  std::optional<NSDate> dateFromString(const std::string& text) const;

 private:
  std::string dateFormat_;
  NSTimeZone timeZone_;
};
