// The adaptor against the stand-in server: the gate, the log line, the
// multipart upload, the download and replies that are not what they should be.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/ZVHttpAdaptor.h"
#include "api/ZVHttpRequest.h"
#include "api/ZVLoginState.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSThread.h"
#include "platform/network/NSURLError.h"
#include "platform/uikit/UIImage.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/harness/TestSupport.h"

using nlohmann::json;
using zv::sim::ScriptedReply;
using zv::test::fileContents;
using zv::test::photo;
using zv::test::visibleAlertMessages;
using zv::test::waitFor;

namespace {

// What the reply blocks of one request saw.
struct Calls {
  int successes = 0;
  int failures = 0;
  // Sticky: one block run off the main thread sets it, and a later call on the main thread does
  // not clear it.
  bool offMain = false;
  NSData data;
  std::shared_ptr<ZVBaseModel> model;
  json reply;
  std::optional<NSError> error;

  int total() const { return successes + failures; }
  // The block writes through `this`, so the Calls object has to stay alive and in place until the
  // exchange is over.
  ZVHttpAdaptor::Success success() {
    return [this](const NSData& d, const std::shared_ptr<ZVBaseModel>& m, const json& r) {
      ++successes;
      offMain |= !NSThread::isMainThread();
      data = d;
      model = m;
      reply = r;
    };
  }
  ZVHttpAdaptor::Failure failure() {
    return [this](const NSError& e) {
      ++failures;
      offMain |= !NSThread::isMainThread();
      error = e;
    };
  }
};

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class Adaptor : public zv::test::ServerTest {
 protected:
  // Posts through the gate (or without it) and waits until the exchange is over.
  Calls post(const std::string& action, const json& fields = nullptr, bool gated = true) {
    Calls calls;
    if (gated) adaptor->ZVPOST(url(action), fields, calls.success(), calls.failure());
    else adaptor->ZVPOSTWithoutLogin(url(action), fields, calls.success(), calls.failure());
    // The blocks point into the local `calls`, so the wait has to come before the return. It ends
    // when the adaptor's operation count is 0, which also covers replies that the gate keeps from
    // both blocks; a wait for a block would run into its time limit there.
    EXPECT_TRUE(waitIdle(adaptor));
    return calls;
  }

  std::shared_ptr<ZVHttpAdaptor> adaptor = ZVHttpAdaptor::init();
};

TEST_F(Adaptor, GateLetsCodesZeroToTenThroughOnTheMainQueue) {
  for (int code = 0; code <= 10; ++code) {
    char text[3];
    std::snprintf(text, sizeof text, "%02d", code);
    server.scriptNextReply("Member/login", ScriptedReply::withCode(text, "desc " + std::to_string(code)));
    const Calls calls = post("Member/login");
    ASSERT_EQ(calls.successes, 1) << code;
    EXPECT_EQ(calls.failures, 0);
    EXPECT_FALSE(calls.offMain);
    ASSERT_TRUE(calls.model);
    // The model holds a number, not the text: "07" has to give 7, and "08" and "09" have to be
    // read as decimal in spite of the leading zero.
    EXPECT_EQ(calls.model->code, code);
    EXPECT_EQ(calls.model->desc, "desc " + std::to_string(code));
    EXPECT_EQ(json::parse(stringFromData(calls.data))["code"], text) << "the raw bytes come along";
    EXPECT_EQ(calls.reply["code"], text) << "and the parsed reply";
  }
  EXPECT_TRUE(visibleAlertMessages().empty());
}

// The flag g_loginAlertShown carries over from one request to the next, so the order counts: 1001
// and 1002 come first and must leave it false, 1004 then shows the alert and sets it, and 1003
// finds it set.
TEST_F(Adaptor, LoginStateCodesCallNoBlockAndAlertOncePerRun) {
  for (const char* code : {"1001", "1002"}) {
    server.scriptNextReply("Member/login", ScriptedReply::withCode(code));
    EXPECT_EQ(post("Member/login").total(), 0) << code;
  }
  EXPECT_TRUE(visibleAlertMessages().empty());
  EXPECT_FALSE(g_loginAlertShown);

  server.scriptNextReply("Member/login", ScriptedReply::withCode("1004"));
  EXPECT_EQ(post("Member/login").total(), 0);
  EXPECT_EQ(visibleAlertMessages(), std::vector<std::string>{NSLocalizedString("s_haslogin")});
  EXPECT_TRUE(g_loginAlertShown);

  server.scriptNextReply("Member/login", ScriptedReply::withCode("1003"));
  EXPECT_EQ(post("Member/login").total(), 0);
  // The alert of 1004 has not been closed, so a count of one means that 1003 added none.
  EXPECT_EQ(visibleAlertMessages().size(), 1u) << "one login-state alert per run";

  // Without the gate every reply reaches the block.
  server.scriptNextReply("Member/login", ScriptedReply::withCode("1004"));
  const Calls ungated = post("Member/login", nullptr, false);
  EXPECT_EQ(ungated.successes, 1);
  EXPECT_EQ(ungated.model->code, 1004);
}

TEST_F(Adaptor, ADroppedRequestObjectStillDeliversItsReply) {
  ASSERT_TRUE(signIn());
  json key;
  bool onMain = false;
  std::weak_ptr<ZVHttpAdaptor> weakAdaptor;
  {
    // The test's own strong reference to the request, gone at the closing brace. What the reply
    // block writes to, `key` and `onMain`, is declared outside and so outlives it.
    auto request = ZVHttpRequest::init();
    weakAdaptor = request->adaptor();
    request->getServerKeySuccess(
        [&](const json& value) {
          key = value;
          onMain = NSThread::isMainThread();
        },
        nullptr);
  }
  // Nothing in flight holds the adaptor: a request that never ends keeps no
  // adaptor, manager and queue alive with it.
  EXPECT_TRUE(weakAdaptor.expired());
  // No adaptor is left to ask for idleness, so the wait is for the value itself.
  ASSERT_TRUE(waitFor([&] { return !key.is_null(); }));
  EXPECT_EQ(key.get<std::string>().size(), 32u) << "a key of the session's own";
  EXPECT_TRUE(onMain);
}

TEST_F(Adaptor, LogLineMasksSecretsAndLeavesTheServerKeyOut) {
  // Both posts have to lie between the start and the end of the capture. post() waits for each
  // exchange to end, so the result lines are in the text by the time it is taken.
  testing::internal::CaptureStderr();
  post("Member/login", {{"username", "rider"},
                        {"password", "hunter2-secret"},
                        {"repassword", "hunter2-secret"},
                        {"code", "471108"},
                        {"send_code", "1"},
                        {"token", "tok-secret"},
                        {"key", "signed-lottery-key"}});
  post("App/app");
  const std::string log = testing::internal::GetCapturedStderr();

  EXPECT_NE(log.find("url: " + url("Member/login") + "\npara:{"), std::string::npos) << log;
  EXPECT_NE(log.find("\"username\":\"rider\""), std::string::npos);
  // The mask has six stars whatever the value, so the 14 characters of this password do not show
  // even by their number.
  EXPECT_NE(log.find("\"password\":\"******\""), std::string::npos);
  EXPECT_NE(log.find("\"key\":\"******\""), std::string::npos);
  // A request's `code` field is masked, but the top-level `code` of a reply is its result and
  // stays readable.
  EXPECT_NE(log.find("\nresult:{\"code\":\"02\""), std::string::npos) << "the reply text follows (no such user)";
  for (const char* secret : {"hunter2-secret", "471108", "tok-secret", "signed-lottery-key", "sample-server-key-0001"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
  EXPECT_NE(log.find("url: " + url("App/app") + "\npara:null\nresult:(not logged)"), std::string::npos) << log;

  // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue it, so these bytes are not text
  // and just their number is reported.
  EXPECT_EQ(ZVHttpAdaptor::replyText(url("Member/login"), NSData{0xC3, 0x28}), "(not UTF-8 text, 2 bytes)");
  EXPECT_EQ(ZVHttpAdaptor::logText("u", {{"a", 1}}, "r", true), "url: u\n para:{\"a\":1}\n result:r\n");
}

// Needs no server, as the masking is called on the class. The key decides, not the value:
// Password, newPwd2 and SMS-Code are masked in spite of their case, digit and hyphen, while
// keyword and username pass.
TEST(AdaptorMasking, SecretFamiliesAreMaskedInAnyCaseAtAnyDepth) {
  const json fields = {
      {"Password", "p1"},
      {"pwd", "p2"},
      {"newPwd2", "p3"},
      {"access_token", "t1"},
      {"refreshToken", "t2"},
      {"SMS-Code", "c1"},
      {"send_code", "c2"},
      {"appKey", "k1"},
      {"client_secret", "s1"},
      {"profile", {{"auth", {{"TOKEN", "t3"}, {"list", {{{"password", "p4"}}, "plain"}}}}, {"name", "rider"}}},
      {"devices", json::array({{{"pairCode", "c3"}, {"serial", "ZV1"}}})},
      {"username", "rider"},
      {"keyword", "scooter"},
      {"language", "en"},
  };
  const json masked = ZVHttpAdaptor::maskedParameters(fields);
  const std::string text = masked.dump();
  for (const char* secret : {"p1", "p2", "p3", "p4", "t1", "t2", "t3", "c1", "c2", "c3", "k1", "s1"}) {
    // The quotes limit the search to whole JSON texts, so a value as short as p1 cannot match by
    // chance inside a longer one.
    EXPECT_EQ(text.find(std::string("\"") + secret + "\""), std::string::npos) << secret << " in " << text;
  }
  EXPECT_EQ(masked["Password"], "******");
  // The walk goes on into `auth` instead of masking it whole; otherwise this lookup would have no
  // object to look in.
  EXPECT_EQ(masked["profile"]["auth"]["TOKEN"], "******");
  EXPECT_EQ(masked["profile"]["auth"]["list"][1], "plain");
  EXPECT_EQ(masked["profile"]["name"], "rider");
  EXPECT_EQ(masked["devices"][0]["serial"], "ZV1");
  EXPECT_EQ(masked["username"], "rider");
  EXPECT_EQ(masked["keyword"], "scooter") << "a word that only starts like a family";
  EXPECT_EQ(masked["language"], "en");
  // A whole secret object goes, not only its texts.
  EXPECT_EQ(ZVHttpAdaptor::maskedParameters(json{{"token", {{"a", 1}}}})["token"], "******");

  // Replies are logged masked too, all but the envelope's result code.
  const json reply = {{"code", "04"}, {"desc", "ok"}, {"data", {{"token", "t9"}, {"code", "4711"}}}};
  // The outer code "04" stays, but the "4711" one level down under `data` is masked. The keys come
  // out in alphabetical order because nlohmann::json keeps its objects sorted, so the whole text
  // can be compared.
  EXPECT_EQ(ZVHttpAdaptor::replyText("u", dataFromString(reply.dump()), &reply),
            R"({"code":"04","data":{"code":"******","token":"******"},"desc":"ok"})");
}

TEST_F(Adaptor, MultipartSendsEveryImageAsFiledataWithTheTimeAsFileName) {
  ASSERT_TRUE(signIn());  // the avatar is the session's user's
  NSDateFormatter formatter;
  formatter.setDateFormat("yyyyMMddHHmmss");
  // Fourteen digits, four for the year and two each for month, day, hour, minute and second,
  // followed by .png. The name has no counter in it, which is why two images of one request share
  // it.
  const std::string fileName = formatter.stringFromDate(NSDate::date()) + ".png";

  NSData reply;
  json parsed;
  // One counter for both blocks: a final 1 says that just one of them ran, and the "04" read from
  // `reply` says which, as the failure block does not fill it.
  int calls = 0;
  adaptor->ZVPOST(
      url("Avatar/avatar"), {{"uid", "10001"}}, {photo({8, 8}), photo({8, 8})},
      [&](const NSData& data, const json& object) {
        ++calls;
        reply = data;
        parsed = object;
      },
      [&](const NSError&) { ++calls; });
  ASSERT_TRUE(waitIdle(adaptor));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(json::parse(stringFromData(reply))["code"], "04");
  EXPECT_EQ(parsed["code"], "04");

  const auto request = server.lastRequest("Avatar/avatar");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("uid"), "10001");
  const auto files = request->fileParts();
  ASSERT_EQ(files.size(), 2u);
  for (const auto* part : files) {
    EXPECT_EQ(part->name, "Filedata");
    EXPECT_EQ(part->fileName, fileName) << "both within one second: the same name";
    EXPECT_EQ(part->mimeType, "FILES");
    ASSERT_GE(part->size(), 2u);
    EXPECT_EQ(part->data[0], 0xFF);  // JPEG
    EXPECT_EQ(part->data[1], 0xD8);
  }

  // Without images the request still goes out with its fields, just with no file parts, and it may
  // be given null for both blocks.
  adaptor->ZVPOST(url("Avatar/avatar"), {{"uid", "10001"}}, {}, nullptr, nullptr);
  ASSERT_TRUE(waitIdle(adaptor));
  EXPECT_TRUE(server.lastRequest("Avatar/avatar")->fileParts().empty());
  EXPECT_EQ(server.lastRequest("Avatar/avatar")->field("uid"), "10001");
}

TEST_F(Adaptor, ZVGETDoesNothing) {
  int calls = 0;
  adaptor->ZVGET(url("App/app"), {{"a", 1}},
                 [&](const NSData&, const std::shared_ptr<ZVBaseModel>&, const json&) { ++calls; },
                 [&](const NSError&) { ++calls; });
  // This POST is the yardstick: once it is over, a GET sent before it would show as a second
  // request or as the first one received. Checking straight after ZVGET would prove nothing, as a
  // request could still be on its way.
  post("Firmware/record");
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.receivedRequests()[0].action, "Firmware/record");
  EXPECT_EQ(calls, 0);
}

// Adds downloads to the server and adaptor of the base fixture. Each test puts something at
// `target` or leaves it absent, runs download(), which returns after one of the two end blocks,
// and then compares the file with `sample`.
class Download : public Adaptor {
 protected:
  struct Outcome {
    int successes = 0;
    int failures = 0;
    std::vector<float> progress;
  };

  Outcome download(const std::string& path, const json& query = nullptr) {
    Outcome outcome;
    bool done = false;
    adaptor->downloadFileWithOption(
        query, server.baseAddress() + "files/sample.bin", path,
        [&](const std::shared_ptr<AFHTTPRequestOperation>&, const AFResponseObject&) {
          ++outcome.successes;
          done = true;
        },
        [&](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError&) {
          ++outcome.failures;
          done = true;
        },
        [&](float fraction) { outcome.progress.push_back(fraction); });
    EXPECT_TRUE(waitFor([&] { return done; }));
    return outcome;
  }

  std::filesystem::path target = zv::test::dataFolder() / "firmware.bin";
  // The same bytes the server hands out, read from its own fixtures. Members are initialised
  // before SetUp runs, so fixturesDirectory() is asked of a server that has not been started yet.
  std::string sample = fileContents(std::filesystem::path(server.fixturesDirectory()) / "files" / "sample.bin");
};

TEST_F(Download, ReplacesTheFileAndReportsProgress) {
  // An unreadable fixture gives an empty sample, and a comparison with it would prove nothing.
  ASSERT_FALSE(sample.empty());
  writeFile(target, std::string(sample.size() * 3, 'o'));  // longer than the new one: no leftovers
  const Outcome outcome = download(target, {{"v", "1.2.3"}});
  EXPECT_EQ(outcome.successes, 1);
  EXPECT_EQ(outcome.failures, 0);
  EXPECT_EQ(fileContents(target), sample);
  ASSERT_FALSE(outcome.progress.empty());
  EXPECT_FLOAT_EQ(outcome.progress.back(), 1.0f);
  for (float f : outcome.progress) EXPECT_GT(f, 0.0f);
  EXPECT_EQ(server.lastRequest("/files/sample.bin")->method, "GET");
  EXPECT_EQ(server.lastRequest("/files/sample.bin")->field("v"), "1.2.3");
}

TEST_F(Download, UnknownSizeGivesNegativeProgress) {
  ScriptedReply reply = ScriptedReply::rawBody(sample, "application/octet-stream");
  reply.unknownLength = true;
  server.scriptNextReply("/files/sample.bin", reply);
  const Outcome outcome = download(target);
  EXPECT_EQ(outcome.successes, 1);
  ASSERT_FALSE(outcome.progress.empty());
  for (float f : outcome.progress) EXPECT_LT(f, 0.0f);
  EXPECT_EQ(fileContents(target), sample);
}

TEST_F(Download, AFailedDownloadKeepsTheEarlierFile) {
  // One failure in the transport and one in the status: the 404 arrives complete with a body, and
  // its "missing" must not end up in the target.
  const std::vector<ScriptedReply> failures = {ScriptedReply::dropConnection(),
                                               ScriptedReply::rawBody("missing", "text/plain", 404)};
  for (const auto& reply : failures) {
    writeFile(target, "earlier firmware");
    server.scriptNextReply("/files/sample.bin", reply);
    const Outcome outcome = download(target);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(fileContents(target), "earlier firmware");
  }
  // No partial file left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
  }
}

// Replies that are not what the envelope says. The gated POST calls exactly
// one block: a JSON object the success block with the model it gives (lenient
// about the code), anything else the failure block.
TEST_F(Adaptor, BadRepliesCallExactlyOneBlock) {
  struct Case {
    const char* name;
    std::optional<ScriptedReply> reply;  // none: a refused connection
    bool fails;
    int64_t code;
  };
  const std::string huge = "{\"code\":\"01\",\"desc\":\"" + std::string(6 * 1024 * 1024, 'x') + "\"}";
  const size_t depth = 200000;
  // The brackets are balanced, so this is well-formed JSON and the depth alone makes the row a
  // failure. A parser that calls itself once for each of the 200000 levels could run out of stack
  // here.
  const std::string deep = "{\"code\":\"01\",\"data\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
  // A code that is absent, made of letters or an array gives 0 and still counts as a success. One
  // with more digits than the 19 of INT64_MAX stops at that maximum instead of wrapping round. A
  // `data` of the wrong type does not disturb the code, which stays 1.
  const std::vector<Case> cases = {
      {"not JSON", ScriptedReply::rawBody("<html>maintenance</html>"), true, 0},
      {"cut JSON", ScriptedReply::rawBody(R"({"code":"01","desc":"cu)", "application/json"), true, 0},
      {"JSON array", ScriptedReply::rawBody("[1,2,3]", "application/json"), true, 0},
      {"JSON text", ScriptedReply::rawBody("\"01\"", "application/json"), true, 0},
      {"code missing", ScriptedReply::rawBody(R"({"desc":"no code"})", "application/json"), false, 0},
      {"code letters", ScriptedReply::rawBody(R"({"code":"ab","desc":"x"})", "application/json"), false, 0},
      {"code array", ScriptedReply::rawBody(R"({"code":[1],"desc":"x"})", "application/json"), false, 0},
      {"code too big", ScriptedReply::rawBody(R"({"code":"99999999999999999999999"})", "application/json"), false,
       INT64_MAX},
      {"data of another type", ScriptedReply::rawBody(R"({"code":"01","data":17})", "application/json"), false, 1},
      {"empty body", ScriptedReply::rawBody("", "application/json"), true, 0},
      {"huge body", ScriptedReply::rawBody(huge, "application/json"), false, 1},
      {"nested too deep", ScriptedReply::rawBody(deep, "application/json"), true, 0},
      {"HTTP 500", ScriptedReply::rawBody(R"({"code":"01"})", "application/json", 500), true, 0},
      {"dropped connection", ScriptedReply::dropConnection(), true, 0},
      {"refused connection", std::nullopt, true, 0},
  };
  // Started just to be given a port and stopped again, so that its address is well formed but has
  // no listener: connecting to it is refused. The address is read before stop(), while the server
  // is running.
  zv::sim::ApiServer closed;
  ASSERT_TRUE(closed.start());
  const std::string closedAddress = closed.baseAddress();
  closed.stop();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Calls calls;
    if (c.reply) {
      server.scriptNextReply("Errorcode/error", *c.reply);
      adaptor->ZVPOST(url("Errorcode/error"), {{"language", "en"}}, calls.success(), calls.failure());
    } else {
      adaptor->ZVPOST(closedAddress + "newapp/index.php/Home/Errorcode/error", nullptr, calls.success(), calls.failure());
    }
    // An ASSERT, as going on to the next row would destroy `calls` while a block might still write
    // to it.
    ASSERT_TRUE(waitIdle(adaptor));
    EXPECT_EQ(calls.total(), 1);
    EXPECT_EQ(calls.failures, c.fails ? 1 : 0);
    EXPECT_FALSE(calls.offMain);
    if (!c.fails) {
      ASSERT_TRUE(calls.model);
      EXPECT_EQ(calls.model->code, c.code);
    }
  }
  // Nothing arrives late.
  post("Firmware/record");
}

TEST_F(Adaptor, ATimeOutEndsTheExchangeOnce) {
  server.scriptNextReply("Errorcode/error", ScriptedReply::hold());
  Calls calls;
  adaptor->ZVPOST(url("Errorcode/error"), nullptr, calls.success(), calls.failure());
  // The request has to reach the server before the clock moves, so that the seconds count against
  // an exchange that is really waiting for its reply.
  ASSERT_TRUE(waitForRequests(1));
  // 29 s is just inside the limit and must end nothing; the 2 s below make it 31 and must end it.
  // The further 60 s at the end would bring out a second time-out.
  Clock::advance(29.0);
  EXPECT_EQ(calls.total(), 0) << "30 s to answer";
  Clock::advance(2.0);
  ASSERT_TRUE(waitIdle(adaptor));
  EXPECT_EQ(calls.failures, 1);
  EXPECT_EQ(calls.successes, 0);
  ASSERT_TRUE(calls.error);
  EXPECT_EQ(calls.error->code(), NSURLErrorTimedOut);
  Clock::advance(60.0);
  EXPECT_EQ(calls.total(), 1);
}

}  // namespace
