/*
 * Answers reverse geocoding from a table of circular places read from the app's resources. Each
 * request waits in a map under its own id until a delayed block on the main queue takes it out,
 * looks the position up and calls the handler. Cancelling empties the map, so the late block finds
 * nothing to answer. The table is cached behind its own lock, whereas the pending requests have
 * none and rely on the main thread.
 */
#include "platform/location/CLGeocoder.h"

#include <limits>
#include <map>
#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSJSONSerialization.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/location/LocationSimulator.h"
#include "platform/location/detail/LocationWorld.h"

namespace {

struct Place {
  CLLocationCoordinate2D center;
  double radiusMetres = 0;
  std::string countryCode;
  nlohmann::json texts;  // per language: name, country, administrativeArea, locality
};

// The table shipped in the resources, read once (again after a reset).
class PlaceTable {
 public:
  static PlaceTable& shared() {
    static PlaceTable* table = [] {
      auto* t = new PlaceTable;
      zv::ResetHooks::add([t] {
        std::lock_guard lock(t->mutex_);
        t->loaded_ = false;
      });
      return t;
    }();
    return *table;
  }

  // Returns a copy, so a caller can go on reading it unlocked while a reset and a reload replace
  // the cached one.
  std::vector<Place> places() {
    std::lock_guard lock(mutex_);
    if (!loaded_) {
      // Set whatever load() finds: a missing or unreadable file is remembered as an empty table
      // and not tried again until a reset.
      loaded_ = true;
      places_ = load();
    }
    return places_;
  }

 private:
  static std::vector<Place> load() {
    std::vector<Place> places;
    const std::string path = NSBundle::mainBundle()->pathForResource("places", "json");
    const auto data = path.empty() ? std::nullopt : dataWithContentsOfFile(path);
    if (!data) return places;
    const auto json = NSJSONSerialization::JSONObjectWithData(*data);
    if (!json.is_object() || !json.contains("places") || !json["places"].is_array()) return places;
    for (const auto& entry : json["places"]) {
      if (!entry.is_object()) continue;
      const auto number = [&](const char* key) {
        auto it = entry.find(key);
        return it != entry.end() && it->is_number() ? it->get<double>() : std::numeric_limits<double>::quiet_NaN();
      };
      Place place;
      place.center = {number("latitude"), number("longitude")};
      // The table gives kilometres: 1.5 becomes 1500 metres. A missing radius is NaN and stays
      // NaN.
      place.radiusMetres = number("radius") * 1000;
      auto code = entry.find("countryCode");
      // Written as !(radius > 0) so that NaN is refused along with zero and negative values;
      // radius <= 0 would let NaN through.
      if (!CLLocationCoordinate2DIsValid(place.center) || !(place.radiusMetres > 0) || code == entry.end() ||
          !code->is_string()) {
        continue;  // a broken entry answers nothing
      }
      place.countryCode = code->get<std::string>();
      place.texts = entry;
      places.push_back(std::move(place));
    }
    return places;
  }

  std::mutex mutex_;
  bool loaded_ = false;
  std::vector<Place> places_;
};

// Falls back to English field by field: a place with a Chinese name but no Chinese locality gives
// the Chinese name and the English locality.
std::string text(const nlohmann::json& texts, const std::string& language, const char* key) {
  for (const std::string& lang : {language, std::string("en")}) {
    auto group = texts.find(lang);
    if (group == texts.end() || !group->is_object()) continue;
    auto value = group->find(key);
    if (value != group->end() && value->is_string()) return value->get<std::string>();
  }
  return "";
}

struct Answer {
  std::vector<std::shared_ptr<CLPlacemark>> placemarks;
  std::optional<NSError> error;
};

Answer lookUp(const std::shared_ptr<CLLocation>& location) {
  // Comes before the location is checked, so a scripted answer is given even for a null or invalid
  // position.
  if (auto scripted = zv::detail::LocationWorld::shared().takeScriptedGeocode()) {
    return {std::move(scripted->placemarks), std::move(scripted->error)};
  }
  if (!location || !CLLocationCoordinate2DIsValid(location->coordinate())) {
    return {{}, CLErrorMake(kCLErrorGeocodeFoundNoResult)};
  }
  const Place* best = nullptr;
  double bestDistance = 0;
  // Kept in a local because best points into it until the placemark is built.
  const auto places = PlaceTable::shared().places();
  for (const auto& place : places) {
    const double distance =
        location->distanceFromLocation(CLLocation(place.center.latitude, place.center.longitude));
    // Of the circles that contain the position, the one with the nearest centre wins: 800 m from a
    // centre of radius 1000 beats 3000 m from one of radius 5000. The edge counts as inside, and
    // on a tie the earlier entry stays.
    if (distance <= place.radiusMetres && (!best || distance < bestDistance)) {
      best = &place;
      bestDistance = distance;
    }
  }
  if (!best) return {{}, CLErrorMake(kCLErrorGeocodeFoundNoResult)};
  const auto languages = NSLocale::preferredLanguages();
  // A first language that begins with "zh" selects the "zh-Hans" texts, so "zh-Hant" does too; an
  // empty list gives English.
  const std::string language = !languages.empty() && languages.front().rfind("zh", 0) == 0 ? "zh-Hans" : "en";
  // The placemark carries the position that was asked about, not the centre of the place.
  return {{std::make_shared<CLPlacemark>(location, text(best->texts, language, "name"), best->countryCode,
                                         text(best->texts, language, "country"),
                                         text(best->texts, language, "administrativeArea"),
                                         text(best->texts, language, "locality"))},
          std::nullopt};
}

}  // namespace

// Main thread only.
struct CLGeocoder::State : std::enable_shared_from_this<State> {
  std::map<uint64_t, CLGeocodeCompletionHandler> pending;
  uint64_t nextId = 1;
};

CLGeocoder::CLGeocoder() : state_(std::make_shared<State>()) {}

CLGeocoder::~CLGeocoder() = default;

void CLGeocoder::reverseGeocodeLocation(const std::shared_ptr<CLLocation>& location,
                                        CLGeocodeCompletionHandler completionHandler) {
  const uint64_t id = state_->nextId++;
  state_->pending[id] = std::move(completionHandler);
  // Held weakly, so destroying the geocoder drops its pending requests and their handlers are not
  // called.
  std::weak_ptr<State> weak = state_;
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(zv::LocationSimulator::kGeocodeDelay)),
                 dispatch_get_main_queue(), [weak, id, location] {
                   auto state = weak.lock();
                   if (!state) return;
                   auto it = state->pending.find(id);
                   if (it == state->pending.end()) return;  // cancelled
                   // Taken out of the map before it is called, so inside the handler isGeocoding()
                   // no longer counts this request and a new one can be started.
                   auto handler = std::move(it->second);
                   state->pending.erase(it);
                   const auto answer = lookUp(location);
                   if (handler) handler(answer.placemarks, answer.error);
                 });
}

bool CLGeocoder::isGeocoding() const { return !state_->pending.empty(); }

void CLGeocoder::cancelGeocode() {
  // The map is emptied before any handler is queued, so no request is answered twice. The clear()
  // is needed because a moved-from map is not guaranteed to be empty.
  auto pending = std::move(state_->pending);
  state_->pending.clear();
  for (auto& [id, handler] : pending) {
    if (!handler) continue;
    // Each block owns its handler, so the cancellation is still reported if the geocoder is
    // destroyed first.
    dispatch_async(dispatch_get_main_queue(),
                   [handler = std::move(handler)] { handler({}, CLErrorMake(kCLErrorGeocodeCanceled)); });
  }
}
