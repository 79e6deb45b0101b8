#pragma once

#include "platform/foundation/Clock.h"

class NSThread {
 public:
  // The thread that started the process; the run loop's events run on it.
  static bool isMainThread();
  // Sleeps on the clock (virtual in tests).
  static void sleepForTimeInterval(NSTimeInterval seconds) { Clock::sleep(seconds); }
};
