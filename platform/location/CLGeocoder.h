#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/location/CLError.h"
#include "platform/location/CLLocation.h"

// What a position lies in. Texts are in the phone's language (Chinese when
// the first preferred language is Chinese, else English); "" when unknown.
class CLPlacemark {
 public:
  std::shared_ptr<CLLocation> location() const { return location_; }
  const std::string& name() const { return name_; }
  const std::string& ISOcountryCode() const { return ISOcountryCode_; }
  const std::string& country() const { return country_; }
  const std::string& administrativeArea() const { return administrativeArea_; }
  const std::string& locality() const { return locality_; }

  CLPlacemark(std::shared_ptr<CLLocation> location, std::string name, std::string ISOcountryCode, std::string country,
              std::string administrativeArea, std::string locality)
      : location_(std::move(location)),
        name_(std::move(name)),
        ISOcountryCode_(std::move(ISOcountryCode)),
        country_(std::move(country)),
        administrativeArea_(std::move(administrativeArea)),
        locality_(std::move(locality)) {}

 private:
  std::shared_ptr<CLLocation> location_;
  std::string name_;
  std::string ISOcountryCode_;
  std::string country_;
  std::string administrativeArea_;
  std::string locality_;
};

using CLGeocodeCompletionHandler =
    std::function<void(const std::vector<std::shared_ptr<CLPlacemark>>& placemarks, const std::optional<NSError>& error)>;

// Turns a position into placemarks. Here it answers from the table of places
// shipped with the app (resources/places.json): the nearest place within its
// radius, else kCLErrorGeocodeFoundNoResult. The answer comes on the main
// queue a moment later, on the clock.
class CLGeocoder {
 public:
  CLGeocoder();
  ~CLGeocoder();
  CLGeocoder(const CLGeocoder&) = delete;
  CLGeocoder& operator=(const CLGeocoder&) = delete;

  void reverseGeocodeLocation(const std::shared_ptr<CLLocation>& location, CLGeocodeCompletionHandler completionHandler);
  bool isGeocoding() const;
  // The pending requests end with kCLErrorGeocodeCanceled.
  void cancelGeocode();

  struct State;  // internal to the platform

 private:
  std::shared_ptr<State> state_;
};
