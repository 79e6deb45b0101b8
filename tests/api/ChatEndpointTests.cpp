// Private letters end to end against the stand-in server: fields, codes,
// deletes that never take more than asked, refused letters, and a
// conversation sent, listed and deleted.
#include <gtest/gtest.h>

#include "api/ZVHttpRequest.h"
#include "community/ZVMessageContactModel.h"
#include "community/ZVMessageDataModel.h"
#include "platform/foundation/NSBundle.h"
#include "platform/network/NSURLError.h"
#include "tests/api/ApiTestSupport.h"
#include "ui/ZVProgressHUD.h"

using zv::sim::ScriptedReply;
using zv::test::hudState;
using zv::test::HUDState;
using zv::test::visibleAlertMessages;
using Kind = ProgressHUDOverlay::Kind;
using Fields = std::map<std::string, std::string>;

namespace {

class Letters : public zv::test::RequestTest {
 protected:
  // Stays null unless the success block runs. The block writes to a local by reference, so
  // finish() has to come before the return.
  std::shared_ptr<ZVMessageContactModel> contacts() {
    std::shared_ptr<ZVMessageContactModel> got;
    request.loadContactsWithPage(1, [&](const auto& m) { got = m; }, nullptr);
    finish();
    return got;
  }
  // Keeps the server's row order, so comparing the names also checks which conversation comes
  // first. A null list gives no names, just as a list without rows does.
  std::vector<std::string> contactNames() {
    std::vector<std::string> names;
    if (auto list = contacts()) {
      for (const auto& row : list->data) names.push_back(row.value("username", ""));
    }
    return names;
  }
};

// The lists carry "language"; sending, deleting and read marks don't.
TEST_F(Letters, EachRequestSendsItsFields) {
  ASSERT_TRUE(signIn());
  struct Case {
    const char* action;
    std::function<void(ZVHttpRequest&)> call;
    Fields fields;
  };
  // Numbers arrive as text, page 2 as "2". The empty content of the third row still goes out as an
  // empty field, whereas a missing text holds the request back.
  const std::vector<Case> cases = {
      {"Letter/pagecontact_lst", [](ZVHttpRequest& r) { r.loadContactsWithPage(2, nullptr, nullptr); },
       {{"page", "2"}, {"language", "en-GB"}}},
      {"Letter/pagelst", [](ZVHttpRequest& r) { r.loadMsgWithReceiveUid("10003", 1, nullptr, nullptr); },
       {{"receive_uid", "10003"}, {"page", "1"}, {"language", "en-GB"}}},
      {"Letter/send_letter", [](ZVHttpRequest& r) { r.sendMsgWithReceiveUid("10003", "", nullptr, nullptr); },
       {{"receive_uid", "10003"}, {"content", ""}}},
      {"Letter/view_letter", [](ZVHttpRequest& r) { r.markReadMsgWithReceiveUid("10003", "1", nullptr, nullptr); },
       {{"receive_uid", "10003"}, {"letter_id", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    c.call(request);
    finish();
    // Compares the whole map, so a field too many, such as a language on a sent letter, fails just
    // like a missing one.
    EXPECT_EQ(lastFields(c.action), c.fields);
  }
}

// Deleting one conversation never deletes them all: an id always goes, as
// type 2, and a type 2 without an id sends nothing.
TEST_F(Letters, DeletesSendOnlyWhatNamesTheirConversations) {
  ASSERT_TRUE(signIn());
  struct Case {
    uint64_t type;
    ZVHttpRequest::Text id;
    std::optional<Fields> sent;  // nullopt: nothing
  };
  // In the second row type 1 comes with the id "c7" and goes out as type 2: the id decides, not
  // the type asked for. Types 1 and 3 without an id are sent as they are, with no empty id field
  // beside them.
  const std::vector<Case> cases = {
      {2, "c7", Fields{{"type", "2"}, {"id", "c7"}}},
      {1, "c7", Fields{{"type", "2"}, {"id", "c7"}}},
      {2, std::nullopt, std::nullopt},
      {2, "", std::nullopt},
      {1, std::nullopt, Fields{{"type", "1"}}},
      {3, std::nullopt, Fields{{"type", "3"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.id.value_or("(nil)"));
    // Drops what the sign-in and earlier rows sent, so a count of 0 below speaks for this row
    // alone.
    server.clearReceivedRequests();
    bool called = false;
    // Both blocks set the same flag, because a request held back must report neither success nor
    // failure.
    request.deleteMsgWithType(c.type, c.id, [&](const auto&) { called = true; }, [&](const NSError&) { called = true; });
    finish();
    if (c.sent) {
      EXPECT_EQ(lastFields("Letter/del_letter_lst"), *c.sent);
    } else {
      EXPECT_EQ(server.requestCount(), 0u);
      EXPECT_FALSE(called);
    }
  }
}

TEST_F(Letters, GuardsAndCodesOtherThanOneReachNobody) {
  ASSERT_TRUE(signIn());
  // Taken after the sign-in, whose own requests must not count.
  const size_t before = server.requestCount();
  int calls = 0;
  // Generic, so that one counter serves every success block here, whatever model it is handed.
  auto any = [&calls](const auto&) { ++calls; };
  auto failed = [&calls](const NSError&) { ++calls; };
  // Each of these five calls lacks one required value, while the others are present.
  request.loadMsgWithReceiveUid(std::nullopt, 1, any, failed);
  request.sendMsgWithReceiveUid("10003", std::nullopt, any, failed);
  request.sendMsgWithReceiveUid(std::nullopt, "hi", any, failed);
  request.markReadMsgWithReceiveUid("10003", std::nullopt, any, failed);
  request.markReadMsgWithReceiveUid(std::nullopt, "1", any, failed);
  finish();
  EXPECT_EQ(server.requestCount(), before);

  // The replies have to be scripted before the requests go out. Sending is left out, since a
  // refused letter does reach its caller.
  for (const char* action : {"Letter/pagecontact_lst", "Letter/pagelst", "Letter/view_letter", "Letter/del_letter_lst"}) {
    server.scriptNextReply(action, server.replyForCode(action, "02"));
  }
  request.loadContactsWithPage(1, any, failed);
  request.loadMsgWithReceiveUid("10003", 1, any, failed);
  request.markReadMsgWithReceiveUid("10003", "1", any, failed);
  request.deleteMsgWithType(1, std::nullopt, any, failed);
  finish();
  // Covers both halves: the guarded calls and the four replies with code 02. Such a reply isn't
  // treated as a failure either, so the failure block stays silent too.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(hudState(), HUDState{});
}

// A letter the server refuses is told to the rider and the chat, never
// taken for sent.
TEST_F(Letters, ARefusedLetterIsReported) {
  ASSERT_TRUE(signIn("quiet_rider", "quiet-rider-1"));  // may not talk
  bool sent = false;
  std::optional<NSError> error;
  request.sendMsgWithReceiveUid("10001", "hello", [&](const auto&) { sent = true; }, [&](const NSError& e) { error = e; });
  finish();
  EXPECT_FALSE(sent);
  ASSERT_TRUE(error);
  // The refusal arrives as a normal reply, yet the caller gets it as an NSError whose description
  // is the server's own text.
  EXPECT_EQ(error->code(), NSURLErrorBadServerResponse);
  EXPECT_EQ(error->localizedDescription(), "You may not write letters");
  EXPECT_EQ(hudState(), (HUDState{Kind::error, "You may not write letters"}));
  EXPECT_TRUE(visibleAlertMessages().empty());

  // Without a text of the server's, the app's own; without a failure block, the HUD alone.
  ZVProgressHUD::dismiss();
  // This reply has a code but no text. The HUD was dismissed first, so the message checked below
  // can't be left over from the first refusal.
  server.scriptNextReply("Letter/send_letter", ScriptedReply::withCode("09"));
  request.sendMsgWithReceiveUid("10001", "hello", [&](const auto&) { sent = true; }, nullptr);
  finish();
  EXPECT_FALSE(sent);
  EXPECT_EQ(hudState(), (HUDState{Kind::error, NSLocalizedString("z_fans_send_fail")}));
}

// The network alert only for callers with a failure block.
TEST_F(Letters, TransportFailuresAlertOnlyCallersThatWait) {
  ASSERT_TRUE(signIn());
  // The two flags tell whether the network alert shows and whether the failure block runs. The
  // first row passes no block and expects neither; the second passes f and expects both.
  expectOnDroppedConnection({
      {"Letter/pagecontact_lst", [](ZVHttpRequest& r, auto) { r.loadContactsWithPage(1, nullptr, nullptr); }, false, false},
      {"Letter/pagecontact_lst", [](ZVHttpRequest& r, auto f) { r.loadContactsWithPage(1, nullptr, f); }, true, true},
  });
}

// Send a letter, list the conversations on both sides, read them, delete one.
TEST_F(Letters, SendListReadAndDeleteOne) {
  ASSERT_TRUE(signIn());
  EXPECT_EQ(contactNames(), std::vector<std::string>{"sample_moderator"}) << "the seeded letter";
  int64_t code = 0;
  // The code starts at 0, so 1 shows that the success block ran with the server's reply.
  request.sendMsgWithReceiveUid("10004", "Ride on Sunday?", [&](const auto& m) { code = m->code; }, nullptr);
  finish();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(contactNames(), (std::vector<std::string>{"sample_admin", "sample_moderator"})) << "newest first";

  // From here the same request object acts for the admin, uid 10004, who sees the conversation
  // from the other side.
  ASSERT_TRUE(signIn("sample_admin", "admin-rides-1"));
  const auto list = contacts();
  ASSERT_TRUE(list && list->data.size() == 1u);
  EXPECT_EQ(list->data[0].value("content", ""), "Ride on Sunday?");
  EXPECT_EQ(list->data[0].value("type", 0), 1) << "unread";
  std::shared_ptr<ZVMessageDataModel> letters;
  // The uid names the other member: the admin passes 10001 and the rider later 10004 for the same
  // conversation.
  request.loadMsgWithReceiveUid("10001", 1, [&](const auto& m) { letters = m; }, nullptr);
  finish();
  ASSERT_TRUE(letters && letters->lst.size() == 1u);
  EXPECT_EQ(letters->lst[0].value("send_uid", ""), "10001");
  // The meaning of "type" depends on the list: 1 marks an unread row among the contacts, 2 a
  // received letter here.
  EXPECT_EQ(letters->lst[0].value("type", 0), 2) << "received";
  request.sendMsgWithReceiveUid("10001", "Yes, 9 am", nullptr, nullptr);
  finish();

  // The rider reads the conversation: its unread letter count falls.
  ASSERT_TRUE(signIn());
  request.loadMsgWithReceiveUid("10004", 1, [&](const auto& m) { letters = m; }, nullptr);
  finish();
  // Until the block runs, letters still holds the admin's list of one, so 2 shows that the rider's
  // own list came in.
  ASSERT_EQ(letters->lst.size(), 2u);
  EXPECT_EQ(letters->lst[1].value("content", ""), "Yes, 9 am") << "oldest first";
  std::shared_ptr<ZVMessageUnreadModel> unread;
  request.loadUnreadWithSuccess([&](const auto& m) { unread = m; }, nullptr);
  finish();
  // The seeded letter and the admin's answer. Loading the conversation just before didn't lower
  // the count; only the read mark below does.
  EXPECT_EQ(unread->data->letter_count, 2);
  request.markReadMsgWithReceiveUid("10004", letters->lst[1].value("id", ""), nullptr, nullptr);
  finish();
  request.loadUnreadWithSuccess([&](const auto& m) { unread = m; }, nullptr);
  finish();
  EXPECT_EQ(unread->data->letter_count, 1) << "the seeded letter stays unread";

  // Deleting one conversation keeps the other, and only for the rider.
  const auto before = contacts();
  ASSERT_EQ(before->data.size(), 2u);
  // The newest conversation comes first, so index 0 is the admin's. This is the conversation's id,
  // not a letter's as in the read mark.
  const std::string adminConversation = before->data[0].value("id", "");
  request.deleteMsgWithType(2, adminConversation, [&](const auto& m) { code = m->code; }, nullptr);
  finish();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(contactNames(), std::vector<std::string>{"sample_moderator"});
  ASSERT_TRUE(signIn("sample_admin", "admin-rides-1"));
  // The rider's deletion left the admin's side in place.
  EXPECT_EQ(contactNames(), std::vector<std::string>{"sample_rider"});

  // The delete-all action, explicitly.
  request.deleteMsgWithType(1, std::nullopt, [&](const auto& m) { code = m->code; }, nullptr);
  finish();
  EXPECT_TRUE(contactNames().empty());
}

}  // namespace
