// The location fields of server requests carry the position the app located.
#include <gtest/gtest.h>

#include "account/ZVAccountManager.h"
#include "api/ZVHttpRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/location/LocationSimulator.h"
#include "tests/api/ApiTestSupport.h"
#include "vehicle/link/ZVRegisterMirror.h"

using zv::LocationSimulator;

namespace {

// Fixture that follows a position from the location simulator through the app's store to the
// mileage request. Each test changes the simulator or the language, then compares the four
// location fields the server received.
class LocationFields : public zv::test::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // A global, so it is set for each test, whatever an earlier one left in it.
    gRobotType = 2;
  }

  // Locates as the app does when it becomes active, then uploads a mileage.
  std::map<std::string, std::string> locateAndUpload() {
    // The position arrives later, through the simulated clock. Uploading without advancing it
    // would send what was stored before.
    ZVAccountManager::getLocation();
    Clock::advance(2);  // the permission prompt, a fix and the place's name
    request.updateMileage("12.5", nullptr, nullptr);
    EXPECT_TRUE(waitIdle(request.adaptor()));
    auto received = server.lastRequest("ConnectMedal/areaconnect");
    EXPECT_TRUE(received);
    // The check above does not end the method, so this return keeps a missing request from being
    // read.
    if (!received) return {};
    // Reading with brackets gives an empty text for a field that was not sent, so the comparison
    // fails instead of throwing.
    auto fields = received->fields();
    return {{"nationality", fields["nationality"]},
            {"phcity", fields["phcity"]},
            {"longitude", fields["longitude"]},
            {"latitude", fields["latitude"]}};
  }

  ZVHttpRequest request;
};

using Fields = std::map<std::string, std::string>;

}  // namespace

// Coordinates are sent as text with six decimals: 114.0579 becomes "114.057900".
TEST_F(LocationFields, TheMileageUploadCarriesTheSimulatedPosition) {
  NSUserDefaults::standardUserDefaults()->setObject(nlohmann::json::array({"en-GB"}), "AppleLanguages");
  EXPECT_EQ(locateAndUpload(), (Fields{{"nationality", "CN"},
                                       {"phcity", "Guangdong"},
                                       {"longitude", "114.057900"},
                                       {"latitude", "22.543100"}}));

  NSUserDefaults::standardUserDefaults()->setObject(nlohmann::json::array({"zh-Hans-CN"}), "AppleLanguages");
  // Latitude comes first here, then longitude. The country stays a code in either language, while
  // the region's name follows the app's language.
  LocationSimulator::setCoordinate({47.3769, 8.5417});
  EXPECT_EQ(locateAndUpload(), (Fields{{"nationality", "CH"},
                                       {"phcity", "苏黎世州"},
                                       {"longitude", "8.541700"},
                                       {"latitude", "47.376900"}}));
}

// Checks that old values survive when no new position can be had. The first upload fills the
// store, so the later ones have something to keep.
TEST_F(LocationFields, ARefusalOrAFailedFixKeepsWhatWasStored) {
  const Fields shenzhen{
      {"nationality", "CN"}, {"phcity", "Guangdong"}, {"longitude", "114.057900"}, {"latitude", "22.543100"}};
  EXPECT_EQ(locateAndUpload(), shenzhen);

  LocationSimulator::setPositionUnavailable();
  EXPECT_EQ(locateAndUpload(), shenzhen);

  // A position is available again but the app may not read it. It lies in another country, so
  // using it despite the refusal would show in the fields.
  LocationSimulator::setCoordinate({-33.8688, 151.2093});
  LocationSimulator::setAuthorizationStatus(kCLAuthorizationStatusDenied);
  EXPECT_EQ(locateAndUpload(), shenzhen);

  LocationSimulator::setAuthorizationStatus(kCLAuthorizationStatusAuthorizedWhenInUse);
  // With permission back the same position is picked up, which shows that the refusal alone held
  // it back a moment ago.
  EXPECT_EQ(locateAndUpload().at("nationality"), "AU");
}
