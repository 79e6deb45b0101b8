#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"

// A request as the URL loading system takes it. A value.
struct NSMutableURLRequest {
  std::string URL;
  std::string HTTPMethod = "GET";
  std::map<std::string, std::string> allHTTPHeaderFields;
  std::vector<uint8_t> HTTPBody;
  // Seconds on the clock the exchange may go without sending or receiving a
  // byte (the platform's idle time-out); 0 or less: no limit.
  NSTimeInterval timeoutInterval = 60.0;
  // Seconds on the clock from the start of the exchange to its end, however
  // busy (a reply trickling a byte at a time ends here); 0 or less: no limit.
  NSTimeInterval timeoutIntervalForResource = 600.0;

  void setValue(const std::string& value, const std::string& HTTPHeaderField) {
    allHTTPHeaderFields[HTTPHeaderField] = value;
  }
  std::string valueForHTTPHeaderField(const std::string& field) const;
};
using NSURLRequest = NSMutableURLRequest;

// The reply's head.
struct NSHTTPURLResponse {
  std::string URL;
  int64_t statusCode = 0;
  std::map<std::string, std::string> allHeaderFields;  // names as the server wrote them
  int64_t expectedContentLength = -1;                  // -1: unknown
  std::string MIMEType;                                 // lower case, without parameters
  std::string textEncodingName;

  std::string valueForHTTPHeaderField(const std::string& field) const;
};
