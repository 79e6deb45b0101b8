#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/location/CLError.h"
#include "platform/location/CLLocation.h"

class CLLocationManager;

enum class CLAuthorizationStatus : int64_t {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  AuthorizedAlways = 3,
  AuthorizedWhenInUse = 4,
};
inline constexpr CLAuthorizationStatus kCLAuthorizationStatusNotDetermined = CLAuthorizationStatus::NotDetermined;
inline constexpr CLAuthorizationStatus kCLAuthorizationStatusRestricted = CLAuthorizationStatus::Restricted;
inline constexpr CLAuthorizationStatus kCLAuthorizationStatusDenied = CLAuthorizationStatus::Denied;
inline constexpr CLAuthorizationStatus kCLAuthorizationStatusAuthorizedAlways = CLAuthorizationStatus::AuthorizedAlways;
inline constexpr CLAuthorizationStatus kCLAuthorizationStatusAuthorizedWhenInUse =
    CLAuthorizationStatus::AuthorizedWhenInUse;

// Every method is optional. Calls arrive on the main thread, never inside the
// call that asked for them.
class CLLocationManagerDelegate {
 public:
  virtual ~CLLocationManagerDelegate() = default;
  // The newest location last.
  virtual void locationManagerDidUpdateLocations(CLLocationManager* manager,
                                                 const std::vector<std::shared_ptr<CLLocation>>& locations) {
    (void)manager;
    (void)locations;
  }
  virtual void locationManagerDidUpdateHeading(CLLocationManager* manager, const std::shared_ptr<CLHeading>& heading) {
    (void)manager;
    (void)heading;
  }
  virtual void locationManagerDidFailWithError(CLLocationManager* manager, const NSError& error) {
    (void)manager;
    (void)error;
  }
  virtual void locationManagerDidChangeAuthorizationStatus(CLLocationManager* manager, CLAuthorizationStatus status) {
    (void)manager;
    (void)status;
  }
};

// The phone's location service: positions (continuous or one-shot) once the
// rider allowed the app to locate, and compass headings. Use it on the main
// thread.
//
// Positions come from the backend the settings choose (see LocationSimulator.h):
// the simulated phone by default, or QtPositioning where the desktop has a real
// source. Headings come from the simulated compass: desktops have none.
//
// Authorisation belongs to the app: the first request asks the rider (the
// simulated rider answers as the settings say) and every manager's delegate
// hears the change. Updates asked for before the answer start once it allows;
// a refusal fails them with kCLErrorDenied. kCLErrorLocationUnknown means no
// fix for now: the updates go on.
class CLLocationManager {
 public:
  CLLocationManager();
  ~CLLocationManager();
  CLLocationManager(const CLLocationManager&) = delete;
  CLLocationManager& operator=(const CLLocationManager&) = delete;

  std::shared_ptr<CLLocationManagerDelegate> delegate() const;
  // Held weakly. The new delegate hears the current authorisation status.
  void setDelegate(const std::shared_ptr<CLLocationManagerDelegate>& delegate);

  CLLocationAccuracy desiredAccuracy() const;
  void setDesiredAccuracy(CLLocationAccuracy accuracy);
  // A new position is reported once it lies this far from the last one.
  CLLocationDistance distanceFilter() const;
  void setDistanceFilter(CLLocationDistance distance);
  // A new heading is reported once it differs this much from the last one.
  CLLocationDirection headingFilter() const;
  void setHeadingFilter(CLLocationDirection degrees);

  static CLAuthorizationStatus authorizationStatus();
  static bool locationServicesEnabled();
  static bool headingAvailable();
  void requestWhenInUseAuthorization();
  void requestAlwaysAuthorization();

  void startUpdatingLocation();
  void stopUpdatingLocation();
  // One position (or one error), then the request ends.
  void requestLocation();
  void startUpdatingHeading();
  void stopUpdatingHeading();

  // The last reported position and heading; null before the first.
  std::shared_ptr<CLLocation> location() const;
  std::shared_ptr<CLHeading> heading() const;

  struct State;  // internal to the platform

 private:
  std::shared_ptr<State> state_;
};
