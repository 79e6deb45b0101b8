/*
 * Checks the wall of eight medals: its layout, the image chosen for each medal, and what a tap
 * brings up. Each test opens a wall from a JSON value, finds its image views by tag and compares
 * images, alerts and animations with what that value says. The tag ties these together: tag n
 * stands for entry n of the list and for the image of level 8 - n, and the owned medals are the
 * last my_medal_count tags. Alerts are closed between taps, and a wall is popped before the next
 * one opens.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "ScreenTestSupport.h"
#include "account/ZVLoginModel.h"
#include "api/ZVHttpRequest.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/network/APIBaseAddress.h"
#include "sim/server/ApiServer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/screens/ZVMedalTableViewCell.h"
#include "vehicle/screens/ZVMedalVC.h"

using zv::test::PushedScreenTest;

namespace {

// Eight medals, tag 0 (the top one) first, as the profile lists them.
nlohmann::json medalList() {
  nlohmann::json list = nlohmann::json::array();
  for (int tag = 0; tag < 8; ++tag)
    list.push_back({{"title", "Medal " + std::to_string(tag)}, {"desc", "About medal " + std::to_string(tag)}});
  return list;
}

struct MedalWallTest : PushedScreenTest {
  // Takes any JSON value, even null or an array, because the wall itself has to cope with bad
  // input.
  std::shared_ptr<ZVMedalVC> open(const nlohmann::json& dic) {
    auto wall = ZVMedalVC::initWithDic(dic);
    push(wall);
    return wall;
  }
  // The image view of each tag, from the header and the rows on show.
  std::map<int64_t, std::shared_ptr<UIImageView>> medals(const std::shared_ptr<ZVMedalVC>& wall) {
    // Keyed by tag, so two views with the same tag would collapse into one entry. A size of 8 thus
    // shows that no tag is missing or used twice.
    std::map<int64_t, std::shared_ptr<UIImageView>> found;
    for (const auto& v : wall->tableView()->tableHeaderView()->subviews())
      if (auto iv = std::dynamic_pointer_cast<UIImageView>(v)) found[iv->tag()] = iv;
    for (int64_t row = 0; row < ZVMedalVC::kRows; ++row) {
      auto cell = std::dynamic_pointer_cast<ZVMedalTableViewCell>(
          wall->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
      // A table hands out cells only for rows on show; a row scrolled out of sight is skipped, and
      // its two medals are then absent from the result.
      if (!cell) continue;
      found[cell->imageViewLeft()->tag()] = cell->imageViewLeft();
      found[cell->imageViewRight()->tag()] = cell->imageViewRight();
    }
    return found;
  }
  // The turn exists only as an animation on the layer, so its key is the one sign that it was
  // started.
  bool turning(const std::shared_ptr<UIImageView>& medal) { return medal->layer()->animationForKey("medalTurn") != nullptr; }
};

}  // namespace

TEST_F(MedalWallTest, LayoutOfTheWall) {
  auto wall = open({{"medals", medalList()}, {"my_medal_count", 3}});
  auto header = wall->tableView()->tableHeaderView();
  EXPECT_EQ(header->frame(), CGRectMake(0, 0, 375, 280));
  auto all = medals(wall);
  ASSERT_EQ(all.size(), 8u) << "every medal of the wall is on show";
  // Each frame is written as centre minus half the size. 187.5 is the middle of a wall 375 wide,
  // and the second medal ends at y = 270, inside the header's 280.
  EXPECT_EQ(all[0]->frame(), CGRectMake(187.5 - 80, 90 - 65, 160, 130));
  EXPECT_EQ(all[1]->frame(), CGRectMake(187.5 - 60, 220 - 50, 120, 100));
  // Image views ignore touches unless told otherwise, so without this the two header medals could
  // not be tapped.
  for (int64_t tag : {0, 1}) {
    EXPECT_TRUE(all[tag]->isUserInteractionEnabled());
    EXPECT_TRUE(all[tag]->clipsToBounds());
  }
  // Three rows of two, plus the two medals in the header, make the eight.
  EXPECT_EQ(wall->tableView()->numberOfRowsInSection(0), 3);
  EXPECT_EQ(wall->tableView()->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).size.height, 110);
  // Owned: the last three tags, in colour; level 8 - tag.
  const auto names = wall->medalImages();
  // With three owned, tags 5 to 7 are in colour: tag 5 is level 3 and tag 7 level 1, while tag 4,
  // level 4, is still grey.
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names[0], ZVHelper::medalNameGray(8));
  EXPECT_EQ(names[4], ZVHelper::medalNameGray(4));
  EXPECT_EQ(names[5], ZVHelper::medalNameNormal(3));
  EXPECT_EQ(names[7], ZVHelper::medalNameNormal(1));
  for (const auto& name : names) EXPECT_TRUE(UIImage::imageNamed(name)) << name << " is drawn";
  shoot("medal_wall");
}

TEST_F(MedalWallTest, EveryTapTellsTheMedalAndOwnedOnesTurn) {
  struct Case {
    // Kept as JSON because the count may arrive as a number or as text.
    nlohmann::json count;
    std::set<int64_t> turning;
  };
  // A count of n owns the tags from 8 - n to 7, so 2 gives 6 and 7. The text "4" counts as 4, 99
  // stops at all eight, and a negative count or a word owns none.
  const std::vector<Case> cases = {
      {0, {}},           {1, {7}},         {2, {6, 7}},    {"4", {4, 5, 6, 7}},
      {8, {0, 1, 2, 3, 4, 5, 6, 7}}, {99, {0, 1, 2, 3, 4, 5, 6, 7}}, {-3, {}}, {"many", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count.dump());
    auto wall = open({{"medals", medalList()}, {"my_medal_count", c.count}});
    for (auto& [tag, medal] : medals(wall)) {
      tap(medal);
      auto alert = topAlert();
      ASSERT_TRUE(alert) << "tag " << tag;
      EXPECT_EQ(alert->title(), "Medal " + std::to_string(tag));
      EXPECT_EQ(alert->message(), "About medal " + std::to_string(tag));
      EXPECT_EQ(alert->buttonTitleAtIndex(0), NSLocalizedString("Sure"));
      EXPECT_EQ(alert->numberOfButtons(), 1);
      // The wall also keeps hold of the alert it raised, and it must be the one on top.
      EXPECT_EQ(std::static_pointer_cast<UIAlertView>(wall->alertView()), alert);
      EXPECT_EQ(turning(medal), c.turning.count(tag) == 1) << "tag " << tag;
      // An alert left open would cover the wall and be mistaken for the answer to the next tap.
      closeAlerts();
    }
    nav()->popViewControllerAnimated(false);
    Clock::advance(1);
  }
}

// The turn shows the medal's face throughout, never its mirror image.
TEST_F(MedalWallTest, ATurningMedalIsNeverMirrored) {
  auto wall = open({{"medals", medalList()}, {"my_medal_count", 8}});
  auto medal = medals(wall)[0];
  tap(medal);
  ASSERT_TRUE(turning(medal));
  double narrowest = 1;
  for (double t = 0; t < ZVMedalVC::kTurnDuration; t += 0.05) {
    // The presentation layer holds the values in mid-animation. m11 is the horizontal scale: 1
    // face on, 0 edge on, and negative once the picture is mirrored.
    const double across = medal->layer()->presentationLayer()->transform().m11;
    EXPECT_GE(across, -1e-9) << "at " << t << " s";
    // Without this a medal that stood still at scale 1 would pass the check above.
    narrowest = std::min(narrowest, across);
    Clock::advance(0.05);
  }
  EXPECT_LT(narrowest, 0.3) << "it does turn";
  closeAlerts();
}

TEST_F(MedalWallTest, ShortOrMalformedListsNeverCrashATap) {
  // Only entries 0 and 4 are records. Tags 1 to 3 meet a number, a text and a null, and tags 5 to
  // 7 lie past the end of the list.
  nlohmann::json odd = nlohmann::json::array({{{"title", "First"}, {"desc", "One"}}, 5, "text", nullptr,
                                              {{"title", 7}, {"desc", {{"nested", true}}}}});
  const std::vector<nlohmann::json> dictionaries = {
      {{"medals", odd}, {"my_medal_count", 8}},
      {{"medals", "not a list"}, {"my_medal_count", 8}},
      {{"my_medal_count", 2}},
      nlohmann::json::array({1, 2}),
      nullptr,
  };
  for (const auto& dic : dictionaries) {
    SCOPED_TRACE(dic.dump());
    auto wall = open(dic);
    for (auto& [tag, medal] : medals(wall)) {
      tap(medal);
      auto alert = topAlert();
      ASSERT_TRUE(alert) << "tag " << tag;
      // The order of the tests matters: a constant JSON value may only be indexed by a key or
      // position it has, so the kind, the key and the length are settled before the entry is read.
      const bool record = dic.is_object() && dic.contains("medals") && dic["medals"].is_array() &&
                          tag < static_cast<int64_t>(dic["medals"].size()) && dic["medals"][tag].is_object();
      if (record && tag == 0) {
        EXPECT_EQ(alert->title(), "First");
        EXPECT_EQ(alert->message(), "One");
      } else if (record) {
        EXPECT_EQ(alert->title(), "7");  // not text: shown as it came
      } else {
        EXPECT_EQ(alert->title(), NSLocalizedString("s_medal"));
        EXPECT_EQ(alert->message(), NSLocalizedString("s_medal_no_details"));
      }
      closeAlerts();
    }
    nav()->popViewControllerAnimated(false);
    Clock::advance(1);
  }
}

// The stand-in server's profile of the sample rider (four of eight medals)
// feeds the wall as the user centre hands it over.
TEST_F(MedalWallTest, FromTheSignedInRidersProfile) {
  zv::sim::ApiServer server;
  ASSERT_TRUE(server.start());
  // Every request below goes to this local server, so the address is set before the first one is
  // made.
  zv::setAPIBaseAddress(server.baseAddress());
  // Replies arrive through the real run loop, not the simulated clock, so the test waits on a
  // condition with a limit.
  auto until = [](const std::function<bool()>& condition) { return NSRunLoop::mainRunLoop()->runUntil(condition, 20); };
  bool done = false;
  ZVHttpRequest login;
  login.loginWithUsername(
      "sample_rider", "ride-along-1", [&](const std::shared_ptr<ZVLoginModel>&) { done = true; },
      [&](const NSError&) { done = true; });
  ASSERT_TRUE(until([&] { return done; }));
  ZVHttpRequest request;
  nlohmann::json data;
  // Cleared again, or the second wait would end at once on the login's answer.
  done = false;
  request.getUserInfoWithSuccess(
      [&](const nlohmann::json& reply) {
        // data stays null unless the reply carries it, so a failed request ends the wait and is
        // then caught by the is_object check.
        if (reply.is_object() && reply.contains("data")) data = reply["data"];
        done = true;
      },
      [&](const NSError&) { done = true; });
  ASSERT_TRUE(until([&] { return done; }));
  ASSERT_TRUE(data.is_object());

  auto wall = open(data);
  const auto names = wall->medalImages();
  ASSERT_EQ(names.size(), 8u);
  // Four medals owned means tags 4 to 7 in colour.
  for (int tag = 0; tag < 8; ++tag)
    EXPECT_EQ(names[tag], tag >= 4 ? ZVHelper::medalNameNormal(8 - tag) : ZVHelper::medalNameGray(8 - tag)) << tag;
  auto all = medals(wall);
  tap(all[7]);
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->title(), "10 km");
  EXPECT_EQ(topAlert()->message(), "Ride 10 km in total.");
  EXPECT_TRUE(turning(all[7]));
  closeAlerts();
  // Tag 0 is the hardest medal and not yet earned: its details still appear, but it does not turn.
  tap(all[0]);
  ASSERT_TRUE(topAlert());
  EXPECT_EQ(topAlert()->title(), "10000 km");
  EXPECT_FALSE(turning(all[0]));
  closeAlerts();
}
