/*
 * Runs a live ApiServer on the loopback interface and checks both what its clients get and what it
 * records of them. Ordinary requests go through the app's HTTP manager, and the case then runs the
 * main run loop through waitFor until a callback or the server's own count shows that the exchange
 * is over. Broken or unfinished requests go over plain sockets. Time-outs are tested by moving
 * Clock forward, so they need no real waiting. The limits on connections and records are tested on
 * servers with small options of their own.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/kits/CheckCodeKit.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "sim/server/ApiServer.h"
#include "tests/sim/server/EndpointTestSupport.h"

using nlohmann::json;
using zv::sim::ApiServer;
using zv::sim::ScriptedReply;

namespace {

using zv::test::waitFor;

// Both callbacks set done, but the body is filled on success alone. After a failure that carries
// no response, status stays 0.
struct Reply {
  bool done = false;
  bool failed = false;
  int64_t status = 0;
  std::string body;
};

class ApiServerTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps googletest from running the case without a server.
    ASSERT_TRUE(server.start());
    manager = AFHTTPRequestOperationManager::manager();
    // Hands the body over as plain bytes, so a case can also look at a reply that is not JSON.
    manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  }

  // The callbacks write to the local reply by reference, which is why the wait has to come before
  // the return.
  Reply post(const std::string& action, const json& fields = nullptr) {
    Reply reply;
    manager->POST(
        server.baseAddress() + "newapp/index.php/Home/" + action, fields,
        [&](const auto& op, const AFResponseObject& object) {
          reply.done = true;
          reply.status = op->response()->statusCode;
          reply.body.assign(object.data()->begin(), object.data()->end());
        },
        [&](const auto& op, const NSError&) {
          reply.done = reply.failed = true;
          // A 404 arrives here with a response to take the status from; a dropped connection may
          // have none.
          if (op->response()) reply.status = op->response()->statusCode;
        });
    EXPECT_TRUE(waitFor([&] { return reply.done; }));
    return reply;
  }

  // Parsing is told not to throw: a body that is not JSON gives a discarded value, for which
  // is_object() is false.
  json envelope(const std::string& action, const json& fields = nullptr) {
    const Reply reply = post(action, fields);
    EXPECT_FALSE(reply.failed) << action;
    return json::parse(reply.body, nullptr, false);
  }

  // Declared ahead of the manager, so it is destroyed after the manager's pointer has been
  // released.
  ApiServer server;
  std::shared_ptr<AFHTTPRequestOperationManager> manager;
};

TEST_F(ApiServerTest, EveryFixtureAnswersWithAnEnvelope) {
  const std::pair<const char*, const char*> actions[] = {
      {"ConnectMedal/areaconnect", "01"}, {"Errorcode/error", "01"}, {"Errorcode/warning", "01"},
      {"Dashboardhelp/dashboardhelp", "01"},
      {"Firmware/record", "01"},          {"Thinks/lst", "01"},      {"Qqun/lst", "01"},
      {"Bug/type", "01"}};
  for (const auto& [action, code] : actions) {
    SCOPED_TRACE(action);
    const json reply = envelope(action);
    // Fatal, because the lookups below on a const json need an object.
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["code"], code);
    EXPECT_TRUE(reply["desc"].is_string());
    EXPECT_FALSE(reply.contains("_checkcode"));
  }
  const json errors = envelope("Errorcode/error");
  EXPECT_TRUE(errors["uptime"].is_string());
  EXPECT_GE(errors["data"].size(), 3u);
  EXPECT_EQ(envelope("Dashboardhelp/dashboardhelp")["data"].size(), 2u);
  EXPECT_FALSE(envelope("Thinks/lst").contains("_codes")) << "the server's own keys are not sent";
}

TEST_F(ApiServerTest, VariantsFollowTheRequestFields) {
  // The two fields decide together: the same wnumber gives 01 with is_small 2 and 02 with 4, while
  // an empty wnumber gives 03 although is_small is 2 again.
  EXPECT_EQ(envelope("Index/newrank", {{"wnumber", "ZV2A0000000001"}, {"is_small", 2}})["code"], "01");
  EXPECT_EQ(envelope("Index/newrank", {{"wnumber", "ZV2A0000000001"}, {"is_small", 4}})["code"], "02");
  EXPECT_EQ(envelope("Index/newrank", {{"wnumber", ""}, {"is_small", 2}})["code"], "03");
  EXPECT_EQ(envelope("Week/arealst", {{"wnumber", "ZV2A0000000001"}, {"longitude", ""}})["code"], "05");
}

TEST_F(ApiServerTest, ScriptedRepliesComeOnceInOrder) {
  // The replies queue up under the action and one is used per request. The third is no JSON, so it
  // is read with post() instead of envelope().
  server.scriptNextReply("Member/login", ScriptedReply::withCode("05", "Wrong password"));
  server.scriptNextReply("Member/login", ScriptedReply::withCode("1004", "", json{{"x", 1}}));
  server.scriptNextReply("Member/login", ScriptedReply::rawBody("<html>maintenance</html>"));
  ScriptedReply slow = ScriptedReply::withCode("06");
  // The delay must not change the order: this reply still comes fourth.
  slow.delayMilliseconds = 50;
  server.scriptNextReply("Member/login", slow);

  const json first = envelope("Member/login");
  EXPECT_EQ(first["code"], "05");
  EXPECT_EQ(first["desc"], "Wrong password");
  EXPECT_EQ(envelope("Member/login")["data"]["x"], 1);
  EXPECT_EQ(post("Member/login").body, "<html>maintenance</html>");
  EXPECT_EQ(envelope("Member/login")["code"], "06");
  EXPECT_EQ(envelope("Member/login")["code"], "01") << "back to the endpoint (no user name sent)";

  // The queue is empty again by now, so this applies to the very next request.
  server.scriptNextReply("Member/login", ScriptedReply::dropConnection());
  EXPECT_TRUE(post("Member/login").failed);
}

TEST_F(ApiServerTest, UnknownActionsAndPathsAre404) {
  // Two of these try to climb out of the action path, one of them with its slashes
  // percent-encoded; "App" has one segment where the actions have two.
  for (const std::string action : {"Nothing/here", "../etc/passwd", "App/..%2F..%2Fapp", "App"}) {
    SCOPED_TRACE(action);
    const Reply reply = post(action);
    EXPECT_TRUE(reply.failed);
    EXPECT_EQ(reply.status, 404);
  }
}

TEST_F(ApiServerTest, RecordsWhatItReceived) {
  manager->requestSerializer()->setValue("zelvane-test", "User-Agent");
  post("Errorcode/error", {{"language", "en"}, {"time", ""}});
  manager->POST(
      server.baseAddress() + "newapp/index.php/Home/Avatar/avatar", {{"uid", "10001"}},
      [](AFMultipartFormData& form) {
        form.appendPartWithFileData(std::vector<uint8_t>(2048, 1), "Filedata", "20260101000000.png", "FILES");
      },
      nullptr, nullptr);
  // The upload was given no callbacks, so the wait is on the server's count. The first request was
  // already waited for inside post().
  ASSERT_TRUE(waitFor([&] { return server.requestCount() == 2; }));

  const auto requests = server.receivedRequests();
  EXPECT_EQ(requests[0].action, "Errorcode/error");
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("User-Agent"), "zelvane-test");
  // The empty "time" has to come back as an entry with an empty value, not be left out.
  EXPECT_EQ(requests[0].fields(), (std::map<std::string, std::string>{{"language", "en"}, {"time", ""}}));
  EXPECT_EQ(requests[1].action, "Avatar/avatar");
  EXPECT_EQ(requests[1].field("uid"), "10001");
  ASSERT_EQ(requests[1].fileParts().size(), 1u);
  EXPECT_EQ(requests[1].fileParts()[0]->size(), 2048u);
  EXPECT_EQ(requests[1].fileParts()[0]->mimeType, "FILES");
  // Clearing sets the count back to zero along with the list.
  server.clearReceivedRequests();
  EXPECT_EQ(server.requestCount(), 0u);
}

// Raw bytes from a misbehaving client: the server answers 400 or drops the
// connection, and keeps serving.
TEST_F(ApiServerTest, SurvivesMalformedRequests) {
  // Among these are a negative length, a length beyond 64 bits (the largest unsigned value is
  // about 1.8e19), an empty boundary, a part header without a colon, broken percent escapes and
  // 70000 bytes without a line end.
  const std::string garbage[] = {
      "\r\n\r\n",
      "GARBAGE\r\n\r\n",
      "POST /newapp/index.php/Home/App/app HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
      "POST /newapp/index.php/Home/App/app HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
      "POST /x HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=\r\nContent-Length: 10\r\n\r\n--\r\n--\r\n--",
      "POST /x HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 30\r\n\r\n--b\r\nContent-Disposition\r\n\r\n--b",
      "GET /%zz%2 HTTP/1.1\r\n\r\n",
      std::string(70000, 'A'),
  };
  for (const auto& bytes : garbage) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // MSG_NOSIGNAL turns a connection closed early into a failed send, where SIGPIPE would end the
    // whole test process.
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    // Tells the server that no more input comes, so it is not left waiting for the rest of a
    // request.
    shutdown(fd, SHUT_WR);
    close(fd);
  }
  EXPECT_EQ(envelope("Thinks/lst")["code"], "01");
}

// A client on a raw socket, for what the app's engine never does.
class RawClient {
 public:
  explicit RawClient(uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  // The object owns its descriptor, so it is not to be copied: two copies would close the same
  // number.
  ~RawClient() {
    if (fd_ >= 0) close(fd_);
  }
  bool connected() const { return connected_; }
  // A send that takes just part of the bytes counts as failed too.
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // What the server sent so far.
  std::string received() {
    char buffer[4096];
    ssize_t n;
    while ((n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) received_.append(buffer, static_cast<size_t>(n));
    // With MSG_DONTWAIT, EAGAIN merely means that nothing is there yet. Zero is the end of the
    // stream, and other errors, such as a reset, count as closed as well.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) closed_ = true;
    return received_;
  }
  // Reads first, because the end of the stream shows up only behind the bytes still waiting in the
  // socket.
  bool closedByServer() {
    received();
    return closed_;
  }

 private:
  int fd_;
  bool connected_ = false;
  bool closed_ = false;
  // Grows over the calls, so a search also finds text that arrived in pieces.
  std::string received_;
};

// Connections that never finish a request do not stay: an idle one goes after
// the idle time-out, a slow one when its request is not whole 30 s after its
// first byte, however it trickles.
TEST_F(ApiServerTest, TimesOutIdleAndSlowConnectionsOnTheClock) {
  RawClient idle(server.port());
  RawClient slow(server.port());
  ASSERT_TRUE(idle.connected() && slow.connected());
  // The Expect header makes the server show that it has the head. If the clock moved before that,
  // the 30 s could start too late.
  ASSERT_TRUE(slow.send("POST /newapp/index.php/Home/App/app HTTP/1.1\r\nExpect: 100-continue\r\n"
                        "Content-Length: 10\r\n\r\n"));
  // The server read the head now: it asks for the body.
  ASSERT_TRUE(waitFor([&] { return slow.received().find("100 Continue") != std::string::npos; }));
  // Two of the ten body bytes arrive, at 10 s and at 20 s. A time-out counted anew from the last
  // byte would still be far off at 30 s.
  for (int second = 10; second <= 20; second += 10) {
    Clock::advance(10);
    ASSERT_TRUE(slow.send("x"));
  }
  // The clock stands at 20 + 9.9 = 29.9 s, just short of the limit; the 0.2 s further down takes
  // it to 30.1 s.
  Clock::advance(9.9);
  EXPECT_FALSE(idle.closedByServer() || slow.closedByServer());
  EXPECT_EQ(server.openConnections(), 2u);
  Clock::advance(0.2);
  EXPECT_TRUE(waitFor([&] { return idle.closedByServer(); }));
  EXPECT_TRUE(waitFor([&] { return slow.closedByServer(); }));
  EXPECT_EQ(server.openConnections(), 0u);
  // A request that was never whole is not counted.
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(envelope("Thinks/lst")["code"], "01");
}

// Past the bound the longest idle connections make room: a flood of idle
// connections never keeps a rider from being answered.
TEST(ApiServerBounds, IdleConnectionsNeverCrowdOutARider) {
  ApiServer::Options options;
  options.maxConnections = 4;
  ApiServer server(options);
  ASSERT_TRUE(server.start());
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 12; ++i) {
    idle.push_back(std::make_unique<RawClient>(server.port()));
    ASSERT_TRUE(idle.back()->connected());
  }
  // With 12 connections and room for 4, at least 8 have to go. The kernel can complete a connect
  // before the server accepts it, so connected() alone says nothing about this.
  ASSERT_TRUE(waitFor([&] {
    int closed = 0;
    for (auto& client : idle) closed += client->closedByServer() ? 1 : 0;
    return closed >= 8;
  }));
  EXPECT_LE(server.openConnections(), 4u);
  auto manager = AFHTTPRequestOperationManager::manager();
  manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  bool answered = false;
  // There is no failure callback: a refused request leaves answered false, and the wait below
  // fails.
  manager->POST(server.baseAddress() + "newapp/index.php/Home/App/app", nullptr,
                [&](const auto&, const AFResponseObject&) { answered = true; }, nullptr);
  EXPECT_TRUE(waitFor([&] { return answered; }));
  EXPECT_LE(server.openConnections(), 4u);
}

// The record of requests stays bounded however much comes in: the last few,
// bodies cut, a budget of bytes in all; the count counts them all.
TEST(ApiServerRecord, KeepsABoundedRecordOfRequests) {
  ApiServer::Options options;
  options.recordedRequests = 8;
  options.recordedBodyLength = 64 * 1024;
  options.recordedBytes = 300 * 1024;
  ApiServer server(options);
  ASSERT_TRUE(server.start());
  auto manager = AFHTTPRequestOperationManager::manager();
  manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  // ASSERT_TRUE returns from this lambda alone, which has to return void for that; the case itself
  // goes on.
  auto send = [&](const json& fields) {
    bool done = false;
    manager->POST(server.baseAddress() + "newapp/index.php/Home/App/app", fields,
                  [&](const auto&, const AFResponseObject&) { done = true; },
                  [&](const auto&, const NSError&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
  };
  // Of the requests 0 to 11 the last eight stay, so the oldest one kept is 4.
  for (int i = 0; i < 12; ++i) send({{"n", std::to_string(i)}});
  auto requests = server.receivedRequests();
  ASSERT_EQ(requests.size(), 8u);
  EXPECT_EQ(requests.front().field("n"), "4");
  EXPECT_EQ(requests.back().field("n"), "11");

  for (int i = 0; i < 6; ++i) send({{"n", std::to_string(i)}, {"blob", std::string(100 * 1024, 'b')}});
  EXPECT_EQ(server.requestCount(), 18u);
  requests = server.receivedRequests();
  size_t bytes = 0;
  for (const auto& request : requests) {
    EXPECT_TRUE(request.truncated);
    EXPECT_EQ(request.body.size(), 64u * 1024);
    // The cut body must also hold the field's name, yet the field has the full 64 KiB: it is cut
    // by itself, not read out of the cut body.
    EXPECT_EQ(request.field("blob")->size(), 64u * 1024);
    bytes += request.body.size() + request.field("blob")->size();
  }
  EXPECT_LE(bytes, 300u * 1024);
  // A cut request costs 64 KiB of body and 64 KiB of field, 128 KiB together. Two make 256 KiB; a
  // third would make 384 KiB, over the 300 KiB budget, although eight requests are allowed.
  EXPECT_EQ(requests.size(), 2u) << "two cut requests fill the budget";
  EXPECT_EQ(requests.back().field("n"), "5");
}

}  // namespace
