#include <gtest/gtest.h>

#include <vector>

#include "app/ZVUnreadReply.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace {

struct Screen : ZVUnreadReplyReceiver {
  std::vector<std::string> calls;
  bool mesRedShow = false;
  void newVersionAction() override { calls.push_back("newVersionAction"); }
  void ZVShowIconNum(const std::shared_ptr<ZVMessageUnreadModel>&) override { calls.push_back("ZVShowIconNum"); }
  void markCommunityUnread() override { mesRedShow = true; }
  const void* unreadSender() const override { return this; }
};

struct Posts {
  std::vector<NSNotification> seen;
  Posts() {
    for (const char* name : {"red", "ZVConstNotificationName_MsgCount"}) {
      NSNotificationCenter::defaultCenter()->addObserver(this, name,
                                                         [this](const NSNotification& n) { seen.push_back(n); });
    }
  }
  ~Posts() { NSNotificationCenter::defaultCenter()->removeObserver(this); }
};

std::shared_ptr<ZVMessageUnreadModel> reply(nlohmann::json data) {
  return ZVMessageUnreadModel::fromJSON({{"code", "01"}, {"desc", "ok"}, {"data", data}});
}

}  // namespace

TEST(UnreadReply, CountsDecideWhatHappens) {
  struct Case {
    nlohmann::json data;
    bool screenHears;
    bool red;
    int64_t letters;  // 0: no letter post
  } cases[] = {
      {{{"dianzan_count", 0}, {"pinglun_count", 0}, {"letter_count", 3}}, true, false, 3},
      {{{"dianzan_count", 0}, {"pinglun_count", 0}, {"letter_count", 0}}, false, false, 0},
      {{{"dianzan_count", 2}, {"pinglun_count", 0}, {"letter_count", 0}}, true, true, 0},
      {{{"dianzan_count", 0}, {"pinglun_count", "1"}, {"letter_count", 4}}, true, true, 4},
      // Negative counts from a confused server: the sum decides, then each test on its own.
      {{{"dianzan_count", -5}, {"pinglun_count", 0}, {"letter_count", 2}}, false, false, 0},
      {{{"dianzan_count", 5}, {"pinglun_count", 0}, {"letter_count", -2}}, true, true, 0},
      {{{"dianzan_count", INT64_MAX}, {"pinglun_count", INT64_MAX}, {"letter_count", 1}}, true, true, 1},
      {{{"dianzan_count", "x"}, {"pinglun_count", nullptr}}, false, false, 0},
  };
  for (const auto& c : cases) {
    Screen screen;
    Posts posts;
    ZVHandleUnreadReply(screen, reply(c.data));
    SCOPED_TRACE(c.data.dump());
    if (c.screenHears) {
      EXPECT_EQ(screen.calls, (std::vector<std::string>{"newVersionAction", "ZVShowIconNum"}));
    } else {
      EXPECT_TRUE(screen.calls.empty());
    }
    EXPECT_EQ(screen.mesRedShow, c.red);
    size_t expectedPosts = (c.red ? 1 : 0) + (c.letters > 0 ? 1 : 0);
    ASSERT_EQ(posts.seen.size(), expectedPosts);
    size_t i = 0;
    if (c.red) {
      EXPECT_EQ(posts.seen[i].name, "red");
      EXPECT_EQ(posts.seen[i].object, &screen);
      EXPECT_TRUE(posts.seen[i].userInfo.is_null());
      ++i;
    }
    if (c.letters > 0) {
      EXPECT_EQ(posts.seen[i].name, "ZVConstNotificationName_MsgCount");
      EXPECT_EQ(posts.seen[i].object, nullptr);
      EXPECT_EQ(posts.seen[i].userInfo, (nlohmann::json{{"unreadMsgCount", c.letters}}));
    }
  }
}

TEST(UnreadReply, ALaterEmptyReplyLeavesTheRedMark) {
  Screen screen;
  ZVHandleUnreadReply(screen, reply({{"dianzan_count", 1}}));
  ASSERT_TRUE(screen.mesRedShow);
  ZVHandleUnreadReply(screen, reply({{"dianzan_count", 0}}));
  EXPECT_TRUE(screen.mesRedShow);
}

TEST(UnreadReply, AReplyWithoutCountsDoesNothing) {
  Screen screen;
  Posts posts;
  ZVHandleUnreadReply(screen, nullptr);
  ZVHandleUnreadReply(screen, ZVMessageUnreadModel::fromJSON({{"code", "01"}, {"data", "oops"}}));
  ZVHandleUnreadReply(screen, ZVMessageUnreadModel::fromJSON(nlohmann::json::array()));
  EXPECT_TRUE(screen.calls.empty());
  EXPECT_TRUE(posts.seen.empty());
}
