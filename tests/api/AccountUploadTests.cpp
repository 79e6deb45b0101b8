// Image uploads by type, the problem report with its file, and replies that
// are not what they should be, through every layer.
#include <gtest/gtest.h>

#include "account/ZVLoginModel.h"
#include "api/DataRequestManger.h"
#include "api/ZVHttpManager.h"
#include "api/ZVHttpRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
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

// Fixture for uploads and reports made by a signed-in user. The sign-in is itself a request, so a
// test that counts requests without clearing them first starts at 1.
class Uploads : public zv::test::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no upload is tried
    // without a session.
    ASSERT_TRUE(signIn());
  }
  void finish() { ASSERT_TRUE(waitIdle(request.adaptor())); }
  ZVHttpRequest request;
};

TEST_F(Uploads, EachTypeGoesToItsAddressAndCompletes) {
  struct Type {
    ZVUploadImageType type;
    const char* action;
    size_t photos;
  };
  // The number of photos differs from row to row, so that a batch sent with a photo dropped or
  // added cannot pass unnoticed.
  const Type types[] = {{ZVUploadImageTypeAvatar, "Avatar/avatar", 1},
                        {ZVUploadImageTypeCircle, "Circle/upload_new", 2},
                        {ZVUploadImageTypeFeedback, "Bug/upload", 3}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.action);
    int completions = 0;
    std::vector<std::string> errors;
    // The vector holds the same photo object t.photos times, which is enough because only the
    // number of parts is checked.
    request.uploadImages(std::vector<std::shared_ptr<UIImage>>(t.photos, photo({6, 4})), t.type, {{"note", "x"}},
                         [&] { ++completions; }, [&](const std::string& e) { errors.push_back(e); });
    finish();
    // Completion is told once for the batch, not once per photo: three feedback photos still give
    // 1.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(errors.empty());
    const auto sent = server.lastRequest(t.action);
    ASSERT_TRUE(sent);
    // All photos must travel as parts of one request, since only the last request is looked at
    // here.
    EXPECT_EQ(sent->fileParts().size(), t.photos);
    EXPECT_EQ(sent->field("note"), "x");
  }
  EXPECT_EQ(ZVHttpRequest::urlFromUploadImageType(3), std::nullopt);

  // Refusals: the avatar shows its text; a photo of a post or report tells its error block.
  struct Refusal {
    ZVUploadImageType type;
    const char* action;
    const char* code;
    HUDState hud;
    bool error;
  };
  // For the avatar, codes 03 and 01 show a text, while 06 shows nothing; none of them reaches the
  // error block. The other two types show nothing and report through that block instead.
  const Refusal refusals[] = {
      {ZVUploadImageTypeAvatar, "Avatar/avatar", "03", {Kind::error, NSLocalizedString("l_user_headerImgView_fail")}, false},
      {ZVUploadImageTypeAvatar, "Avatar/avatar", "01", {Kind::error, NSLocalizedString("l_user_headerImgView_fail")}, false},
      {ZVUploadImageTypeAvatar, "Avatar/avatar", "06", {}, false},
      {ZVUploadImageTypeCircle, "Circle/upload_new", "02", {}, true},
      {ZVUploadImageTypeFeedback, "Bug/upload", "03", {}, true},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(std::string(r.action) + " " + r.code);
    // An avatar refusal leaves its error text on display. It is taken down first, or the next row
    // would be judged by the text of the one before.
    ZVProgressHUD::dismiss();
    // The scripted reply has to be in place before the upload starts, because it answers the next
    // request for that action.
    server.scriptNextReply(r.action, server.replyForCode(r.action, r.code));
    int completions = 0;
    std::vector<std::string> errors;
    request.uploadImage(photo({6, 4}), r.type, nullptr, [&] { ++completions; },
                        [&](const std::string& e) { errors.push_back(e); });
    finish();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(hudState(), r.hud);
    EXPECT_EQ(errors.size(), r.error ? 1u : 0u);
    if (r.error) {
      // The error block receives the server's own description, passed on unchanged.
      EXPECT_EQ(errors[0], server.replyForCode(r.action, r.code).desc);
    }
  }

  // Another type has no address: its error block hears of it.
  std::vector<std::string> errors;
  // No request goes out for this type, so the test waits for the error block rather than for the
  // queue to run empty.
  request.uploadImage(photo({6, 4}), static_cast<ZVUploadImageType>(7), nullptr, nullptr,
                      [&](const std::string& e) { errors.push_back(e); });
  ASSERT_TRUE(waitFor([&] { return errors.size() == 1; }));
}

TEST_F(Uploads, TheProblemReportSendsElevenFieldsAndItsFile) {
  const NSData file = {'t', ',', '1', '\n'};
  using T = ZVHttpRequest::Text;
  // uid, username, wnumber, problem, nationality, phcity, cos, eimi, mac, file name
  const std::vector<T> full = {"99",     "sample_rider", "ZV2A0000000001", "It stops", "CN",
                               "Beijing", "iOS",         "iPhone",         "mac-1",    "box.csv"};
  // Spreads the ten texts over the call. The file data sits between the ninth and the tenth, so
  // a[9], the file name, comes after it.
  auto send = [&](const std::vector<T>& a, std::optional<NSData> data, ZVHttpRequest::JSONSuccess success) {
    request.blackBoxWithUid(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], data, a[9], success, nullptr);
  };
  // Runs eleven times: rounds 0 to 9 each blank one text, and round 10, equal to full.size(),
  // keeps all the texts and drops the file data instead.
  for (size_t missing = 0; missing <= full.size(); ++missing) {
    auto arguments = full;
    std::optional<NSData> data = file;
    if (missing < full.size()) arguments[missing] = std::nullopt;
    else data = std::nullopt;
    send(arguments, data, nullptr);
  }
  Clock::flush();
  EXPECT_EQ(server.requestCount(), 1u) << "only the sign-in";
  EXPECT_EQ(hudState(), HUDState{});

  json reply;
  send(full, file, [&](const json& r) { reply = r; });
  EXPECT_EQ(hudState().kind, Kind::spinner);
  // Waits on the success block itself, so the checks that follow can rely on the reply having been
  // handed over.
  ASSERT_TRUE(waitFor([&] { return reply.is_object(); }));
  EXPECT_EQ(reply["code"], "01");
  EXPECT_EQ(hudState(), HUDState{});
  const auto sent = server.lastRequest("BlackBox/add_csv");
  ASSERT_TRUE(sent);
  // Nine texts go as plain fields. The other two arguments, the data and the file name, appear
  // only in the file part checked below.
  EXPECT_EQ(sent->fields(), (std::map<std::string, std::string>{{"uid", "99"},
                                                                {"username", "sample_rider"},
                                                                {"wnumber", "ZV2A0000000001"},
                                                                {"problem", "It stops"},
                                                                {"nationality", "CN"},
                                                                {"phcity", "Beijing"},
                                                                {"cos", "iOS"},
                                                                {"eimi", "iPhone"},
                                                                {"mac", "mac-1"}}));
  const auto files = sent->fileParts();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]->name, "Filedata");
  EXPECT_EQ(files[0]->fileName, "box.csv");
  // The server gets this literal word as the content type, whatever the file's extension is.
  EXPECT_EQ(files[0]->mimeType, "FILES");
  EXPECT_EQ(files[0]->data, file);
  // The uid field says 99, yet the server files the report under the user of the session. An
  // assertion that fails in here leaves only the lambda, not the test.
  server.withState([](zv::sim::ServerState& state) {
    const auto reports = state.reports.all();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().uid, "10001") << "filed for the session, not for uid 99";
  });

  // A reply sent as HTML is read as JSON too.
  server.scriptNextReply("BlackBox/add_csv", ScriptedReply::rawBody(R"({"code":"01","desc":"ok"})", "text/html"));
  // Reset to null, or the object left from the first report would end the wait below at once.
  reply = nullptr;
  send(full, file, [&](const json& r) { reply = r; });
  ASSERT_TRUE(waitFor([&] { return reply.is_object(); }));
}

// A reply that is no dictionary is no answer of the API: the report's
// failure block hears of it once, as every other request's does.
TEST_F(Uploads, AProblemReportReplyThatIsNoDictionaryFailsOnce) {
  const struct {
    const char* name;
    // Every body is sent as JSON with its content type set accordingly, so it is the content alone
    // that must cause the failure. The array and the quoted text are even valid JSON, just not an
    // object.
    std::string body;
  } bads[] = {{"an empty body", ""}, {"an array", "[1,2,3]"}, {"a bare text", "\"ok\""}, {"not JSON", "ok"}};
  for (const auto& bad : bads) {
    SCOPED_TRACE(bad.name);
    server.scriptNextReply("BlackBox/add_csv", ScriptedReply::rawBody(bad.body, "application/json"));
    int successes = 0;
    std::vector<NSError> failures;
    request.blackBoxWithUid("99", "sample_rider", "ZV2A0000000001", "It stops", "CN", "Beijing", "iOS", "iPhone",
                            "mac-1", NSData{1, 2}, "box.csv", [&](const json&) { ++successes; },
                            [&](const NSError& e) { failures.push_back(e); });
    // The spinner is up as soon as the report is sent, so its disappearance marks the end of the
    // exchange. The blocks are counted after the flush that follows.
    ASSERT_TRUE(waitFor([&] { return hudState().kind != Kind::spinner; }));
    Clock::flush();
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures.size(), 1u);
  }
}

// Replies that are not what they should be, to each layer: no crash, no
// block twice, no spinner left turning.
TEST_F(Uploads, BadRepliesToEveryLayer) {
  struct Bad {
    const char* name;
    // A function rather than a finished reply, so that each layer gets a new one; the same row is
    // used once for every layer.
    std::function<ScriptedReply()> reply;
    double advance;  // seconds of clock to let pass (a reply that never comes)
  };
  // The rows fail at different depths: some bodies do not parse, "wrong types" parses but holds
  // unusable values, and the last has a readable body under status 500. Only "slow" needs the
  // clock moved.
  const std::vector<Bad> bads = {
      {"not JSON", [] { return ScriptedReply::rawBody("<html>busy</html>"); }, 0},
      {"an array", [] { return ScriptedReply::rawBody("[1,2,3]", "application/json"); }, 0},
      {"wrong types", [] { return ScriptedReply::rawBody(R"({"code":{"a":1},"desc":5,"data":"x","uid":[1]})", "application/json"); }, 0},
      {"empty", [] { return ScriptedReply::rawBody("", "application/json"); }, 0},
      {"huge", [] { return ScriptedReply::rawBody("<html>" + std::string(3 * 1024 * 1024, 'x') + "</html>"); }, 0},
      {"cut short", [] { return ScriptedReply::dropConnection(); }, 0},
      {"slow", [] { return ScriptedReply::hold(); }, 61},
      {"HTTP 500", [] { return ScriptedReply::rawBody(R"({"code":"04"})", "application/json", 500); }, 0},
  };
  // How to tell that a layer is done with its reply.
  enum class Until { adaptorIdle, olderLayerIdle, spinnerGone };
  // One way into the API. A row hands the same called function to both its success and its failure
  // block, so the test counts answers of either kind together.
  struct Layer {
    const char* name;
    const char* action;
    std::function<void(ZVHttpRequest&, std::function<void()> called)> call;
    // Rows that leave this out wait for the adaptor of their own request object. The problem
    // report and the older layer name another sign that they are done.
    Until until = Until::adaptorIdle;
  };
  // Captured by value in the last row, which ignores the request object it is given and goes
  // through this manager.
  auto manager = DataRequestManger::init();
  const std::vector<Layer> layers = {
      {"password login", "Member/login",
       [](ZVHttpRequest& r, auto called) {
         r.loginWithUsername("sample_rider", "ride-along-1", [called](const auto&) { called(); },
                             [called](const NSError&) { called(); });
       }},
      {"phone login", "TelLogin/login",
       [](ZVHttpRequest& r, auto called) {
         // The arguments need not belong to a real account, since the scripted reply answers the
         // request in any case.
         r.phoneLoginWithTelphone("139", "1", [called](const NSData&) { called(); }, [called](const NSError&) { called(); });
       }},
      {"rank list", "Index/newrank",
       [](ZVHttpRequest& r, auto called) {
         r.rankWithWnumber("w", "en", 1, "", "", true, false, [called](const NSData&) { called(); },
                           [called](const NSError&) { called(); });
       }},
      {"certification count", "Index/authcount",
       [](ZVHttpRequest& r, auto called) {
         r.attestationCountSuccess([called](const json&) { called(); }, [called](const NSError&) { called(); });
       }},
      {"grade", "Points/my_level",
       [](ZVHttpRequest& r, auto called) {
         r.getUserGradeInfoWithSuccess([called](const json&) { called(); }, [called](const NSError&) { called(); });
       }},
      {"problem report", "BlackBox/add_csv",
       [](ZVHttpRequest& r, auto called) {
         r.blackBoxWithUid("1", "u", "w", "p", "n", "c", "iOS", "iPhone", "m", NSData{1}, "f.csv",
                           [called](const json&) { called(); }, [called](const NSError&) { called(); });
       },
       Until::spinnerGone},
      {"photo upload", "Circle/upload_new",
       [](ZVHttpRequest& r, auto called) {
         r.uploadImage(photo({6, 4}), ZVUploadImageTypeCircle, nullptr, [called] { called(); },
                       [called](const std::string&) { called(); });
       }},
      {"older layer", "Circle/n_status",
       [manager](ZVHttpRequest&, auto called) {
         manager->checkTheDynamicStatusWithDictionary({{"p_id", "1"}}, [called](auto&, auto&, auto&) { called(); },
                                                      [called] { called(); });
       },
       Until::olderLayerIdle},
  };
  // Eight layers times eight replies make 64 rounds, each with its own trace text to tell which
  // pair failed.
  for (const auto& layer : layers) {
    for (const auto& bad : bads) {
      SCOPED_TRACE(std::string(layer.name) + ": " + bad.name);
      ZVProgressHUD::dismiss();
      // Makes the wait for a request count above 0 refer to this round and not to an earlier one.
      server.clearReceivedRequests();
      server.scriptNextReply(layer.action, bad.reply());
      // Hides the fixture's member on purpose of scope: each round has its own adaptor and queue,
      // so nothing left from another round can keep it busy.
      ZVHttpRequest request;
      int calls = 0;
      // The counter is captured by reference and dies with the round, so the round has to outlast
      // the call; hence the waits below.
      layer.call(request, [&] { ++calls; });
      // The request must have reached the server before the clock moves. Otherwise the held
      // reply's 61 seconds could pass before the request was even under way.
      ASSERT_TRUE(waitFor([&] { return server.requestCount() > 0; }));
      if (bad.advance > 0) Clock::advance(bad.advance);
      ASSERT_TRUE(waitFor([&] {
        switch (layer.until) {
          case Until::adaptorIdle: return request.adaptor()->manager()->operationQueue()->operationCount() == 0;
          // This queue belongs to the shared manager, not to the local request, whose own queue
          // says nothing about the older layer.
          case Until::olderLayerIdle: return ZVHttpManager::manager()->operationQueue()->operationCount() == 0;
          case Until::spinnerGone: return hudState().kind != Kind::spinner;
        }
        return true;
      }));
      Clock::flush();
      // None or one is accepted, because the rows only promise that no block runs twice, not that
      // each bad reply is reported.
      EXPECT_LE(calls, 1);
      EXPECT_NE(hudState().kind, Kind::spinner);
    }
  }
}

}  // namespace
