#pragma once

#include <string>

#include "platform/foundation/NSDate.h"

// A time zone by its database name ("UTC", "Asia/Shanghai") or a fixed offset.
// A value: copy it freely.
class NSTimeZone {
 public:
  // The phone's zone: the default when one was set, else the system's ($TZ or /etc/localtime).
  static NSTimeZone localTimeZone();
  static NSTimeZone systemTimeZone();
  static NSTimeZone defaultTimeZone() { return localTimeZone(); }
  static void setDefaultTimeZone(const NSTimeZone& zone);
  static void resetDefaultTimeZone();

  // An unknown name gives UTC and isValid() false.
  static NSTimeZone timeZoneWithName(const std::string& name);
  static NSTimeZone timeZoneForSecondsFromGMT(int seconds);

  const std::string& name() const { return name_; }
  bool isValid() const { return valid_; }
  int secondsFromGMT() const { return secondsFromGMTForDate(NSDate()); }
  int secondsFromGMTForDate(const NSDate& date) const;
  std::string abbreviation() const;

 private:
  NSTimeZone(std::string name, bool fixed, int offset, bool valid)
      : name_(std::move(name)), fixed_(fixed), offset_(offset), valid_(valid) {}
  friend class NSTimeZoneAccess;

  std::string name_;
  bool fixed_ = false;
  int offset_ = 0;
  bool valid_ = true;
};
