/*
 * Turns the shared phone state and a position source into delegate calls for one manager. The
 * public methods set wishes in State; resumeLocation() starts a source once the status allows it,
 * and fixes or errors come back through fixed() and failed(). Permission and compass changes
 * arrive through worldChanged(), which compares them with what was last seen. Callbacks hold State
 * weakly and reach the delegate through listener(), so they do nothing once the manager is gone.
 * State has no lock and relies on the main thread.
 */
#include "platform/location/CLLocationManager.h"

#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/location/LocationSimulator.h"
#include "platform/location/detail/LocationWorld.h"
#include "platform/location/detail/PositionSource.h"

using zv::detail::LocationWorld;

namespace {

bool isAuthorized(CLAuthorizationStatus status) {
  return status == CLAuthorizationStatus::AuthorizedAlways || status == CLAuthorizationStatus::AuthorizedWhenInUse;
}

// NotDetermined is neither refused nor authorized, which leaves updates waiting for the answer.
bool isRefused(CLAuthorizationStatus status) {
  return status == CLAuthorizationStatus::Denied || status == CLAuthorizationStatus::Restricted;
}

// The shorter way round the circle, 0 to 180: for 350 and 10 the remainder is 340, so the result
// is 20.
CLLocationDirection angleBetween(CLLocationDirection a, CLLocationDirection b) {
  const double d = std::fabs(std::fmod(a - b, 360.0));
  return d > 180 ? 360 - d : d;
}

}  // namespace

// Everything here runs on the main thread.
struct CLLocationManager::State : std::enable_shared_from_this<State> {
  CLLocationManager* owner = nullptr;  // cleared when the manager goes
  std::weak_ptr<CLLocationManagerDelegate> delegate;
  CLLocationAccuracy desiredAccuracy = kCLLocationAccuracyBest;
  CLLocationDistance distanceFilter = kCLDistanceFilterNone;
  CLLocationDirection headingFilter = 1;

  // What the caller asked for, kept apart from source: it can be true with no source while
  // permission is pending or refused.
  bool wantsLocation = false;
  bool oneShot = false;
  std::unique_ptr<zv::detail::PositionSource> source;
  std::shared_ptr<CLLocation> location;

  bool wantsHeading = false;
  bool headingStarted = false;
  bool headingFailing = false;
  // Raised by each effective start and by each stop, so a delayed start can tell that it is stale.
  uint64_t headingGeneration = 0;
  std::shared_ptr<CLHeading> heading;
  // The heading filter's reference; unlike heading, it is cleared on a start or a compass failure.
  std::optional<CLLocationDirection> lastHeading;

  // The status last told to this manager, which may trail the world's until the queued notice
  // arrives.
  CLAuthorizationStatus knownStatus = CLAuthorizationStatus::NotDetermined;
  uint64_t observer = 0;

  std::shared_ptr<CLLocationManagerDelegate> listener() const { return owner ? delegate.lock() : nullptr; }

  // Calls the delegate on a later turn of the main run loop.
  template <class F>
  void later(F&& call) {
    std::weak_ptr<State> weak = weak_from_this();
    dispatch_async(dispatch_get_main_queue(), [weak, call = std::forward<F>(call)] {
      if (auto self = weak.lock()) call(*self);
    });
  }

  void fail(CLError code) {
    if (auto d = listener()) d->locationManagerDidFailWithError(owner, CLErrorMake(code));
  }

  void resumeLocation() {
    if (!wantsLocation) return;
    const auto status = LocationWorld::shared().snapshot().status;
    if (isRefused(status)) {
      dropSource();
      if (oneShot) wantsLocation = oneShot = false;
      // Queued, as this path can run inside startUpdatingLocation(), and the delegate must not be
      // called from there.
      later([](State& s) { s.fail(kCLErrorDenied); });
      return;
    }
    // A source that already runs is kept, so a repeated start or a move from one-shot to
    // continuous does not restart it.
    if (!isAuthorized(status) || source) return;  // waits for the rider's answer
    source = zv::detail::makePositionSource();
    std::weak_ptr<State> weak = weak_from_this();
    source->start(
        [weak](const std::shared_ptr<CLLocation>& fix) {
          if (auto self = weak.lock()) self->fixed(fix);
        },
        [weak](CLError code) {
          if (auto self = weak.lock()) self->failed(code);
        });
  }

  void dropSource() {
    if (source) source->stop();
    source.reset();
  }

  void fixed(const std::shared_ptr<CLLocation>& fix) {
    if (!wantsLocation || !fix) return;
    // Measured from the last reported fix, not the last received one, so small steps add up: with
    // a filter of 10 m, fixes 6 m and then 12 m away drop the first and report the second. A
    // one-shot request skips the filter.
    if (!oneShot && location && distanceFilter > 0 && fix->distanceFromLocation(*location) < distanceFilter) return;
    location = fix;
    if (oneShot) {
      // Ended before the delegate is told, so a requestLocation() made from the callback begins a
      // new request instead of being cleared afterwards.
      wantsLocation = oneShot = false;
      dropSource();
    }
    if (auto d = listener()) d->locationManagerDidUpdateLocations(owner, {fix});
  }

  void failed(CLError code) {
    if (!wantsLocation) return;
    if (oneShot) {
      wantsLocation = oneShot = false;
      dropSource();
    }
    fail(code);
  }

  void checkHeading() {
    if (!wantsHeading || !headingStarted) return;
    const auto world = LocationWorld::shared().snapshot();
    if (!world.headingAvailable) {
      // Reports a lost compass once, and forgets the last heading so that the same one is reported
      // again on recovery.
      if (!headingFailing) {
        headingFailing = true;
        lastHeading.reset();
        fail(kCLErrorHeadingFailure);
      }
      return;
    }
    headingFailing = false;
    // An equal heading is dropped whatever the filter. With the default of 1, a last report of 90
    // drops 90.5 and passes 91, as only smaller differences are held back.
    if (lastHeading && (*lastHeading == world.heading ||
                        (headingFilter > 0 && angleBetween(*lastHeading, world.heading) < headingFilter))) {
      return;
    }
    lastHeading = world.heading;
    // True north needs a position, as on the phone.
    const CLLocationDirection trueHeading = isAuthorized(world.status) && world.position ? world.heading : -1;
    heading = std::make_shared<CLHeading>(world.heading, trueHeading, 5, NSDate());
    if (auto d = listener()) d->locationManagerDidUpdateHeading(owner, heading);
  }

  void worldChanged() {
    const auto status = LocationWorld::shared().snapshot().status;
    if (status != knownStatus) {
      knownStatus = status;
      if (auto d = listener()) d->locationManagerDidChangeAuthorizationStatus(owner, status);
      if (isRefused(status)) {
        dropSource();
        if (wantsLocation) {
          // Only a one-shot ends here; continuous updates keep their wish, so a later grant starts
          // them through resumeLocation().
          if (oneShot) wantsLocation = oneShot = false;
          fail(kCLErrorDenied);
        }
      } else {
        resumeLocation();
      }
    }
    checkHeading();
  }
};

bool CLLocationCoordinate2DIsValid(CLLocationCoordinate2D c) {
  return std::isfinite(c.latitude) && std::isfinite(c.longitude) && c.latitude >= -90 && c.latitude <= 90 &&
         c.longitude >= -180 && c.longitude <= 180;
}

CLLocationManager::CLLocationManager() : state_(std::make_shared<State>()) {
  state_->owner = this;
  // Read before observing, so the first notice does not report an unchanged status as new.
  state_->knownStatus = authorizationStatus();
  std::weak_ptr<State> weak = state_;
  state_->observer = LocationWorld::shared().addObserver([weak] {
    if (auto s = weak.lock()) s->worldChanged();
  });
}

CLLocationManager::~CLLocationManager() {
  LocationWorld::shared().removeObserver(state_->observer);
  // A callback in progress may still hold State; without an owner, listener() gives null and the
  // delegate hears nothing more.
  state_->owner = nullptr;
  state_->dropSource();
}

std::shared_ptr<CLLocationManagerDelegate> CLLocationManager::delegate() const { return state_->delegate.lock(); }

void CLLocationManager::setDelegate(const std::shared_ptr<CLLocationManagerDelegate>& delegate) {
  state_->delegate = delegate;
  if (!delegate) return;
  state_->later([](State& s) {
    if (auto d = s.listener()) d->locationManagerDidChangeAuthorizationStatus(s.owner, s.knownStatus);
  });
}

CLLocationAccuracy CLLocationManager::desiredAccuracy() const { return state_->desiredAccuracy; }
void CLLocationManager::setDesiredAccuracy(CLLocationAccuracy accuracy) { state_->desiredAccuracy = accuracy; }
CLLocationDistance CLLocationManager::distanceFilter() const { return state_->distanceFilter; }
void CLLocationManager::setDistanceFilter(CLLocationDistance distance) { state_->distanceFilter = distance; }
CLLocationDirection CLLocationManager::headingFilter() const { return state_->headingFilter; }
void CLLocationManager::setHeadingFilter(CLLocationDirection degrees) { state_->headingFilter = degrees; }

CLAuthorizationStatus CLLocationManager::authorizationStatus() { return LocationWorld::shared().snapshot().status; }
bool CLLocationManager::locationServicesEnabled() { return true; }
bool CLLocationManager::headingAvailable() { return LocationWorld::shared().snapshot().headingAvailable; }
void CLLocationManager::requestWhenInUseAuthorization() { LocationWorld::shared().requestAuthorization(false); }
void CLLocationManager::requestAlwaysAuthorization() { LocationWorld::shared().requestAuthorization(true); }

void CLLocationManager::startUpdatingLocation() {
  state_->wantsLocation = true;
  state_->oneShot = false;
  state_->resumeLocation();
}

void CLLocationManager::stopUpdatingLocation() {
  state_->wantsLocation = false;
  state_->oneShot = false;
  state_->dropSource();
}

void CLLocationManager::requestLocation() {
  if (state_->wantsLocation && !state_->oneShot) return;  // continuous updates already report
  state_->wantsLocation = true;
  state_->oneShot = true;
  state_->resumeLocation();
}

void CLLocationManager::startUpdatingHeading() {
  auto& s = *state_;
  if (s.wantsHeading) return;
  s.wantsHeading = true;
  s.headingStarted = false;
  s.headingFailing = false;
  s.lastHeading.reset();
  // A stop and restart within the delay leaves two timers; the older number no longer matches, so
  // only the newer one starts the compass.
  const uint64_t generation = ++s.headingGeneration;
  std::weak_ptr<State> weak = state_;
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(zv::LocationSimulator::kHeadingDelay)),
                 dispatch_get_main_queue(), [weak, generation] {
                   auto self = weak.lock();
                   if (!self || self->headingGeneration != generation || !self->wantsHeading) return;
                   self->headingStarted = true;
                   self->checkHeading();
                 });
}

void CLLocationManager::stopUpdatingHeading() {
  state_->wantsHeading = false;
  state_->headingStarted = false;
  ++state_->headingGeneration;
}

std::shared_ptr<CLLocation> CLLocationManager::location() const { return state_->location; }
std::shared_ptr<CLHeading> CLLocationManager::heading() const { return state_->heading; }
