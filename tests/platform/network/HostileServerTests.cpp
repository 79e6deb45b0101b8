// The HTTP engine against a server that cuts, stalls or lies, plain and over
// TLS: a body ends only where the server says it ends, a cancel and the file
// agree, a whole reply is delivered without waiting for the socket to close,
// and nothing with a bare CR or NUL in its head gets through or back out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/network/NSURLError.h"
#include "platform/network/detail/NetworkEngine.h"
#include "tests/harness/TestSupport.h"
#include "tests/platform/network/MisbehavingServer.h"

using Server = zv::test::MisbehavingServer;
using zv::detail::NetworkEngine;

namespace {

bool waitUntil(const std::function<bool()>& pred, double seconds = 20.0) {
  return NSRunLoop::mainRunLoop()->runUntil(pred, seconds);
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Ending {
  int successes = 0;
  int failures = 0;
  std::string body;
  std::optional<NSError> error;
  bool done() const { return successes + failures > 0; }
};

class HostileServer : public testing::Test {
 protected:
  void SetUp() override { manager->setResponseSerializer(AFHTTPResponseSerializer::serializer()); }

  // Starts the server, over TLS when asked (its certificate trusted).
  void start(Server& server, bool tls) {
    if (tls) NetworkEngine::shared().trustCertificate(server.startTLS());
    ASSERT_TRUE(server.start());
  }

  std::shared_ptr<AFHTTPRequestOperation> post(const std::string& url, Ending& outcome) {
    return manager->POST(
        url, {{"password", "secret"}},
        [&outcome](const auto&, const AFResponseObject& object) {
          ++outcome.successes;
          if (object.data()) outcome.body.assign(object.data()->begin(), object.data()->end());
        },
        [&outcome](const auto&, const NSError& e) {
          ++outcome.failures;
          outcome.error = e;
        });
  }

  std::shared_ptr<AFHTTPRequestOperation> download(const std::string& url, Ending& outcome) {
    NSMutableURLRequest request;
    request.URL = url;
    auto operation = AFHTTPRequestOperation::initWithRequest(request);
    operation->setOutputStream(NSOutputStream::outputStreamToFileAtPath(target.string(), false));
    operation->setCompletionBlockWithSuccess([&outcome](const auto&, const AFResponseObject&) { ++outcome.successes; },
                                             [&outcome](const auto&, const NSError& e) {
                                               ++outcome.failures;
                                               outcome.error = e;
                                             });
    operation->start();
    return operation;
  }

  // Nothing but the target in its folder: no part file left behind.
  void expectNoLeftovers() {
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
      EXPECT_EQ(entry.path(), target) << "left behind: " << entry.path();
    }
  }

  std::shared_ptr<AFHTTPRequestOperationManager> manager = AFHTTPRequestOperationManager::manager();
  std::filesystem::path target = zv::test::dataFolder() / "Documents" / "firmware.bin";
};

// Without Content-Length or chunks only a clean end of the stream ends a
// body: a reset, or over TLS an end without close-notify, is a cut.
TEST_F(HostileServer, ABodyWithoutALengthEndsOnlyAtACleanEnd) {
  std::filesystem::create_directories(target.parent_path());
  const std::string body(3000, 'n');
  struct Case {
    const char* name;
    bool tls;
    Server::Step end;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"plain, reset", false, Server::reset(), false},
      {"plain, closed", false, Server::close(), true},
      {"TLS, reset", true, Server::reset(), false},
      {"TLS, ended without close-notify", true, Server::cut(), false},
      {"TLS, closed with close-notify", true, Server::close(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    start(server, c.tls);
    const Server::Script script = {
        Server::send(Server::reply("200 OK", "Content-Type: application/octet-stream\r\n", body)), c.end};

    server.script(script);
    Ending posted;
    post(server.base() + "newapp/index.php/Home/Member/login", posted);
    ASSERT_TRUE(waitUntil([&] { return posted.done(); }));
    EXPECT_EQ(posted.successes, c.whole ? 1 : 0);
    if (c.whole) {
      EXPECT_EQ(posted.body, body);
    } else if (posted.error) {
      EXPECT_EQ(posted.error->code(), NSURLErrorNetworkConnectionLost) << posted.error->description();
    }

    writeText(target, "earlier firmware");
    server.script(script);
    Ending downloaded;
    download(server.base() + "files/firmware.bin", downloaded);
    ASSERT_TRUE(waitUntil([&] { return downloaded.done(); }));
    EXPECT_EQ(downloaded.successes, c.whole ? 1 : 0);
    EXPECT_EQ(fileText(target), c.whole ? body : "earlier firmware");
    expectNoLeftovers();
  }
}

// A cancel that meets the download's end either wins (the earlier file stays)
// or comes too late (the new file is there and success is reported); the
// report and the file never disagree.
TEST_F(HostileServer, ACancelAsTheDownloadCompletesAgreesWithTheFile) {
  std::filesystem::create_directories(target.parent_path());
  Server server;
  start(server, false);
  int cancelled = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string fresh = "firmware " + std::to_string(attempt);
    writeText(target, "earlier firmware");
    server.script({Server::send(Server::reply("200 OK", "Content-Length: " + std::to_string(fresh.size()) + "\r\n", fresh))});
    Ending outcome;
    auto operation = download(server.base() + "files/firmware.bin", outcome);
    // The server has sent it all: the engine is finishing as the cancel comes.
    ASSERT_TRUE(waitUntil([&] { return server.served() > attempt || outcome.done(); }));
    operation->cancel();
    ASSERT_TRUE(waitUntil([&] { return outcome.done(); }));
    ASSERT_EQ(outcome.successes + outcome.failures, 1);
    if (outcome.failures) {
      ++cancelled;
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(outcome.error->code(), NSURLErrorCancelled);
      EXPECT_EQ(fileText(target), "earlier firmware") << "reported cancelled, yet the file was replaced";
    } else {
      EXPECT_EQ(fileText(target), fresh) << "reported done, yet the file is the earlier one";
    }
    expectNoLeftovers();
  }
  EXPECT_GT(cancelled, 0) << "no cancel ever won the race: the test shows nothing";
}

// "Connection: close" (or HTTP/1.0) with a length: the reply is whole once
// its length arrived, whether or not the server ever closes.
TEST_F(HostileServer, AWholeReplyIsDeliveredWhileTheServerKeepsTheSocketOpen) {
  const std::string body = R"({"code":"01"})";
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  const std::vector<std::pair<const char*, std::string>> replies = {
      {"Connection: close", "HTTP/1.1 200 OK\r\n" + length + "Connection: close\r\n\r\n" + body},
      {"HTTP/1.0", "HTTP/1.0 200 OK\r\n" + length + "\r\n" + body},
  };
  for (const auto& [name, reply] : replies) {
    SCOPED_TRACE(name);
    Server server;
    start(server, false);
    server.script({Server::send(reply), Server::waitForGo()});
    Ending outcome;
    post(server.base() + "newapp/index.php/Home/App/app", outcome);
    EXPECT_TRUE(waitUntil([&] { return outcome.done(); }, 5.0)) << "waited for the server to close";
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.body, body);
    server.go();
  }
}

// A bare CR or a NUL in a reply's head fails the reply; a cookie it carried
// is never stored, so it cannot reach the next request's head.
TEST_F(HostileServer, BareCRAndNULInTheHeadFailTheReplyAndNoCookieCarriesThem) {
  const std::vector<std::pair<const char*, std::string>> heads = {
      {"CR in a cookie", "Set-Cookie: sid=abc\rInjected: 1\r\n"},
      {"NUL in a cookie", std::string("Set-Cookie: sid=ab\0c\r\n", 22)},
      {"CR in another header", "Set-Cookie: sid=abc\r\nX-Note: a\rb\r\n"},
  };
  for (const auto& [name, head] : heads) {
    SCOPED_TRACE(name);
    Server server;
    start(server, false);
    server.script({Server::send(Server::reply("200 OK", head + "Content-Length: 2\r\n", "ok"))});
    server.script({Server::send(Server::reply("200 OK", "Content-Length: 2\r\n", "ok"))});
    Ending first;
    post(server.base() + "newapp/index.php/Home/Member/login", first);
    ASSERT_TRUE(waitUntil([&] { return first.done(); }));
    EXPECT_EQ(first.failures, 1);
    ASSERT_TRUE(first.error);
    EXPECT_EQ(first.error->code(), NSURLErrorCannotParseResponse);

    Ending second;
    post(server.base() + "newapp/index.php/Home/News/unread", second);
    ASSERT_TRUE(waitUntil([&] { return second.done(); }));
    EXPECT_EQ(second.successes, 1);
    EXPECT_EQ(server.received().find("sid="), std::string::npos) << server.received();
  }
}

}  // namespace
