// Cookies as the platform keeps them: Set-Cookie read against the address,
// dated cookies kept on disk (0600) across a start and dropped once expired,
// session cookies in memory only.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/network/NSHTTPCookieStorage.h"
#include "sim/server/ApiServer.h"

namespace {

// Permission bits alone, without the file type. A file that can't be examined gives 0, which fails
// a comparison with 0600 or 0700.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// A file that can't be opened gives an empty string.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(CookieStorage, SetCookieIsReadAgainstTheAddress) {
  // Taken once and handed to the parser, so expiry times such as now + 60 can be compared exactly.
  const NSTimeInterval now = Clock::now();
  // When taken is false the line must be refused as a whole and the fields after it aren't
  // compared. No expires value means a session cookie.
  struct Case {
    const char* line;
    const char* URL;
    bool taken;
    const char* domain;
    const char* path;
    bool hostOnly;
    std::optional<NSTimeInterval> expires;
  };
  // Without a usable Path the cookie gets the folder of the address: /x/y?q=/z gives /x, the slash
  // in the query not counting. A Domain loses its leading dot and capitals and must be the host or
  // a parent at a dot, so ample.com is refused for example.com. Max-Age=0 becomes a time already
  // past. A line break, a missing equals sign or an empty name refuses the line.
  const Case cases[] = {
      {"PHPSESSID=abc; Path=/; Expires=Sat, 31 Jan 2026 00:00:00 GMT; Max-Age=60; HttpOnly",
       "http://127.0.0.1:8080/newapp/x", true, "127.0.0.1", "/", true, now + 60},  // Max-Age wins
      {"a=1; Expires=Sat, 31 Jan 2026 00:00:00 GMT", "http://127.0.0.1/", true, "127.0.0.1", "/", true,
       NSHTTPCookie::dateFromCookieText("Sat, 31 Jan 2026 00:00:00 GMT")},
      {"a=1; expires=Wed, 09-Jun-2027 10:18:14 GMT", "https://h.example/", true, "h.example", "/", true,
       NSHTTPCookie::dateFromCookieText("Wed, 09 Jun 2027 10:18:14 GMT")},
      {"a=1", "http://localhost/x/y?q=/z", true, "localhost", "/x", true, std::nullopt},
      {"a=1; Path=nope", "http://localhost/x/y", true, "localhost", "/x", true, std::nullopt},
      {"a=1; Domain=.Example.com", "https://www.example.com/", true, "example.com", "/", false, std::nullopt},
      {"a=1; Max-Age=0", "http://localhost/", true, "localhost", "/", true, now - 1},
      {"a=1; Domain=other.example", "https://example.com/", false, "", "", false, std::nullopt},
      {"a=1; Domain=ample.com", "https://example.com/", false, "", "", false, std::nullopt},
      {"a=1\r\nX-Injected: y", "http://localhost/", false, "", "", false, std::nullopt},
      {"novalue", "http://localhost/", false, "", "", false, std::nullopt},
      {"=1", "http://localhost/", false, "", "", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto cookie = NSHTTPCookie::cookieWithSetCookieValue(c.line, c.URL, now);
    ASSERT_EQ(cookie.has_value(), c.taken);
    if (!cookie) continue;
    EXPECT_EQ(cookie->domain, c.domain);
    EXPECT_EQ(cookie->path, c.path);
    EXPECT_EQ(cookie->hostOnly, c.hostOnly);
    EXPECT_EQ(cookie->expiresDate, c.expires);
  }
  // The table gets its expected dates from this same parser, so one result is pinned here as plain
  // seconds since 1970.
  EXPECT_EQ(NSHTTPCookie::dateFromCookieText("Sat, 31 Jan 2026 00:00:00 GMT"), 1769817600.0);
  EXPECT_FALSE(NSHTTPCookie::dateFromCookieText("tomorrow"));
}

TEST(CookieStorage, RequestsCarryTheCookiesOfTheirHostPathAndScheme) {
  NSHTTPCookieStorage storage;
  // The third cookie names no path and so gets /newapp from the address. It is kept although it
  // arrived over http, but is sent over https only.
  storage.setCookiesFromResponse({"s=1; Path=/", "deep=2; Path=/newapp", "safe=3; Secure"}, "http://127.0.0.1:9/newapp/x");
  storage.setCookiesFromResponse({"wide=4; Domain=example.com"}, "https://www.example.com/");
  // Cookies with longer paths come first, so deep precedes s although it was set later.
  EXPECT_EQ(storage.cookieHeaderForURL("http://127.0.0.1:9/newapp/index.php"), "deep=2; s=1");
  EXPECT_EQ(storage.cookieHeaderForURL("http://127.0.0.1:9/other"), "s=1");
  EXPECT_EQ(storage.cookieHeaderForURL("http://localhost:9/newapp/index.php"), "") << "kept per host";
  EXPECT_EQ(storage.cookieHeaderForURL("https://127.0.0.1:9/newapp/"), "deep=2; safe=3; s=1");
  // The Domain attribute opens the cookie to other hosts under example.com. The next host merely
  // ends in the same letters, without a dot before them, and gets nothing.
  EXPECT_EQ(storage.cookieHeaderForURL("https://api.example.com/"), "wide=4");
  EXPECT_EQ(storage.cookieHeaderForURL("https://badexample.com/"), "");
  // Replaces the cookie of the same name, host and path, so Path=/ has to be repeated here.
  storage.setCookiesFromResponse({"s=gone; Path=/; Max-Age=0"}, "http://127.0.0.1:9/");
  EXPECT_EQ(storage.cookieHeaderForURL("http://127.0.0.1:9/other"), "") << "an expired cookie deletes its namesake";
}

TEST(CookieStorage, DatedCookiesOutliveAStartAndSessionCookiesDoNot) {
  const std::string login = "http://127.0.0.1:9/newapp/index.php/Home/Member/login";
  {
    // The scope ends this storage before the next one is made, so what the later ones know must
    // come from the file.
    NSHTTPCookieStorage storage;
    storage.setCookiesFromResponse({"PHPSESSID=token-1; Path=/; Max-Age=3600; HttpOnly", "tab=session; Path=/"}, login);
  }
  const std::string path = NSHTTPCookieStorage::filePath();
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(std::filesystem::path(path).parent_path()), 0700u);
  EXPECT_EQ(fileText(path).find("tab"), std::string::npos) << "session cookies stay in memory";

  // One second short of Max-Age=3600, so the cookie still counts.
  Clock::advance(3599);
  {
    NSHTTPCookieStorage restarted;
    EXPECT_EQ(restarted.cookieHeaderForURL(login), "PHPSESSID=token-1");
  }
  // Now exactly at the expiry time, which already counts as expired.
  Clock::advance(1);
  {
    NSHTTPCookieStorage restarted;
    EXPECT_EQ(restarted.cookieHeaderForURL(login), "") << "dropped once expired";
  }
  // No cookie was set in between, so opening the storage must itself have rewritten the file.
  EXPECT_EQ(fileText(path).find("token-1"), std::string::npos) << "and gone from the file";
}

TEST(CookieStorage, ADamagedFileStartsEmptyAndIsReplacedAtTheNextCookie) {
  const std::string path = NSHTTPCookieStorage::filePath();
  // Made by hand, since no storage has written here yet in this test.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Damaged at two levels: the text after the closing brace makes the JSON invalid, and the
  // entries are bad in themselves, one with a number for a name and one with a line break in its
  // value.
  std::ofstream(path) << "{\"cookies\": [{\"name\": 5}, {\"name\": \"a\", \"value\": \"1\\r\\nX: y\", \"domain\": \"h\", "
                         "\"path\": \"/\", \"expires\": 9e12}]} trailing";
  NSHTTPCookieStorage storage;
  EXPECT_TRUE(storage.cookies().empty());
  storage.setCookiesFromResponse({"b=2; Max-Age=60"}, "http://h/");
  // The first storage is still alive here, so the cookie must have been written when it was set,
  // not when the storage was destroyed.
  NSHTTPCookieStorage restarted;
  EXPECT_EQ(restarted.cookieHeaderForURL("http://h/"), "b=2");
}

// The stand-in server's login cookie, taken by the HTTP client, is on disk
// and goes with the first request after a start.
TEST(CookieStorage, TheServersSessionCookieIsKeptForTheNextStart) {
  zv::sim::ApiServer server;
  ASSERT_TRUE(server.start());
  auto manager = AFHTTPRequestOperationManager::manager();
  manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  const std::string login = server.baseAddress() + "newapp/index.php/Home/Member/login";
  // Success and failure both end the wait; the cookie checks below decide whether the login
  // worked.
  bool done = false;
  manager->POST(
      login, {{"username", "sample_rider"}, {"password", "ride-along-1"}},
      [&](const auto&, const AFResponseObject&) { done = true; }, [&](const auto&, const NSError&) { done = true; });
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return done; }, 20.0));

  // A fresh storage that shares nothing with the client's but the file, as after a start.
  NSHTTPCookieStorage restarted;
  const std::string header = restarted.cookieHeaderForURL(server.baseAddress() + "newapp/index.php/Home/News/unread");
  // rfind with position 0 tests for a prefix: the header must begin with the session cookie.
  ASSERT_EQ(header.rfind("PHPSESSID=", 0), 0u) << header;
  // Stops the test before the next line indexes an empty list, and shows that the login left a
  // single cookie.
  ASSERT_EQ(restarted.cookies().size(), 1u);
  // Thirty days ahead, with a second's tolerance for the time between the server's answer and this
  // check.
  EXPECT_NEAR(*restarted.cookies()[0].expiresDate, Clock::now() + 30 * 86400, 1);
}

}  // namespace
