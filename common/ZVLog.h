#pragma once

#include <string>

#include "platform/foundation/NSString.h"

// The one log macro: formats like stringWithFormat and always writes to
// standard error with the calling line and function. Passwords, codes and keys
// are never passed to it.
#define ZVLog(format, ...) \
  ZVLogWrite(__LINE__, __PRETTY_FUNCTION__, NSString::stringWithFormat(format __VA_OPT__(, ) __VA_ARGS__))

void ZVLogWrite(int line, const char* function, const std::string& message);
