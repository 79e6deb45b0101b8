/*
 * Checks who hears a posted notification, in what order, and what happens when the observer list
 * changes during a post. All tests go through the one default center. Local integers serve as
 * owners and senders: only their addresses matter, as identities. The handlers write to locals by
 * reference, and the counts are read right after posting, so delivery has to be synchronous.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"

TEST(NSNotificationCenter, DeliversByNameAndSenderInOrderAdded) {
  auto* center = NSNotificationCenter::defaultCenter();
  std::vector<std::string> heard;
  int owner1 = 0, owner2 = 0, sender = 0, otherSender = 0;
  center->addObserver(&owner1, "ping", [&](const NSNotification& n) { heard.push_back("1:" + (n.userInfo.is_null() ? "null" : n.userInfo["k"].dump())); });
  // The last argument limits this observer to posts from that sender, so the first post below,
  // from otherSender, reaches owner1 alone.
  center->addObserver(&owner2, "ping", [&](const NSNotification&) { heard.push_back("2 from sender"); }, &sender);
  center->addObserver(&owner2, "pong", [&](const NSNotification&) { heard.push_back("pong"); });

  center->postNotificationName("ping", &otherSender, {{"k", 1}});
  center->postNotificationName("ping", &sender, {{"k", 2}});
  EXPECT_EQ(heard, (std::vector<std::string>{"1:1", "1:2", "2 from sender"}));

  heard.clear();
  // Removal by name leaves the owner's other registrations in place, so its pong handler still
  // answers below.
  center->removeObserver(&owner2, "ping");
  center->postNotificationName("ping", &sender);
  center->postNotificationName("pong");
  EXPECT_EQ(heard, (std::vector<std::string>{"1:null", "pong"}));

  heard.clear();
  center->removeObserver(&owner1);
  center->removeObserver(&owner2);
  center->postNotificationName("ping");
  center->postNotificationName("pong");
  EXPECT_TRUE(heard.empty());
}

TEST(NSNotificationCenter, ObserverRemovedDuringAPostIsNotCalledAfterwards) {
  auto* center = NSNotificationCenter::defaultCenter();
  int first = 0, second = 0;
  int calls = 0;
  center->addObserver(&first, "close", [&](const NSNotification&) {
    ++calls;
    // The first handler removes the second while the post is still under way. The list must be
    // checked again before each call, or calls would reach 2.
    center->removeObserver(&second);
  });
  center->addObserver(&second, "close", [&](const NSNotification&) { ++calls; });
  center->postNotificationName("close");
  EXPECT_EQ(calls, 1);
}

TEST(NSNotificationCenter, AnObserverAddedDuringAPostWaitsForTheNextOne) {
  auto* center = NSNotificationCenter::defaultCenter();
  int owner = 0, late = 0;
  int lateCalls = 0;
  center->addObserver(&owner, "x", [&](const NSNotification&) {
    center->addObserver(&late, "x", [&](const NSNotification&) { ++lateCalls; });
  });
  center->postNotificationName("x");
  EXPECT_EQ(lateCalls, 0);
  // With owner still registered, the second post would register late once more.
  center->removeObserver(&owner);
  center->postNotificationName("x");
  EXPECT_EQ(lateCalls, 1);
}
