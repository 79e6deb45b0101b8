/*
 * Checks the app helper's version reading, its start of analytics and crash reporting, and the
 * version field its upgrade request sends to the test server.
 */
#include <gtest/gtest.h>

#include "app/ZVAppHelper.h"
#include "common/ZVUserDefault.h"
#include "platform/kits/analytics/AnalyticsKit.h"
#include "tests/api/ApiTestSupport.h"

using ForceUpdate = zv::test::ServerTest;

TEST(ZVAppHelper, VersionsComeFromTheBundleAndTheUserDefaults) {
  EXPECT_EQ(ZVAppHelper::currentVersion(), "1.0.0");
  EXPECT_EQ(ZVAppHelper::lastVersion(), 0.0);
  ZVUserDefault::setFloat(2.1, "kAppLastVersion");
  // 2.1 has no exact binary form, so the value stored as a float reads back as 2.1f widened to
  // double; comparing with plain 2.1 would fail.
  EXPECT_EQ(ZVAppHelper::lastVersion(), static_cast<double>(2.1f));
  EXPECT_FALSE(ZVAppHelper::isNewVersion());
  ZVAppHelper::setupMap();
}

TEST(ZVAppHelper, TrackStartsAnalyticsThenCrashReporting) {
  ZVAppHelper::track();
  const auto analytics = AnalyticsKit::record();
  EXPECT_EQ(analytics.starts, 1);
  EXPECT_FALSE(analytics.hasAppKey) << "no key set in this run";
  EXPECT_EQ(analytics.reportPolicy, 0);
  EXPECT_EQ(CrashReportKit::record().starts, 1);
}

TEST_F(ForceUpdate, AsksWithTheBundlesVersion) {
  ZVAppHelper::forceUpdate();  // nobody keeps the request object
  ASSERT_TRUE(waitForRequests(1));
  // Only valid after the wait above, since the request reaches the server asynchronously.
  auto request = server.lastRequest("Upgrade/force");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("version"), "1.0.0");
}
