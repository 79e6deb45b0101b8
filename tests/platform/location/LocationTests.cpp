/*
 * Tests location, heading and geocoding against a simulated phone. A test sets the phone's state
 * through LocationSimulator or a user default, starts a manager or geocoder, moves the clock, and
 * reads what was reported. Reports never arrive inside the call that causes them, so the clock
 * must be flushed or advanced before each check. Permission, position and heading are shared by
 * all managers, which is why tests that run several cases reset them in between. The last test
 * reads a receiver's log instead of the simulated position.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/location/CLGeocoder.h"
#include "platform/location/CLLocationManager.h"
#include "platform/location/LocationSimulator.h"
#include "tests/harness/TestSupport.h"

using zv::LocationSimulator;

namespace {

// Writes down what a manager reports, in order.
struct Recorder : CLLocationManagerDelegate {
  std::vector<std::string> events;
  std::vector<std::shared_ptr<CLLocation>> locations;
  std::vector<std::shared_ptr<CLHeading>> headings;
  std::vector<NSError> errors;
  std::vector<CLAuthorizationStatus> statuses;

  void locationManagerDidUpdateLocations(CLLocationManager*, const std::vector<std::shared_ptr<CLLocation>>& l) override {
    events.push_back("location");
    // Keeps only the last position of a batch, so locations grows by one per report however many
    // positions it carries.
    locations.push_back(l.back());
  }
  void locationManagerDidUpdateHeading(CLLocationManager*, const std::shared_ptr<CLHeading>& h) override {
    events.push_back("heading");
    headings.push_back(h);
  }
  void locationManagerDidFailWithError(CLLocationManager*, const NSError& e) override {
    // Code and kind go into one text, such as "error 1", so a test can compare a whole sequence in
    // a single check.
    events.push_back("error " + std::to_string(e.code()));
    errors.push_back(e);
  }
  void locationManagerDidChangeAuthorizationStatus(CLLocationManager*, CLAuthorizationStatus s) override {
    events.push_back("status " + std::to_string(static_cast<int>(s)));
    statuses.push_back(s);
  }
};

struct LocationTest : testing::Test {
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::unique_ptr<CLLocationManager> manager;

  // A new delegate is told the current status on the next turn of the clock. Flushing and then
  // clearing takes that report out of events, so a test sees only what it causes itself; the other
  // lists are not cleared.
  void make() {
    manager = std::make_unique<CLLocationManager>();
    manager->setDelegate(recorder);
    Clock::flush();
    recorder->events.clear();
  }
  static void setting(const char* key, const std::string& value) {
    NSUserDefaults::standardUserDefaults()->setObject(value, key);
  }
};

using GeocoderTest = LocationTest;

}  // namespace

TEST_F(LocationTest, TheRiderAnswersThePermissionPromptAsTheSettingSays) {
  // The numbers in the events are Core Location's own: status 2 is denied, 3 always and 4 when in
  // use, and error 1 is a denial. The restricted case has no status event because its status does
  // not change.
  struct Case {
    const char* access;
    bool always;
    CLAuthorizationStatus before, after;
    std::vector<std::string> events;  // after starting updates and asking
  } cases[] = {
      {"", false, kCLAuthorizationStatusNotDetermined, kCLAuthorizationStatusAuthorizedWhenInUse, {"status 4", "location"}},
      {"allow", true, kCLAuthorizationStatusNotDetermined, kCLAuthorizationStatusAuthorizedAlways, {"status 3", "location"}},
      {"deny", false, kCLAuthorizationStatusNotDetermined, kCLAuthorizationStatusDenied, {"status 2", "error 1"}},
      {"restricted", false, kCLAuthorizationStatusRestricted, kCLAuthorizationStatusRestricted, {"error 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.access);
    // The permission belongs to the whole process, so without a reset the second case would begin
    // with the first one's answer. The setting is written after the reset, before anything asks
    // for permission.
    zv::ResetHooks::runAll();
    setting("ZVLocationAccess", c.access);
    make();
    EXPECT_EQ(CLLocationManager::authorizationStatus(), c.before);
    manager->startUpdatingLocation();  // before the answer: waits for it
    c.always ? manager->requestAlwaysAuthorization() : manager->requestWhenInUseAuthorization();
    EXPECT_TRUE(recorder->events.empty()) << "nothing is reported inside the calls";
    // One fix delay is enough for both the answer to the prompt and the first position, in that
    // order.
    Clock::advance(LocationSimulator::kFixDelay);
    EXPECT_EQ(recorder->events, c.events);
    EXPECT_EQ(CLLocationManager::authorizationStatus(), c.after);

    // The prompt has been answered, so asking again must not change the status, not even from
    // always to when in use.
    manager->requestWhenInUseAuthorization();  // asked once only
    Clock::advance(1);
    EXPECT_EQ(CLLocationManager::authorizationStatus(), c.after);
  }
}

TEST_F(LocationTest, AChangeInThePhonesSettingsReachesEveryManager) {
  make();
  auto other = std::make_shared<Recorder>();
  CLLocationManager second;
  second.setDelegate(other);
  Clock::flush();
  EXPECT_EQ(other->events, (std::vector<std::string>{"status 0"})) << "a new delegate hears the status";

  // Started while permission is still undecided; the updates wait and begin once the status below
  // allows them.
  manager->startUpdatingLocation();
  LocationSimulator::setAuthorizationStatus(kCLAuthorizationStatusAuthorizedWhenInUse);
  Clock::advance(LocationSimulator::kFixDelay);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"status 4", "location"}));
  // The second manager never started updates, so the status is the last thing it hears and no
  // position follows.
  EXPECT_EQ(other->events.back(), "status 4");

  LocationSimulator::setAuthorizationStatus(kCLAuthorizationStatusDenied);
  // Moving the phone after the refusal would bring a report if the updates were still running.
  LocationSimulator::setCoordinate({47.3769, 8.5417});
  Clock::advance(1);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"status 4", "location", "status 2", "error 1"}))
      << "no position after the refusal";
}

TEST_F(LocationTest, ContinuousUpdatesFollowThePhoneAndOneShotStops) {
  LocationSimulator::setAuthorizationStatus(kCLAuthorizationStatusAuthorizedWhenInUse);
  make();
  manager->setDistanceFilter(1000);
  manager->startUpdatingLocation();
  // Stops just short of the delay, and the next step of 0.01 completes it, so the test pins the
  // moment of the first fix.
  Clock::advance(LocationSimulator::kFixDelay - 0.01);
  EXPECT_TRUE(recorder->locations.empty()) << "a fix takes a moment";
  Clock::advance(0.01);
  ASSERT_EQ(recorder->locations.size(), 1u);
  EXPECT_NEAR(recorder->locations[0]->coordinate().latitude, 22.5431, 1e-9) << "the default position";
  EXPECT_NEAR(recorder->locations[0]->coordinate().longitude, 114.0579, 1e-9);
  // Compares pointers: the manager hands out the very object it reported.
  EXPECT_EQ(manager->location(), recorder->locations[0]);

  LocationSimulator::setCoordinate({22.5436, 114.0579});  // about 55 m north: under the filter
  Clock::flush();
  EXPECT_EQ(recorder->locations.size(), 1u);
  LocationSimulator::setCoordinate({22.5631, 114.0579});  // about 2.2 km
  Clock::flush();
  ASSERT_EQ(recorder->locations.size(), 2u);
  EXPECT_NEAR(recorder->locations[1]->coordinate().latitude, 22.5631, 1e-9);

  manager->stopUpdatingLocation();
  // With updates stopped, even a jump far beyond the filter brings no report.
  LocationSimulator::setCoordinate({40.0, 116.0});
  Clock::advance(2);
  EXPECT_EQ(recorder->locations.size(), 2u);

  // Works without startUpdatingLocation and ends after its single position, so the move that
  // follows goes unreported.
  manager->requestLocation();
  Clock::advance(LocationSimulator::kFixDelay);
  ASSERT_EQ(recorder->locations.size(), 3u);
  LocationSimulator::setCoordinate({41.0, 116.0});
  Clock::advance(2);
  EXPECT_EQ(recorder->locations.size(), 3u) << "one-shot: one position";
}

TEST_F(LocationTest, WithoutAFixUpdatesReportLocationUnknownOnceAndGoOn) {
  LocationSimulator::setAuthorizationStatus(kCLAuthorizationStatusAuthorizedWhenInUse);
  LocationSimulator::setPositionUnavailable();
  make();
  manager->startUpdatingLocation();
  Clock::advance(3);
  // Three seconds without a fix still give one error, not a stream of them.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"error 0"}));
  EXPECT_EQ(recorder->errors[0].domain(), kCLErrorDomain);
  LocationSimulator::setCoordinate({47.3769, 8.5417});
  // The updates were never stopped, so the first position arrives without starting them again.
  Clock::flush();
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"error 0", "location"}));

  LocationSimulator::setPositionUnavailable();
  manager->stopUpdatingLocation();
  manager->requestLocation();
  Clock::advance(3);
  EXPECT_EQ(recorder->events.back(), "error 0") << "a one-shot request ends in the error";
  // The request ended with its error, so a position that turns up later has no one waiting for it.
  LocationSimulator::setCoordinate({47.0, 8.0});
  Clock::advance(1);
  EXPECT_EQ(recorder->events.back(), "error 0");
}

TEST_F(LocationTest, HeadingsFollowTheCompassBeyondTheFilter) {
  make();
  manager->setHeadingFilter(5);
  manager->startUpdatingHeading();
  Clock::advance(LocationSimulator::kHeadingDelay);
  ASSERT_EQ(recorder->headings.size(), 1u);
  EXPECT_EQ(recorder->headings[0]->magneticHeading(), 0);
  EXPECT_LT(recorder->headings[0]->trueHeading(), 0) << "true north needs location access";

  struct Step {
    // The filter of 5 degrees counts from the last reported heading, the short way round. From 0,
    // a turn to 3 is too small and 90 is reported; 92 is only 2 further. -1 becomes 359 and is
    // reported, 358 is 1 degree away, and 730 becomes 10, which is 11 degrees across north.
    double set;
    size_t reported;
  } steps[] = {{3, 1}, {90, 2}, {92, 2}, {-1, 3} /* 359 */, {358, 3}, {720 + 10, 4} /* 10: 11 degrees on from 359 */};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.set);
    LocationSimulator::setHeading(s.set);
    Clock::flush();
    EXPECT_EQ(recorder->headings.size(), s.reported);
  }
  EXPECT_DOUBLE_EQ(manager->heading()->magneticHeading(), 10) << "degrees are kept within 0 to 360";

  LocationSimulator::setHeadingAvailable(false);
  Clock::flush();
  // Error 3 is Core Location's heading failure; losing the compass is reported to a manager that
  // is already running.
  EXPECT_EQ(recorder->events.back(), "error 3");
  manager->stopUpdatingHeading();
  LocationSimulator::setHeadingAvailable(true);
  // Set while headings are stopped, so the count stays at 4. The restart below then reports this
  // heading first.
  LocationSimulator::setHeading(180);
  Clock::advance(1);
  EXPECT_EQ(recorder->headings.size(), 4u);

  LocationSimulator::setAuthorizationStatus(kCLAuthorizationStatusAuthorizedWhenInUse);
  manager->startUpdatingHeading();
  Clock::advance(LocationSimulator::kHeadingDelay);
  // With location access granted the true heading is no longer negative and equals the heading
  // that was set.
  EXPECT_EQ(recorder->headings.back()->trueHeading(), 180);
}

// Each setting falls back by itself: a latitude of 91 gives the default position, while the
// heading of -90 beside it is still used and becomes 270. The word "none" takes the position or
// the compass away, and text that is no number counts as not set.
TEST_F(LocationTest, SettingsChooseThePositionAndHeading) {
  struct Case {
    const char* location;
    const char* heading;
    std::optional<CLLocationCoordinate2D> position;
    bool compass;
    double degrees;
  } cases[] = {
      {"", "", CLLocationCoordinate2D{22.5431, 114.0579}, true, 0},
      {"47.3769, 8.5417", "45.5", CLLocationCoordinate2D{47.3769, 8.5417}, true, 45.5},
      {"none", "none", std::nullopt, false, 0},
      {"91,0", "-90", CLLocationCoordinate2D{22.5431, 114.0579}, true, 270},  // out of range: the default
      {"abc", "x", CLLocationCoordinate2D{22.5431, 114.0579}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    // The reset comes before the new settings, so no row can pass on what the row before it left
    // behind.
    zv::ResetHooks::runAll();
    setting("ZVLocation", c.location);
    setting("ZVHeading", c.heading);
    EXPECT_EQ(LocationSimulator::coordinate(), c.position);
    EXPECT_EQ(CLLocationManager::headingAvailable(), c.compass);
    EXPECT_EQ(LocationSimulator::heading(), c.degrees);
    EXPECT_EQ(LocationSimulator::backend(), "simulated");
  }
}

// Each row asks for one position in one phone language and checks the names given for it. An empty
// country marks a row where no place is near enough and an error is expected.
TEST_F(GeocoderTest, AnswersFromThePlaceTableInThePhonesLanguage) {
  struct Case {
    double latitude, longitude;
    const char* language;
    const char* country;      // ISO code; "" when no place
    const char* area;
    const char* locality;
  } cases[] = {
      {22.55, 114.06, "en-US", "CN", "Guangdong", "Shenzhen"},
      {22.55, 114.06, "zh-Hans-CN", "CN", "广东省", "深圳市"},
      {22.30, 114.17, "en-US", "HK", "Hong Kong", "Hong Kong"},  // nearer to Hong Kong than to Shenzhen
      {47.38, 8.54, "de-CH", "CH", "Zürich", "Zürich"},
      {40.71, -74.00, "zh-Hant-TW", "US", "纽约州", "纽约"},
      {0.0, -30.0, "en-US", "", "", ""},  // the ocean
  };
  CLGeocoder geocoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.latitude));
    // The system keeps this setting as a list in order of preference, so even a single language
    // goes in as an array.
    NSUserDefaults::standardUserDefaults()->setObject(nlohmann::json::array({c.language}), "AppleLanguages");
    auto location = std::make_shared<CLLocation>(c.latitude, c.longitude);
    // The optional separates "not answered yet" from "answered with an empty list", which the
    // ocean row needs.
    std::optional<std::vector<std::shared_ptr<CLPlacemark>>> placemarks;
    std::optional<NSError> error;
    // The lambda writes to locals of this pass of the loop, so the clock has to bring the answer
    // before the pass ends.
    geocoder.reverseGeocodeLocation(location, [&](const auto& p, const auto& e) {
      placemarks = p;
      error = e;
    });
    EXPECT_TRUE(geocoder.isGeocoding());
    Clock::advance(LocationSimulator::kGeocodeDelay - 0.01);
    EXPECT_FALSE(placemarks) << "the answer takes a moment";
    Clock::advance(0.01);
    ASSERT_TRUE(placemarks);
    EXPECT_FALSE(geocoder.isGeocoding());
    if (*c.country == 0) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code(), kCLErrorGeocodeFoundNoResult);
      EXPECT_TRUE(placemarks->empty());
      continue;
    }
    EXPECT_FALSE(error);
    ASSERT_EQ(placemarks->size(), 1u);
    const auto& place = *placemarks->front();
    EXPECT_EQ(place.ISOcountryCode(), c.country);
    EXPECT_EQ(place.administrativeArea(), c.area);
    EXPECT_EQ(place.locality(), c.locality);
    // Compares pointers, so the placemark must carry the location object that was passed in, not
    // the table's own position.
    EXPECT_EQ(place.location(), location) << "the placemark stands at the asked position";
  }
}

TEST_F(GeocoderTest, CancelScriptAndBrokenInput) {
  CLGeocoder geocoder;
  std::vector<std::string> answers;
  auto record = [&](const std::vector<std::shared_ptr<CLPlacemark>>& p, const std::optional<NSError>& e) {
    answers.push_back(e ? "error " + std::to_string(e->code()) : std::to_string(p.size()) + " placemarks");
  };
  geocoder.reverseGeocodeLocation(std::make_shared<CLLocation>(22.55, 114.06), record);
  // Cancelling does not drop the handler: it is still called once, with error 10, Core Location's
  // code for a cancelled geocode.
  geocoder.cancelGeocode();
  Clock::advance(1);
  EXPECT_EQ(answers, (std::vector<std::string>{"error 10"}));

  // The scripted answer, no placemarks and no error, serves the next request only. The missing
  // location and the one out of range then both give error 8, no result found. The last request
  // has no handler and must simply pass. All four overlap on one geocoder and are answered in the
  // order asked.
  LocationSimulator::scriptNextGeocode({}, std::nullopt);
  geocoder.reverseGeocodeLocation(std::make_shared<CLLocation>(22.55, 114.06), record);
  geocoder.reverseGeocodeLocation(nullptr, record);
  geocoder.reverseGeocodeLocation(std::make_shared<CLLocation>(95, 400), record);
  geocoder.reverseGeocodeLocation(std::make_shared<CLLocation>(22.55, 114.06), nullptr);
  Clock::advance(1);
  EXPECT_EQ(answers, (std::vector<std::string>{"error 10", "0 placemarks", "error 8", "error 8"}));
}

TEST_F(GeocoderTest, ABrokenPlaceTableAnswersNoResult) {
  const auto folder = zv::test::dataFolder() / "resources";
  std::filesystem::create_directories(folder);
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before it is read. Of the four entries, one has text for its latitude, one is a bare number
  // and one lacks a country code; only the last is whole.
  std::ofstream(folder / "places.json") << R"({"places": [{"latitude": "x"}, 7, {"latitude": 22.5, "longitude": 114,
      "radius": 50}, {"latitude": 22.5, "longitude": 114, "radius": 50, "countryCode": "CN"}]})";
  const char* saved = std::getenv("ZV_RESOURCE_DIR");
  // Copied because setenv below may invalidate the pointer that getenv returned.
  const std::string old = saved ? saved : "";
  setenv("ZV_RESOURCE_DIR", folder.c_str(), 1);
  // Reset after each change of the folder, here and below, so that neither this test nor a later
  // one answers from a table read under the other folder.
  zv::ResetHooks::runAll();
  CLGeocoder geocoder;
  std::vector<std::shared_ptr<CLPlacemark>> found;
  geocoder.reverseGeocodeLocation(std::make_shared<CLLocation>(22.5, 114), [&](const auto& p, const auto&) { found = p; });
  Clock::advance(1);
  // Put back before the checks, because a failing ASSERT leaves the test at once and would skip
  // it.
  if (saved) setenv("ZV_RESOURCE_DIR", old.c_str(), 1); else unsetenv("ZV_RESOURCE_DIR");
  zv::ResetHooks::runAll();
  ASSERT_EQ(found.size(), 1u) << "the one whole entry still answers";
  EXPECT_EQ(found[0]->ISOcountryCode(), "CN");
  EXPECT_EQ(found[0]->locality(), "") << "no texts: empty, not a crash";
}

TEST_F(LocationTest, QtPositioningReadsAnNmeaSource) {
  // A GPS receiver's log: one fix at 48°07.038' N, 11°31.000' E.
  const auto log = zv::test::dataFolder() / "ride.nmea";
  // Both sentences carry the same fix. The two digits after each '*' are a checksum over the
  // sentence, so editing a value means working them out again.
  std::ofstream(log) << "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
  setting("ZVLocationBackend", "nmea:" + log.string());
  LocationSimulator::setAuthorizationStatus(kCLAuthorizationStatusAuthorizedWhenInUse);
  EXPECT_EQ(LocationSimulator::backend(), "nmea:" + log.string());
  make();
  manager->startUpdatingLocation();
  // Waits on the run loop for up to 20 seconds, as a fix from the log does not come after a fixed
  // delay of the simulator.
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return !recorder->events.empty(); }, 20))
      << "no report from the NMEA source";
  ASSERT_EQ(recorder->events.front(), "location");
  const auto c = recorder->locations.front()->coordinate();
  // NMEA writes degrees and minutes together: 4807.038 is 48 + 7.038 / 60 = 48.1173, and 01131.000
  // is 11 + 31 / 60 = 11.516667.
  EXPECT_NEAR(c.latitude, 48.1173, 1e-4);
  EXPECT_NEAR(c.longitude, 11.516667, 1e-4);
  manager->stopUpdatingLocation();

  setting("ZVLocationBackend", "nmea:" + (zv::test::dataFolder() / "missing.nmea").string());
  zv::ResetHooks::runAll();
  setting("ZVLocationBackend", "nmea:" + (zv::test::dataFolder() / "missing.nmea").string());
  // The reset has taken the permission back to undecided, so it is granted again; otherwise the
  // updates would wait for an answer and no error would come.
  LocationSimulator::setAuthorizationStatus(kCLAuthorizationStatusAuthorizedWhenInUse);
  make();
  manager->startUpdatingLocation();
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return !recorder->events.empty(); }, 20));
  EXPECT_EQ(recorder->events.front(), "error 0") << "a source that cannot be opened fails the updates";
}
