/*
 * Defines the plain values that the location code hands around: coordinates, located positions and
 * compass readings, with the units and marker constants they share. A negative number marks an
 * invalid or unknown value in several fields, so the sign must be tested before the number is
 * used. CLLocation and CLHeading are filled by their constructors and give out copies through
 * getters, so an object shared by pointer has no setter through which one holder could alter it
 * for another.
 */
#pragma once

#include "platform/foundation/NSDate.h"

using CLLocationDegrees = double;
using CLLocationDistance = double;    // metres
using CLLocationAccuracy = double;    // metres; negative: invalid
using CLLocationDirection = double;   // degrees clockwise from north; negative: invalid
using CLLocationSpeed = double;       // metres per second; negative: invalid

struct CLLocationCoordinate2D {
  CLLocationDegrees latitude = 0;
  CLLocationDegrees longitude = 0;
  // Compares the doubles exactly, so two fixes a rounding error apart differ and a NaN never
  // equals itself.
  bool operator==(const CLLocationCoordinate2D&) const = default;
};
// Does no range check; CLLocationCoordinate2DIsValid does that.
inline CLLocationCoordinate2D CLLocationCoordinate2DMake(CLLocationDegrees latitude, CLLocationDegrees longitude) {
  return {latitude, longitude};
}
// Latitude within ±90 and longitude within ±180.
bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D coordinate);

// Negative markers rather than metres, unlike the four distances below.
inline constexpr CLLocationAccuracy kCLLocationAccuracyBestForNavigation = -2;
inline constexpr CLLocationAccuracy kCLLocationAccuracyBest = -1;
inline constexpr CLLocationAccuracy kCLLocationAccuracyNearestTenMeters = 10;
inline constexpr CLLocationAccuracy kCLLocationAccuracyHundredMeters = 100;
inline constexpr CLLocationAccuracy kCLLocationAccuracyKilometer = 1000;
inline constexpr CLLocationAccuracy kCLLocationAccuracyThreeKilometers = 3000;
// Below zero, so the manager's distanceFilter > 0 test fails and no fix is held back for lying too
// near.
inline constexpr CLLocationDistance kCLDistanceFilterNone = -1;
// Turns off the angle test only: a heading equal to the last one reported is still dropped.
inline constexpr CLLocationDirection kCLHeadingFilterNone = -1;

// One located position. Immutable.
class CLLocation {
 public:
  CLLocation(CLLocationDegrees latitude, CLLocationDegrees longitude);
  CLLocation(CLLocationCoordinate2D coordinate, CLLocationDistance altitude, CLLocationAccuracy horizontalAccuracy,
             CLLocationAccuracy verticalAccuracy, CLLocationDirection course, CLLocationSpeed speed, NSDate timestamp);

  CLLocationCoordinate2D coordinate() const { return coordinate_; }
  CLLocationDistance altitude() const { return altitude_; }
  CLLocationAccuracy horizontalAccuracy() const { return horizontalAccuracy_; }
  CLLocationAccuracy verticalAccuracy() const { return verticalAccuracy_; }
  CLLocationDirection course() const { return course_; }
  CLLocationSpeed speed() const { return speed_; }
  NSDate timestamp() const { return timestamp_; }

  // The great-circle distance in metres.
  CLLocationDistance distanceFromLocation(const CLLocation& other) const;

 private:
  CLLocationCoordinate2D coordinate_;
  CLLocationDistance altitude_ = 0;
  // Zero is not negative, so a position built from a bare coordinate counts as horizontally valid,
  // while the three values below start out invalid.
  CLLocationAccuracy horizontalAccuracy_ = 0;
  CLLocationAccuracy verticalAccuracy_ = -1;
  CLLocationDirection course_ = -1;
  CLLocationSpeed speed_ = -1;
  NSDate timestamp_;
};

// One compass reading. Immutable.
class CLHeading {
 public:
  CLHeading(CLLocationDirection magneticHeading, CLLocationDirection trueHeading, CLLocationDirection headingAccuracy,
            NSDate timestamp)
      : magneticHeading_(magneticHeading),
        trueHeading_(trueHeading),
        headingAccuracy_(headingAccuracy),
        timestamp_(timestamp) {}

  CLLocationDirection magneticHeading() const { return magneticHeading_; }
  // Negative when unknown.
  CLLocationDirection trueHeading() const { return trueHeading_; }
  CLLocationDirection headingAccuracy() const { return headingAccuracy_; }
  NSDate timestamp() const { return timestamp_; }

 private:
  CLLocationDirection magneticHeading_;
  CLLocationDirection trueHeading_;
  CLLocationDirection headingAccuracy_;
  NSDate timestamp_;
};
