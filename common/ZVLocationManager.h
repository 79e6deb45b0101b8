#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/location/CLLocationManager.h"
#include "platform/quartz/CGGeometry.h"

class CLGeocoder;

// The app's one wrapper over the location manager and the reverse geocoder:
// the rider's region, country code and coordinates once per request, and the
// compass heading as a rotation. Main thread only; its blocks run there.
class ZVLocationManager : public CLLocationManagerDelegate, public std::enable_shared_from_this<ZVLocationManager> {
 public:
  // (region, ISO country code, latitude, longitude)
  using SuccessBlock =
      std::function<void(const std::string& region, const std::string& countryCode, double latitude, double longitude)>;
  using FailureBlock = std::function<void(const NSError& error)>;
  using UpdateHeadingBlock = std::function<void()>;
  using LocationDirectionBlock = std::function<void(CGAffineTransform rotation)>;

  static std::shared_ptr<ZVLocationManager> sharedManager();
  // Asks for location access (once per app) and reports positions to the nearest kilometre.
  ZVLocationManager();

  // Keeps the blocks (replacing earlier ones) and locates once: the first
  // position is reverse-geocoded and reported to success; a locating or
  // geocoding failure goes to failure.
  void getLocationSuccess(SuccessBlock success, FailureBlock failure);
  // Keeps the blocks and follows the compass: each heading update calls
  // updateHeading, then locationDirection with the rotation that keeps a
  // view pointing north. A heading already known is reported at once (on the
  // main queue), and a new position calls updateHeading too.
  void UpdateHeading(UpdateHeadingBlock updateHeading, LocationDirectionBlock locationDirection);
  // Stops position and heading updates.
  void stopUpdateLocation();
  static bool isLocationAuthorizationStatusDenied();

  // The rotation for a heading in degrees: a view turned by it points north.
  static CGAffineTransform rotationForHeading(double degrees);

  const std::shared_ptr<CLLocationManager>& locationManager() const { return locationManager_; }
  const std::shared_ptr<CLGeocoder>& geocoder() const { return geocoder_; }
  double currentHeading() const { return currentHeading_; }

  void locationManagerDidUpdateLocations(CLLocationManager* manager,
                                         const std::vector<std::shared_ptr<CLLocation>>& locations) override;
  void locationManagerDidUpdateHeading(CLLocationManager* manager, const std::shared_ptr<CLHeading>& heading) override;
  void locationManagerDidFailWithError(CLLocationManager* manager, const NSError& error) override;

 private:
  void becomeDelegate();

  std::shared_ptr<CLLocationManager> locationManager_;
  std::shared_ptr<CLGeocoder> geocoder_;
  double currentHeading_ = 0;
  SuccessBlock successBlock_;
  FailureBlock failureBlock_;
  UpdateHeadingBlock updateHeadingBlock_;
  LocationDirectionBlock locationDirectionBlock_;
  uint64_t headingFollower_ = 0;  // counts UpdateHeading calls
};
