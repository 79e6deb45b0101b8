#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/foundation/NSRunLoop.h"
#include "platform/kits/CheckCodeKit.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "sim/server/ApiServer.h"

using nlohmann::json;
using zv::sim::ApiServer;
using zv::sim::ScriptedReply;

namespace {

bool waitFor(const std::function<bool()>& pred) { return NSRunLoop::mainRunLoop()->runUntil(pred, 20.0); }

struct Reply {
  bool done = false;
  bool failed = false;
  int64_t status = 0;
  std::string body;
};

class ApiServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    manager = AFHTTPRequestOperationManager::manager();
    manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  }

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
          if (op->response()) reply.status = op->response()->statusCode;
        });
    EXPECT_TRUE(waitFor([&] { return reply.done; }));
    return reply;
  }

  json envelope(const std::string& action, const json& fields = nullptr) {
    const Reply reply = post(action, fields);
    EXPECT_FALSE(reply.failed) << action;
    return json::parse(reply.body, nullptr, false);
  }

  ApiServer server;
  std::shared_ptr<AFHTTPRequestOperationManager> manager;
};

TEST_F(ApiServerTest, EveryFixtureAnswersWithAnEnvelope) {
  const std::pair<const char*, const char*> actions[] = {
      {"ConnectMedal/areaconnect", "01"}, {"Errorcode/error", "01"}, {"Errorcode/warning", "01"},
      {"Dashboardhelp/dashboardhelp", "01"}, {"App/app", "01"},
      {"Firmware/record", "01"},          {"Thinks/lst", "01"},      {"Qqun/lst", "01"},
      {"Bug/type", "01"}};
  for (const auto& [action, code] : actions) {
    SCOPED_TRACE(action);
    const json reply = envelope(action);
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
  EXPECT_EQ(envelope("Index/newrank", {{"wnumber", "ZV2A0000000001"}, {"is_small", 2}})["code"], "01");
  EXPECT_EQ(envelope("Index/newrank", {{"wnumber", "ZV2A0000000001"}, {"is_small", 4}})["code"], "02");
  EXPECT_EQ(envelope("Index/newrank", {{"wnumber", ""}, {"is_small", 2}})["code"], "03");
  EXPECT_EQ(envelope("Week/arealst", {{"wnumber", "ZV2A0000000001"}, {"longitude", ""}})["code"], "05");
}

TEST_F(ApiServerTest, ScriptedRepliesComeOnceInOrder) {
  server.scriptNextReply("Member/login", ScriptedReply::withCode("05", "Wrong password"));
  server.scriptNextReply("Member/login", ScriptedReply::withCode("1004", "", json{{"x", 1}}));
  server.scriptNextReply("Member/login", ScriptedReply::rawBody("<html>maintenance</html>"));
  ScriptedReply slow = ScriptedReply::withCode("06");
  slow.delayMilliseconds = 50;
  server.scriptNextReply("Member/login", slow);

  const json first = envelope("Member/login");
  EXPECT_EQ(first["code"], "05");
  EXPECT_EQ(first["desc"], "Wrong password");
  EXPECT_EQ(envelope("Member/login")["data"]["x"], 1);
  EXPECT_EQ(post("Member/login").body, "<html>maintenance</html>");
  EXPECT_EQ(envelope("Member/login")["code"], "06");
  EXPECT_EQ(envelope("Member/login")["code"], "01") << "back to the endpoint (no user name sent)";

  server.scriptNextReply("Member/login", ScriptedReply::dropConnection());
  EXPECT_TRUE(post("Member/login").failed);
}

TEST_F(ApiServerTest, UnknownActionsAndPathsAre404) {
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
  ASSERT_TRUE(waitFor([&] { return server.requestCount() == 2; }));

  const auto requests = server.receivedRequests();
  EXPECT_EQ(requests[0].action, "Errorcode/error");
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("User-Agent"), "zelvane-test");
  EXPECT_EQ(requests[0].fields(), (std::map<std::string, std::string>{{"language", "en"}, {"time", ""}}));
  EXPECT_EQ(requests[1].action, "Avatar/avatar");
  EXPECT_EQ(requests[1].field("uid"), "10001");
  ASSERT_EQ(requests[1].fileParts().size(), 1u);
  EXPECT_EQ(requests[1].fileParts()[0]->size(), 2048u);
  EXPECT_EQ(requests[1].fileParts()[0]->mimeType, "FILES");
  server.clearReceivedRequests();
  EXPECT_EQ(server.requestCount(), 0u);
}

// Raw bytes from a misbehaving client: the server answers 400 or drops the
// connection, and keeps serving.
TEST_F(ApiServerTest, SurvivesMalformedRequests) {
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
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    shutdown(fd, SHUT_WR);
    close(fd);
  }
  EXPECT_EQ(envelope("App/app")["code"], "01");
}

}  // namespace
