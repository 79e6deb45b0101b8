#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/CLGeocoder.h"
#include "platform/location/CLLocationManager.h"

namespace zv::detail {

// The state behind LocationSimulator, shared by the managers and geocoders of
// the process. Observers are told "something changed" on the main queue and
// read what they need.
class LocationWorld {
 public:
  static LocationWorld& shared();

  struct Snapshot {
    std::optional<CLLocationCoordinate2D> position;
    CLLocationDirection heading = 0;
    bool headingAvailable = true;
    CLAuthorizationStatus status = CLAuthorizationStatus::NotDetermined;
    bool allowsAccess = true;
    std::string backend;
  };
  Snapshot snapshot() const;

  void setPosition(std::optional<CLLocationCoordinate2D> position);
  void setHeading(CLLocationDirection heading);
  void setHeadingAvailable(bool available);
  void setAllowsAccess(bool allows);
  void setStatus(CLAuthorizationStatus status);
  // A permission prompt: answered on the next turn of the main run loop.
  void requestAuthorization(bool always);

  struct ScriptedGeocode {
    std::vector<std::shared_ptr<CLPlacemark>> placemarks;
    std::optional<NSError> error;
  };
  void scriptGeocode(ScriptedGeocode answer);
  std::optional<ScriptedGeocode> takeScriptedGeocode();

  using Observer = std::function<void()>;
  uint64_t addObserver(Observer observer);
  void removeObserver(uint64_t id);

 private:
  LocationWorld();
  // Settings are read on first use after start or a reset (the user defaults
  // may be reset after this hook runs).
  void loadIfNeeded() const;
  static CLLocationDirection normalisedHeading(CLLocationDirection degrees);
  void changed();

  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable Snapshot state_;
  bool promptPending_ = false;
  std::deque<ScriptedGeocode> scripted_;
  std::map<uint64_t, Observer> observers_;
  uint64_t nextObserver_ = 1;
};

// Reads "latitude,longitude"; nullopt for anything else or an invalid coordinate.
std::optional<CLLocationCoordinate2D> parseCoordinate(const std::string& text);

}  // namespace zv::detail
