/*
 * Drives the AFHTTPRequestOperationManager client, and downloads built directly on
 * AFHTTPRequestOperation, against a local ApiServer, then checks both ends: what the blocks were
 * handed and what the server recorded. Requests are asynchronous, so a test hands over the blocks
 * of an Outcome and runs the main run loop through waitFor until a condition such as outcome.done
 * holds. A scripted reply has to be queued before the request it is meant for. Request time-outs
 * follow Clock, which tests advance by hand, so 15 seconds pass at once. The shared NetworkEngine,
 * the user defaults and the environment are process-wide, so tests that use them compare
 * differences or reset values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/network/NSURLError.h"
#include "platform/network/detail/NetworkEngine.h"
#include "sim/server/ApiServer.h"
#include "tests/harness/TestSupport.h"

using zv::sim::ApiServer;
using zv::sim::ScriptedReply;

namespace {

// Limit for a single wait, so that a reply that never comes fails the surrounding ASSERT instead
// of hanging the run. It is unrelated to the request time-outs under test, which are reached
// through Clock.
constexpr double kRealTimeout = 20.0;

// Runs the main run loop rather than sleeping, because the blocks are delivered on the main thread
// and could not run while it was blocked. The result is false when the limit passes before pred
// holds.
bool waitFor(const std::function<bool()>& pred) { return NSRunLoop::mainRunLoop()->runUntil(pred, kRealTimeout); }

// Binary mode keeps each byte as stored, which the comparisons with downloaded files need. A file
// that cannot be opened reads as an empty string, not as an error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The braces pick the vector's iterator-range constructor, since string iterators cannot become
// uint8_t elements: "x" gives one byte, not two.
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// What an exchange ended with, as the blocks saw it.
struct Outcome {
  // Set by both blocks, so it is the flag to wait on. Done without succeeded means that the
  // failure block ran.
  bool done = false;
  bool succeeded = false;
  // Recorded inside the block, since the thread can only be observed while the block runs. It
  // starts false, so a block that never ran cannot pass the check.
  bool onMainThread = false;
  // Filled by the success block only. Its data() and json() are pointers, so tests check them
  // against null before reading through them.
  AFResponseObject object;
  std::optional<NSError> error;
  std::shared_ptr<AFHTTPRequestOperation> operation;

  // Both blocks capture this, not a copy, so the Outcome has to stay at the same address until the
  // operation has ended. That is why tests wait for done before the local goes out of scope.
  AFHTTPRequestOperation::SuccessBlock success() {
    return [this](const std::shared_ptr<AFHTTPRequestOperation>& op, const AFResponseObject& responseObject) {
      done = succeeded = true;
      onMainThread = NSThread::isMainThread();
      object = responseObject;
      operation = op;
    };
  }
  AFHTTPRequestOperation::FailureBlock failure() {
    return [this](const std::shared_ptr<AFHTTPRequestOperation>& op, const NSError& e) {
      done = true;
      onMainThread = NSThread::isMainThread();
      error = e;
      operation = op;
    };
  }
};

// GoogleTest builds a new fixture for each test, so request counts start at zero and a scripted
// reply cannot leak into the next test. Members are destroyed in reverse order, so the manager is
// released before the server goes away.
class HTTPClientTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // server that did not start.
    ASSERT_TRUE(server.start());
    manager = AFHTTPRequestOperationManager::manager();
    manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());  // raw bytes, as the app's adaptor wants
  }

  // The base address already ends in a slash, so action must not begin with one. The server's
  // lastRequest and scriptNextReply are given the bare action, such as "Errorcode/error", not this
  // full address.
  std::string url(const std::string& action) { return server.baseAddress() + "newapp/index.php/Home/" + action; }

  ApiServer server;
  std::shared_ptr<AFHTTPRequestOperationManager> manager;
};

// Follows one form post through both directions: JSON values turned into form text on the way out,
// and the untouched reply bytes handed to the success block on the way back.
TEST_F(HTTPClientTest, FormPostSendsEncodedFieldsAndHandsRawReplyOnMainQueue) {
  // The values cover each conversion: numbers become decimal text, true and false become "1" and
  // "0", and an empty string still travels as a field. The note holds a space, &, =, + and %,
  // which would split the field or change its value unless percent-encoded, and a non-ASCII
  // letter.
  const nlohmann::json fields = {{"language", "zh-Hans"},     {"wnumber", "ZV1234567890AB"}, {"is_small", 2},
                                 {"return_official", false}, {"download", true},             {"status", -1},
                                 {"note", "a b&c=d/é?+%"},   {"empty", ""}};
  Outcome outcome;
  manager->POST(url("Errorcode/error"), fields, outcome.success(), outcome.failure());
  ASSERT_TRUE(waitFor([&] { return outcome.done; }));

  ASSERT_TRUE(outcome.succeeded) << (outcome.error ? outcome.error->description() : "");
  EXPECT_TRUE(outcome.onMainThread);
  // Fatal, because the next statement reads through the pointer.
  ASSERT_NE(outcome.object.data(), nullptr);
  const auto reply = nlohmann::json::parse(*outcome.object.data());
  EXPECT_EQ(reply["code"], "01");
  EXPECT_EQ(outcome.operation->response()->statusCode, 200);

  auto request = server.lastRequest("Errorcode/error");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->header("content-type"), "application/x-www-form-urlencoded");
  // The whole map is compared, so a field that is dropped, added or renamed fails as well as a
  // wrong value.
  const std::map<std::string, std::string> expected = {
      {"language", "zh-Hans"}, {"wnumber", "ZV1234567890AB"}, {"is_small", "2"},       {"return_official", "0"},
      {"download", "1"},       {"status", "-1"},              {"note", "a b&c=d/é?+%"}, {"empty", ""}};
  EXPECT_EQ(request->fields(), expected);
}

// With an empty body, the uid that the server reports can only have come from the address.
TEST_F(HTTPClientTest, GetPutsParametersInTheQuery) {
  Outcome outcome;
  manager->GET(url("Attend/attend_status"), {{"uid", "10001"}, {"p", "1"}}, outcome.success(), outcome.failure());
  ASSERT_TRUE(waitFor([&] { return outcome.done; }));
  EXPECT_TRUE(outcome.succeeded);
  auto request = server.lastRequest("Attend/attend_status");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "GET");
  EXPECT_EQ(request->field("uid"), "10001");
  EXPECT_TRUE(request->body.empty());
}

// The first two parts share both name and file name, so they must arrive as two separate parts in
// the order they were appended, neither merged nor replaced. "FILES" is no real media type and has
// to pass through unchanged.
TEST_F(HTTPClientTest, MultipartPostCarriesPartsAsGiven) {
  const auto jpeg = std::vector<uint8_t>(3000, 0xAB);
  // Zero bytes, so code that treated a part as a C string would cut it to nothing. The size check
  // below expects all 1200.
  const auto second = std::vector<uint8_t>(1200, 0x00);
  Outcome outcome;
  manager->POST(
      url("Nothing/upload"), {{"uid", "10001"}, {"mac", "device-1"}},
      [&](AFMultipartFormData& form) {
        form.appendPartWithFileData(jpeg, "Filedata", "20260101000000.png", "FILES");
        form.appendPartWithFileData(second, "Filedata", "20260101000000.png", "FILES");
        form.appendPartWithFileData(bytes("x"), "Filedata0", "image.png", "FILES");
      },
      outcome.success(), outcome.failure());
  ASSERT_TRUE(waitFor([&] { return outcome.done; }));  // the action has no fixture: 404, a failure

  auto request = server.lastRequest("Nothing/upload");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("uid"), "10001");
  EXPECT_EQ(request->field("mac"), "device-1");
  const auto files = request->fileParts();
  // Fatal, because the checks below index the first three entries.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0]->name, "Filedata");
  EXPECT_EQ(files[0]->fileName, "20260101000000.png");
  EXPECT_EQ(files[0]->mimeType, "FILES");
  EXPECT_EQ(files[0]->data, jpeg);
  EXPECT_EQ(files[1]->name, "Filedata");
  EXPECT_EQ(files[1]->fileName, "20260101000000.png");
  EXPECT_EQ(files[1]->size(), 1200u);
  EXPECT_EQ(files[2]->name, "Filedata0");
  EXPECT_EQ(files[2]->fileName, "image.png");

  EXPECT_FALSE(outcome.succeeded);
  ASSERT_TRUE(outcome.error);
  // Under this key the error carries the status code itself as a number, not a response object.
  EXPECT_EQ(outcome.error->userInfo()[AFNetworkingOperationFailingURLResponseErrorKey], 404);
}

// A form block that appends nothing must not lose the ordinary fields, and must not produce an
// empty file part either.
TEST_F(HTTPClientTest, MultipartWithoutPartsSendsTheFieldsAlone) {
  Outcome outcome;
  manager->POST(url("Circle/upload_new"), {{"uid", "1"}}, [](AFMultipartFormData&) {}, outcome.success(),
                outcome.failure());
  ASSERT_TRUE(waitFor([&] { return outcome.done; }));
  auto request = server.lastRequest("Circle/upload_new");
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->fileParts().empty());
  EXPECT_EQ(request->field("uid"), "1");
}

// Streams replies to a file through an operation built by hand, without the manager, so that the
// output stream and the progress block are in place before it starts.
class DownloadTest : public HTTPClientTest {
 protected:
  // Keeps the values of the latest progress call only, so after the download they describe its
  // end. At least one call must have come for them to mean anything.
  struct Progress {
    int calls = 0;
    int64_t lastTotal = 0;
    int64_t expected = 0;
    float lastFraction = 0;
  };

  // The blocks hold references to outcome and progress, so both must outlive the transfer. The
  // tests drop the returned pointer, so a started operation has to stay alive on its own until its
  // blocks have run.
  std::shared_ptr<AFHTTPRequestOperation> download(const std::filesystem::path& target, Outcome& outcome,
                                                   Progress& progress) {
    NSError error;
    auto request = AFHTTPRequestSerializer::serializer()->requestWithMethod("GET", server.baseAddress() + "files/sample.bin",
                                                                           nullptr, &error);
    auto operation = AFHTTPRequestOperation::initWithRequest(*request);
    // The false means do not append: a finished download replaces the earlier content instead of
    // growing it.
    operation->setOutputStream(NSOutputStream::outputStreamToFileAtPath(target.string(), false));
    // The arguments are the bytes just read, the total so far and the expected size. An unknown
    // size arrives as -1, so the division below gives a negative fraction: a total of 5000 gives
    // 5000 / -1 = -5000.
    operation->setDownloadProgressBlock([&progress](uint64_t, int64_t total, int64_t expected) {
      ++progress.calls;
      progress.lastTotal = total;
      progress.expected = expected;
      progress.lastFraction = static_cast<float>(total) / static_cast<float>(expected);
    });
    // Start comes last, after the stream and all blocks are set, so nothing that happens early in
    // the transfer can be missed.
    operation->setCompletionBlockWithSuccess(outcome.success(), outcome.failure());
    operation->start();
    return operation;
  }

  // Two tests list the parent folder and expect this file alone in it, so nothing else may be
  // written there.
  std::filesystem::path target = zv::test::dataFolder() / "firmware.bin";
  // Read while the fixture is being constructed, before SetUp starts the server, so
  // fixturesDirectory() has to work on a server that is not running yet.
  std::string sample = readFile(server.fixturesDirectory() + "/files/sample.bin");
};

TEST_F(DownloadTest, ReplacesTheFileAndReportsProgress) {
  { std::ofstream(target) << "an older and much longer file that must not survive as a tail"; }
  Outcome outcome;
  Progress progress;
  download(target, outcome, progress);
  ASSERT_TRUE(waitFor([&] { return outcome.done; }));

  ASSERT_TRUE(outcome.succeeded) << (outcome.error ? outcome.error->description() : "");
  // Compared inside EXPECT_TRUE so that a mismatch does not print the whole binary file.
  EXPECT_TRUE(readFile(target) == sample);
  EXPECT_GE(progress.calls, 1);
  EXPECT_EQ(progress.expected, static_cast<int64_t>(sample.size()));
  EXPECT_EQ(progress.lastTotal, static_cast<int64_t>(sample.size()));
  EXPECT_FLOAT_EQ(progress.lastFraction, 1.0f);
  // The bytes went to the output stream, so they must not also be collected in memory.
  EXPECT_TRUE(outcome.operation->responseData().empty());
  // The target must be the only entry, which catches a temporary file that was not renamed or
  // removed.
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
    EXPECT_EQ(entry.path(), target) << "left behind: " << entry.path();
  }
}

TEST_F(DownloadTest, UnknownSizeGivesNegativeFraction) {
  ScriptedReply reply = ScriptedReply::rawBody(std::string(5000, 'z'), "application/octet-stream");
  // The reply then announces no size, and the client can only learn it when the body ends.
  reply.unknownLength = true;
  server.scriptNextReply("/files/sample.bin", reply);
  Outcome outcome;
  Progress progress;
  download(target, outcome, progress);
  ASSERT_TRUE(waitFor([&] { return outcome.done; }));

  ASSERT_TRUE(outcome.succeeded);
  EXPECT_EQ(readFile(target), std::string(5000, 'z'));
  EXPECT_EQ(progress.expected, -1);
  EXPECT_LT(progress.lastFraction, 0.0f);
}

// Covers a connection that drops and a complete reply with an error status. The second has a body
// of its own, "missing", which must not end up in the file.
TEST_F(DownloadTest, FailedDownloadLeavesTheEarlierFile) {
  { std::ofstream(target) << "previous firmware"; }
  for (auto reply : {ScriptedReply::dropConnection(), ScriptedReply::rawBody("missing", "text/plain", 404)}) {
    // Scripted inside the loop, because a script covers only the next request for that path.
    server.scriptNextReply("/files/sample.bin", reply);
    Outcome outcome;
    Progress progress;
    download(target, outcome, progress);
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(readFile(target) == "previous firmware");
  }
  // Both failed attempts are over by now, so a single entry shows that neither left a partial file
  // next to the target.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(target.parent_path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(HTTPClientTest, TimesOutOnTheClock) {
  // The server accepts the request but does not answer, so the time-out is the only thing that can
  // end it.
  server.scriptNextReply("Errorcode/error", ScriptedReply::hold());
  manager->requestSerializer()->setTimeoutInterval(15);
  Outcome outcome;
  manager->POST(url("Errorcode/error"), {{"a", "1"}}, outcome.success(), outcome.failure());
  // The request has to be on the server before the clock moves, or the interval might be counted
  // from a later moment than the test assumes.
  ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));

  // The edge is tested from both sides: 14.9 s leaves the request running, and another 0.1 s
  // brings it to exactly 15 s and ends it.
  Clock::advance(14.9);
  EXPECT_FALSE(outcome.done);
  Clock::advance(0.1);
  // No wait here: the failure block must already have run by the time advance returns.
  ASSERT_TRUE(outcome.done);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->domain(), NSURLErrorDomain);
  EXPECT_EQ(outcome.error->code(), NSURLErrorTimedOut);
  // An operation that timed out has to leave the queue like one that finished.
  EXPECT_EQ(manager->operationQueue()->operationCount(), 0u);
}

TEST_F(HTTPClientTest, TheTimeOutCountsFromTheLastBytesNotFromTheStart) {
  const std::string body(4000, 'f');
  manager->requestSerializer()->setTimeoutInterval(15);
  // Queues a reply that is sent in two steps and counts progress calls. The count is how the test
  // learns that the client has read a half, which the server's having sent it would not show.
  auto fetch = [&](Outcome& outcome, int& progressCalls) {
    server.scriptNextReply("/files/slow.bin", ScriptedReply::halves(body));
    auto operation = manager->GET(server.baseAddress() + "files/slow.bin", nullptr, outcome.success(), outcome.failure());
    operation->setDownloadProgressBlock([&progressCalls](uint64_t, int64_t, int64_t) { ++progressCalls; });
  };

  // Half at 10 s, the rest at 20 s: never 15 s without bytes.
  Outcome slow;
  int slowProgress = 0;
  fetch(slow, slowProgress);
  ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
  Clock::advance(10);
  server.sendNextHalves();
  // The client must have read the first half while the clock still stands at 10 s. If the clock
  // moved on first, the interval would still count from the start and run out at 15 s.
  ASSERT_TRUE(waitFor([&] { return slowProgress > 0; }));
  Clock::advance(10);
  // 20 s since the start but only 10 s since the last bytes, so a 15 s limit has not been reached.
  EXPECT_FALSE(slow.done);
  server.sendNextHalves();
  ASSERT_TRUE(waitFor([&] { return slow.done; }));
  EXPECT_TRUE(slow.succeeded) << (slow.error ? slow.error->description() : "");

  // A reply that stops half way times out 15 s after its last bytes.
  Outcome stalled;
  int stalledProgress = 0;
  fetch(stalled, stalledProgress);
  // The count covers the whole test, so this second request makes it 2.
  ASSERT_TRUE(waitFor([&] { return server.requestCount() == 2; }));
  server.sendNextHalves();
  ASSERT_TRUE(waitFor([&] { return stalledProgress > 0; }));
  // No time passed between the start and the first half here, so 14.9 s is just short of the limit
  // and the further 0.2 s brings it to 15.1 s.
  Clock::advance(14.9);
  EXPECT_FALSE(stalled.done);
  Clock::advance(0.2);
  ASSERT_TRUE(stalled.done);
  ASSERT_TRUE(stalled.error);
  EXPECT_EQ(stalled.error->code(), NSURLErrorTimedOut);
}

// Cancels at three stages: while the server holds the request, before the start, and after the
// end. The first two must report NSURLErrorCancelled through the failure block, and the last must
// leave the result alone.
TEST_F(HTTPClientTest, CancelEndsWithCancelledErrorAndNeverSuccess) {
  server.scriptNextReply("Errorcode/error", ScriptedReply::hold());
  Outcome held;
  manager->POST(url("Errorcode/error"), nullptr, held.success(), held.failure());
  ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
  EXPECT_EQ(manager->operationQueue()->operationCount(), 1u);

  manager->operationQueue()->cancelAllOperations();
  ASSERT_TRUE(waitFor([&] { return held.done; }));
  ASSERT_TRUE(held.error);
  EXPECT_EQ(held.error->code(), NSURLErrorCancelled);

  // Cancelled before it starts: it fails without reaching the server.
  Outcome notStarted;
  // Built without being queued, which leaves the test free to cancel it first and start it
  // afterwards. Start still has to report the outcome, or a caller waiting for a block would wait
  // for ever.
  auto early = manager->HTTPRequestOperationWithRequest(
      *manager->requestSerializer()->requestWithMethod("POST", url("App/app"), nullptr, nullptr), notStarted.success(),
      notStarted.failure());
  early->cancel();
  early->start();
  ASSERT_TRUE(waitFor([&] { return notStarted.done; }));
  ASSERT_TRUE(notStarted.error);
  EXPECT_EQ(notStarted.error->code(), NSURLErrorCancelled);
  // Still the one held request from above, which shows that the cancelled operation sent nothing.
  EXPECT_EQ(server.requestCount(), 1u);

  // Cancelling a finished operation changes nothing.
  Outcome finished;
  auto operation = manager->POST(url("App/app"), nullptr, finished.success(), finished.failure());
  ASSERT_TRUE(waitFor([&] { return finished.done; }));
  operation->cancel();
  Clock::flush();
  EXPECT_TRUE(finished.succeeded);
  EXPECT_FALSE(operation->error());
}

// Each fault has to reach the failure block, on the main thread, with its own expected error code,
// whether the transport, the status or the response serializer raised it.
TEST_F(HTTPClientTest, TransportAndReplyFaultsAreFailures) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    // Part of the case, because the serializer decides what counts as a fault: the same HTML body
    // succeeds with the raw reader.
    std::shared_ptr<AFHTTPResponseSerializer> serializer;
    int64_t code;
  };
  // The two HTML cases fail at different points and share one code: the first is labelled JSON and
  // fails in parsing, the second is turned away for its content type.
  const std::vector<Case> cases = {
      {"dropped connection", ScriptedReply::dropConnection(), AFHTTPResponseSerializer::serializer(),
       NSURLErrorNetworkConnectionLost},
      {"non-JSON body to the JSON reader", ScriptedReply::rawBody("<html>busy</html>", "application/json"),
       AFJSONResponseSerializer::serializer(), NSURLErrorCannotDecodeContentData},
      {"unacceptable content type", ScriptedReply::rawBody("<html>busy</html>"), AFJSONResponseSerializer::serializer(),
       NSURLErrorCannotDecodeContentData},
      {"server error status", ScriptedReply::rawBody("oops", "text/plain", 500), AFHTTPResponseSerializer::serializer(),
       NSURLErrorBadServerResponse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.scriptNextReply("Errorcode/error", c.reply);
    // The manager is shared by all cases, so the serializer is replaced before each request.
    manager->setResponseSerializer(c.serializer);
    Outcome outcome;
    manager->POST(url("Errorcode/error"), nullptr, outcome.success(), outcome.failure());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), c.code);
    EXPECT_TRUE(outcome.onMainThread);
  }
}

// The raw serializer set in SetUp checks neither the content type nor the syntax, so the caller
// gets the exact bytes and must judge them itself.
TEST_F(HTTPClientTest, NonJSONBodyReachesTheRawReader) {
  server.scriptNextReply("Errorcode/error", ScriptedReply::rawBody("<html>busy</html>"));
  Outcome outcome;
  manager->POST(url("Errorcode/error"), nullptr, outcome.success(), outcome.failure());
  ASSERT_TRUE(waitFor([&] { return outcome.done; }));
  ASSERT_TRUE(outcome.succeeded);
  EXPECT_EQ(*outcome.object.data(), bytes("<html>busy</html>"));
}

TEST_F(HTTPClientTest, JSONReaderParsesAcceptedTypes) {
  auto reader = AFJSONResponseSerializer::serializer();
  // The list replaces the reader's own, and text/html is the entry this test depends on. The reply
  // adds "; charset=utf-8", so the match has to ignore parameters after the media type.
  reader->setAcceptableContentTypes({"application/json", "text/json", "text/javascript", "text/html", "text/css"});
  manager->setResponseSerializer(reader);
  server.scriptNextReply("BlackBox/add_csv", ScriptedReply::rawBody(R"({"code":"01"})", "text/html; charset=utf-8"));
  Outcome outcome;
  manager->POST(url("BlackBox/add_csv"), nullptr, outcome.success(), outcome.failure());
  ASSERT_TRUE(waitFor([&] { return outcome.done; }));
  ASSERT_TRUE(outcome.succeeded);
  ASSERT_NE(outcome.object.json(), nullptr);
  EXPECT_EQ((*outcome.object.json())["code"], "01");
}

// An address that cannot be used must still end in the failure block with an NSURLErrorDomain
// error. The cases are a port nobody listens on, a scheme that is not HTTP, and text that is no
// URL.
TEST_F(HTTPClientTest, UnreachableAndMalformedAddressesFail) {
  ApiServer closed;
  ASSERT_TRUE(closed.start());
  // Taken while the server is running, since the port is known then. Stopping it afterwards leaves
  // an address that was valid but no longer has a listener.
  const std::string closedAddress = closed.baseAddress();
  closed.stop();
  for (const std::string& address : {closedAddress + "x", std::string("ftp://127.0.0.1/x"), std::string("not a url")}) {
    SCOPED_TRACE(address);
    Outcome outcome;
    manager->POST(address, {{"a", 1}}, outcome.success(), outcome.failure());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), NSURLErrorDomain);
  }
}

TEST_F(HTTPClientTest, CookiesAreKeptPerHost) {
  ScriptedReply login = ScriptedReply::withCode("04", "Logged in");
  login.headers = {{"Set-Cookie", "PHPSESSID=abc123; Path=/"}};
  server.scriptNextReply("Member/login", login);

  // Uses EXPECT_TRUE for the wait because ASSERT_TRUE returns without a value, which does not
  // compile in a lambda that returns bool.
  auto send = [&](const std::string& address) {
    Outcome outcome;
    manager->POST(address, nullptr, outcome.success(), outcome.failure());
    EXPECT_TRUE(waitFor([&] { return outcome.done; }));
    return outcome.succeeded;
  };
  ASSERT_TRUE(send(url("Member/login")));
  ASSERT_TRUE(send(url("News/unread")));
  // Only the name and value go back. Path tells the client where the cookie applies and is not
  // sent.
  EXPECT_EQ(server.lastRequest("News/unread")->header("cookie"), "PHPSESSID=abc123");

  // Same server and port under another host name. Cookies are not separated by port, so it has to
  // be the host that differs for this request to go without one.
  const std::string otherHost = "http://localhost:" + std::to_string(server.port()) + "/newapp/index.php/Home/App/app";
  ASSERT_TRUE(send(otherHost));
  EXPECT_EQ(server.lastRequest("App/app")->header("cookie"), "");
}

// Requests in a row to one server share one connection (one TLS handshake),
// plain and over TLS.
TEST(ConnectionReuseTest, RequestsInARowShareOneConnection) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "TLS" : "plain");
    ApiServer::Options options;
    options.selfSignedTLS = tls;
    ApiServer server(options);
    ASSERT_TRUE(server.start());
    // Without this the TLS round would fail at the handshake. The trust is added to the shared
    // engine, not to this manager.
    if (tls) zv::detail::NetworkEngine::shared().trustCertificate(server.certificatePem());
    auto manager = AFHTTPRequestOperationManager::manager();
    // The counter belongs to the whole process and includes earlier tests, so only the difference
    // from here on is checked.
    const uint64_t before = zv::detail::NetworkEngine::shared().connectionsMade();
    for (int i = 0; i < 3; ++i) {
      Outcome outcome;
      manager->POST(server.baseAddress() + "newapp/index.php/Home/App/app", {{"n", i}}, outcome.success(),
                    outcome.failure());
      // Waiting for each reply before sending the next request is what lets the connection be
      // reused. Requests sent at once could need several.
      ASSERT_TRUE(waitFor([&] { return outcome.done; }));
      EXPECT_TRUE(outcome.succeeded) << (outcome.error ? outcome.error->description() : "");
    }
    EXPECT_EQ(zv::detail::NetworkEngine::shared().connectionsMade() - before, 1u);
    EXPECT_EQ(server.requestCount(), 3u);
  }
}

// There is no switch that turns the checks off: a server whose certificate
// nobody vouches for is refused, and nothing reaches it.
TEST(HTTPSTest, SelfSignedServerIsRefused) {
  ApiServer::Options options;
  options.selfSignedTLS = true;
  // Its certificate is not passed to trustCertificate here, unlike in the reuse test.
  ApiServer secure(options);
  ASSERT_TRUE(secure.start());
  // Looking for the prefix at position 0 makes this a starts-with check. It guards the test's
  // premise, since over plain HTTP there would be no certificate to refuse.
  ASSERT_EQ(secure.baseAddress().rfind("https://", 0), 0u);
  auto manager = AFHTTPRequestOperationManager::manager();
  Outcome outcome;
  manager->POST(secure.baseAddress() + "newapp/index.php/Home/Member/login", {{"password", "secret"}}, outcome.success(),
                outcome.failure());
  ASSERT_TRUE(waitFor([&] { return outcome.done; }));
  EXPECT_FALSE(outcome.succeeded);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code(), NSURLErrorServerCertificateUntrusted) << outcome.error->description();
  // The refusal comes during the handshake, before any HTTP is sent, so the form with its password
  // never reaches the server.
  EXPECT_EQ(secure.requestCount(), 0u);
}

// Sets the sources from weakest to strongest, each on top of the ones before: the built-in
// default, the user defaults, the environment variable, then setAPIBaseAddress.
TEST(APIBaseAddressTest, SettingEnvironmentAndDefault) {
  // The shell that runs the tests may have set the variable, which would hide the default.
  unsetenv("ZV_API_BASE_URL");
  EXPECT_EQ(zv::apiBaseAddress(), zv::kDefaultAPIBaseAddress);
  NSUserDefaults::standardUserDefaults()->setObject("http://127.0.0.1:7000", zv::kAPIBaseAddressDefaultsKey);
  // A missing trailing slash is added, because callers append paths directly. The address given
  // with a slash further down must not get a second one.
  EXPECT_EQ(zv::apiBaseAddress(), "http://127.0.0.1:7000/");
  setenv("ZV_API_BASE_URL", "http://127.0.0.1:8080", 1);
  EXPECT_EQ(zv::apiBaseAddress(), "http://127.0.0.1:8080/");
  zv::setAPIBaseAddress("http://127.0.0.1:9000/");
  EXPECT_EQ(zv::apiBaseAddress(), "http://127.0.0.1:9000/");
  // Later tests in this process would otherwise inherit the variable.
  unsetenv("ZV_API_BASE_URL");
}

}  // namespace
