// The stand-in server's endpoints that work on its state: sessions, codes it
// texts itself, rights, uploads filed under the session's user, and a reply
// text in the fixtures for every code an endpoint answers.
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "sim/server/ApiServer.h"
#include "tests/sim/server/EndpointTestSupport.h"

using nlohmann::json;
using zv::sim::ApiServer;
using zv::sim::ServerState;

namespace {

using zv::test::fixtureBytes;
using zv::test::waitFor;

class Endpoints : public zv::test::EndpointTest {};

// Every code the app's checks know has a text in the endpoint's fixture.
TEST_F(Endpoints, FixturesHaveATextForEveryReplyCode) {
  // A code has its meaning within its action: 01 is the good answer of News/unread, but an empty
  // email in Member/register. That is why the texts are looked up by action and code together.
  const std::map<std::string, std::vector<const char*>> codes = {
      {"Member/login", {"01", "02", "03", "04"}},
      {"Member/register", {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}},
      {"Wechat/login", {"01", "02", "03"}},
      {"QQ/login", {"01", "02", "03"}},
      {"Facebook/login", {"01", "02", "03"}},
      {"VarnetLogin/login", {"01", "02", "03"}},
      {"TelLogin/login", {"00", "01", "02", "03"}},
      {"Findpwd/send", {"01", "02", "03", "04", "05"}},
      {"Findpwd/jiaoyan", {"01", "02", "03", "04"}},
      {"Findpwd/findpwdCode", {"01", "02", "03", "04", "05", "06"}},
      {"Delauth/delauth", {"01", "03", "07", "08", "09"}},
      {"Index/auth", {"01", "02", "03", "04", "05", "06"}},
      {"Index/newrank", {"01", "02", "03", "05"}},
      {"Week/arealst", {"01", "02", "03", "05"}},
      {"BlackBox/add_csv", {"01", "02", "03", "04", "05"}},
      {"Avatar/avatar", {"01", "02", "03", "04", "05"}},
      {"Index/newprofile", {"01", "02", "03", "04", "05", "06", "07", "08"}},
      {"Circle/jinghua", {"01", "02", "05"}},
      {"Circle/n_status", {"01", "04"}},
      {"Upgradeaddpoint/index", {"01"}},
      {"Circle/view_one", {"01", "02", "04"}},
      {"Circle/partition", {"01", "02"}},
      {"Circle/off_talk", {"01", "02", "03"}},
      {"Circle/pinglun", {"01", "02", "03", "04"}},
      {"Circle/dianzan", {"01", "03", "04"}},
      {"Circle/del_publish", {"01", "02", "03", "04"}},
      {"News/type_del_news", {"01", "02"}},
      {"Letter/send_letter", {"01", "02", "03", "04"}},
      {"Zpointstore/index", {"01", "02"}},
      {"Zpointstore/lst_address", {"01", "02"}},
      {"Zpointstore/order", {"01", "02", "03", "04", "05", "06"}},
      {"Zpointstore/lucky_index", {"01", "04"}},
      {"Zpointstore/lucky_draw", {"01", "02", "03", "04", "05"}},
      {"Position/position", {"01", "02", "03"}},
      {"Generalize/index", {"01", "02"}},
      {"PushNumber/index", {"01", "02", "03"}},
  };
  for (const auto& [action, list] : codes) {
    for (const char* c : list) {
      EXPECT_FALSE(server.replyForCode(action, c).desc.empty()) << action << " " << c;
    }
  }
  // Goes the other way round, from the server's own list: an endpoint that the table above leaves
  // out still needs its texts.
  for (const auto& action : server.endpointActions()) {
    EXPECT_TRUE(server.fixtureFile(action).contains("_codes")) << action;
  }
}

TEST_F(Endpoints, ARequestActsForItsSessionAndASecondLoginEndsTheFirst) {
  EXPECT_EQ(code("News/unread"), "1003") << "no session";
  logIn("sample_rider", "ride-along-1");
  const json unread = send("News/unread");
  EXPECT_EQ(unread["code"], "01");
  // Comes from the seeded state; this case has sent no letter.
  EXPECT_EQ(unread["data"]["letter_count"], "1");

  // The same rider on another device: the first device is told.
  logIn("sample_rider", "ride-along-1", true);
  EXPECT_EQ(code("News/unread", nullptr, true), "01");
  // The first device still sends its old cookie. Its session was replaced by the second login,
  // which is told apart from having none: 1004, not 1003.
  EXPECT_EQ(code("News/unread"), "1004");

  EXPECT_EQ(code("Logout/logout", nullptr, true), "01");
  // A session ended by its own logout counts as no session, so this is 1003 again.
  EXPECT_EQ(code("News/unread", nullptr, true), "1003");
}

// The session belongs to 10001, while the requests name 10004 in their uid fields. What the server
// files must carry the first.
TEST_F(Endpoints, AUidFieldNeverChangesWhoARequestActsFor) {
  logIn("sample_rider", "ride-along-1");
  const auto photo = fixtureBytes(server, "avatar_sample.png");
  const json upload = send("Circle/upload_new", {{"uid", "10004"}, {"mac", "m"}}, false, {photo, photo});
  ASSERT_EQ(upload["code"], "01");
  // Sizes travel as strings, and both are those of the sample picture.
  EXPECT_EQ(upload["data"]["Filedata1"]["width"], "96");
  EXPECT_EQ(upload["data"]["Filedata1"]["height"], "96");

  ASSERT_EQ(code("BlackBox/add_csv", {{"uid", "10004"}}), "03") << "fields missing";
  server.withState([](ServerState& state) {
    const auto reports = state.reports.all();
    // The one report holds the two uploaded pictures, so the refused add_csv call has filed
    // nothing. The assertion also guards the index below; it leaves just this lambda.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].uid, "10001");
    EXPECT_EQ(reports[0].fileSizes.size(), 2u);
  });

  // A letter, an address and a comment go from the session's user.
  ASSERT_EQ(code("Letter/send_letter", {{"receive_uid", "10003"}, {"content", "hi"}, {"uid", "10004"},
                                        {"send_uid", "10004"}}), "01");
  ASSERT_EQ(code("Zpointstore/add_address", {{"province", "P"}, {"city", "C"}, {"address", "A"}, {"name", "N"},
                                             {"tel", "13800000001"}, {"uid", "10004"}}), "01");
  ASSERT_EQ(code("Circle/pinglun", {{"p_id", "3"}, {"content", "hi"}, {"c_uid", "10004"}, {"uid", "10004"}}), "01");
  server.withState([](ServerState& state) {
    // The letter just sent is the last of the conversation, which is looked up by its two users.
    EXPECT_EQ(state.letters.visible(state.letters.conversationOf("10001", "10003"), "10001").back().send_uid, "10001");
    EXPECT_EQ(state.addresses.of("10001").size(), 1u);
    EXPECT_EQ(state.comments.liveOf("3").back().c_uid, "10001");
  });

  // The uploaded picture is served back.
  const std::string img = upload["data"]["Filedata0"]["img"];
  bool done = false;
  std::vector<uint8_t> body;
  // The bytes are copied before done is set, so the wait cannot end with the body still empty.
  manager->GET(img, nullptr, [&](const auto&, const AFResponseObject& o) { body = *o.data(), done = true; },
               [&](const auto&, const NSError&) { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  // Equal byte for byte: the picture is kept as it was sent and not encoded again.
  EXPECT_EQ(body, photo);
}

TEST_F(Endpoints, ModerationNeedsTheRight) {
  struct Case {
    const char* user;
    const char* password;
    const char* essence;  // code of "Circle/jinghua"
    const char* stick;    // code of "Circle/top"
    const char* ban;      // code of "Circle/off_talk"
  };
  // The rights grow from row to row: none, then essence marks, then sticking and bans as well. The
  // order matters, since the marks and the lifted ban of the last rows are used further down.
  const Case cases[] = {{"sample_rider", "ride-along-1", "02", "02", "02"},
                        {"sample_moderator", "moderate-it-1", "01", "02", "02"},
                        {"sample_admin", "admin-rides-1", "01", "01", "01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    // Each login replaces the session of the row before, as they share one device.
    logIn(c.user, c.password);
    // The uid field names an administrator; the session decides.
    EXPECT_EQ(code("Circle/jinghua", {{"p_id", "1"}, {"type", "1"}, {"uid", "10004"}}), c.essence);
    EXPECT_EQ(code("Circle/top", {{"p_id", "1"}, {"type", "1"}, {"uid", "10004"}}), c.stick);
    // Type 0 lifts a ban and type 1 sets one. The administrator's row is thus what lets
    // quiet_rider comment later on.
    EXPECT_EQ(code("Circle/off_talk", {{"f_uid", "10005"}, {"type", "0"}, {"uid", "10004"}}), c.ban);
  }
  // Still the administrator's session, whose off_talk call has just been accepted, so the refusal
  // comes from whom it is aimed at.
  EXPECT_EQ(code("Circle/off_talk", {{"f_uid", "10003"}, {"type", "1"}}), "02") << "moderators are never banned";
  // A comment goes only by its writer, the post's author or a moderator.
  logIn("sample_rider", "ride-along-1");
  const json noted = send("Circle/pinglun", {{"p_id", "2"}, {"content", "Noted"}});
  ASSERT_EQ(noted.value("code", ""), "01");
  // The new comment is the last in the post's reply list; its cid is needed by the two deletions
  // below.
  const std::string cid = noted["data"][0]["reply_lst"].back()["cid"];
  logIn("quiet_rider", "quiet-rider-1");
  EXPECT_EQ(code("Circle/pinglun", {{"p_id", "2"}, {"content", "Me too"}}), "01") << "the ban was lifted";
  // This rider wrote neither the comment nor, as the refusal shows, the post.
  EXPECT_EQ(code("Circle/del_pl", {{"cid", cid}}), "03");
  logIn("sample_moderator", "moderate-it-1");
  EXPECT_EQ(code("Circle/del_pl", {{"cid", cid}}), "01");
  // Post 1 now has both marks: the status offers taking them away.
  const json status = send("Circle/n_status", {{"p_id", "1"}});
  // For jinghua and zhiding the value is the type to send next, not the present state: a mark that
  // is set reads 0. Both were set on post 1 in the loop above.
  EXPECT_EQ(status["data"], (json{{"jinghua", "0"}, {"zhiding", "0"}, {"off_talk", "0"}}));
  EXPECT_EQ(send("Circle/n_status", {{"p_id", "3"}})["data"],
            (json{{"jinghua", "0"}, {"zhiding", "1"}, {"off_talk", "0"}}))
      << "an essence post, not stuck, by an author whose ban was lifted";
  EXPECT_EQ(code("Circle/n_status", {{"p_id", "99"}}), "04");
  // An unknown post has a different code in each of these two actions, 04 there and 05 here.
  EXPECT_EQ(code("Circle/jinghua", {{"p_id", "99"}, {"type", "2"}}), "05");
}

TEST_F(Endpoints, PhoneCodesAreMadeAndTextedByTheServer) {
  const std::string tel = "13900000042";
  // One action does two jobs. With send_code it sends a text, where 01 means sent and 02 too soon;
  // with code it logs in, where 01 means wrong and 02 means in.
  const json asked = send("TelLogin/login", {{"tel", tel}, {"send_code", "123456"}});
  EXPECT_EQ(asked["code"], "01");
  const auto sent = server.lastTextCode(tel);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->size(), 6u);
  // The whole reply is searched as text, so the code would be found under whatever key it stood.
  EXPECT_EQ(asked.dump().find(*sent), std::string::npos) << "the code never travels in a reply";
  EXPECT_EQ(code("TelLogin/login", {{"tel", tel}, {"send_code", "1"}}), "02") << "once a minute";
  EXPECT_EQ(code("TelLogin/login", {{"tel", "12ab"}, {"send_code", "1"}}), "00");

  // Picks a code that is sure to differ from the real one, even if that happens to be 000000.
  const std::string wrong = *sent == "000000" ? "000001" : "000000";
  EXPECT_EQ(code("TelLogin/login", {{"tel", tel}, {"code", wrong}}), "01");
  EXPECT_EQ(code("TelLogin/login", {{"tel", tel}, {"code", "123456"}}), *sent == "123456" ? "02" : "01")
      << "the code the client sent is not the code";
  // Fewer than five wrong tries came before this, so the right code still counts.
  const json login = send("TelLogin/login", {{"tel", tel}, {"code", *sent}});
  ASSERT_EQ(login["code"], "02");
  EXPECT_FALSE(login["data"]["uid"].get<std::string>().empty());
  EXPECT_EQ(code("News/unread"), "01") << "the phone login opened a session";
  EXPECT_EQ(code("TelLogin/login", {{"tel", tel}, {"code", *sent}}), "03") << "used once";

  // A code runs out after ten minutes, and after five wrong tries.
  Clock::advance(zv::sim::TextCodeTable::kInterval + 1);
  ASSERT_EQ(code("TelLogin/login", {{"tel", tel}, {"send_code", "1"}}), "01");
  Clock::advance(zv::sim::TextCodeTable::kLifetime + 1);
  // The server still knows the old code and it is the right one, so its age alone brings the 03.
  EXPECT_EQ(code("TelLogin/login", {{"tel", tel}, {"code", *server.lastTextCode(tel)}}), "03");
  // Needs no step of its own: the ten minutes just passed also cover the minute between two codes.
  ASSERT_EQ(code("TelLogin/login", {{"tel", tel}, {"send_code", "1"}}), "01");
  const std::string fresh = *server.lastTextCode(tel);
  const std::string other = fresh == "000000" ? "000001" : "000000";
  // The answers are dropped, as only the number of wrong tries matters. After them even the right
  // code gets 03, the same as one that is used or too old.
  for (int i = 0; i < zv::sim::TextCodeTable::kTries; ++i) code("TelLogin/login", {{"tel", tel}, {"code", other}});
  EXPECT_EQ(code("TelLogin/login", {{"tel", tel}, {"code", fresh}}), "03");
}

TEST_F(Endpoints, RegistrationAndRecoveryCheckWhatTheyGet) {
  // Valid as it stands. Each case below spoils one field of a copy, so its code can come from that
  // field alone.
  const json base = {{"username", "new_rider_1"}, {"email", "new1@example.com"}, {"password", "secret-1"},
                     {"password2", "secret-1"}};
  struct Case {
    const char* field;
    const char* value;
    const char* code;
  };
  const Case cases[] = {{"email", "", "01"},          {"password", "short", "02"},
                        {"password2", "other-1", "03"}, {"username", "bad name!", "04"},
                        {"username", "abc", "05"},      {"username", "sample_rider", "06"},
                        {"email", "rider@example.com", "07"}, {"email", "not-an-address", "08"}};
  for (const auto& c : cases) {
    json fields = base;
    fields[c.field] = c.value;
    // The repeated password has to follow, or "short" would differ from it and the two faults
    // could not be told apart.
    if (std::string(c.field) == "password") fields["password2"] = c.value;
    EXPECT_EQ(code("Member/register", fields), c.code) << c.field << "=" << c.value;
  }
  const json made = send("Member/register", base);
  // The refused attempts above have not taken the name or the email, so the same values register
  // now. Success is 09 here.
  ASSERT_EQ(made["code"], "09");
  EXPECT_EQ(made["username"], "new_rider_1");
  // A wrong password gives 03 and an unknown name 02.
  EXPECT_EQ(code("Member/login", {{"username", "new_rider_1"}, {"password", "secret-2"}}), "03");
  EXPECT_EQ(code("Member/login", {{"username", "nobody_here"}, {"password", "secret-1"}}), "02");

  // Recovery: the code goes to the account's phone; the reply says where,
  // masked, since anyone may ask for a name's code.
  EXPECT_EQ(code("Findpwd/send", {{"username", "13899999999"}}), "04");
  const json asked = send("Findpwd/send", {{"username", "sample_rider"}});
  ASSERT_EQ(asked["code"], "01");
  // The phone keeps its first three and last four digits: 13800000001 becomes 138****0001. The
  // email keeps the first letter and its domain.
  EXPECT_EQ(asked["data"]["tel"], "138****0001");
  EXPECT_EQ(asked["data"]["email"], "r***@example.com");
  const std::string sent = *server.lastTextCode("13800000001");
  // Checking a code does not use it up: the same one resets the password below.
  EXPECT_EQ(code("Findpwd/jiaoyan", {{"username", "sample_rider"}, {"code", sent}}), "01");
  const json reset = {{"username", "sample_rider"}, {"password", "new-pass-1"}, {"repassword", "new-pass-1"},
                      {"code", sent}};
  json mismatch = reset;
  mismatch["repassword"] = "other";
  // Two passwords that differ do not use the code up either, so the next call can succeed with it.
  EXPECT_EQ(code("Findpwd/findpwdCode", mismatch), "05");
  ASSERT_EQ(code("Findpwd/findpwdCode", reset), "01");
  // The old password must stop working, not just the new one start.
  EXPECT_EQ(code("Member/login", {{"username", "sample_rider"}, {"password", "ride-along-1"}}), "03");
  logIn("sample_rider", "new-pass-1");
}

TEST_F(Endpoints, CertificationIsReleasedWithACodeToTheOwner) {
  logIn("sample_rider", "ride-along-1");
  const json certify = {{"wnumber", "ZV3C0000000009"}, {"tel", "13800000001"}, {"email", "rider@example.com"},
                        {"language", "en"}};
  const json certified = send("Index/auth", certify);
  // For this action 02 is success; sending the same wnumber again gives 04.
  ASSERT_EQ(certified["code"], "02");
  EXPECT_EQ(certified["data"]["integral"], "20") << "a certification earns points";
  EXPECT_EQ(code("Index/auth", certify), "04");
  const json list = send("Index/authcount");
  // One certification was there from the start, ZV1A0000000007, and the new one is listed behind
  // it.
  EXPECT_EQ(list["count"], "2");
  EXPECT_EQ(list["data"], json::array({{{"wnumber", "ZV1A0000000007"}}, {{"wnumber", "ZV3C0000000009"}}}));

  const json asked = send("Delauth/delauth", {{"wnumber", "ZV3C0000000009"}, {"action", "send"}});
  ASSERT_EQ(asked["code"], "07");
  EXPECT_EQ(asked["tel"], "138****0001");
  EXPECT_EQ(asked["email"], "r***@example.com");
  const std::string sent = *server.lastTextCode("13800000001");
  // The right code with a digit added: comparing just the first six characters would let it
  // through.
  EXPECT_EQ(code("Delauth/delauth",
                 {{"wnumber", "ZV3C0000000009"}, {"code", sent + "9"}, {"action", "del"}, {"language", "en"}}),
            "09");
  // The wrong try before has not spent the code. 07 answers both steps, the sending and the
  // release.
  EXPECT_EQ(
      code("Delauth/delauth", {{"wnumber", "ZV3C0000000009"}, {"code", sent}, {"action", "del"}, {"language", "en"}}),
      "07");
  // Down from 2 to 1: the seeded certification is left.
  EXPECT_EQ(send("Index/authcount")["count"], "1");

  logIn("sample_moderator", "moderate-it-1");
  // The right to moderate posts gives no hold on a rider's certification, so this is refused at
  // the first step.
  EXPECT_EQ(code("Delauth/delauth", {{"wnumber", "ZV1A0000000007"}, {"action", "send"}}), "08") << "not theirs";
}

}  // namespace
