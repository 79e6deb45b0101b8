/*
 * Takes the shared reachability manager through its states: unknown before monitoring starts, then
 * statuses forced through forceStatusForTesting. A forced status reaches the change block only
 * when the main queue runs, which Clock::flush or Clock::advance brings about. Both tests use the
 * same sharedManager, so each calls stopMonitoring before it ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/network/AFNetworkReachabilityManager.h"

namespace {

TEST(ReachabilityTest, UnknownUntilMonitoringThenKnown) {
  auto manager = AFNetworkReachabilityManager::sharedManager();
  EXPECT_EQ(manager->networkReachabilityStatus(), AFNetworkReachabilityStatusUnknown);
  EXPECT_FALSE(manager->isReachable());
  manager->startMonitoring();
  EXPECT_NE(manager->networkReachabilityStatus(), AFNetworkReachabilityStatusUnknown);
  manager->stopMonitoring();
}

TEST(ReachabilityTest, ForcedStatusesReachTheChangeBlockOnTheMainQueue) {
  auto manager = AFNetworkReachabilityManager::sharedManager();
  std::vector<AFNetworkReachabilityStatus> seen;
  manager->setReachabilityStatusChangeBlock([&](AFNetworkReachabilityStatus status) { seen.push_back(status); });
  AFNetworkReachabilityManager::forceStatusForTesting(AFNetworkReachabilityStatusNotReachable);
  manager->startMonitoring();
  Clock::flush();
  ASSERT_EQ(seen, std::vector{AFNetworkReachabilityStatusNotReachable});
  EXPECT_FALSE(manager->isReachable());

  AFNetworkReachabilityManager::forceStatusForTesting(AFNetworkReachabilityStatusReachableViaWWAN);
  EXPECT_TRUE(seen.size() == 1) << "the block runs on the main queue, not inside the call";
  Clock::flush();
  EXPECT_EQ(seen.back(), AFNetworkReachabilityStatusReachableViaWWAN);
  EXPECT_TRUE(manager->isReachable());
  EXPECT_TRUE(manager->isReachableViaWWAN());

  AFNetworkReachabilityManager::forceStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
  // seen grows from 2 to 3 here through the forced WiFi status alone; the three poll intervals
  // that pass add no entry of their own.
  Clock::advance(AFNetworkReachabilityManager::kPollInterval * 3);  // polling with no change says nothing new
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(manager->isReachableViaWiFi());

  manager->stopMonitoring();
  // Once monitoring has stopped, a forced status must not reach the block, so the count stays at 3
  // even after the flush.
  AFNetworkReachabilityManager::forceStatusForTesting(AFNetworkReachabilityStatusNotReachable);
  Clock::flush();
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
