// The upload and moderation manager and the feedback requests against the
// stand-in server: moderation by right, the post with its photos, the report
// with its photos.
#include <gtest/gtest.h>

#include "api/DataRequestManger.h"
#include "api/ZVBugFeedRequest.h"
#include "api/ZVHttpManager.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/network/NSURLError.h"
#include "platform/uikit/UIImage.h"
#include "tests/api/ApiTestSupport.h"
#include "ui/ZVProgressHUD.h"

using nlohmann::json;
using zv::sim::ScriptedReply;
using zv::test::hudState;
using zv::test::HUDState;
using zv::test::photo;
using zv::test::waitFor;

namespace {

using Kind = ProgressHUDOverlay::Kind;

// Cuts text at the separator and keeps empty pieces, so "a@b" gives two pieces and "a@" gives "a"
// and "". A trailing separator in a photo list therefore raises the count and fails the tests that
// compare it with the number of photos.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  // An empty text has to give no pieces. Without this return the loop would push one empty piece,
  // and a post without photos would seem to carry one.
  if (text.empty()) return out;
  size_t start = 0;
  while (true) {
    const auto at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// Fixture for the manager's tests. gtest builds a new fixture for each test and initialises the
// manager member with it, while calls within one test share that manager and whatever it keeps
// between them.
class Community : public zv::test::ServerTest {
 protected:
  // Waits until the shared HTTP manager has no operation left and answers false if that does not
  // happen in time. It suits single requests, above all those whose reply runs no block, where
  // waiting for the block would end in a timeout. A post with photos takes an upload and then a
  // second request, so those tests wait for the block instead.
  bool idle() {
    return waitFor([] { return ZVHttpManager::manager()->operationQueue()->operationCount() == 0; });
  }
  std::shared_ptr<DataRequestManger> manager = DataRequestManger::init();
};

// Feeds raw reply bodies to the status check and records the three texts its success block gets.
// The last part drops the connection and expects the failure block once, with no success block
// given.
TEST_F(Community, StatusRepliesBecomeThreeTexts) {
  struct Case {
    std::string body;
    std::vector<std::string> texts;  // empty: the block does not run
  };
  // For code "01" the texts are jinghua, zhiding and off_talk in that order. In the first row the
  // number 1 becomes "1" and the absent off_talk becomes "0"; in the second, "x" and the array
  // also fall back to "0". Code "04" is itself handed over as the first text, with the other two
  // empty.
  const std::vector<Case> cases = {
      {R"({"code":"01","data":{"jinghua":"2","zhiding":1}})", {"2", "1", "0"}},
      {R"({"code":"01","data":{"jinghua":"x","zhiding":[1],"off_talk":"1"}})", {"0", "0", "1"}},
      {R"({"code":"04"})", {"04", "", ""}},
      {R"({"code":"02"})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    server.scriptNextReply("Circle/n_status", ScriptedReply::rawBody(c.body, "application/json"));
    // The HUD is put up first so that the check below proves it was taken down, also for code
    // "02", where no block runs.
    ZVProgressHUD::show();
    // Stays empty unless the block runs. A block called with three empty texts would leave three
    // elements, so the two outcomes cannot be confused.
    std::vector<std::string> got;
    manager->checkTheDynamicStatusWithDictionary(
        {{"p_id", "1"}}, [&](const std::string& e, const std::string& s, const std::string& f) { got = {e, s, f}; },
        nullptr);
    ASSERT_TRUE(idle());
    EXPECT_EQ(got, c.texts);
    EXPECT_EQ(hudState(), HUDState{}) << "the HUD goes first";
  }
  server.scriptNextReply("Circle/n_status", ScriptedReply::dropConnection());
  int failures = 0;
  manager->checkTheDynamicStatusWithDictionary({{"p_id", "1"}}, nullptr, [&] { ++failures; });
  ASSERT_TRUE(idle());
  EXPECT_EQ(failures, 1);
}

// Runs the same requests under different accounts and compares the HUD, the notification and the
// block with what that account may do. Post 99 stands for a post that is gone: the moderator gets
// an info text and the block runs, with no notification.
TEST_F(Community, EssenceAndStickFollowTheModeratorsRight) {
  int essenceNotes = 0;
  // The default centre outlives the test and this lambda writes to a local variable, so the
  // observer is removed once the essence cases are done.
  NSNotificationCenter::defaultCenter()->addObserver(this, "essence", [&](const NSNotification&) { ++essenceNotes; });
  struct Case {
    const char* user;
    const char* password;
    const char* postId;
    const char* type;
    HUDState hud;
    int notes;
    int blocks;
  };
  auto text = [](const char* key) { return NSLocalizedString(key); };
  // Types "1" and "2" set and take back the essence mark, each with its own success and failure
  // text. A success posts one "essence" notification and leaves the block alone; a refusal does
  // neither.
  const std::vector<Case> cases = {
      {"sample_rider", "ride-along-1", "1", "1", {Kind::error, text("z_fans_essence_fail")}, 0, 0},
      {"sample_rider", "ride-along-1", "1", "2", {Kind::error, text("z_fans_noessence_fail")}, 0, 0},
      {"sample_moderator", "moderate-it-1", "1", "1", {Kind::success, text("z_fans_essence_success")}, 1, 0},
      {"sample_moderator", "moderate-it-1", "1", "2", {Kind::success, text("z_fans_noessence_success")}, 1, 0},
      {"sample_moderator", "moderate-it-1", "99", "1", {Kind::info, text("z_fans_dynamic_delete")}, 0, 1},
      {"sample_moderator", "moderate-it-1", "1", "3", {}, 0, 0},  // another type: the reply is ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " type " + c.type + " post " + c.postId);
    ASSERT_TRUE(signIn(c.user, c.password));
    // Clears the HUD left by the case before or by signing in. The last case expects an empty HUD
    // and would otherwise see the info text of the case ahead of it.
    ZVProgressHUD::dismiss();
    // This counter is shared by all cases through the observer, so it starts again at zero for
    // each; the block counter is new in every round.
    essenceNotes = 0;
    int blocks = 0;
    // The "uid" field names the administrator: the session decides.
    manager->installEssenceWithDictionary({{"p_id", c.postId}, {"uid", "10004"}}, c.type, [&] { ++blocks; });
    ASSERT_TRUE(idle());
    // Checked for type "3" as well: the request does go out with that type, and it is the reply
    // that has no effect.
    EXPECT_EQ(server.lastRequest("Circle/jinghua")->field("type"), c.type);
    EXPECT_EQ(hudState(), c.hud);
    EXPECT_EQ(essenceNotes, c.notes);
    EXPECT_EQ(blocks, c.blocks);
  }
  NSNotificationCenter::defaultCenter()->removeObserver(this);

  // Stick: only groups 1 and 2.
  for (const auto& [user, password, hud] :
       std::vector<std::tuple<const char*, const char*, HUDState>>{
           {"sample_moderator", "moderate-it-1", {Kind::error, text("l_zfans_stick_fail")}},
           {"sample_admin", "admin-rides-1", {Kind::success, text("l_zfans_stick_success")}}}) {
    // The moderator who could set the essence mark is refused here, while the administrator
    // succeeds. The two expected texts differ, so a HUD left over from the first round could not
    // satisfy the second.
    ASSERT_TRUE(signIn(user, password));
    int blocks = 0;
    manager->stickWithDictionary({{"p_id", "1"}}, [&] { ++blocks; });
    ASSERT_TRUE(idle());
    EXPECT_EQ(hudState(), hud) << user;
    EXPECT_EQ(blocks, 0);
  }
  // Both requests get a reply with status 500 and no block to call. They end in the same text,
  // l_zfans_stick_fail, also for the essence request.
  for (auto call : {std::function<void()>([&] { manager->stickWithDictionary({{"p_id", "1"}}, nullptr); }),
                    std::function<void()>([&] { manager->installEssenceWithDictionary({{"p_id", "1"}}, "1", nullptr); })}) {
    ZVProgressHUD::dismiss();
    // Both actions are scripted in every round because the loop body does not know which of them
    // the call will use.
    server.scriptNextReply("Circle/top", ScriptedReply::rawBody("", "text/plain", 500));
    server.scriptNextReply("Circle/jinghua", ScriptedReply::rawBody("", "text/plain", 500));
    call();
    ASSERT_TRUE(idle());
    EXPECT_EQ(hudState(), (HUDState{Kind::error, text("l_zfans_stick_fail")}));
  }
}

// Posts with none, one and four photos through one manager, then reads both requests as the server
// got them: the upload with its file parts, and the post whose "img" text is built from the
// upload's reply.
TEST_F(Community, APostGoesWithItsPhotos) {
  ASSERT_TRUE(signIn());
  for (const size_t count : {0u, 1u, 4u}) {
    SCOPED_TRACE(std::to_string(count) + " photos");
    std::vector<std::shared_ptr<UIImage>> photos;
    // Widths count up from 10 while the height stays 20, so with four photos the widths are 10,
    // 11, 12 and 13. That lets the checks below tell the photos apart, notice a changed order and
    // notice width and height being swapped.
    for (size_t i = 0; i < count; ++i) photos.push_back(photo({static_cast<double>(10 + i), 20}));
    json reply;
    int calls = 0;
    manager->uploadData(photos, "Ride report " + std::to_string(count),
                        [&](const json& r, const std::optional<NSError>& error) {
                          ++calls;
                          reply = r;
                          EXPECT_FALSE(error);
                        });
    // The block runs after the second request has been answered, so once it has been called both
    // requests can be read from the server.
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    EXPECT_EQ(reply["code"], "01");
    // With no photos the upload is still sent, just without file parts; the post then follows as
    // usual.
    EXPECT_EQ(server.lastRequest("Circle/upload_new")->fileParts().size(), count);

    const auto post = server.lastRequest("Circle/publish");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->field("content"), "Ride report " + std::to_string(count));
    // A missing field becomes "?", which splits into one piece. With no photos that differs from
    // the expected zero, so an absent "img" is not taken for an empty one.
    const auto pieces = split(post->field("img").value_or("?"), '@');
    ASSERT_EQ(pieces.size(), count);
    for (size_t i = 0; i < count; ++i) {
      // An entry has four parts: the image's address, the thumbnail's, the height and the width.
      // Height comes before width, the reverse of the order in which the photo's size is given.
      const auto parts = split(pieces[i], '|');
      ASSERT_EQ(parts.size(), 4u) << pieces[i];
      // Searching backwards from position 0 can match at the very start alone, so this asks
      // whether the address begins with the server's upload folder.
      EXPECT_EQ(parts[0].rfind(server.baseAddress() + "uploads/", 0), 0u);
      EXPECT_EQ(parts[2], "20") << "height";
      EXPECT_EQ(parts[3], std::to_string(10 + i)) << "width";
    }
    // The manager is the same in all three rounds, so its list must be replaced by each post. If
    // it were added to, the last round would find five entries rather than four.
    EXPECT_EQ(manager->uploadImgUrlArray.size(), count);
  }
}

// Lets the upload fail in four ways, with two photos each time, and expects the same end: one call
// of the block with a null reply and an error, the failure text in the HUD, and no post sent.
TEST_F(Community, APostWhosePhotosDidNotGoUpIsNotSent) {
  ASSERT_TRUE(signIn());
  // A complete entry, so that in the middle two cases the sole reason to stop is the second
  // photo's entry, once absent and once null.
  const json entry = {{"img", "a"}, {"thumb_img", "b"}, {"height", "1"}, {"width", "2"}};
  struct Case {
    const char* name;
    ScriptedReply reply;
  };
  const Case cases[] = {
      {"refused", ScriptedReply::withCode("02", "Not a picture")},
      {"an entry missing", ScriptedReply::withCode("01", "", {{"Filedata0", entry}})},
      {"an entry null", ScriptedReply::withCode("01", "", {{"Filedata0", entry}, {"Filedata1", nullptr}})},
      {"no reply", ScriptedReply::dropConnection()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the requests of earlier cases. The check that nothing was published looks at the
    // last such request, and one kept from before would spoil it.
    server.clearReceivedRequests();
    server.scriptNextReply("Circle/upload_new", c.reply);
    ZVProgressHUD::dismiss();
    std::optional<NSError> error;
    int calls = 0;
    manager->uploadData({photo({4, 4}), photo({5, 5})}, "text", [&](const json& r, const std::optional<NSError>& e) {
      ++calls;
      error = e;
      EXPECT_TRUE(r.is_null());
    });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    // An error is handed over even when the server did answer, as in the first three cases, so
    // callers can rely on it without reading reply codes.
    EXPECT_TRUE(error);
    EXPECT_FALSE(server.lastRequest("Circle/publish"));
    EXPECT_EQ(hudState(), (HUDState{Kind::error, NSLocalizedString("z_fans_send_fail")}));
  }
  // The post itself fails to go: told, and the error handed on.
  server.scriptNextReply("Circle/publish", ScriptedReply::dropConnection());
  ZVProgressHUD::dismiss();
  std::optional<NSError> error;
  // Without photos the upload step passes and the dropped connection hits the post itself. The
  // wait is for the error, so a block called without one would end in a timeout.
  manager->uploadData({}, "text", [&](const json&, const std::optional<NSError>& e) { error = e; });
  ASSERT_TRUE(waitFor([&] { return error.has_value(); }));
  EXPECT_EQ(hudState(), (HUDState{Kind::error, NSLocalizedString("z_fans_send_fail")}));
}

// Needs no server, as the function is static and works on its argument alone. Fields are joined by
// "|" and entries by "@". Heights and widths come as numbers in some places and as text in others,
// and both must read the same: 640 and "640" give 640.
TEST(ImageListText, JoinsEntriesWithoutATrailingSeparator) {
  const json entries = json::array({{{"img", "a.jpg"}, {"thumb_img", "a_t.jpg"}, {"height", "480"}, {"width", 640}},
                                    {{"img", "b.jpg"}, {"thumb_img", "b_t.jpg"}, {"height", 1}, {"width", "2"}},
                                    {{"img", "c.jpg"}, {"thumb_img", "c_t.jpg"}, {"height", "3"}, {"width", "4"}}});
  EXPECT_EQ(DataRequestManger::imageListText(entries), "a.jpg|a_t.jpg|480|640@b.jpg|b_t.jpg|1|2@c.jpg|c_t.jpg|3|4");
  EXPECT_EQ(DataRequestManger::imageListText(json::array()), "");
}

// Covers two methods that hand over either the reply or an error: a page that arrives, and a
// deletion whose connection is dropped.
TEST_F(Community, PagesAndMessageDeletionHandReplyOrError) {
  ASSERT_TRUE(signIn());
  json page;
  std::optional<NSError> error;
  manager->requestUserInforWithNSDictionary({{"uid", "10003"}, {"page", "1"}},
                                            [&](const json& r, const std::optional<NSError>& e) { page = r, error = e; });
  ASSERT_TRUE(idle());
  EXPECT_FALSE(error);
  // This also proves that the block ran, since the error is empty from the start and its check
  // alone would pass without any call.
  EXPECT_EQ(page["data"]["user"]["username"], "sample_moderator");

  server.scriptNextReply("News/type_del_news", ScriptedReply::dropConnection());
  // A json value is null by default, so it starts as a text here; finding null afterwards then
  // shows that the block was called with a null reply.
  json gone = "untouched";
  manager->clearMessageWithDictionary({{"id", "5"}}, [&](const json& r, const std::optional<NSError>& e) {
    gone = r;
    error = e;
  });
  ASSERT_TRUE(idle());
  EXPECT_TRUE(gone.is_null());
  EXPECT_TRUE(error);
}

// Fixture for the feedback tests. Several reports in one test go through the same request object,
// which is what shows whether photos of one report leak into the next.
class Feedback : public zv::test::ServerTest {
 protected:
  // Sends a report and waits for its block.
  std::pair<json, std::optional<NSError>> report(const std::vector<std::shared_ptr<UIImage>>& photos,
                                                 const std::string& text) {
    // If the wait runs out, the pair stays a null reply without an error and the test goes on with
    // a recorded failure. gtest's fatal checks cannot be used here because the method returns a
    // value.
    std::pair<json, std::optional<NSError>> out;
    bool done = false;
    // The 2 is the report's type and reaches the server as the text "2" in the "type" field.
    request->feedBackBugsAction(photos, text, 2, [&](const json& r, const std::optional<NSError>& e) {
      out = {r, e};
      done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done; }));
    return out;
  }
  std::shared_ptr<ZVBugFeedRequest> request = ZVBugFeedRequest::init();
};

// Sends three reports with two, one and no photos, and reads the upload and the report that
// follows from the server each time.
TEST_F(Feedback, AReportCarriesItsOwnPhotosOnly) {
  ASSERT_TRUE(signIn());
  auto [reply, error] = report({photo({8, 6}), photo({3, 9})}, "It beeps");
  EXPECT_FALSE(error);
  EXPECT_EQ(reply["code"], "01");
  const auto upload = server.lastRequest("Bug/upload");
  ASSERT_TRUE(upload);
  const auto files = upload->fileParts();
  ASSERT_EQ(files.size(), 2u);
  for (size_t i = 0; i < files.size(); ++i) {
    // The parts are numbered from zero, in step with the keys "Filedata0" and "Filedata1" used in
    // upload replies.
    EXPECT_EQ(files[i]->name, "Filedata" + std::to_string(i));
    EXPECT_EQ(files[i]->fileName, "image.png");
    EXPECT_EQ(files[i]->mimeType, "FILES");
    // The file name says PNG and the type is the bare word "FILES", yet the content is JPEG, whose
    // data begins with the byte 0xFF.
    EXPECT_EQ(files[i]->data[0], 0xFF) << "JPEG";
  }
  auto sent = server.lastRequest("Bug/add");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("content"), "It beeps");
  EXPECT_EQ(sent->field("type"), "2");
  EXPECT_EQ(split(sent->field("img").value_or(""), '@').size(), 2u);
  EXPECT_FALSE(sent->field("device").value_or("").empty());

  // The next report with the same object: its own photo only.
  report({photo({5, 5})}, "Again");
  // Photos kept from the first report would make this three instead of one.
  EXPECT_EQ(split(server.lastRequest("Bug/add")->field("img").value_or(""), '@').size(), 1u);

  // Without photos: no file part, an empty list.
  report({}, "No pictures");
  EXPECT_TRUE(server.lastRequest("Bug/upload")->fileParts().empty());
  // The field is optional, so comparing it with an empty text also demands that it was sent; an
  // absent field would fail.
  EXPECT_EQ(server.lastRequest("Bug/add")->field("img"), "");
}

// Separates two kinds of upload failure. When the server answers with a refusal, the report still
// goes out with an empty photo list and the HUD tells the rider; when no answer comes, the report
// is not sent and the block gets an error.
TEST_F(Feedback, ARefusedUploadIsToldAndAFailedOneStopsTheReport) {
  ASSERT_TRUE(signIn());
  server.scriptNextReply("Bug/upload", ScriptedReply::withCode("02", "Not a picture"));
  auto [reply, error] = report({photo({4, 4})}, "Refused photos");
  EXPECT_EQ(reply["code"], "01") << "the report went without them";
  EXPECT_EQ(server.lastRequest("Bug/add")->field("img"), "");
  EXPECT_EQ(hudState(), (HUDState{Kind::error, NSLocalizedString("s_feedback_photo_fail")}));

  // The first report did reach the server, so its request is forgotten before checking that the
  // second one was not sent.
  server.clearReceivedRequests();
  server.scriptNextReply("Bug/upload", ScriptedReply::dropConnection());
  auto [none, failed] = report({photo({4, 4})}, "Lost photos");
  EXPECT_TRUE(none.is_null());
  EXPECT_TRUE(failed);
  EXPECT_FALSE(server.lastRequest("Bug/add"));
}

TEST_F(Feedback, CategoriesComeAsTheReply) {
  json reply;
  std::optional<NSError> error;
  request->requestBugTypeFinishedBlock([&](const json& r, const std::optional<NSError>& e) { reply = r, error = e; });
  // Waits for the reply to become an object rather than for any call of the block, so an error
  // with a null reply would show up as a timeout. No sign-in comes before this request.
  ASSERT_TRUE(waitFor([&] { return reply.is_object(); }));
  EXPECT_FALSE(error);
  EXPECT_EQ(reply["data"].size(), 4u);
}

}  // namespace
