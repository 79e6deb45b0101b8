/*
 * Builds position values and measures the haversine distance between two of them, ignoring
 * altitude.
 */
#include "platform/location/CLLocation.h"

#include <cmath>

// Everything but the coordinate and the time keeps its header default, so vertical accuracy,
// course and speed read -1, invalid.
CLLocation::CLLocation(CLLocationDegrees latitude, CLLocationDegrees longitude)
    : coordinate_{latitude, longitude}, timestamp_(NSDate()) {}

CLLocation::CLLocation(CLLocationCoordinate2D coordinate, CLLocationDistance altitude,
                       CLLocationAccuracy horizontalAccuracy, CLLocationAccuracy verticalAccuracy,
                       CLLocationDirection course, CLLocationSpeed speed, NSDate timestamp)
    : coordinate_(coordinate),
      altitude_(altitude),
      horizontalAccuracy_(horizontalAccuracy),
      verticalAccuracy_(verticalAccuracy),
      course_(course),
      speed_(speed),
      timestamp_(timestamp) {}

CLLocationDistance CLLocation::distanceFromLocation(const CLLocation& other) const {
  constexpr double kEarthRadius = 6371008.8;  // metres, the mean radius
  constexpr double kRadians = M_PI / 180;
  const double lat1 = coordinate_.latitude * kRadians;
  const double lat2 = other.coordinate_.latitude * kRadians;
  const double dLat = lat2 - lat1;
  // No wrap at the date line is needed: from 179 to -179 gives -358 degrees, whose squared
  // half-angle sine equals that of 2.
  const double dLon = (other.coordinate_.longitude - coordinate_.longitude) * kRadians;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift h past 1 near opposite points, where asin would give NaN.
  return 2 * kEarthRadius * std::asin(std::sqrt(std::min(1.0, h)));
}
