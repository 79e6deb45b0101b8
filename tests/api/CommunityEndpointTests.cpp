// The community's requests end to end against the stand-in server: fields,
// what each hands over per reply code, the HUD, bans by rights, and a post
// that is commented, praised and read back.
#include <gtest/gtest.h>

#include "api/ZVHttpManager.h"
#include "api/ZVHttpRequest.h"
#include "community/ZVForbitTotleModel.h"
#include "community/ZVLanguageModel.h"
#include "community/ZVSearchModel.h"
#include "community/ZVZfansMessageModel.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/api/ApiTestSupport.h"
#include "ui/ZVProgressHUD.h"

using nlohmann::json;
using zv::sim::ScriptedReply;
using zv::test::hudState;
using zv::test::HUDState;
using zv::test::visibleAlertMessages;
using Kind = ProgressHUDOverlay::Kind;
using Fields = std::map<std::string, std::string>;

namespace {

// Most tests here use the fixture's request object. Comments, praises and posts go through
// ZVHttpManager instead, and the helper below makes that call synchronous.
class CommunityRequests : public zv::test::RequestTest {
 protected:
  // A request of the older layer, as the community screens send comments,
  // praises and posts.
  json older(const std::string& action, const json& fields) {
    // Remains null when the request fails, since the failure block only sets done.
    json reply;
    bool done = false;
    // Either block ends the wait, so a failure doesn't have to run into the time limit. The reply
    // is stored before done is set.
    ZVHttpManager::HTTPRequest(url(action), "POST", fields, [&](const json& r) { reply = r, done = true; },
                               [&](const NSError&) { done = true; });
    // Both blocks write to locals of this function, so it waits for one of them before returning.
    EXPECT_TRUE(zv::test::waitFor([&] { return done; })) << action;
    return reply;
  }
};

TEST_F(CommunityRequests, EachRequestSendsItsFields) {
  ASSERT_TRUE(signIn());
  // The feed request takes no uid argument, yet its row expects uid 10001, the value stored here.
  NSUserDefaults::standardUserDefaults()->setObject("10001", "zv_uid");
  struct Case {
    const char* action;
    // The blocks differ in what they are handed, one model or a JSON value and a model. Each row
    // therefore builds its own block and only counts through the int.
    std::function<void(ZVHttpRequest&, int& calls)> call;
    Fields fields;
  };
  // The News rows and the opening of a post carry no language, the other Circle rows do. The
  // search has two forms under one name: with the text alone it goes to Circle/Zsearch, with a
  // page as well to Circle/common_userlist.
  const std::vector<Case> cases = {
      {"News/remindpage",
       [](ZVHttpRequest& r, int& n) { r.requestUnreadMessageDataWithReadType(1, 0, "2", [&n](const auto&) { ++n; }, nullptr); },
       {{"type", "1"}, {"data_type", "0"}, {"page", "2"}}},
      {"News/remindpage",
       [](ZVHttpRequest& r, int& n) {
         // A missing page is sent as an empty field here, and so is a missing id when clearing.
         // Neither holds the request back, unlike the missing values in
         // GuardedRequestsSendNothing.
         r.requestUnreadMessageDataWithReadType(1, 1, std::nullopt, [&n](const auto&) { ++n; }, nullptr);
       },
       {{"type", "1"}, {"data_type", "1"}, {"page", ""}}},
      {"News/type_view_news",
       [](ZVHttpRequest& r, int& n) { r.MessageMarkReadWithDataType(1, "9", [&n](const auto&) { ++n; }, nullptr); },
       {{"type", "1"}, {"id", "9"}}},
      {"News/type_del_news",
       [](ZVHttpRequest& r, int& n) { r.clearUnreadMessageByDataType(0, std::nullopt, [&n](const auto&) { ++n; }, nullptr); },
       {{"type", "0"}, {"id", ""}}},
      {"Circle/view_one",
       [](ZVHttpRequest& r, int& n) { r.MessageRequestDetailVCWithPID("1", [&n](const json&, const auto&) { ++n; }, nullptr); },
       {{"p_id", "1"}}},
      {"Circle/partition",
       [](ZVHttpRequest& r, int& n) { r.ZfansChooseLanguageListSuccessBlock([&n](const auto&) { ++n; }, nullptr); },
       {{"language", "en-GB"}}},
      {"Circle/del_pl",
       [](ZVHttpRequest& r, int& n) { r.ZfansCommentDeleteWithCommentCid("77", [&n](const auto&) { ++n; }, nullptr); },
       {{"cid", "77"}, {"language", "en-GB"}}},
      {"Circle/off_talk",
       [](ZVHttpRequest& r, int& n) { r.ZfansForbitWithFuid("10005", 0, [&n](const auto&) { ++n; }, nullptr); },
       {{"f_uid", "10005"}, {"language", "en-GB"}, {"type", "0"}}},
      {"Circle/ot_lst",
       [](ZVHttpRequest& r, int& n) { r.ZFansForbitListPage("1", [&n](const auto&) { ++n; }, nullptr); },
       {{"language", "en-GB"}, {"page", "1"}}},
      {"Circle/Zsearch",
       [](ZVHttpRequest& r, int& n) { r.ZFansSearchWithSearchText("rider", [&n](const auto&) { ++n; }, nullptr); },
       {{"condition", "rider"}, {"language", "en-GB"}}},
      {"Circle/common_userlist",
       [](ZVHttpRequest& r, int& n) { r.ZFansSearchWithSearchText("rider", "1", [&n](const auto&) { ++n; }, nullptr); },
       {{"condition", "rider"}, {"language", "en-GB"}, {"page", "1"}}},
      {"Circle/common_publish",
       [](ZVHttpRequest& r, int& n) {
         // This block gets the model first and the JSON second, the reverse of the feed and of an
         // opened post.
         r.ZFansSearchDynamicWithSearchText("ride", "1", [&n](const auto&, const json&) { ++n; }, nullptr);
       },
       {{"condition", "ride"}, {"language", "en-GB"}, {"page", "1"}}},
      {"Circle/Newslstpage",
       [](ZVHttpRequest& r, int& n) { r.ZFansDataRequestWithType(2, "1", [&n](const json&, const auto&) { ++n; }, nullptr); },
       {{"page", "1"}, {"uid", "10001"}, {"type", "2"}, {"language", "en-GB"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // Starts anew for each row, so 1 below means exactly one handover for this request.
    int calls = 0;
    c.call(request, calls);
    finish();
    // The whole map must match, so an unexpected extra field fails too.
    EXPECT_EQ(lastFields(c.action), c.fields);
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(CommunityRequests, GuardedRequestsSendNothing) {
  ASSERT_TRUE(signIn());
  const size_t before = server.requestCount();
  int calls = 0;
  auto any = [&calls](const auto&) { ++calls; };
  // For the requests whose success block takes two arguments.
  auto pair = [&calls](const auto&, const auto&) { ++calls; };
  auto failed = [&calls](const NSError&) { ++calls; };
  request.MessageRequestDetailVCWithPID(std::nullopt, pair, failed);
  request.ZfansCommentDeleteWithCommentCid(std::nullopt, any, failed);
  request.ZfansForbitWithFuid(std::nullopt, 1, any, failed);
  request.ZFansSearchWithSearchText(std::nullopt, any, failed);
  request.ZFansSearchWithSearchText(std::nullopt, "1", any, failed);
  request.ZFansSearchWithSearchText("a", std::nullopt, any, failed);
  request.ZFansSearchDynamicWithSearchText("a", std::nullopt, pair, failed);
  // Type 0 counts as missing: with type 2 and the same page the request goes out, as
  // EachRequestSendsItsFields shows.
  request.ZFansDataRequestWithType(0, "1", pair, failed);
  request.ZFansDataRequestWithType(2, std::nullopt, pair, failed);
  // Needed although nothing is expected, so that a request wrongly started would have reached the
  // server before the count is compared.
  finish();
  EXPECT_EQ(server.requestCount(), before);
  EXPECT_EQ(calls, 0);
}

// Opening a post: code 1 hands over the post, 4 tells the rider and hands
// over nothing, any other code reaches nobody.
TEST_F(CommunityRequests, OpeningAPostByCode) {
  ASSERT_TRUE(signIn());
  // Changes the server's state directly, so that opening post 3 is answered with code 4.
  server.withState([](zv::sim::ServerState& state) { state.posts.markDeleted("3"); });
  struct Case {
    const char* pid;
    int calls;
    const char* content;  // of the post handed over ("" none)
    HUDState hud;
  };
  // The empty pid of the last row isn't a missing one: it passes the guard, reaches the server and
  // is refused there.
  const std::vector<Case> cases = {{"1", 1, "First ride of the year", {}},
                                   {"3", 1, "", {Kind::error, "This post has been deleted"}},
                                   {"", 0, "", {}}};  // the server answers "02"
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pid);
    // Without this the error of the second row would still show in the third, which expects an
    // empty HUD.
    ZVProgressHUD::dismiss();
    int calls = 0;
    // A text that no reply hands over. It tells a post handed over as null, as for code 4, from a
    // block that never ran.
    json post = "untouched";
    int64_t code = -1;
    request.MessageRequestDetailVCWithPID(c.pid, [&](const json& p, const auto& model) {
      ++calls;
      post = p;
      code = model->code;
    }, nullptr);
    finish();
    EXPECT_EQ(calls, c.calls);
    // With no call, post and code keep their starting values and there is nothing to compare.
    if (calls) {
      // A null post is compared as an empty text, which is what the row for the deleted post
      // lists.
      EXPECT_EQ(post.is_object() ? post.value("content", "") : "", c.content);
      EXPECT_EQ(post.is_null(), std::string(c.content).empty());
      // A row with content expects code 1, a row without expects 4. "First ride of the year"
      // starts with a character other than the terminator and so gives 1.
      EXPECT_EQ(code, c.content[0] ? 1 : 4);
    }
    EXPECT_EQ(hudState(), c.hud);
  }
}

// The ban hands over the envelope before its text shows; only the right
// moderators may ban, and a banned member can't comment.
TEST_F(CommunityRequests, BansNeedTheRightAndShowTheServersText) {
  struct Case {
    const char* user;
    const char* password;
    HUDState hud;
    bool banned;
  };
  // The order matters, because a ban stays in the server's state. The admin's row comes last:
  // before the others, it would leave the rider banned where they expect false, and the steps
  // after the loop build on it.
  const std::vector<Case> cases = {{"sample_rider", "ride-along-1", {Kind::error, "Not allowed"}, false},
                                   {"sample_moderator", "moderate-it-1", {Kind::error, "Not allowed"}, false},
                                   {"sample_admin", "admin-rides-1", {Kind::success, "Done"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    ASSERT_TRUE(signIn(c.user, c.password));
    ZVProgressHUD::dismiss();
    // Differs from an empty HUD, so the check below also fails if the block never runs.
    HUDState atBlock{Kind::info, "not called"};
    // Copies the HUD's state from inside the block, the only moment that can show which of the two
    // comes first.
    request.ZfansForbitWithFuid("10001", 1, [&](const auto&) { atBlock = hudState(); }, nullptr);
    finish();
    EXPECT_EQ(atBlock, HUDState{}) << "the block runs before the HUD";
    EXPECT_EQ(hudState(), c.hud);
    bool banned = false;
    // Reads the ban from the account itself, so a reply that claims success without effect would
    // be noticed.
    server.withState([&](zv::sim::ServerState& state) { banned = state.accounts.byUid("10001")->offTalk; });
    EXPECT_EQ(banned, c.banned);
  }
  // The rider is banned by now. The ban doesn't keep the rider from signing in or from loading the
  // banned list below, only from commenting.
  ASSERT_TRUE(signIn());
  EXPECT_EQ(older("Circle/pinglun", {{"p_id", "2"}, {"content", "hello"}})["code"], "02");

  // The banned list shows the rider; the ban is lifted (type 0) by the admin.
  std::shared_ptr<ZVForbitTotleModel> banned;
  request.ZFansForbitListPage("1", [&](const auto& m) { banned = m; }, nullptr);
  finish();
  ASSERT_TRUE(banned);
  // quiet_rider is banned from the start; the admin's row above added sample_rider.
  EXPECT_EQ(banned->data.size(), 2u) << "quiet_rider and sample_rider";
  ASSERT_TRUE(signIn("sample_admin", "admin-rides-1"));
  request.ZfansForbitWithFuid("10001", 0, nullptr, nullptr);
  finish();
  ASSERT_TRUE(signIn());
  // The same comment with the same fields was refused with "02" before, so the ban was the only
  // obstacle.
  EXPECT_EQ(older("Circle/pinglun", {{"p_id", "2"}, {"content", "hello"}})["code"], "01");
}

TEST_F(CommunityRequests, ABanReplyOfAnotherCodeCallsTheBlockThenShowsTheText) {
  ASSERT_TRUE(signIn("sample_admin", "admin-rides-1"));
  // The code travels as the text "03" and reaches the model as the number 3.
  server.scriptNextReply("Circle/off_talk", ScriptedReply::withCode("03", "Member or type missing"));
  std::vector<std::string> order;
  request.ZfansForbitWithFuid("10001", 1, [&](const auto& model) {
    // Puts the code and the HUD's state at that moment into one text, so a single comparison
    // checks both. The vector's length also shows that the block ran only once.
    order.push_back("block " + std::to_string(model->code) + (hudState() == HUDState{} ? " before HUD" : " after HUD"));
  }, nullptr);
  finish();
  EXPECT_EQ(order, std::vector<std::string>{"block 3 before HUD"});
  EXPECT_EQ(hudState(), (HUDState{Kind::error, "Member or type missing"}));
}

TEST_F(CommunityRequests, LanguagePartitionsOnlyForCodeOne) {
  ASSERT_TRUE(signIn());
  std::shared_ptr<ZVLanguageModel> got;
  request.ZfansChooseLanguageListSuccessBlock([&](const auto& m) { got = m; }, nullptr);
  finish();
  ASSERT_TRUE(got);
  // Has to stop the test on a wrong count, because the next lines index into the list.
  ASSERT_EQ(got->data.size(), 5u);
  EXPECT_EQ(got->data[1]->code, "zh");
  EXPECT_EQ(got->data[1]->language, "中文");
  EXPECT_FALSE(got->data[1]->isSelected);

  // Without the reset the first list would still be there, and the check that nothing was handed
  // over would fail.
  got.reset();
  server.scriptNextReply("Circle/partition", server.replyForCode("Circle/partition", "02"));
  bool errored = false;
  request.ZfansChooseLanguageListSuccessBlock([&](const auto& m) { got = m; }, [&](const NSError&) { errored = true; });
  finish();
  EXPECT_FALSE(got);
  // Another code than 1 isn't a failure to the caller: neither block runs, and nothing shows on
  // screen.
  EXPECT_FALSE(errored);
  EXPECT_EQ(hudState(), HUDState{});
  EXPECT_TRUE(visibleAlertMessages().empty());
}

// Transport failures: the search tells only its caller; the others show the
// network alert first; the read mark and the feed never reach the caller.
TEST_F(CommunityRequests, TransportFailures) {
  ASSERT_TRUE(signIn());
  // The flags are, in order, whether the network alert shows and whether the failure block runs.
  // Opening a post behaves like the search, with no alert but a call. The partitions and the feed
  // do the opposite, and the read mark does neither.
  expectOnDroppedConnection({
      {"Circle/Zsearch", [](ZVHttpRequest& r, auto f) { r.ZFansSearchWithSearchText("a", nullptr, f); }, false, true},
      {"Circle/view_one", [](ZVHttpRequest& r, auto f) { r.MessageRequestDetailVCWithPID("1", nullptr, f); }, false, true},
      {"News/remindpage",
       [](ZVHttpRequest& r, auto f) { r.requestUnreadMessageDataWithReadType(1, 0, "1", nullptr, f); }, true, true},
      {"Circle/off_talk", [](ZVHttpRequest& r, auto f) { r.ZfansForbitWithFuid("1", 1, nullptr, f); }, true, true},
      {"Circle/partition", [](ZVHttpRequest& r, auto f) { r.ZfansChooseLanguageListSuccessBlock(nullptr, f); }, true, false},
      {"Circle/Newslstpage", [](ZVHttpRequest& r, auto f) { r.ZFansDataRequestWithType(2, "1", nullptr, f); }, true, false},
      {"News/type_view_news", [](ZVHttpRequest& r, auto f) { r.MessageMarkReadWithDataType(0, "1", nullptr, f); }, false,
       false},
  });
}

// A post goes up; another member comments and praises it; the post reads
// back with both, its author finds them among their messages, reads them and
// deletes the comment.
TEST_F(CommunityRequests, PostCommentPraiseAndReadBack) {
  ASSERT_TRUE(signIn());
  const json published = older("Circle/publish", {{"content", "Sunset loop by the river"}, {"img", ""}, {"language", "en"}});
  ASSERT_EQ(published["code"], "01");
  // Kept as a text of its own, since the later steps use it under other sign-ins to find this post
  // again.
  const std::string pid = published["data"]["p_id"];

  ASSERT_TRUE(signIn("sample_moderator", "moderate-it-1"));
  // The writer is the session's user, not a "uid" or "c_uid" field.
  const json commented = older("Circle/pinglun", {{"p_id", pid}, {"content", "Lovely light!"}, {"c_uid", "10004"},
                                                  {"uid", "10004"}, {"r_uid", ""}, {"type", "1"}});
  ASSERT_EQ(commented["code"], "01");
  // The fields named 10004, the admin, but the comment is stored under the moderator who is signed
  // in.
  EXPECT_EQ(commented["data"][0]["reply_lst"][0]["c_username"], "sample_moderator");
  EXPECT_EQ(older("Circle/dianzan", {{"p_id", pid}})["code"], "01");
  // The refused second praise doesn't count: the post read back below still shows "1".
  EXPECT_EQ(older("Circle/dianzan", {{"p_id", pid}})["code"], "03") << "once only";

  json post;
  request.MessageRequestDetailVCWithPID(pid, [&](const json& p, const auto&) { post = p; }, nullptr);
  finish();
  ASSERT_TRUE(post.is_object());
  EXPECT_EQ(post["content"], "Sunset loop by the river");
  // The post's counts are texts, unlike the numbers in the unread model further down.
  EXPECT_EQ(post["comment"], "1");
  EXPECT_EQ(post["praise"], "1");
  EXPECT_EQ(post["praise_lst"][0]["username"], "sample_moderator");
  EXPECT_EQ(post["reply_lst"][0]["content"], "Lovely light!");

  // The author's messages: the new comment on top of the seeded one.
  ASSERT_TRUE(signIn());
  std::shared_ptr<ZVMessageUnreadModel> unread;
  request.loadUnreadWithSuccess([&](const auto& m) { unread = m; }, nullptr);
  finish();
  ASSERT_TRUE(unread && unread->data);
  EXPECT_EQ(unread->data->pinglun_count, 2);
  // The moderator's praise and two that were there before.
  EXPECT_EQ(unread->data->dianzan_count, 3);

  std::shared_ptr<ZVZfansMessageModel> comments;
  // The second argument picks the list: 0 for comments, 1 for praises.
  request.requestUnreadMessageDataWithReadType(1, 0, "1", [&](const auto& m) { comments = m; }, nullptr);
  finish();
  ASSERT_TRUE(comments);
  EXPECT_EQ(comments->sum, "2");
  // Refers into the model, so comments must not be replaced while newest is in use.
  const json& newest = comments->data["pinglundata"][0];
  EXPECT_EQ(newest["content"], "Lovely light!");
  EXPECT_EQ(newest["z_username"], "sample_moderator");
  // Z_content is the text of the post, content that of the comment.
  EXPECT_EQ(newest["Z_content"], "Sunset loop by the river");

  // Reading up to the oldest reads them all.
  int64_t code = 0;
  // The newest comes first, so index 1 of the two is the older one. Its id alone takes the comment
  // count from 2 to 0, while the praises stay at 3.
  request.MessageMarkReadWithDataType(0, comments->data["pinglundata"][1]["id"], [&](const auto& m) { code = m->code; },
                                      nullptr);
  finish();
  EXPECT_EQ(code, 1);
  request.loadUnreadWithSuccess([&](const auto& m) { unread = m; }, nullptr);
  finish();
  EXPECT_EQ(unread->data->pinglun_count, 0);
  EXPECT_EQ(unread->data->dianzan_count, 3);

  // The author deletes the comment from the post.
  request.ZfansCommentDeleteWithCommentCid(post["reply_lst"][0]["cid"].get<std::string>(),
                                           [&](const auto& m) { code = m->code; }, nullptr);
  finish();
  EXPECT_EQ(code, 1);
  // Loads the post again, because post is a copy from before the deletion and still holds the old
  // count.
  request.MessageRequestDetailVCWithPID(pid, [&](const json& p, const auto&) { post = p; }, nullptr);
  finish();
  EXPECT_EQ(post["comment"], "0");

  // The post is found and in the author's own feed.
  std::shared_ptr<ZVSearchModel> found;
  // Written in lower case, while the post begins with "Sunset": the search ignores case.
  request.ZFansSearchWithSearchText("sunset", [&](const auto& m) { found = m; }, nullptr);
  finish();
  ASSERT_TRUE(found);
  // The same id has three names: p_id in the reply to publishing, pid in the search and id in the
  // feed.
  EXPECT_EQ(found->data["publish"][0]["pid"], pid);
  json feed;
  request.ZFansDataRequestWithType(3, "1", [&](const json& reply, const auto&) { feed = reply; }, nullptr);
  finish();
  EXPECT_EQ(feed["data"][0]["id"], pid);
  EXPECT_EQ(feed["data"].size(), 4u) << "the new post and the rider's three seeded ones";
}

// Clearing a list empties only that list; a message of another member's
// list can't be deleted.
TEST_F(CommunityRequests, ClearingMessagesByDataType) {
  ASSERT_TRUE(signIn());
  int64_t code = 0;
  // Type 1 without an id clears the whole list of praises.
  request.clearUnreadMessageByDataType(1, std::nullopt, [&](const auto& m) { code = m->code; }, nullptr);
  finish();
  EXPECT_EQ(code, 1);
  std::shared_ptr<ZVZfansMessageModel> praises, comments;
  request.requestUnreadMessageDataWithReadType(1, 1, "1", [&](const auto& m) { praises = m; }, nullptr);
  request.requestUnreadMessageDataWithReadType(1, 0, "1", [&](const auto& m) { comments = m; }, nullptr);
  // One finish() serves both loads above, so neither result may be used before it.
  finish();
  ASSERT_TRUE(praises && comments);
  EXPECT_EQ(praises->sum, "0");
  EXPECT_EQ(comments->sum, "1");

  ASSERT_TRUE(signIn("sample_moderator", "moderate-it-1"));
  // The id belongs to a message of the rider, but the moderator is signed in now.
  request.clearUnreadMessageByDataType(0, comments->data["pinglundata"][0]["id"].get<std::string>(),
                                       [&](const auto& m) { code = m->code; }, nullptr);
  finish();
  // The refusal comes through the success block. The code was 1 after the clearing above, so 2
  // shows that this reply was handed over.
  EXPECT_EQ(code, 2);
}

}  // namespace
