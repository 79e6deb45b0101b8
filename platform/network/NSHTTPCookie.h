#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Clock.h"

// One cookie as the platform keeps it. A cookie with an expiry date lasts
// until then (on disk, see NSHTTPCookieStorage); one without is a session
// cookie, gone when the app ends.
struct NSHTTPCookie {
  std::string name;
  std::string value;
  std::string domain;  // lower case; for a host-only cookie the host itself
  std::string path;
  std::optional<NSTimeInterval> expiresDate;  // on the clock; none: a session cookie
  bool hostOnly = true;                       // sent to that host only, not its subdomains
  bool secure = false;                        // sent over https only
  bool HTTPOnly = false;
  NSTimeInterval created = 0;

  bool isSessionOnly() const { return !expiresDate.has_value(); }
  bool isExpired(NSTimeInterval now) const { return expiresDate && *expiresDate <= now; }
  // Whether a request to the address carries it (host, path, scheme; not the expiry).
  bool matchesURL(const std::string& URL) const;

  // The cookie of one Set-Cookie value received from the address, as the
  // platform reads it (Max-Age before Expires, Domain and Path checked against
  // the address); nullopt when it is malformed, holds a CR, LF or NUL, or
  // names a domain the address is not in. A cookie whose expiry has passed
  // comes back expired: storing it deletes the one it names.
  static std::optional<NSHTTPCookie> cookieWithSetCookieValue(const std::string& value, const std::string& URL,
                                                              NSTimeInterval now);
  // An HTTP cookie date ("Sun, 06 Nov 1994 08:49:37 GMT" and the older forms);
  // nullopt when it is none.
  static std::optional<NSTimeInterval> dateFromCookieText(const std::string& text);
};
