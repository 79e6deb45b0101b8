/*
 * Holds the simulated phone's position, heading, permission and scripted geocoding answers for the
 * whole process. Settings are loaded lazily under the mutex; the setters edit state_, and those
 * that observers care about then queue a notice through changed(). The notice carries no data, so
 * observers read snapshot() themselves. A permission request is answered by a queued block that
 * ends in setStatus(), and so reaches the managers by the same path. The LocationSimulator
 * functions at the end forward to the shared object.
 */
#include "platform/location/detail/LocationWorld.h"

#include <cmath>
#include <cstdlib>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/location/LocationSimulator.h"

namespace zv::detail {

namespace {

// An environment variable set to nothing counts as unset and lets the user default decide.
std::string setting(const char* variable, const char* userDefault) {
  if (const char* value = std::getenv(variable); value && *value) return value;
  return NSUserDefaults::standardUserDefaults()->stringForKey(userDefault);
}

constexpr CLLocationCoordinate2D kDefaultPosition{22.5431, 114.0579};

}  // namespace

std::optional<CLLocationCoordinate2D> parseCoordinate(const std::string& text) {
  const auto parts = NSString::componentsSeparatedByString(text, ",");
  if (parts.size() != 2) return std::nullopt;
  double values[2];
  for (int i = 0; i < 2; ++i) {
    const std::string part = NSString::stringByTrimmingWhitespace(parts[i]);
    char* end = nullptr;
    values[i] = std::strtod(part.c_str(), &end);
    // The whole trimmed part must be a number: "22.5, 114" passes, while "22.5N,114" stops strtod
    // at the N and is rejected. Infinity and NaN, which strtod accepts, fail the finite check.
    if (part.empty() || end != part.c_str() + part.size() || !std::isfinite(values[i])) return std::nullopt;
  }
  const CLLocationCoordinate2D coordinate{values[0], values[1]};
  if (!CLLocationCoordinate2DIsValid(coordinate)) return std::nullopt;
  return coordinate;
}

LocationWorld& LocationWorld::shared() {
  static LocationWorld* world = new LocationWorld;  // observers may outlive static destruction
  return *world;
}

LocationWorld::LocationWorld() {
  // Only marks the settings for reloading, as the next access reads them; observers stay
  // registered and get no notice.
  ResetHooks::add([this] {
    std::lock_guard lock(mutex_);
    loaded_ = false;
    promptPending_ = false;
    scripted_.clear();
  });
}

// The caller must hold mutex_, since this const method writes the mutable loaded_ and state_.
void LocationWorld::loadIfNeeded() const {
  if (loaded_) return;
  loaded_ = true;
  Snapshot fresh;
  const std::string position = setting("ZV_LOCATION", "ZVLocation");
  if (position == "none") {
    fresh.position = std::nullopt;
  } else if (auto parsed = parseCoordinate(position)) {
    fresh.position = parsed;
  } else {
    // A malformed position gives the default; only "none" leaves the phone without a fix here.
    fresh.position = kDefaultPosition;
  }
  const std::string heading = setting("ZV_HEADING", "ZVHeading");
  if (heading == "none") {
    fresh.headingAvailable = false;
  } else if (!heading.empty()) {
    fresh.heading = normalisedHeading(NSString::doubleValue(heading));
  }
  const std::string access = setting("ZV_LOCATION_ACCESS", "ZVLocationAccess");
  // "deny" leaves the status undetermined and shows only when a prompt is answered, while
  // "restricted" is refused from the start, so no prompt follows.
  fresh.allowsAccess = access != "deny" && access != "restricted";
  fresh.status = access == "restricted" ? CLAuthorizationStatus::Restricted : CLAuthorizationStatus::NotDetermined;
  fresh.backend = setting("ZV_LOCATION_BACKEND", "ZVLocationBackend");
  if (fresh.backend.empty()) fresh.backend = "simulated";
  state_ = fresh;
}

// Maps onto the circle from 0: 725 becomes 5 and -90 becomes 270, because fmod keeps the sign. NaN
// and infinity become 0.
CLLocationDirection LocationWorld::normalisedHeading(CLLocationDirection degrees) {
  if (!std::isfinite(degrees)) return 0;
  degrees = std::fmod(degrees, 360.0);
  return degrees < 0 ? degrees + 360.0 : degrees;
}

LocationWorld::Snapshot LocationWorld::snapshot() const {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  return state_;
}

void LocationWorld::setPosition(std::optional<CLLocationCoordinate2D> position) {
  {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    // An invalid coordinate counts as no position rather than keeping the old one.
    state_.position = position && CLLocationCoordinate2DIsValid(*position) ? position : std::nullopt;
  }
  changed();
}

void LocationWorld::setHeading(CLLocationDirection heading) {
  {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    state_.heading = normalisedHeading(heading);
  }
  changed();
}

void LocationWorld::setHeadingAvailable(bool available) {
  {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    state_.headingAvailable = available;
  }
  changed();
}

// No notice goes out, as the flag matters only when a prompt is answered.
void LocationWorld::setAllowsAccess(bool allows) {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  state_.allowsAccess = allows;
}

void LocationWorld::setStatus(CLAuthorizationStatus status) {
  {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (state_.status == status) return;
    state_.status = status;
  }
  changed();
}

void LocationWorld::requestAuthorization(bool always) {
  {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    // The phone asks once; later requests change nothing.
    if (state_.status != CLAuthorizationStatus::NotDetermined || promptPending_) return;
    // Covers the time until the queued block runs, so two quick requests give one prompt, with the
    // first caller's choice of always.
    promptPending_ = true;
  }
  dispatch_async(dispatch_get_main_queue(), [this, always] {
    CLAuthorizationStatus answer;
    {
      std::lock_guard lock(mutex_);
      if (!promptPending_) return;  // forgotten by a reset
      promptPending_ = false;
      // A status set directly while the prompt was open wins over the answer.
      if (state_.status != CLAuthorizationStatus::NotDetermined) return;
      answer = !state_.allowsAccess ? CLAuthorizationStatus::Denied
               : always             ? CLAuthorizationStatus::AuthorizedAlways
                                    : CLAuthorizationStatus::AuthorizedWhenInUse;
    }
    // Outside the block because setStatus() locks the same non-recursive mutex.
    setStatus(answer);
  });
}

void LocationWorld::scriptGeocode(ScriptedGeocode answer) {
  std::lock_guard lock(mutex_);
  scripted_.push_back(std::move(answer));
}

// Answers leave in the order they were scripted, each used once; nullopt means that none is left.
std::optional<LocationWorld::ScriptedGeocode> LocationWorld::takeScriptedGeocode() {
  std::lock_guard lock(mutex_);
  if (scripted_.empty()) return std::nullopt;
  auto answer = std::move(scripted_.front());
  scripted_.pop_front();
  return answer;
}

uint64_t LocationWorld::addObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  // Ids start at 1 and grow, so the map visits observers in order of registration.
  const uint64_t id = nextObserver_++;
  observers_[id] = std::move(observer);
  return id;
}

void LocationWorld::removeObserver(uint64_t id) {
  std::lock_guard lock(mutex_);
  observers_.erase(id);
}

void LocationWorld::changed() {
  // Heard on the main queue, never inside the call that changed the world.
  dispatch_async(dispatch_get_main_queue(), [this] {
    // Ids are listed first, and each observer is looked up and copied just before its call, then
    // run unlocked. An observer can thus call snapshot(), or add and remove observers, without
    // deadlock; one removed by an earlier call is skipped, and one added waits for the next
    // notice.
    std::vector<uint64_t> ids;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [id, observer] : observers_) ids.push_back(id);
    }
    for (uint64_t id : ids) {
      Observer observer;
      {
        std::lock_guard lock(mutex_);
        auto it = observers_.find(id);
        if (it == observers_.end()) continue;  // went away meanwhile
        observer = it->second;
      }
      observer();
    }
  });
}

}  // namespace zv::detail

namespace zv {

using detail::LocationWorld;

void LocationSimulator::setCoordinate(CLLocationCoordinate2D coordinate) { LocationWorld::shared().setPosition(coordinate); }
void LocationSimulator::setPositionUnavailable() { LocationWorld::shared().setPosition(std::nullopt); }
std::optional<CLLocationCoordinate2D> LocationSimulator::coordinate() { return LocationWorld::shared().snapshot().position; }
void LocationSimulator::setHeading(CLLocationDirection degrees) { LocationWorld::shared().setHeading(degrees); }
void LocationSimulator::setHeadingAvailable(bool available) { LocationWorld::shared().setHeadingAvailable(available); }
CLLocationDirection LocationSimulator::heading() { return LocationWorld::shared().snapshot().heading; }
bool LocationSimulator::headingAvailable() { return LocationWorld::shared().snapshot().headingAvailable; }
void LocationSimulator::setAllowsAccess(bool allows) { LocationWorld::shared().setAllowsAccess(allows); }
void LocationSimulator::setAuthorizationStatus(CLAuthorizationStatus status) { LocationWorld::shared().setStatus(status); }
void LocationSimulator::scriptNextGeocode(std::vector<std::shared_ptr<CLPlacemark>> placemarks,
                                          std::optional<NSError> error) {
  LocationWorld::shared().scriptGeocode({std::move(placemarks), std::move(error)});
}
std::string LocationSimulator::backend() { return LocationWorld::shared().snapshot().backend; }

}  // namespace zv
