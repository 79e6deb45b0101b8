#pragma once

#include <cstdint>

// Seconds, as the platform counts time intervals.
using NSTimeInterval = double;

// The one clock of the process. NSDate, timers, dispatch_after, animations and
// the sleeps of background work all read it.
//
// Real mode (the app): wall time.
// Virtual mode (tests): time stands still until the main thread advances it.
// Advancing runs the main run loop's due work in time order; between two
// steps every background task runs until it sleeps on the clock, waits, or
// ends, so a run is the same every time and takes no real time.
class Clock {
 public:
  static NSTimeInterval now();  // seconds since 1970-01-01 UTC
  static int64_t nowNanos();

  static bool isVirtual();
  static void useVirtualTime(NSTimeInterval start = kVirtualEpoch);
  static void useRealTime();

  // Virtual mode, main thread only: moves time forward, running everything
  // that falls due on the way (main-queue work, timers, sleepers).
  static void advance(NSTimeInterval seconds);
  static void advanceTo(NSTimeInterval when);
  // Runs what is due now without moving time, letting background work settle.
  static void flush();

  // Blocks the calling thread for the given time on the clock. On the main
  // thread nothing of the run loop runs meanwhile, as on the phone.
  static void sleep(NSTimeInterval seconds);

  // 2026-01-01 00:00:00 UTC.
  static constexpr NSTimeInterval kVirtualEpoch = 1767225600.0;
};

// Saturates beyond about 292 years either way (and reads NaN as 0), so a
// far-off date from outside never overflows.
inline int64_t toNanos(NSTimeInterval seconds) {
  const double nanos = seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5);
  if (!(nanos == nanos)) return 0;
  if (nanos >= 9.2e18) return INT64_MAX;
  if (nanos <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(nanos);
}
inline NSTimeInterval fromNanos(int64_t nanos) { return static_cast<double>(nanos) / 1e9; }
// A time plus a span, held at the ends of the range instead of overflowing.
inline int64_t addNanos(int64_t when, int64_t span) {
  int64_t sum;
  if (__builtin_add_overflow(when, span, &sum)) return span > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}
