/*
 * Checks what ZVHelper answers about the device model, camera access, partner vehicles, gender
 * codes and the ranking cache files. The helper takes its inputs from shared state, so the tests
 * steer it through the current device, the user defaults, the global gRankIsTotal and the caches
 * folder. These changes carry over from one step to the next, so the order of the steps within a
 * test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "tests/harness/TestSupport.h"

TEST(ZVHelperDevice, CheckDeviceLooksForTheTextInTheModel) {
  EXPECT_EQ(UIDevice::currentDevice()->model(), "iPhone");
  EXPECT_TRUE(ZVHelper::checkDevice("iPhone"));
  EXPECT_TRUE(ZVHelper::checkDevice("Phone"));
  EXPECT_FALSE(ZVHelper::checkDevice("iPad"));
  // A plain substring search finds the empty text in any model, so this case needs its own
  // refusal.
  EXPECT_FALSE(ZVHelper::checkDevice(""));
  UIDevice::currentDevice()->setModel("iPad");
  EXPECT_TRUE(ZVHelper::checkDevice("iPad"));
  EXPECT_FALSE(ZVHelper::checkDevice("iPhone"));
}

TEST(ZVHelperDevice, CameraIsRefusedOnlyWhenAccessWasDenied) {
  // Removed so that a value from the shell running the tests cannot sway the result.
  unsetenv("ZV_CAMERA_ACCESS");
  auto helper = ZVHelper::sharedManager();
  EXPECT_TRUE(helper->isOpenCamera());
  for (const char* access : {"denied", "restricted"}) {
    NSUserDefaults::standardUserDefaults()->setObject(std::string(access), "ZVCameraAccess");
    EXPECT_FALSE(helper->isOpenCamera()) << access;
  }
  NSUserDefaults::standardUserDefaults()->setObject(std::string("authorized"), "ZVCameraAccess");
  EXPECT_TRUE(helper->isOpenCamera());
}

TEST(ZVHelperTexts, PartnerVehiclesAndGender) {
  EXPECT_TRUE(ZVHelper::isVarNetRobot("VN1234567890AB"));
  // The two-letter prefix is matched without regard to case; a text shorter than the prefix is
  // simply no match.
  EXPECT_TRUE(ZVHelper::isVarNetRobot("vn12"));
  EXPECT_FALSE(ZVHelper::isVarNetRobot("ZV1234567890AB"));
  EXPECT_FALSE(ZVHelper::isVarNetRobot("V"));
  EXPECT_FALSE(ZVHelper::isVarNetRobot(""));
  EXPECT_EQ(ZVHelper::genderString("1"), NSLocalizedString("s_male"));
  EXPECT_EQ(ZVHelper::genderString("2"), NSLocalizedString("s_female"));
  EXPECT_EQ(ZVHelper::genderString("0"), "");
  EXPECT_EQ(ZVHelper::genderString(""), "");
}

TEST(ZVHelperCache, RankPathsFollowTheKindAndThePeriod) {
  const std::string caches = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true).front();
  EXPECT_FALSE(gRankIsTotal);
  struct Case {
    int kind;
    const char* week;
    const char* total;
  } cases[] = {{0, "WeekKeldRank.json", "KeldRank.json"},
               {1, "WeekUvarRank.json", "UvarRank.json"},
               {2, "WeekBexaRank.json", "BexaRank.json"},
               {3, "WeekTessarRank.json", "TessarRank.json"},
               {4, "WeeLocalRank.json", "LocalRank.json"}};
  for (const auto& c : cases) {
    // The flag is read at each call, so the same kind gives two paths: kind 0 gives
    // WeekKeldRank.json while it is false and KeldRank.json once it is true.
    gRankIsTotal = false;
    EXPECT_EQ(ZVHelper::localPath(c.kind), caches + "/" + c.week);
    gRankIsTotal = true;
    EXPECT_EQ(ZVHelper::localPath(c.kind), caches + "/" + c.total);
  }
  // Valid kinds run from 0 to 4. Outside them the path is empty, and the existence check must
  // answer no for it.
  for (int kind : {-1, 5, 1000}) {
    EXPECT_EQ(ZVHelper::localPath(kind), "");
    EXPECT_FALSE(ZVHelper::ifCacheFileExist(kind));
  }

  gRankIsTotal = false;
  EXPECT_FALSE(ZVHelper::ifCacheFileExist(2));
  // An ofstream creates a file but no missing folders, so the folder has to come first.
  std::filesystem::create_directories(caches);
  // The stream is a temporary, closed at the end of this statement, so the file is on disk before
  // the check below.
  std::ofstream(ZVHelper::localPath(2)) << "{}";
  EXPECT_TRUE(ZVHelper::ifCacheFileExist(2));
  gRankIsTotal = true;
  EXPECT_FALSE(ZVHelper::ifCacheFileExist(2));  // the other period's file
  // The flag is still true here, so the folder takes the name TessarRank.json, the very path the
  // next check looks up.
  std::filesystem::create_directories(ZVHelper::localPath(3));
  EXPECT_FALSE(ZVHelper::ifCacheFileExist(3));  // a folder is no cache file
}
