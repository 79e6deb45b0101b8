/*
 * Finds a header by name without regard to case, for requests and replies alike, through one
 * linear search; a missing field and an empty one both answer an empty string.
 */
#include "platform/network/NSURLRequest.h"

#include <strings.h>

namespace {

std::string lookUp(const std::map<std::string, std::string>& fields, const std::string& name) {
  for (const auto& [key, value] : fields) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return {};
}

}  // namespace

std::string NSMutableURLRequest::valueForHTTPHeaderField(const std::string& field) const {
  return lookUp(allHTTPHeaderFields, field);
}

std::string NSHTTPURLResponse::valueForHTTPHeaderField(const std::string& field) const {
  return lookUp(allHeaderFields, field);
}
