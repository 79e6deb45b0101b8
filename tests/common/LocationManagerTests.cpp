/*
 * Drives the shared location manager with a simulated device and checks which of the caller's
 * blocks run, how often and with what. A test sets the simulator, hands blocks to the manager and
 * then advances the virtual clock; the expected calls arrive during that advance. The manager is
 * one shared object that keeps its blocks between requests, so the tests also cover replacing,
 * clearing and stopping them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/ZVLocationManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/location/CLGeocoder.h"
#include "platform/location/LocationSimulator.h"
#include "platform/uikit/UIView.h"

using zv::LocationSimulator;

namespace {

// Both blocks write to one list, so a single comparison shows which of them ran, in what order and
// how often. They hold a pointer to the fixture and must not be called once the test has ended.
struct LocationManagerTest : testing::Test {
  std::vector<std::string> reports;

  ZVLocationManager::SuccessBlock success() {
    return [this](const std::string& region, const std::string& code, double latitude, double longitude) {
      // std::to_string prints six decimals, hence 22.543100 in the expected texts.
      reports.push_back(region + "|" + code + "|" + std::to_string(latitude) + "|" + std::to_string(longitude));
    };
  }
  ZVLocationManager::FailureBlock failure() {
    return [this](const NSError& error) { reports.push_back("failure " + std::to_string(error.code())); };
  }
};

}  // namespace

TEST_F(LocationManagerTest, ReportsOneGeocodedPositionPerRequest) {
  auto manager = ZVLocationManager::sharedManager();
  EXPECT_EQ(manager, ZVLocationManager::sharedManager());
  manager->getLocationSuccess(success(), failure());
  // Nothing has been reported up to here: the position and its place name come while the clock
  // moves.
  Clock::advance(2);
  EXPECT_EQ(reports, (std::vector<std::string>{"Guangdong|CN|22.543100|114.057900"}));

  // The device moves after the request was answered. The new position must not reach the old
  // blocks.
  LocationSimulator::setCoordinate({47.3769, 8.5417});
  Clock::advance(2);
  EXPECT_EQ(reports.size(), 1u) << "one position per request";

  // The language affects the region name only: it comes back in Chinese, while the country code
  // stays CH.
  NSUserDefaults::standardUserDefaults()->setObject(nlohmann::json::array({"zh-Hans-CN"}), "AppleLanguages");
  std::vector<std::string> replaced;
  manager->getLocationSuccess(
      [&](const std::string& region, const std::string& code, double, double) { replaced.push_back(region + code); },
      failure());
  Clock::advance(2);
  EXPECT_EQ(reports.size(), 1u) << "a new request replaces the blocks";
  EXPECT_EQ(replaced, (std::vector<std::string>{"苏黎世州CH"}));
}

TEST_F(LocationManagerTest, FailuresReachOnlyTheFailureBlock) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    // The numbers are Core Location error codes: 0 no position, 1 access denied, 2 network, 8 no
    // place found. An empty answer without an error calls neither block. A missing compass does
    // not disturb the position report.
    std::vector<std::string> reports;
  } cases[] = {
      {"refused", [] { NSUserDefaults::standardUserDefaults()->setObject("deny", "ZVLocationAccess"); },
       {"failure 1"}},
      {"no fix", [] { LocationSimulator::setPositionUnavailable(); }, {"failure 0"}},
      {"no place", [] { LocationSimulator::setCoordinate({0, -30}); }, {"failure 8"}},
      {"geocoder error", [] { LocationSimulator::scriptNextGeocode({}, CLErrorMake(kCLErrorNetwork)); },
       {"failure 2"}},
      {"no placemarks", [] { LocationSimulator::scriptNextGeocode({}, std::nullopt); }, {}},
      {"no compass", [] { LocationSimulator::setHeadingAvailable(false); }, {"Guangdong|CN|22.543100|114.057900"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: first the reset, then the removal of the access setting that outlives it,
    // then the state of this case, and only then the request. The list is cleared by hand because
    // the fixture lives through the whole table.
    zv::ResetHooks::runAll();
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("ZVLocationAccess");  // kept from the case before
    reports.clear();
    c.arrange();
    auto manager = ZVLocationManager::sharedManager();
    manager->getLocationSuccess(success(), failure());
    // Asks for headings without any blocks, so the case with no compass really touches the
    // compass.
    manager->UpdateHeading(nullptr, nullptr);
    Clock::advance(2);
    EXPECT_EQ(reports, c.reports);
  }
}

TEST_F(LocationManagerTest, HeadingsTurnIntoTheRotationThatPointsNorth) {
  auto manager = ZVLocationManager::sharedManager();
  int updates = 0;
  std::vector<CGAffineTransform> rotations;
  manager->UpdateHeading([&] { ++updates; }, [&](CGAffineTransform t) { rotations.push_back(t); });
  // The rotation is the heading negated and turned into radians: 45.5 degrees give -45.5 * pi /
  // 180.
  struct Case {
    double heading;
    double radians;  // the rotation handed on
  } cases[] = {{0, 0}, {90, -M_PI / 2}, {180, -M_PI}, {270, -3 * M_PI / 2}, {45.5, -45.5 * M_PI / 180}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    LocationSimulator::setHeading(c.heading);
    Clock::advance(0.2);
    EXPECT_DOUBLE_EQ(manager->currentHeading(), c.heading);
    // Stops the test if no rotation came, since back() on an empty vector is undefined.
    ASSERT_FALSE(rotations.empty());
    const auto expected = CGAffineTransformMakeRotation(c.radians);
    // Matrix entries are compared, not angles, and with a tolerance, because the sines and cosines
    // of these angles carry rounding errors.
    EXPECT_NEAR(rotations.back().a, expected.a, 1e-12);
    EXPECT_NEAR(rotations.back().b, expected.b, 1e-12);
    EXPECT_NEAR(rotations.back().c, expected.c, 1e-12);
    EXPECT_NEAR(rotations.back().d, expected.d, 1e-12);
    EXPECT_EQ(rotations.back(), ZVLocationManager::rotationForHeading(c.heading));
  }
  // One call of each block per heading, including the first, whose heading is 0.
  EXPECT_EQ(updates, 5);
  EXPECT_EQ(rotations.size(), 5u);

  // A view turned by it points north: the phone's 90 degrees east turn it 90 degrees back.
  UIView compass(CGRectMake(0, 0, 40, 40));
  compass.setTransform(ZVLocationManager::rotationForHeading(90));
  // The y axis points down, so (0, -1) is the tip of a needle pointing up. A turn by -90 degrees
  // takes it to (-1, 0).
  const CGPoint up = CGPointApplyAffineTransform(CGPointMake(0, -1), compass.transform());
  EXPECT_NEAR(up.x, -1, 1e-12) << "the needle's tip swings to the phone's left, where north now lies";
  EXPECT_NEAR(up.y, 0, 1e-12);

  manager->stopUpdateLocation();
  // A new heading and a full second would be enough for another update if the manager were still
  // listening.
  LocationSimulator::setHeading(10);
  Clock::advance(1);
  EXPECT_EQ(updates, 5) << "stopped";
}

// Headings come only as the phone turns: a screen that follows the compass
// after another did (the next dashboard) hears the current one at once, and a
// position that comes after the heading still reaches it.
TEST_F(LocationManagerTest, ALaterFollowerHearsTheHeadingAndThePositionWithoutATurn) {
  auto manager = ZVLocationManager::sharedManager();
  // Set before anyone follows and not changed again, so no later update can come from a turn of
  // the phone.
  LocationSimulator::setHeading(90);
  int firstUpdates = 0;
  manager->UpdateHeading([&] { ++firstUpdates; }, {});
  Clock::advance(0.2);
  ASSERT_EQ(firstUpdates, 1);
  EXPECT_FALSE(manager->locationManager()->location()) << "no position asked for yet";
  // The blocks are empty on purpose: the request is only there to make a position arrive, which
  // must run the heading block a second time.
  manager->getLocationSuccess({}, {});
  Clock::advance(1);
  EXPECT_EQ(firstUpdates, 2) << "the position came after the heading";
  ASSERT_TRUE(manager->locationManager()->location());

  manager->UpdateHeading({}, {});  // the first screen goes
  int secondUpdates = 0;
  std::vector<CGAffineTransform> rotations;
  // The phone has not turned since the first follower left, so this one call must come from
  // following alone.
  manager->UpdateHeading([&] { ++secondUpdates; }, [&](CGAffineTransform t) { rotations.push_back(t); });
  Clock::advance(0.2);
  EXPECT_EQ(secondUpdates, 1);
  ASSERT_EQ(rotations.size(), 1u);
  EXPECT_EQ(rotations.back(), ZVLocationManager::rotationForHeading(90));
  EXPECT_EQ(firstUpdates, 2);
  // The blocks refer to local variables while the manager outlives the test, so it has to stop
  // before they go.
  manager->stopUpdateLocation();
}

TEST(ZVLocationManagerAuthorization, DeniedIsOnlyTheDeniedStatus) {
  // Restricted and not yet determined also answer false. A false therefore does not mean that the
  // position may be used, only that the user has not refused it.
  const std::pair<CLAuthorizationStatus, bool> cases[] = {
      {kCLAuthorizationStatusNotDetermined, false}, {kCLAuthorizationStatusRestricted, false},
      {kCLAuthorizationStatusDenied, true},         {kCLAuthorizationStatusAuthorizedAlways, false},
      {kCLAuthorizationStatusAuthorizedWhenInUse, false}};
  for (const auto& [status, denied] : cases) {
    LocationSimulator::setAuthorizationStatus(status);
    EXPECT_EQ(ZVLocationManager::isLocationAuthorizationStatusDenied(), denied) << static_cast<int>(status);
  }
}
