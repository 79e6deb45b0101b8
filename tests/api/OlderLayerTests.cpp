// The older request layer: its login-state codes, its reply and failure
// handlers, the URL fetch, the network check and the cancel.
#include <gtest/gtest.h>

#include "account/ZVLoginModel.h"
#include "api/ZVHttpManager.h"
#include "api/ZVHttpRequest.h"
#include "api/ZVLoginState.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/network/AFNetworkReachabilityManager.h"
#include "platform/network/NSURLError.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "tests/api/ApiTestSupport.h"

using nlohmann::json;
using zv::sim::ScriptedReply;
using zv::test::visibleAlertMessages;
using zv::test::waitFor;

namespace {

// What one request's blocks saw.
struct Seen {
  // For a request that ran to its end, one of the three counters should be 1: the reply was passed
  // on, the request failed, or the layer dealt with the reply itself. total() leaves out the last,
  // so 0 together with heldBack 1 means that the caller's own blocks stayed silent.
  int successes = 0;
  int failures = 0;
  int heldBack = 0;  // the layer answered a login-state code itself
  json reply;
  std::optional<NSError> error;
  int total() const { return successes + failures; }
};

// Drives the static request layer against the test server. A test scripts a reply for an action
// and then sends to that action, and each scripted reply serves one request, so the two calls go
// in pairs.
class OlderLayer : public zv::test::ServerTest {
 protected:
  // Sends through the layer and waits until it has nothing running.
  Seen send(const std::string& method, const std::string& action = "Circle/n_status", bool withFailure = true) {
    // The record is shared with the blocks, so they can still write to it if the wait below gives
    // up and this function returns a copy.
    auto seen = std::make_shared<Seen>();
    ZVHttpManager::HTTPRequest(
        url(action), method, {{"p_id", "1"}},
        [seen](const json& reply) {
          ++seen->successes;
          seen->reply = reply;
        },
        withFailure ? ZVHttpManager::Failure([seen](const NSError& error) {
          ++seen->failures;
          seen->error = error;
        })
                    : nullptr,
        [seen] { ++seen->heldBack; });
    // An empty queue is the sign that the request is over. Waiting for a block instead would hang
    // in the tests that expect no block to be called.
    EXPECT_TRUE(waitFor([] { return ZVHttpManager::manager()->operationQueue()->operationCount() == 0; }));
    return *seen;
  }
  void script(const std::string& body, const std::string& action = "Circle/n_status") {
    server.scriptNextReply(action, ScriptedReply::rawBody(body, "application/json"));
  }
};

TEST_F(OlderLayer, LoginStateCodesThroughBothHandlers) {
  const std::string haslogin = NSLocalizedString("s_haslogin");
  // POST: the login-state handler. One alert for the first "1004", nothing after.
  // A caller waiting for the request hears that the layer answered it.
  script(R"({"code":"1004"})");
  // The first "1004" brings up the alert and sets the shown state. The second one and the "1003"
  // after it are still held back from the caller, but add no alert.
  Seen held = send("POST");
  EXPECT_EQ(held.total(), 0);
  EXPECT_EQ(held.heldBack, 1);
  EXPECT_EQ(visibleAlertMessages(), std::vector<std::string>{haslogin});
  script(R"({"code":"1004"})");
  EXPECT_EQ(send("POST").heldBack, 1);
  script(R"({"code":"1003"})");
  held = send("POST");
  EXPECT_EQ(held.total(), 0);
  EXPECT_EQ(held.heldBack, 1);
  EXPECT_EQ(visibleAlertMessages().size(), 1u);

  // GET: the short handler alerts for every "1004" and passes "1003".
  script(R"({"code":"1004"})");
  held = send("GET");
  EXPECT_EQ(held.total(), 0);
  EXPECT_EQ(held.heldBack, 1);
  // One alert came from the POST requests and one from this GET, which does not look at whether
  // one has been shown before.
  EXPECT_EQ(visibleAlertMessages().size(), 2u);
  script(R"({"code":"1003","desc":"x"})");
  EXPECT_EQ(send("GET").successes, 1);

  struct Case {
    const char* body;
    int postSuccesses;
    int getSuccesses;
  };
  // The first two rows part the handlers: POST keeps "1001" and "1002" to itself, while GET passes
  // them on as ordinary replies. The remaining rows reach the success block through both.
  const Case cases[] = {
      {R"({"code":"1001"})", 0, 1},
      {R"({"code":"1002"})", 0, 1},
      {R"({"code":1004})", 1, 1},  // a number is no login-state code
      {R"({"code":"01","data":{"x":1}})", 1, 1},
      {R"({"desc":"no code"})", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    script(c.body);
    const Seen post = send("POST");
    EXPECT_EQ(post.successes, c.postSuccesses);
    EXPECT_EQ(post.failures, 0);
    // A reply is either passed on or held back, so the two add up to 1: "1001" by POST gives 0
    // successes and 1 held back, "01" gives 1 and 0.
    EXPECT_EQ(post.heldBack, 1 - c.postSuccesses);
    if (post.successes) {
      EXPECT_EQ(post.reply, json::parse(c.body)) << "the whole envelope";
    }
    script(c.body);
    EXPECT_EQ(send("GET").successes, c.getSuccesses);
  }
  // Still the two alerts from before the table: none of its rows has added one.
  EXPECT_EQ(visibleAlertMessages().size(), 2u);
}

TEST_F(OlderLayer, TheAlertsButtonLogsOutAndANewLoginIsToldAgain) {
  script(R"({"code":"1003"})");
  send("POST");
  auto alerts = UIAlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->message(), NSLocalizedString("t_not_login"));
  ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
  EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), NSLocalizedString("Sure"));
  // A user id is stored first so that there is something for the logout to remove; without it the
  // check after the tap would pass even if nothing was cleared.
  NSUserDefaults::standardUserDefaults()->setObject("10001", "zv_uid");
  alerts[0]->tapButtonAtIndex(0);
  EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey("zv_uid").is_null());
  Clock::advance(1);

  // A new login, then this session ends too: the rider is told again.
  ZVHttpRequest request;
  request.loginWithUsername("sample_rider", "ride-along-1", nullptr, nullptr);
  ASSERT_TRUE(waitIdle(request.adaptor()));
  // A successful login resets the shown state. Without that, the alert from the earlier session
  // would keep the next one from appearing.
  EXPECT_FALSE(g_loginAlertShown);
  // Signing in the same rider a second time ends the session the request object has just opened,
  // so the server's own reply, not a scripted one, carries the login-state code.
  ASSERT_TRUE(signIn("sample_rider", "ride-along-1", true));  // the same rider elsewhere
  ZVHttpManager::HTTPRequest(url("Circle/n_status"), "POST", {{"p_id", "1"}}, nullptr, nullptr);
  // The request has no blocks to report through, so the alert itself is what the test waits for.
  ASSERT_TRUE(waitFor([] { return !UIAlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(visibleAlertMessages(), std::vector<std::string>{NSLocalizedString("s_haslogin")});
}

TEST_F(OlderLayer, RepliesThatAreNoObjectAndTransportFailuresReachTheFailureBlock) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    int64_t code;
  };
  // A code of 0 means that the error's code is not compared, just that one failure arrived. The
  // HTTP 500 row has a body that would otherwise count as a success, so the status must be what
  // makes it fail.
  const Case cases[] = {
      {"array", ScriptedReply::rawBody("[1,2]", "application/json"), NSURLErrorCannotDecodeContentData},
      {"not JSON", ScriptedReply::rawBody("<html>busy</html>"), NSURLErrorCannotDecodeContentData},
      {"empty", ScriptedReply::rawBody("", "application/json"), NSURLErrorCannotDecodeContentData},
      {"HTTP 500", ScriptedReply::rawBody(R"({"code":"01"})", "application/json", 500), 0},
      {"cut short", ScriptedReply::dropConnection(), 0},
  };
  for (const auto& c : cases) {
    for (const char* method : {"POST", "GET"}) {
      SCOPED_TRACE(std::string(c.name) + " " + method);
      // The reply is scripted inside the inner loop because the POST uses it up and the GET needs
      // one of its own.
      server.scriptNextReply("Circle/n_status", c.reply);
      testing::internal::CaptureStderr();
      const Seen seen = send(method);
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(seen.successes, 0);
      ASSERT_EQ(seen.failures, 1);
      if (c.code) {
        EXPECT_EQ(seen.error->code(), c.code);
      }
      // The marker line is written by the POST failure handler; a GET reports the same failure
      // without it.
      EXPECT_EQ(log.find("---++++") != std::string::npos, std::string(method) == "POST");
    }
  }
  // Slow past the time-out.
  server.scriptNextReply("Circle/n_status", ScriptedReply::hold());
  auto seen = std::make_shared<Seen>();
  // Counted before sending: the server may have the request before the next line runs.
  const size_t before = server.requestCount();
  ZVHttpManager::HTTPRequest(url("Circle/n_status"), "POST", nullptr, nullptr,
                             [seen](const NSError& e) { ++seen->failures, seen->error = e; });
  ASSERT_TRUE(waitForRequests(before + 1));
  // One second past the layer's own limit, taken from its constant so that the test follows if the
  // limit changes.
  Clock::advance(ZVHttpManager::kTimeout + 1);
  ASSERT_TRUE(waitFor([&] { return seen->failures == 1; }));
  EXPECT_EQ(seen->error->code(), NSURLErrorTimedOut);

  // Without a failure block nothing happens and nothing is logged.
  server.scriptNextReply("Circle/n_status", ScriptedReply::dropConnection());
  testing::internal::CaptureStderr();
  // With no failure block given, the dropped connection also has to leave out the POST marker line
  // that the rows above expect.
  EXPECT_EQ(send("POST", "Circle/n_status", false).total(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("---++++"), std::string::npos);
}

TEST_F(OlderLayer, CancelEndsWhatTheLayerHasRunning) {
  server.scriptNextReply("Circle/n_status", ScriptedReply::hold());
  server.scriptNextReply("Getinfo/userinfo_page", ScriptedReply::hold());
  std::vector<int64_t> errors;
  for (const char* action : {"Circle/n_status", "Getinfo/userinfo_page"}) {
    ZVHttpManager::HTTPRequest(url(action), "POST", nullptr, nullptr,
                               [&](const NSError& error) { errors.push_back(error.code()); });
  }
  // Both requests must have reached the server before the cancel, so that it meets two running
  // requests and not some still waiting to be sent.
  ASSERT_TRUE(waitForRequests(2));
  ZVHttpManager::cancleRequest();
  // The blocks write to a local vector by reference, so the test must see both calls before it
  // ends. Both carry the same code, so their order does not matter.
  ASSERT_TRUE(waitFor([&] { return errors.size() == 2; }));
  EXPECT_EQ(errors, (std::vector<int64_t>{NSURLErrorCancelled, NSURLErrorCancelled}));
}

TEST_F(OlderLayer, URLFetchParsesWhatItReads) {
  ZVHttpManager fetcher;
  std::vector<json> got;
  auto record = [&](const json& object) { got.push_back(object); };
  server.scriptNextReply("/files/plain.txt", ScriptedReply::rawBody("just text", "text/plain"));
  server.scriptNextReply("/files/lookup.json", ScriptedReply::rawBody(R"({"city":"Berlin"})", "application/json"));
  // The byte E9 is an accented e in Latin-1, but at the end of a UTF-8 text it starts a sequence
  // that is never finished, so the body cannot be read as UTF-8.
  server.scriptNextReply("/files/latin1.txt", ScriptedReply::rawBody("caf\xE9", "text/plain"));
  fetcher.ZV_URLResponse(server.baseAddress() + "files/plain.txt", record);
  ASSERT_TRUE(waitFor([&] { return got.size() == 1; }));
  // Readable text that is not JSON still leads to a call, with null. That differs from the two
  // fetches below, which lead to no call at all.
  EXPECT_TRUE(got[0].is_null()) << "plain text: the block gets nil";

  // Not UTF-8 text, an unreachable address: no call. Each is followed by a
  // fetch that answers, and the order of the answers shows which were heard.
  zv::sim::ApiServer closed;
  // A server is started and stopped again to get a well-formed local address on which nothing is
  // listening any more.
  ASSERT_TRUE(closed.start());
  const std::string unreachable = closed.baseAddress() + "files/lookup.json";
  closed.stop();
  fetcher.ZV_URLResponse(server.baseAddress() + "files/latin1.txt", record);
  fetcher.ZV_URLResponse(unreachable, record);
  ASSERT_TRUE(waitFor([&] { return server.lastRequest("/files/latin1.txt").has_value(); }));
  fetcher.ZV_URLResponse(server.baseAddress() + "files/lookup.json", record);
  ASSERT_TRUE(waitFor([&] { return got.size() >= 2; }));
  // The condition is never true, so the loop runs for the whole 0.3 seconds and gives a late,
  // unwanted call the chance to show up in the count.
  NSRunLoop::mainRunLoop()->runUntil([] { return false; }, 0.3);
  ASSERT_EQ(got.size(), 2u);
  // The second entry is the JSON answer, directly after the plain text's null, so neither the
  // Latin-1 fetch nor the unreachable one has called the block.
  EXPECT_EQ(got[1], (json{{"city", "Berlin"}}));
}

TEST(OlderLayerNetwork, CheckTellsWhenThereIsNoNetwork) {
  // The status is forced, so the result does not depend on the network of the machine running the
  // test.
  AFNetworkReachabilityManager::forceStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
  EXPECT_TRUE(ZVHttpManager::ischeckNetWork());
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

  AFNetworkReachabilityManager::forceStatusForTesting(AFNetworkReachabilityStatusNotReachable);
  // The check puts up the alert itself besides returning false, so a caller can simply stop
  // without telling the user again.
  EXPECT_FALSE(ZVHttpManager::ischeckNetWork());
  auto alerts = UIAlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "");
  EXPECT_EQ(alerts[0]->message(), NSLocalizedString("no_network"));
  ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
  EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), NSLocalizedString("Sure"));
  alerts[0]->tapButtonAtIndex(0);  // does nothing but close
}

}  // namespace
