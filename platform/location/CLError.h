#pragma once

#include <cstdint>

#include "platform/foundation/NSError.h"

inline constexpr const char* kCLErrorDomain = "kCLErrorDomain";

enum CLError : int64_t {
  kCLErrorLocationUnknown = 0,  // no fix now; updates go on
  kCLErrorDenied = 1,           // the rider refused location access
  kCLErrorNetwork = 2,
  kCLErrorHeadingFailure = 3,
  kCLErrorGeocodeFoundNoResult = 8,
  kCLErrorGeocodeCanceled = 10,
};

inline NSError CLErrorMake(CLError code) { return NSError(kCLErrorDomain, code); }
