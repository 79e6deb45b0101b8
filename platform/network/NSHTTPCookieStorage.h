#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/network/NSHTTPCookie.h"

// The process's cookies, as the platform keeps them: cookies with an expiry
// date are written to Library/Cookies/Cookies.json of the app's data folder
// (mode 0600, replaced atomically at each change) and read back at the first
// use after a start, expired ones dropped; session cookies live in memory
// only. Cookies are kept per host (a cookie set by 127.0.0.1 is never sent to
// localhost). Safe to use from any thread (the network engine's among them).
class NSHTTPCookieStorage {
 public:
  static std::shared_ptr<NSHTTPCookieStorage> sharedHTTPCookieStorage();

  // Reads the saved cookies of the data folder as it is now.
  NSHTTPCookieStorage();

  std::vector<NSHTTPCookie> cookies();
  // The cookies a request to the address carries, longest path first.
  std::vector<NSHTTPCookie> cookiesForURL(const std::string& URL);
  // Replaces the cookie of the same name, domain and path; an expired one
  // deletes it.
  void setCookie(const NSHTTPCookie& cookie);
  void deleteCookie(const NSHTTPCookie& cookie);
  void removeAllCookies();

  // The Set-Cookie values of a reply from the address.
  void setCookiesFromResponse(const std::vector<std::string>& setCookieValues, const std::string& URL);
  // "a=1; b=2" of the cookies for the address, or empty.
  std::string cookieHeaderForURL(const std::string& URL);

  // Where the dated cookies are kept.
  static std::string filePath();

 private:
  void dropExpired(bool save);
  void save();

  std::mutex mutex_;
  std::vector<NSHTTPCookie> cookies_;
};
