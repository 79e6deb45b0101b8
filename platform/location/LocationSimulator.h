#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSError.h"
#include "platform/location/CLLocation.h"
#include "platform/location/CLLocationManager.h"

class CLPlacemark;

namespace zv {

// The simulated phone's whereabouts, compass and location permission. The
// settings below place it; tests move and turn it; location managers hear each
// change on the main queue, as the phone's sensors would report it.
//
// Settings (the environment variable first, then the user default; read at
// start and at every reset):
//   ZV_LOCATION / "ZVLocation"                 "latitude,longitude" in degrees (default
//                                              "22.543100,114.057900"), or "none": no fix.
//   ZV_HEADING / "ZVHeading"                   compass heading in degrees (default 0),
//                                              or "none": no compass.
//   ZV_LOCATION_ACCESS / "ZVLocationAccess"    the rider's answer to the permission prompt:
//                                              "allow" (default), "deny", or "restricted"
//                                              (never asked; refused).
//   ZV_LOCATION_BACKEND / "ZVLocationBackend"  where positions come from: "simulated"
//                                              (default), "qt" (QtPositioning's default
//                                              source, e.g. GeoClue), or "nmea:<path>"
//                                              (a GPS receiver's serial device or an NMEA log).
struct LocationSimulator {
  // Moves the phone; updating managers report the new position.
  static void setCoordinate(CLLocationCoordinate2D coordinate);
  // From now on no fix can be had: updating managers report kCLErrorLocationUnknown.
  static void setPositionUnavailable();
  static std::optional<CLLocationCoordinate2D> coordinate();

  // Turns the phone; managers updating headings report it.
  static void setHeading(CLLocationDirection degrees);
  static void setHeadingAvailable(bool available);
  static CLLocationDirection heading();
  static bool headingAvailable();

  // How the simulated rider answers the next permission prompt.
  static void setAllowsAccess(bool allows);
  // As if changed in the phone's settings; every manager's delegate hears it.
  static void setAuthorizationStatus(CLAuthorizationStatus status);

  // The next reverse-geocoding answers, in order, instead of the table's.
  static void scriptNextGeocode(std::vector<std::shared_ptr<CLPlacemark>> placemarks, std::optional<NSError> error);

  // "simulated", "qt" or "nmea:<path>".
  static std::string backend();

  // Simulated latencies on the clock.
  static constexpr NSTimeInterval kFixDelay = 0.5;
  static constexpr NSTimeInterval kHeadingDelay = 0.1;
  static constexpr NSTimeInterval kGeocodeDelay = 0.3;
};

}  // namespace zv
