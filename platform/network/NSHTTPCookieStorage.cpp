/*
 * Keeps the cookies in one list in memory and mirrors the dated ones to a JSON file. Replies enter
 * through setCookiesFromResponse, which parses each value and passes it to setCookie; requests get
 * their header from cookiesForURL. Readers first drop what has expired, and each change that
 * touches a dated cookie rewrites the whole file. The public methods take mutex_ themselves or
 * through the method they call, while dropExpired and save expect it to be held.
 */
#include "platform/network/NSHTTPCookieStorage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileSafety.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/ResetHooks.h"

namespace {

// 4 MiB, the limit passed to readFile for the saved cookies.
constexpr uint64_t kMaxFileLength = 4 * 1024 * 1024;

// Name, domain and path together identify a cookie; value, expiry and flags may differ between an
// old and a new one.
bool sameCookie(const NSHTTPCookie& a, const NSHTTPCookie& b) {
  return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

// Only for cookies with an expiry date, as expiresDate is dereferenced unchecked; save() leaves
// the others out.
nlohmann::json record(const NSHTTPCookie& c) {
  return {{"name", c.name},         {"value", c.value},       {"domain", c.domain},
          {"path", c.path},         {"expires", *c.expiresDate}, {"hostOnly", c.hostOnly},
          {"secure", c.secure},     {"httpOnly", c.HTTPOnly},   {"created", c.created}};
}

// Name and expiry are required, as only dated cookies are saved; other absent fields get defaults.
// An absent domain becomes empty, which drops the entry below.
std::optional<NSHTTPCookie> cookieOf(const nlohmann::json& r) {
  if (!r.is_object() || !r.contains("name") || !r["name"].is_string() || !r.contains("expires") ||
      !r["expires"].is_number()) {
    return std::nullopt;
  }
  NSHTTPCookie cookie;
  cookie.name = r["name"].get<std::string>();
  cookie.value = r.value("value", "");
  cookie.domain = r.value("domain", "");
  cookie.path = r.value("path", "/");
  cookie.expiresDate = r["expires"].get<double>();
  cookie.hostOnly = r.value("hostOnly", true);
  cookie.secure = r.value("secure", false);
  cookie.HTTPOnly = r.value("httpOnly", false);
  cookie.created = r.value("created", 0.0);
  // These characters would break the Cookie header: a semicolon would start another cookie there,
  // a line break another header line.
  const bool clean = cookie.name.find_first_of(std::string("\r\n\0;", 4)) == std::string::npos &&
                     cookie.value.find_first_of(std::string("\r\n\0;", 4)) == std::string::npos;
  if (!clean || cookie.name.empty() || cookie.domain.empty() || cookie.path.empty()) return std::nullopt;
  return cookie;
}

}  // namespace

std::shared_ptr<NSHTTPCookieStorage> NSHTTPCookieStorage::sharedHTTPCookieStorage() {
  return zv::sharedInstance<NSHTTPCookieStorage>();
}

std::string NSHTTPCookieStorage::filePath() {
  // Not through the search paths: those make Library/ at once, and a reading
  // of no saved cookies should leave nothing behind.
  return NSHomeDirectory() + "/Library/Cookies/Cookies.json";
}

NSHTTPCookieStorage::NSHTTPCookieStorage() {
  const zv::FileRead read = zv::readFile(filePath(), kMaxFileLength);
  if (read.status == zv::FileRead::missing) return;
  // The false makes the parser return a discarded value instead of throwing; it is no object, so
  // the check below catches it.
  const nlohmann::json saved = read.isOK() ? nlohmann::json::parse(read.data.begin(), read.data.end(), nullptr, false)
                                           : nlohmann::json();
  if (!saved.is_object() || !saved.contains("cookies") || !saved["cookies"].is_array()) {
    // Cookies are only a convenience: the rider signs in again.
    std::fprintf(stderr, "NSHTTPCookieStorage: %s is unreadable (%s); starting without saved cookies\n",
                 filePath().c_str(), read.isOK() ? "not a cookie list" : read.reason(kMaxFileLength).c_str());
    return;
  }
  for (const auto& entry : saved["cookies"]) {
    if (auto cookie = cookieOf(entry)) cookies_.push_back(*cookie);
  }
  // Counted after unusable entries were skipped, so only expired cookies cause a rewrite here. No
  // lock is taken, as no other thread can have the object during construction.
  const size_t before = cookies_.size();
  dropExpired(false);
  if (cookies_.size() != before) save();
}

std::vector<NSHTTPCookie> NSHTTPCookieStorage::cookies() {
  std::lock_guard lock(mutex_);
  dropExpired(true);
  return cookies_;
}

std::vector<NSHTTPCookie> NSHTTPCookieStorage::cookiesForURL(const std::string& URL) {
  std::lock_guard lock(mutex_);
  dropExpired(true);
  std::vector<NSHTTPCookie> out;
  for (const NSHTTPCookie& cookie : cookies_) {
    if (cookie.matchesURL(URL)) out.push_back(cookie);
  }
  // A cookie for "/shop/cart" goes before one for "/shop"; for equal lengths the older one goes
  // first.
  std::stable_sort(out.begin(), out.end(), [](const NSHTTPCookie& a, const NSHTTPCookie& b) {
    return a.path.size() != b.path.size() ? a.path.size() > b.path.size() : a.created < b.created;
  });
  return out;
}

void NSHTTPCookieStorage::setCookie(const NSHTTPCookie& cookie) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const NSHTTPCookie& c) { return sameCookie(c, cookie); });
  // Noted before the erase, because it points at the entry about to go.
  const bool wasSaved = it != cookies_.end() && !it->isSessionOnly();
  NSHTTPCookie stored = cookie;
  if (it != cookies_.end()) {
    // The creation time orders cookies of equal path length in cookiesForURL.
    stored.created = it->created;  // a replaced cookie keeps its place
    cookies_.erase(it);
  }
  const bool expired = stored.isExpired(Clock::now());
  if (!expired) cookies_.push_back(stored);
  // A session cookie that replaces a dated one must also be saved, or the old record would return
  // at the next start.
  if (wasSaved || (!expired && !stored.isSessionOnly())) save();
}

void NSHTTPCookieStorage::deleteCookie(const NSHTTPCookie& cookie) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const NSHTTPCookie& c) { return sameCookie(c, cookie); });
  if (it == cookies_.end()) return;
  const bool wasSaved = !it->isSessionOnly();
  cookies_.erase(it);
  if (wasSaved) save();
}

void NSHTTPCookieStorage::removeAllCookies() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
  // Writes an empty list, so that the removed cookies don't come back from the file.
  save();
}

void NSHTTPCookieStorage::setCookiesFromResponse(const std::vector<std::string>& setCookieValues,
                                                 const std::string& URL) {
  for (const std::string& value : setCookieValues) {
    // setCookie locks for each cookie; holding mutex_ around this loop would deadlock, as it is
    // not recursive.
    if (auto cookie = NSHTTPCookie::cookieWithSetCookieValue(value, URL, Clock::now())) setCookie(*cookie);
  }
}

std::string NSHTTPCookieStorage::cookieHeaderForURL(const std::string& URL) {
  std::string header;
  for (const NSHTTPCookie& cookie : cookiesForURL(URL)) {
    if (!header.empty()) header += "; ";
    header += cookie.name + "=" + cookie.value;
  }
  return header;
}

// The caller must hold mutex_, except in the constructor. Session cookies never expire, so a
// dropped cookie is always a dated one and the file is due for a rewrite.
void NSHTTPCookieStorage::dropExpired(bool saveWhenDropped) {
  const NSTimeInterval now = Clock::now();
  bool droppedSaved = false;
  std::erase_if(cookies_, [&](const NSHTTPCookie& cookie) {
    const bool expired = cookie.isExpired(now);
    droppedSaved |= expired;
    return expired;
  });
  if (droppedSaved && saveWhenDropped) save();
}

void NSHTTPCookieStorage::save() {
  nlohmann::json list = nlohmann::json::array();
  for (const NSHTTPCookie& cookie : cookies_) {
    if (!cookie.isSessionOnly()) list.push_back(record(cookie));
  }
  const std::string path = filePath();
  const std::string folder = std::filesystem::path(path).parent_path().string();
  std::error_code error;
  // With an error code this doesn't throw; a folder that could not be made shows up as a failed
  // write below.
  std::filesystem::create_directories(folder, error);
  ::chmod(folder.c_str(), 0700);
  const std::string text = nlohmann::json{{"cookies", list}}.dump();
  if (!zv::writeFileAtomically(NSData(text.begin(), text.end()), path, 0600)) {
    std::fprintf(stderr, "NSHTTPCookieStorage: can't write %s; the cookies stay in memory\n", path.c_str());
  }
}
