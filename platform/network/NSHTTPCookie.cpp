/*
 * Reads Set-Cookie values into cookies and decides which requests carry them. Both directions
 * split the address with the same parse(), so the host and path stored with a cookie compare
 * directly with those of a later request. Receiving fills in defaults from the address, then lets
 * the attributes override them one by one. Nothing is stored here, and the current time is passed
 * in by the caller.
 */
#include "platform/network/NSHTTPCookie.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// The parts of an address that cookies are matched on. The port is not kept, so cookies are shared
// between the ports of a host.
struct Address {
  std::string scheme;
  std::string host;
  std::string path;
};

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Gives nullopt without "://" or a host. Scheme and host come back in lower case, the path as
// written and never empty, which pathMatches relies on.
std::optional<Address> parse(const std::string& URL) {
  const auto schemeEnd = URL.find("://");
  if (schemeEnd == std::string::npos) return std::nullopt;
  Address address;
  address.scheme = lowerCase(URL.substr(0, schemeEnd));
  const auto authorityStart = schemeEnd + 3;
  const auto authorityEnd = URL.find_first_of("/?#", authorityStart);
  std::string authority = URL.substr(authorityStart, authorityEnd == std::string::npos ? std::string::npos
                                                                                       : authorityEnd - authorityStart);
  // Drops the user name and password; without this the colon between them would be taken for the
  // start of the port.
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  // An IPv6 host stands in brackets because it holds colons itself; the brackets are removed, so
  // "[::1]:80" gives "::1".
  if (!authority.empty() && authority[0] == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    address.host = authority.substr(1, close - 1);
  } else {
    address.host = authority.substr(0, authority.find(':'));
  }
  address.host = lowerCase(address.host);
  if (address.host.empty()) return std::nullopt;
  if (authorityEnd != std::string::npos && URL[authorityEnd] == '/') {
    // When no "?" or "#" follows, the count becomes a huge number, which substr cuts to the end of
    // the text.
    address.path = URL.substr(authorityEnd, URL.find_first_of("?#", authorityEnd) - authorityEnd);
  }
  if (address.path.empty()) address.path = "/";
  return address;
}

// A colon can only come from an IPv6 host here, as parse() has already cut off the port.
bool isIPAddress(const std::string& host) {
  return host.find(':') != std::string::npos ||
         std::all_of(host.begin(), host.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

// A longer host must end in the domain with a dot just before it: "m.site.test" matches
// "site.test", "mysite.test" does not. IP addresses match only when equal, since their tails name
// no parent.
bool domainMatches(const std::string& host, const std::string& domain) {
  if (host == domain) return true;
  return !isIPAddress(host) && host.size() > domain.size() &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// A prefix counts only at a folder border: "/shop" covers "/shop/cart" but not "/shopping". The
// index after the prefix is in range, because equal paths have already returned.
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
  if (requestPath == cookiePath) return true;
  if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) return false;
  return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// The folder of the request's path, the path a cookie gets when it names none.
std::string defaultPath(const std::string& requestPath) {
  const auto slash = requestPath.rfind('/');
  // "/shop/cart" gives "/shop", while "/cart" gives "/", since its only slash is the first
  // character.
  if (requestPath.empty() || requestPath[0] != '/' || slash == 0 || slash == std::string::npos) return "/";
  return requestPath.substr(0, slash);
}

bool safeText(const std::string& text) {
  // The explicit length 3 is needed because the NUL would otherwise end the set early.
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// The colon (0x3A) is left out, so a time such as 08:49:37 stays one token.
bool isDelimiter(unsigned char c) {
  return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// An empty range is not a number, hence the from < to test.
bool allDigits(const std::string& text, size_t from, size_t to) {
  return from < to && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                                   text.begin() + static_cast<std::ptrdiff_t>(to),
                                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

// Splits the text into tokens and gives each to the first field still open that it fits, so the
// order of the parts hardly matters. In "Sun, 06 Nov 1994 08:49:37 GMT", "Sun" and "GMT" fit
// nothing and are passed over, and the result is 784111777.
std::optional<NSTimeInterval> NSHTTPCookie::dateFromCookieText(const std::string& text) {
  static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  std::vector<std::string> tokens;
  std::string token;
  for (unsigned char c : text) {
    if (isDelimiter(c)) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += static_cast<char>(c);
    }
  }
  if (!token.empty()) tokens.push_back(token);
  int hour = -1, minute = -1, second = -1, day = -1, month = -1, year = -1;
  for (const std::string& t : tokens) {
    const auto colon1 = t.find(':');
    const auto colon2 = colon1 == std::string::npos ? std::string::npos : t.find(':', colon1 + 1);
    // Each of the three fields must have one or two digits.
    if (hour < 0 && colon2 != std::string::npos && allDigits(t, 0, colon1) && allDigits(t, colon1 + 1, colon2) &&
        allDigits(t, colon2 + 1, t.size()) && colon1 <= 2 && colon2 - colon1 <= 3 && t.size() - colon2 <= 3) {
      hour = std::atoi(t.c_str());
      minute = std::atoi(t.c_str() + colon1 + 1);
      // Day is tried before year, so in "06-Nov-94" the 06 becomes the day and the 94, with the
      // day taken, the year.
      second = std::atoi(t.c_str() + colon2 + 1);
    } else if (day < 0 && t.size() <= 2 && allDigits(t, 0, t.size())) {
      day = std::atoi(t.c_str());
    } else if (month < 0 && t.size() >= 3 && std::find(std::begin(kMonths), std::end(kMonths), lowerCase(t.substr(0, 3))) !=
                                                   std::end(kMonths)) {
      month = static_cast<int>(std::find(std::begin(kMonths), std::end(kMonths), lowerCase(t.substr(0, 3))) -
                               std::begin(kMonths));
    } else if (year < 0 && t.size() >= 2 && t.size() <= 4 && allDigits(t, 0, t.size())) {
      year = std::atoi(t.c_str());
    }
  }
  // Two-digit years are split at 70: 94 becomes 1994 and 37 becomes 2037.
  if (year >= 70 && year <= 99) year += 1900;
  if (year >= 0 && year <= 69) year += 2000;
  // Fields never found are still -1 and fail here; minute and second are set together with hour.
  if (hour < 0 || day < 1 || day > 31 || month < 0 || year < 1601 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // timegm reads the parts as UTC, so the device's time zone has no effect.
  return static_cast<NSTimeInterval>(timegm(&parts));
}

std::optional<NSHTTPCookie> NSHTTPCookie::cookieWithSetCookieValue(const std::string& line, const std::string& URL,
                                                                   NSTimeInterval now) {
  const auto address = parse(URL);
  if (!address || !safeText(line)) return std::nullopt;
  const auto pairEnd = line.find(';');
  const std::string pair = line.substr(0, pairEnd);
  const auto equals = pair.find('=');
  if (equals == std::string::npos) return std::nullopt;
  NSHTTPCookie cookie;
  cookie.name = trim(pair.substr(0, equals));
  cookie.value = trim(pair.substr(equals + 1));
  if (cookie.name.empty()) return std::nullopt;
  // These defaults hold unless a Domain or Path attribute replaces them; hostOnly starts out true.
  cookie.domain = address->host;
  cookie.path = defaultPath(address->path);
  cookie.created = now;
  std::optional<NSTimeInterval> maxAgeExpiry;
  std::optional<NSTimeInterval> expires;
  size_t at = pairEnd;
  while (at != std::string::npos) {
    const auto next = line.find(';', at + 1);
    const std::string attribute = line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    // Moved on before the attribute is looked at, so that a continue below can't loop on the same
    // one.
    at = next;
    const auto eq = attribute.find('=');
    const std::string key = lowerCase(trim(attribute.substr(0, eq)));
    const std::string value = eq == std::string::npos ? std::string() : trim(attribute.substr(eq + 1));
    if (key == "max-age") {
      const bool negative = !value.empty() && value[0] == '-';
      if (!allDigits(value, negative ? 1 : 0, value.size())) continue;
      // More than 12 characters are capped at 1e12 seconds. Zero and negative values end up at now
      // - 1, already expired: Max-Age=0 deletes a cookie, Max-Age=3600 keeps it for an hour.
      const double seconds = negative || value.size() > 12 ? (negative ? -1.0 : 1e12) : std::atof(value.c_str());
      maxAgeExpiry = seconds <= 0 ? now - 1 : now + seconds;
    } else if (key == "expires") {
      if (auto date = dateFromCookieText(value)) expires = date;
    } else if (key == "domain" && !value.empty()) {
      std::string domain = lowerCase(value[0] == '.' ? value.substr(1) : value);
      if (domain.empty()) continue;
      // A foreign domain rejects the whole cookie, not just the attribute.
      if (!domainMatches(address->host, domain)) return std::nullopt;
      cookie.domain = domain;
      cookie.hostOnly = isIPAddress(domain);  // an address never covers other hosts
    } else if (key == "path") {
      cookie.path = !value.empty() && value[0] == '/' ? value : defaultPath(address->path);
    } else if (key == "secure") {
      cookie.secure = true;
    } else if (key == "httponly") {
      cookie.HTTPOnly = true;
    }
  }
  // Decided after the loop so that Max-Age wins whichever attribute came first; with neither, it
  // is a session cookie.
  cookie.expiresDate = maxAgeExpiry ? maxAgeExpiry : expires;
  return cookie;
}

bool NSHTTPCookie::matchesURL(const std::string& URL) const {
  const auto address = parse(URL);
  if (!address) return false;
  if (secure && address->scheme != "https") return false;
  if (hostOnly ? address->host != domain : !domainMatches(address->host, domain)) return false;
  return pathMatches(address->path, path);
}
