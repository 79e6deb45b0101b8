/*
 * Checks when local notifications reach the delivery handler, moving the Clock by hand instead of
 * waiting. The center is shared, so each test installs its own handler before it schedules
 * anything, then advances or flushes the Clock and looks at what was heard.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/uikit/UILocalNotification.h"

namespace {

using zv::LocalNotificationCenter;

// Without a fire date the notification is due at once; the other fields are the same for each
// test.
std::shared_ptr<UILocalNotification> medal(std::optional<NSDate> fireDate) {
  auto notification = UILocalNotification::make();
  notification->fireDate = fireDate;
  notification->alertBody = "You earned the 100 km medal.";
  notification->userInfo = {{"key", "medalRemind"}};
  notification->soundName = UILocalNotificationDefaultSoundName;
  return notification;
}

TEST(LocalNotificationTest, ScheduledFiresWhenTheClockReachesItsDate) {
  auto& center = LocalNotificationCenter::shared();
  std::vector<std::string> heard;
  center.setDeliveryHandler([&](const auto& n) { heard.push_back(n->alertBody); });

  auto later = medal(NSDate::dateWithTimeIntervalSinceNow(60));
  center.scheduleLocalNotification(later);
  ASSERT_EQ(center.scheduledLocalNotifications().size(), 1u);
  // One second short of the date nothing may fire. The next second reaches it exactly, which
  // counts as due and moves the notification from the scheduled list to the delivered one.
  Clock::advance(59);
  EXPECT_TRUE(heard.empty());
  Clock::advance(1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(center.scheduledLocalNotifications().empty());
  ASSERT_EQ(center.deliveredLocalNotifications().size(), 1u);
  EXPECT_EQ(center.deliveredLocalNotifications()[0]->userInfo["key"], "medalRemind");
}

TEST(LocalNotificationTest, NoDateOrPastDateAndPresentNowDeliverThroughTheMainQueue) {
  auto& center = LocalNotificationCenter::shared();
  int heard = 0;
  center.setDeliveryHandler([&](const auto&) { ++heard; });
  center.scheduleLocalNotification(medal(std::nullopt));
  center.scheduleLocalNotification(medal(NSDate::dateWithTimeIntervalSinceNow(-5)));
  center.presentLocalNotificationNow(medal(std::nullopt));
  // Even notifications that are due at once are not delivered inside the scheduling call; all
  // three wait for the flush.
  EXPECT_EQ(heard, 0);
  Clock::flush();
  EXPECT_EQ(heard, 3);
}

TEST(LocalNotificationTest, CancelledNeverFiresAndATestCanFireOne) {
  auto& center = LocalNotificationCenter::shared();
  int heard = 0;
  center.setDeliveryHandler([&](const auto&) { ++heard; });
  auto cancelled = medal(NSDate::dateWithTimeIntervalSinceNow(10));
  auto fired = medal(NSDate::dateWithTimeIntervalSinceNow(3600));
  center.scheduleLocalNotification(cancelled);
  center.scheduleLocalNotification(fired);
  center.cancelLocalNotification(cancelled);
  EXPECT_TRUE(center.fireForTesting(fired));
  // The first call delivered it without moving the clock, so there is nothing left to fire.
  EXPECT_FALSE(center.fireForTesting(fired));
  EXPECT_EQ(heard, 1);
  // Passes both dates, 10 s and 3600 s: the cancelled one stays silent and the fired one is not
  // delivered twice.
  Clock::advance(7200);
  EXPECT_EQ(heard, 1);
}

}  // namespace
