// The account state: logout leaves nothing of the account behind, the next
// sign-in gets only its own rights; the location refresh stores its keys and
// only logs a failure.
#include <gtest/gtest.h>

#include "account/ZVAccountManager.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/location/LocationSimulator.h"
#include "platform/uikit/UIButton.h"
#include "tests/account/LoginTestSupport.h"

namespace {

class AccountState : public zv::test::LoginScreenTest {
 protected:
  void signInWith(const std::string& name, const std::string& password) {
    type(login->userNameFild(), name);
    type(login->passwordFild(), password);
    tap(login->login());
    ASSERT_TRUE(settle("Member/login"));
    ASSERT_TRUE(onSearchRoot());
  }
};

}  // namespace

TEST_F(AccountState, LogoutLeavesNothingOfTheAccountAndTheNextSignInHasOnlyItsOwnRights) {
  auto* defaults = NSUserDefaults::standardUserDefaults();
  signInWith("sample_admin", "admin-rides-1");  // group 1: stick, manager, aftermarket
  EXPECT_TRUE(defaults->boolForKey("zv_groupid_zfans_stick"));
  // What the user centre and the shop cache for the account.
  const char* const cached[] = {"zv_Realname",      "filed2",          "zv_gender",      "zv_birthday",
                                 "zv_my_level",      "zv_ownedIntegral", "zv_all_Integral", "zv_level_title",
                                 "ownedZpoint"};
  for (const char* key : cached) defaults->setObject("cached", key);
  defaults->setObject("remembered-vehicle", "zv_ble_identifier");

  ZVAccountManager::sharedManager()->logout();
  Clock::advance(0.5);
  for (const char* key : {"zv_uid", "zv_username", "zv_email"}) {
    EXPECT_TRUE(defaults->objectForKey(key).is_null()) << key;
  }
  for (const char* key : cached) EXPECT_TRUE(defaults->objectForKey(key).is_null()) << key;
  for (const auto& flag : ZVAccountManager::rightsFlagKeys()) {
    EXPECT_EQ(defaults->objectForKey(flag), nlohmann::json(false)) << flag;
  }
  EXPECT_EQ(defaults->stringForKey("zv_ble_identifier"), "remembered-vehicle") << "the phone's vehicle stays";
  ASSERT_EQ(nav()->viewControllers().size(), 1u);
  login = std::dynamic_pointer_cast<ZVLoginVC>(nav()->topViewController());
  ASSERT_TRUE(login) << "a new login screen is the root";

  // A rider of group 4 (may not post) signs in next: only that right is set.
  signInWith("quiet_rider", "quiet-rider-1");
  for (const auto& flag : ZVAccountManager::rightsFlagKeys()) {
    EXPECT_EQ(defaults->boolForKey(flag), flag == "zv_groupid_zfans_forbit") << flag;
  }
  // Logging out twice leaves the login screen as the root.
  ZVAccountManager::sharedManager()->logout();
  ZVAccountManager::sharedManager()->logout();
  Clock::advance(0.5);
  EXPECT_TRUE(std::dynamic_pointer_cast<ZVLoginVC>(nav()->topViewController()));
}

TEST_F(AccountState, TheLocationRefreshStoresItsKeysAndAFailureOnlyLogs) {
  auto* defaults = NSUserDefaults::standardUserDefaults();
  zv::LocationSimulator::setCoordinate({47.3769, 8.5417});
  ZVAccountManager::getLocation();
  Clock::advance(2);  // the permission, a fix and the place's name
  EXPECT_EQ(defaults->stringForKey("longitude"), "8.541700");
  EXPECT_EQ(defaults->stringForKey("latitude"), "47.376900");
  EXPECT_EQ(defaults->stringForKey("countryCode"), "CH");
  EXPECT_FALSE(defaults->stringForKey("locality").empty());

  // No fix: the stored values stay, nothing is shown.
  zv::LocationSimulator::setPositionUnavailable();
  testing::internal::CaptureStderr();
  ZVAccountManager::getLocation();
  Clock::advance(2);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("location failed"), std::string::npos);
  EXPECT_EQ(defaults->stringForKey("longitude"), "8.541700");
  EXPECT_EQ(defaults->stringForKey("countryCode"), "CH");
  EXPECT_FALSE(ProgressHUDOverlay::isVisible());
}
