// The adaptor against a server that lies: each bad reply, whether to a form
// POST carrying a password or to a download over an earlier file, ends in
// exactly one block, keeps the earlier file, and never sends the password
// anywhere but the loopback server it was meant for.
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "api/ZVHttpAdaptor.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/network/NSURLError.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/harness/TestSupport.h"
#include "tests/platform/network/MisbehavingServer.h"

using nlohmann::json;
using Server = zv::test::MisbehavingServer;
using zv::test::fileContents;

namespace {

// Made of letters, digits and a hyphen, which a form body carries unescaped, so a plain search in
// the received bytes finds it.
constexpr const char* kPassword = "hunter2-clear";

bool waitFor(const std::function<bool()>& pred) { return NSRunLoop::mainRunLoop()->runUntil(pred, 20.0); }

// One deflate call has to do the whole job: deflateBound gives the greatest packed size, so the
// output cannot run out of room. The text is then cut to the bytes really written.
std::string gzip(const std::string& text) {
  z_stream z{};
  // 15 asks for the largest window, and the 16 added to it for a gzip header and trailer in place
  // of zlib's own.
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// An address of this machine that is not loopback, when it has one.
std::optional<std::string> outwardAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (auto* a = list; a && !found; a = a->ifa_next) {
    // An interface may come without an address, so the null check has to stand before the family
    // is read. IPv6 and loopback entries are passed over, and the loop ends at the first match.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    found = text;
  }
  ::freeifaddrs(list);
  return found;
}

// 48 bytes long, which is hexadecimal 30: the chunk size announced in the first row of the table
// below.
const std::string kEnvelope = R"({"code":"01","desc":"ok","data":{"uid":"10001"}})";

// Two scripted servers: the requests are aimed at `server`, while `elsewhere` shows by its
// connection count whether a redirect to it was followed. post() and download() wait for the end,
// then move the clock far ahead so that a late second block would still be counted.
class BadReplies : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(elsewhere.start());
  }

  struct Outcome {
    int successes = 0;
    int failures = 0;
    std::optional<NSError> error;
  };

  Outcome post(const std::string& address) {
    Outcome outcome;
    adaptor->ZVPOST(
        address, {{"username", "rider"}, {"password", kPassword}},
        [&](const NSData&, const std::shared_ptr<ZVBaseModel>&, const json&) { ++outcome.successes; },
        [&](const NSError& e) {
          ++outcome.failures;
          outcome.error = e;
        });
    EXPECT_TRUE(waitFor([&] { return adaptor->manager()->operationQueue()->operationCount() == 0; }));
    Clock::advance(120);  // nothing arrives late
    return outcome;
  }

  Outcome download(const std::string& address) {
    Outcome outcome;
    bool done = false;
    adaptor->downloadFileWithOption(
        nullptr, address, target.string(),
        [&](const std::shared_ptr<AFHTTPRequestOperation>&, const AFResponseObject&) {
          ++outcome.successes;
          done = true;
        },
        [&](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& e) {
          ++outcome.failures;
          outcome.error = e;
          done = true;
        },
        nullptr);
    EXPECT_TRUE(waitFor([&] { return done; }));
    Clock::advance(1200);
    return outcome;
  }

  Server server;     // the server the requests are for
  Server elsewhere;  // another host, as far as a redirect goes
  std::shared_ptr<ZVHttpAdaptor> adaptor = ZVHttpAdaptor::init();
  std::filesystem::path target = zv::test::dataFolder() / "firmware.bin";
};

TEST_F(BadReplies, EndInExactlyOneBlockKeepTheEarlierFileAndNeverLeakThePassword) {
  const std::string json = "application/json";
  const std::string gzipped = gzip(kEnvelope);
  std::string corrupt = gzipped;
  // XOR with a value other than zero always changes the byte. The length and the gzip header stay
  // as they were, so the damage lies in the packed data alone.
  corrupt[corrupt.size() / 2] ^= 0x5A;
  // A little over the 32 MiB a reply may take once unpacked, in 40 KB.
  const std::string bomb = gzip(R"({"code":"01","desc":")" + std::string(33 << 20, ' ') + "\"}");
  // A listening port on loopback, so a redirect that was followed would really connect and be
  // counted, not fail for want of a listener.
  const std::string other = "http://localhost:" + std::to_string(elsewhere.port()) + "/newapp/index.php/Home/Member/login";
  const std::string sameHostPath = server.base() + "moved";

  struct Case {
    const char* name;
    Server::Script script;
    int64_t error;          // of the POST's failure block; 0: the POST succeeds
    // Where this is false the loop does not ask which block ran or what the file holds, just that
    // one block ran and no partial file stayed.
    bool downloadFails = true;
  };
  // Some rows traced: the cut chunked body announces 48 bytes and sends 20. The bad size line, zz,
  // is no hexadecimal number and follows a correct first chunk, a for 10 bytes. The cut gzip has a
  // true Content-Length but lacks its last 9 bytes, the 8-byte trailer and one more, so HTTP sees
  // a whole body and the unpacking has to notice. A Content-Length of 10 leaves 38 of the 48 bytes
  // over.
  const std::vector<Case> cases = {
      {"cut chunked body",
       {Server::send(Server::reply("200 OK", "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n",
                                   "30\r\n" + kEnvelope.substr(0, 20))),
        Server::close()},
       NSURLErrorNetworkConnectionLost},
      {"bad chunk-size line",
       {Server::send(Server::reply("200 OK", "Transfer-Encoding: chunked\r\n", "a\r\n" + kEnvelope.substr(0, 10) +
                                                                                  "\r\nzz\r\n" + kEnvelope.substr(10))),
        Server::close()},
       NSURLErrorCannotParseResponse},
      {"cut gzip",
       {Server::send(Server::reply("200 OK",
                                   "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gzipped.size() - 9) + "\r\n",
                                   gzipped.substr(0, gzipped.size() - 9)))},
       NSURLErrorCannotDecodeContentData},
      {"corrupt gzip",
       {Server::send(Server::reply("200 OK", "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(corrupt.size()) + "\r\n",
                                   corrupt))},
       NSURLErrorCannotDecodeContentData},
      {"gzip bomb",
       {Server::send(Server::reply("200 OK", "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n",
                                   bomb))},
       NSURLErrorDataLengthExceedsMaximum, false},  // a download may be as long as 1 GiB
      {"reset mid-body",
       {Server::send(Server::reply("200 OK", "Content-Length: 500\r\n", kEnvelope.substr(0, 13))), Server::reset()},
       NSURLErrorNetworkConnectionLost},
      {"Content-Length longer than the body",
       {Server::send(Server::reply("200 OK", "Content-Length: 500\r\n", kEnvelope)), Server::close()},
       NSURLErrorNetworkConnectionLost},
      {"Content-Length shorter than the body",
       {Server::send(Server::reply("200 OK", "Content-Length: 10\r\n", kEnvelope)), Server::close()},
       NSURLErrorCannotParseResponse},
      {"HTML 200",
       {Server::send(Server::reply("200 OK", "Content-Type: text/html\r\nContent-Length: 34\r\n",
                                   "<html>Sign in to the Wi-Fi.</html>"))},
       NSURLErrorCannotParseResponse, false},  // a download takes any bytes
      {"500",
       {Server::send(Server::reply("500 Internal Server Error", "Content-Length: " + std::to_string(kEnvelope.size()) + "\r\n",
                                   kEnvelope))},
       NSURLErrorBadServerResponse},
      {"302 to another host",
       {Server::send(Server::reply("302 Found", "Location: " + other + "\r\nContent-Length: 0\r\n", ""))},
       NSURLErrorBadServerResponse},
      {"307 to another host",
       {Server::send(Server::reply("307 Temporary Redirect", "Location: " + other + "\r\nContent-Length: 0\r\n", ""))},
       NSURLErrorBadServerResponse},
      {"302 to this host, which would turn the POST into a GET",
       {Server::send(Server::reply("302 Found", "Location: " + sameHostPath + "\r\nContent-Length: 0\r\n", ""))},
       NSURLErrorBadServerResponse},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The form POST with the password.
    server.script(c.script);
    const Outcome posted = post(server.base() + "newapp/index.php/Home/Member/login");
    EXPECT_EQ(posted.successes + posted.failures, 1);
    EXPECT_EQ(posted.successes, c.error == 0 ? 1 : 0);
    if (c.error != 0) {
      ASSERT_TRUE(posted.error);
      EXPECT_EQ(posted.error->code(), c.error) << posted.error->description();
    }
    // Asked after the POST of each row and once more after the loop, which covers the download of
    // the last row.
    EXPECT_EQ(elsewhere.connections(), 0) << "the password went to another host";

    // The download over an earlier file.
    { std::ofstream(target, std::ios::binary) << "earlier firmware"; }
    // The POST has used up its script, so the same one is queued again.
    server.script(c.script);
    const Outcome downloaded = download(server.base() + "files/firmware.bin");
    EXPECT_EQ(downloaded.successes + downloaded.failures, 1);
    if (c.downloadFails) {
      EXPECT_EQ(downloaded.failures, 1);
      EXPECT_EQ(fileContents(target), "earlier firmware");
    }
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    }
  }
  EXPECT_EQ(elsewhere.connections(), 0);
  EXPECT_EQ(elsewhere.received().find(kPassword), std::string::npos);
}

// A 307 within the same server keeps the method and the fields; a GET follows
// a 302 there too.
TEST_F(BadReplies, RedirectsWithinTheServerKeepTheMethod) {
  // Scripts are used up in order: the redirect answers the first POST, the envelope the repeated
  // one.
  server.script({Server::send(Server::reply("307 Temporary Redirect", "Location: /newapp/index.php/Home/Member/login2\r\nContent-Length: 0\r\n", ""))});
  server.script({Server::send(Server::reply("200 OK", "Content-Length: " + std::to_string(kEnvelope.size()) + "\r\n", kEnvelope))});
  const Outcome posted = post(server.base() + "newapp/index.php/Home/Member/login");
  EXPECT_EQ(posted.successes, 1);
  EXPECT_EQ(posted.failures, 0);
  const std::string seen = server.received();
  const auto second = seen.find("POST /newapp/index.php/Home/Member/login2 HTTP/1.1");
  ASSERT_NE(second, std::string::npos) << seen;
  // The search starts at the second request line, as the body of the first POST held the password
  // too and would match.
  EXPECT_NE(seen.find(std::string("password=") + kPassword, second), std::string::npos) << "the same fields";

  { std::ofstream(target, std::ios::binary) << "earlier firmware"; }
  // A download is a GET already, so following a 302 changes no method, unlike the POST that is
  // refused in the table above.
  server.script({Server::send(Server::reply("302 Found", "Location: /files/v2.bin\r\nContent-Length: 0\r\n", ""))});
  server.script({Server::send(Server::reply("200 OK", "Content-Length: 8\r\n", "new file"))});
  const Outcome downloaded = download(server.base() + "files/v1.bin");
  EXPECT_EQ(downloaded.successes, 1);
  EXPECT_EQ(fileContents(target), "new file");
}

// A reply that keeps trickling never trips the idle time-out (30 s without
// bytes) but ends at the overall one (60 s), once.
TEST_F(BadReplies, ATrickleEndsAtTheOverallTimeOut) {
  // The head promises 100 bytes but the script holds just 20, so the reply cannot complete and a
  // time-out has to end it. Each go() lets one more byte out.
  Server::Script trickle = {Server::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n")};
  for (int i = 0; i < 20; ++i) {
    trickle.push_back(Server::waitForGo());
    trickle.push_back(Server::send(" "));
  }
  server.script(trickle);
  Outcome outcome;
  adaptor->ZVPOST(
      server.base() + "newapp/index.php/Home/Member/login", {{"password", kPassword}},
      [&](const NSData&, const std::shared_ptr<ZVBaseModel>&, const json&) { ++outcome.successes; },
      [&](const NSError& e) {
        ++outcome.failures;
        outcome.error = e;
      });
  ASSERT_TRUE(waitFor([&] { return adaptor->manager()->operationQueue()->operationCount() == 1; }));
  auto operation = adaptor->manager()->operationQueue()->operations().front();
  int64_t arrived = 0;
  operation->setDownloadProgressBlock([&](uint64_t, int64_t total, int64_t) { arrived = total; });
  // Each gap is 10 s, below the 30 s idle limit, and the rounds end at 50 s, below the overall 60
  // s, so no block may run yet.
  for (int second = 10; second <= 50; second += 10) {
    const int64_t before = arrived;
    server.go();
    // The byte has to be in before the clock moves; otherwise simulated time could run ahead of
    // the socket and the idle limit might be what ends the exchange.
    ASSERT_TRUE(waitFor([&] { return arrived > before; }));
    Clock::advance(10);
    EXPECT_EQ(outcome.successes + outcome.failures, 0) << "still trickling at " << second << " s";
  }
  // A sixth byte, then the clock reaches 60 s. The last byte waited for came in at 40 s, so at
  // most 20 s are idle: what ends the exchange here is the overall limit.
  server.go();
  Clock::advance(10);
  EXPECT_EQ(outcome.failures, 1);
  EXPECT_EQ(outcome.successes, 0);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code(), NSURLErrorTimedOut);
  Clock::advance(120);
  EXPECT_EQ(outcome.successes + outcome.failures, 1);
}

// Plain HTTP goes to loopback only: to any other address the request fails
// before a byte leaves, whatever the base address says.
TEST_F(BadReplies, PlainHTTPToAnotherMachineIsRefusedBeforeConnecting) {
  Server outward;
  const auto address = outwardAddress();
  // A number from a range reserved for documentation and a name under the reserved .example
  // domain, so neither stands for a real machine.
  std::vector<std::string> targets = {"http://192.0.2.10:8080/newapp/index.php/Home/Member/login",
                                      "http://api.zelvane.example/newapp/index.php/Home/Member/login"};
  // Bound to all interfaces, this server could really be reached at the outward address, which
  // gives the connection count of 0 below its meaning. Without such an address, or when the start
  // fails, the two fixed targets remain.
  if (address && outward.start("0.0.0.0")) {
    targets.push_back("http://" + *address + ":" + std::to_string(outward.port()) + "/newapp/index.php/Home/Member/login");
  }
  for (const auto& url : targets) {
    SCOPED_TRACE(url);
    const Outcome outcome = post(url);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.successes, 0);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), NSURLErrorAppTransportSecurityRequiresSecureConnection);
  }
  EXPECT_EQ(outward.connections(), 0);
  // Loopback by name or number is the stand-in server's own.
  for (const std::string host : {"localhost", "127.0.0.1"}) {
    // The counterpart to the refusals: the same plain HTTP POST has to succeed here, so the rule
    // looks at the host and not at the scheme alone.
    server.script({Server::send(Server::reply("200 OK", "Content-Length: " + std::to_string(kEnvelope.size()) + "\r\n", kEnvelope))});
    EXPECT_EQ(post(server.base(host) + "newapp/index.php/Home/Member/login").successes, 1) << host;
  }
}

}  // namespace
