/*
 * Holds one count of seconds and offers it against three zero points: 1970, 2001 and the present.
 * Conversions add or subtract a constant or a fresh Clock::now() reading, and arithmetic returns a
 * new date instead of changing this one.
 */
#pragma once

#include <compare>

#include "platform/foundation/Clock.h"

// A moment, as seconds since 1970-01-01 UTC. A value: copy it freely.
class NSDate {
 public:
  // A default date is the current moment, not zero; a field that needs a fixed start must pass
  // one.
  NSDate() : seconds_(Clock::now()) {}
  explicit NSDate(NSTimeInterval secondsSince1970) : seconds_(secondsSince1970) {}

  static NSDate date() { return NSDate(); }
  static NSDate dateWithTimeIntervalSince1970(NSTimeInterval seconds) { return NSDate(seconds); }
  static NSDate dateWithTimeIntervalSinceNow(NSTimeInterval seconds) { return NSDate(Clock::now() + seconds); }
  static NSDate distantFuture() { return NSDate(64092211200.0); }
  // Two days below the earliest moment qtDateTime() accepts, so calendar and formatter calls clamp
  // it to 0001-01-01 UTC.
  static NSDate distantPast() { return NSDate(-62135769600.0); }

  NSTimeInterval timeIntervalSince1970() const { return seconds_; }
  // Seconds since 2001-01-01 00:00:00 UTC, the platform's reference date.
  NSTimeInterval timeIntervalSinceReferenceDate() const { return seconds_ - kReferenceDateSince1970; }
  static NSDate dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
    return NSDate(seconds + kReferenceDateSince1970);
  }
  static constexpr NSTimeInterval kReferenceDateSince1970 = 978307200.0;
  NSTimeInterval timeIntervalSinceNow() const { return seconds_ - Clock::now(); }
  NSTimeInterval timeIntervalSinceDate(const NSDate& other) const { return seconds_ - other.seconds_; }
  NSDate dateByAddingTimeInterval(NSTimeInterval seconds) const { return NSDate(seconds_ + seconds); }
  NSDate earlierDate(const NSDate& other) const { return other.seconds_ < seconds_ ? other : *this; }
  NSDate laterDate(const NSDate& other) const { return other.seconds_ > seconds_ ? other : *this; }
  bool isEqualToDate(const NSDate& other) const { return seconds_ == other.seconds_; }

  // Also supplies ==. A NaN date is unordered: <, > and == with it are all false.
  auto operator<=>(const NSDate&) const = default;

 private:
  NSTimeInterval seconds_;
};
