// The stand-in server's database: migrations, what outlives the server (a
// clean stop or a kill), bound values, secrets kept as digests, private
// files, rollback and the session's expiry.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Clock.h"
#include "sim/server/ApiServer.h"
#include "sim/server/store/StoreError.h"
#include "tests/harness/TestSupport.h"

// posix_spawn takes the child's environment as an argument, and POSIX leaves it to the program to
// declare this variable. ServerProcess passes it on, so the spawned server sees the same
// environment as the tests.
extern char** environ;

using nlohmann::json;
using zv::sim::ApiServer;
using zv::sim::ServerState;

namespace fs = std::filesystem;

namespace {

// What one request brought back. If the connection fails or the reply has no complete head, the
// body stays null and code() gives "(none)", so the caller's comparison fails with a readable
// value instead of an exception.
struct Exchange {
  std::string head;
  json body;
  std::string cookie;  // "PHPSESSID=..." of a Set-Cookie, if any
  std::string code() const { return body.is_object() ? body.value("code", "(none)") : "(none)"; }
};

// Keeps letters and digits and writes any other byte as % and two hex digits, so "a'b" becomes
// "a%27b". The bytes are read as unsigned because isalnum is undefined for negative values, and a
// UTF-8 byte would otherwise print as more than two digits.
std::string percentEncoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // Room for the percent sign, two digits and the closing zero.
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(escaped);
  }
  return out;
}

// Joins the fields as key=value pairs: {"a":"1","b":"x y"} gives "a=1&b=x%20y". The values must be
// strings, since get throws on a number. A null or empty object gives an empty body, which is what
// callers passing {} rely on.
std::string formEncoded(const json& fields) {
  std::string out;
  for (const auto& [key, value] : fields.items()) {
    out += (out.empty() ? "" : "&") + percentEncoded(key) + "=" + percentEncoded(value.get<std::string>());
  }
  return out;
}

// One form POST over a plain socket, as any client would send it; it asks
// the server to close the connection after the reply and reads until then.
Exchange post(uint16_t port, const std::string& action, const json& fields = json::object(),
              const std::string& cookie = "") {
  Exchange exchange;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return exchange;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return exchange;
  }
  // Encoded before the head is built, because Content-Length must count the escaped bytes and not
  // the original text.
  const std::string body = formEncoded(fields);
  std::string request = "POST /newapp/index.php/Home/" + action + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                        "Connection: close\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n";
  if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
  request += "\r\n" + body;
  // Without MSG_NOSIGNAL, a server that has already closed the connection would end the whole test
  // run with SIGPIPE.
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(got));
  close(fd);
  const auto split = reply.find("\r\n\r\n");
  if (split == std::string::npos) return exchange;
  exchange.head = reply.substr(0, split);
  // Parsing with exceptions off turns a body that is not JSON into a discarded value, which code()
  // reports as "(none)".
  exchange.body = json::parse(reply.substr(split + 4), nullptr, false);
  if (const auto at = exchange.head.find("Set-Cookie: "); at != std::string::npos) {
    // 12 is the length of "Set-Cookie: ". Cutting at the first semicolon drops the attributes, so
    // what is left can be sent back unchanged as a Cookie header. Tests of the attributes look in
    // head instead.
    const auto start = at + 12;
    exchange.cookie = exchange.head.substr(start, exchange.head.find(';', start) - start);
  }
  return exchange;
}

// Strings together the raw bytes of the files directly in the folder, without descending. Taking
// the whole folder means that any side file next to the database is searched for secrets too.
std::string everyFileIn(const fs::path& folder) {
  std::string all;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    all += bytes.str();
  }
  return all;
}

// The digits stand alone, not inside a longer number or a hex digest (where
// six given digits may turn up by chance).
bool containsAlone(const std::string& bytes, const std::string& digits) {
  // Hex digits count as neighbours, not just decimal ones: "123456" is found in "=123456;" but not
  // in "a123456" or "1234567".
  auto partOfNumber = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  // The search goes on one byte after each rejected match, so a later match that stands alone is
  // still found.
  for (size_t at = bytes.find(digits); at != std::string::npos; at = bytes.find(digits, at + 1)) {
    const bool before = at > 0 && partOfNumber(bytes[at - 1]);
    const bool after = at + digits.size() < bytes.size() && partOfNumber(bytes[at + digits.size()]);
    if (!before && !after) return true;
  }
  return false;
}

// Keeps only the permission bits. A path that cannot be read gives 0, which matches neither of the
// modes the test expects.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

class StoreTest : public testing::Test {
 protected:
  fs::path folder = zv::test::dataFolder() / "server";

  // Each call uses the same folder, so a second server opens what the first one left there. The
  // start is checked with EXPECT because an ASSERT cannot be used in a function that returns a
  // value.
  std::unique_ptr<ApiServer> startServer() {
    ApiServer::Options options;
    options.dataDirectory = folder.string();
    auto server = std::make_unique<ApiServer>(options);
    EXPECT_TRUE(server->start()) << server->startFailure();
    return server;
  }
};

TEST_F(StoreTest, MigrationsApplyOnceAndAStepOfANewerServerIsRefused) {
  const auto migrations = ServerState::migrations();
  std::set<std::string> names;
  // insert reports false for a name already in the set, so a duplicate migration name fails here
  // and is printed.
  for (const auto& migration : migrations) EXPECT_TRUE(names.insert(migration.name).second) << migration.name;

  fs::create_directories(folder);
  const std::string path = (folder / ServerState::kDatabaseFileName).string();
  // Counts the calls of the seed function over both openings. Each ServerState lives in its own
  // block, so the database is closed before it is opened again.
  int seedReads = 0;
  {
    ServerState state(path, [&] {
      ++seedReads;
      return json::object();
    });
    EXPECT_EQ(state.schemaVersion(), static_cast<int64_t>(migrations.size()));
  }
  EXPECT_EQ(seedReads, 1) << "the seed is read once, for the new database";
  {
    ServerState state(path, [&] {
      ++seedReads;
      return json::object();
    });
    EXPECT_EQ(state.schemaVersion(), static_cast<int64_t>(migrations.size()));
    // Records one version more than this build has migrations for, as a newer server would have
    // left it. The next opening must refuse the database.
    state.database().run("INSERT INTO schema_migrations (version, name, applied) VALUES (?, ?, 0)",
                         state.schemaVersion() + 1, "a step of a newer server");
  }
  EXPECT_EQ(seedReads, 1) << "nothing is applied or seeded twice";
  // The seed function can be null here: the database is no longer new, and the opening is expected
  // to fail anyway.
  EXPECT_THROW(ServerState(path, nullptr), zv::sim::store::StoreError);
}

TEST_F(StoreTest, RidersChangesOutliveTheServerAndTheSeedLoadsOnce) {
  // The quote and bracket would end a string literal if the text were pasted into an SQL
  // statement. It can only come back unchanged from the search below if it was stored as a plain
  // value.
  const std::string hostile = "hello'); DROP TABLE posts; --";
  std::string cookie;
  size_t accounts = 0;
  {
    auto server = startServer();
    const uint16_t port = server->port();
    ASSERT_EQ(post(port, "Member/register", {{"username", "new_rider_1"}, {"email", "new@example.com"},
                                              {"password", "fresh-pass-1"}, {"password2", "fresh-pass-1"}})
                  .code(),
              "09");
    const Exchange login = post(port, "Member/login", {{"username", "sample_rider"}, {"password", "ride-along-1"}});
    ASSERT_EQ(login.code(), "04");
    cookie = login.cookie;
    ASSERT_EQ(post(port, "Circle/publish", {{"content", hostile}, {"language", "en"}}, cookie).code(), "01");
    ASSERT_EQ(post(port, "Zpointstore/add_address", {{"province", "P"}, {"city", "C"}, {"address", "A 1"},
                                                     {"name", "N"}, {"tel", "13800000001"}},
                   cookie)
                  .code(),
              "01");
    // Counted after the registration, so the number includes the new rider. The second server must
    // show the same number: fewer means a lost account, more means the seed was loaded again.
    server->withState([&](ServerState& state) { accounts = state.accounts.all().size(); });
  }
  // The first server was destroyed at the end of the block above, so whatever this one knows comes
  // from the files.
  auto server = startServer();
  const uint16_t port = server->port();
  EXPECT_EQ(post(port, "Member/login", {{"username", "new_rider_1"}, {"password", "fresh-pass-1"}}).code(), "04");
  EXPECT_EQ(post(port, "News/unread", {}, cookie).code(), "01") << "the session outlived the server";
  const Exchange found = post(port, "Circle/Zsearch", {{"condition", "DROP TABLE"}}, cookie);
  ASSERT_EQ(found.code(), "01");
  EXPECT_EQ(found.body["data"]["publish"][0]["content"], hostile) << "a value stays a value";
  EXPECT_EQ(post(port, "Zpointstore/lst_address", {}, cookie).body["data"][0]["address"], "A 1");
  server->withState([&](ServerState& state) {
    EXPECT_EQ(state.accounts.all().size(), accounts) << "the seed was not loaded again";
    // Pasted into a query, this name would make the condition true for every row. As a bound value
    // it matches no account.
    EXPECT_FALSE(state.accounts.byName("x' OR '1'='1"));
  });
}

TEST_F(StoreTest, NoSecretInTheClearAndTheFilesAreTheOwnersAlone) {
  fs::create_directories(folder);
  // The folder starts out readable by others, so the 0700 expected below has to be the server's
  // doing and not a result of how the folder was created.
  fs::permissions(folder, fs::perms(0755));
  auto server = startServer();
  const uint16_t port = server->port();
  const std::string password = "Secret-pass-77";
  ASSERT_EQ(post(port, "Member/register",
                 {{"username", "secret_rider"}, {"email", "s@example.com"}, {"password", password}, {"password2", password}})
                .code(),
            "09");
  const Exchange login = post(port, "Member/login", {{"username", "secret_rider"}, {"password", password}});
  ASSERT_EQ(login.code(), "04");
  // The cookie is "name=token". Only the token is searched for, since the name is no secret.
  const std::string token = login.cookie.substr(login.cookie.find('=') + 1);
  ASSERT_EQ(token.size(), 32u);
  ASSERT_EQ(post(port, "TelLogin/login", {{"tel", "13912345678"}, {"send_code", "1"}}).code(), "01");
  // The running server can still tell the code in the clear, while its files must not hold it. If
  // no code was sent, the empty string fails the length check on the next line.
  const std::string code = server->lastTextCode("13912345678").value_or("");
  ASSERT_EQ(code.size(), 6u);
  std::string outsideToken;  // an outside service's access token
  server->withState([&](ServerState& state) { outsideToken = state.outsideTokens.issue("wechat", "wx-sample-rider", "c"); });
  ASSERT_EQ(outsideToken.size(), 32u);

  // An ASSERT in here leaves only the lambda, not the test.
  auto checkFiles = [&](const char* when) {
    const std::string bytes = everyFileIn(folder);
    // Finding no secret in nothing would prove nothing, so there must be bytes to search.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(password), std::string::npos) << when;
    EXPECT_EQ(bytes.find(token), std::string::npos) << when;
    EXPECT_EQ(bytes.find(outsideToken), std::string::npos) << when;
    EXPECT_FALSE(containsAlone(bytes, code)) << when;
    EXPECT_EQ(modeOf(folder), 0700u) << when;
    for (const auto& entry : fs::directory_iterator(folder)) EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
  };
  checkFiles("while it runs");
  // Destroying the server closes the database, and the second look covers what was written or left
  // behind by that.
  server.reset();
  checkFiles("after it stopped");
}

// The exception must pass through withState to the caller and undo the change made before it. The
// server is never started, as withState needs no port here.
TEST_F(StoreTest, AChangeThatFailsLeavesNothingBehind) {
  ApiServer server;
  EXPECT_THROW(server.withState([](ServerState& state) {
    state.mileages.set("ZV0123456789AB", "812");
    throw std::runtime_error("stopped half-way");
  }),
               std::runtime_error);
  // The null shows that the value was rolled back, and the call itself shows that withState still
  // works after a throw.
  server.withState([](ServerState& state) { EXPECT_TRUE(state.mileages.of("ZV0123456789AB").is_null()); });
}

TEST_F(StoreTest, ASessionEndsWhenItsCookieExpires) {
  ApiServer server;
  ASSERT_TRUE(server.start());
  const Exchange login =
      post(server.port(), "Member/login", {{"username", "sample_rider"}, {"password", "ride-along-1"}});
  ASSERT_EQ(login.code(), "04");
  // Max-Age is 30 days of 86400 seconds, so with this Expires the test clock stands at 1 January
  // 2026, 00:00 GMT, at the login.
  EXPECT_NE(login.head.find("; Expires=Sat, 31 Jan 2026 00:00:00 GMT; Max-Age=2592000; HttpOnly"), std::string::npos)
      << login.head;
  // One second before the end the session still answers. That request must not extend it, or the
  // one a second later would succeed too.
  Clock::advance(zv::sim::SessionTable::kLifetime - 1);
  EXPECT_EQ(post(server.port(), "News/unread", {}, login.cookie).code(), "01");
  Clock::advance(1);
  EXPECT_EQ(post(server.port(), "News/unread", {}, login.cookie).code(), "1003");
}

// The server as scripts/run starts it, in a process of its own.
class ServerProcess {
 public:
  // Starts the server with its output on a pipe and waits for the line that names its port. Port 0
  // lets the system choose a free one. If any step fails, port() stays 0, which the tests check
  // before they go on.
  explicit ServerProcess(const fs::path& data) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Both strings are named locals because argv points into them until posix_spawn returns.
    const std::string binary = ZV_SIM_SERVER_BINARY;
    const std::string folder = data.string();
    char* argv[] = {const_cast<char*>(binary.c_str()), const_cast<char*>("--port"), const_cast<char*>("0"),
                    const_cast<char*>("--data"), const_cast<char*>(folder.c_str()), nullptr};
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the write end still open here, read would never see the end of the pipe if the server
    // died before printing its line.
    close(out[1]);
    // Its first line says where it listens; 20 s for a loaded machine.
    std::string line;
    pollfd wait{out[0], POLLIN, 0};
    char c = 0;
    // Reads byte by byte so that it can stop at the newline. The time limit applies to each wait,
    // not to the line as a whole.
    while (pid_ > 0 && line.find('\n') == std::string::npos && poll(&wait, 1, 20000) > 0 && read(out[0], &c, 1) == 1) {
      line += c;
    }
    close(out[0]);
    const auto at = line.find("127.0.0.1:");
    if (at != std::string::npos) port_ = static_cast<uint16_t>(std::atoi(line.c_str() + at + 10));
  }
  // Ends the child also when a failed assertion leaves the test early.
  ~ServerProcess() { kill(); }

  uint16_t port() const { return port_; }
  // May be called again, as the destructor does after an explicit kill. The guard matters: a
  // signal sent to pid -1 goes to every process this user may signal.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Waits until the process is really gone, so that the next server does not meet it on the same
    // folder, and leaves no zombie.
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

TEST_F(StoreTest, AKilledServerLosesNoAccountOrSessionItAnswered) {
  std::string cookie;
  {
    ServerProcess first(folder);
    ASSERT_NE(first.port(), 0) << "the server did not start";
    ASSERT_EQ(post(first.port(), "Member/register", {{"username", "killed_rider"}, {"email", "k@example.com"},
                                                      {"password", "kill-pass-1"}, {"password2", "kill-pass-1"}})
                  .code(),
              "09");
    const Exchange login = post(first.port(), "Member/login", {{"username", "killed_rider"}, {"password", "kill-pass-1"}});
    ASSERT_EQ(login.code(), "04");
    cookie = login.cookie;
    first.kill();  // SIGKILL right after the reply: no clean close
  }
  ServerProcess second(folder);
  ASSERT_NE(second.port(), 0);
  EXPECT_EQ(post(second.port(), "News/unread", {}, cookie).code(), "01") << "the session was kept";
  // The cookie above proves that the session was kept; a new login proves that the account and its
  // password were.
  EXPECT_EQ(post(second.port(), "Member/login", {{"username", "killed_rider"}, {"password", "kill-pass-1"}}).code(), "04");
}

}  // namespace
