#include "common/ZVLocationManager.h"

#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/location/CLGeocoder.h"

std::shared_ptr<ZVLocationManager> ZVLocationManager::sharedManager() {
  return zv::sharedInstance<ZVLocationManager>();
}

ZVLocationManager::ZVLocationManager()
    : locationManager_(std::make_shared<CLLocationManager>()), geocoder_(std::make_shared<CLGeocoder>()) {
  // The server wants the region, not the street.
  locationManager_->setDesiredAccuracy(kCLLocationAccuracyKilometer);
  locationManager_->setDistanceFilter(1000);
  if (CLLocationManager::authorizationStatus() == kCLAuthorizationStatusNotDetermined) {
    locationManager_->requestWhenInUseAuthorization();
  }
}

void ZVLocationManager::becomeDelegate() {
  if (locationManager_->delegate().get() != this) locationManager_->setDelegate(shared_from_this());
}

void ZVLocationManager::getLocationSuccess(SuccessBlock success, FailureBlock failure) {
  successBlock_ = std::move(success);
  failureBlock_ = std::move(failure);
  becomeDelegate();
  // Restarted, so that every request reports a fresh position.
  locationManager_->stopUpdatingLocation();
  locationManager_->startUpdatingLocation();
}

void ZVLocationManager::UpdateHeading(UpdateHeadingBlock updateHeading, LocationDirectionBlock locationDirection) {
  updateHeadingBlock_ = std::move(updateHeading);
  locationDirectionBlock_ = std::move(locationDirection);
  const uint64_t follower = ++headingFollower_;
  becomeDelegate();
  locationManager_->startUpdatingHeading();
  // Heading updates come only when the phone turns: a later screen that
  // asks while they already run hears the current heading at once (unless
  // other blocks took its place meanwhile).
  if (auto heading = locationManager_->heading(); heading && (updateHeadingBlock_ || locationDirectionBlock_)) {
    std::weak_ptr<ZVLocationManager> weak = weak_from_this();
    dispatch_async(dispatch_get_main_queue(), [weak, heading, follower] {
      auto self = weak.lock();
      if (self && self->headingFollower_ == follower) self->locationManagerDidUpdateHeading(nullptr, heading);
    });
  }
}

void ZVLocationManager::stopUpdateLocation() {
  locationManager_->stopUpdatingLocation();
  locationManager_->stopUpdatingHeading();
}

bool ZVLocationManager::isLocationAuthorizationStatusDenied() {
  return CLLocationManager::authorizationStatus() == kCLAuthorizationStatusDenied;
}

CGAffineTransform ZVLocationManager::rotationForHeading(double degrees) {
  return CGAffineTransformMakeRotation(degrees * -M_PI / 180);
}

void ZVLocationManager::locationManagerDidUpdateLocations(CLLocationManager*,
                                                          const std::vector<std::shared_ptr<CLLocation>>& locations) {
  if (locations.empty() || !locations.back()) return;
  // One position per request: the region does not change on a ride.
  locationManager_->stopUpdatingLocation();
  // A heading that came before the first position named no place yet.
  if (updateHeadingBlock_) updateHeadingBlock_();
  std::weak_ptr<ZVLocationManager> weak = weak_from_this();
  geocoder_->reverseGeocodeLocation(
      locations.back(),
      [weak](const std::vector<std::shared_ptr<CLPlacemark>>& placemarks, const std::optional<NSError>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
          if (self->failureBlock_) self->failureBlock_(*error);
          return;
        }
        if (placemarks.empty() || !placemarks.front()) return;
        const auto& place = *placemarks.front();
        const auto location = place.location();
        const auto coordinate = location ? location->coordinate() : CLLocationCoordinate2D{};
        if (self->successBlock_) {
          self->successBlock_(place.administrativeArea(), place.ISOcountryCode(), coordinate.latitude,
                              coordinate.longitude);
        }
      });
}

void ZVLocationManager::locationManagerDidUpdateHeading(CLLocationManager*, const std::shared_ptr<CLHeading>& heading) {
  if (!heading) return;
  currentHeading_ = heading->trueHeading() >= 0 ? heading->trueHeading() : heading->magneticHeading();
  if (updateHeadingBlock_) updateHeadingBlock_();
  if (locationDirectionBlock_) locationDirectionBlock_(rotationForHeading(currentHeading_));
}

void ZVLocationManager::locationManagerDidFailWithError(CLLocationManager*, const NSError& error) {
  // A compass without a reading leaves the rotation as it is; it is no locating failure.
  if (error.domain() == kCLErrorDomain && error.code() == kCLErrorHeadingFailure) return;
  if (failureBlock_) failureBlock_(error);
}
