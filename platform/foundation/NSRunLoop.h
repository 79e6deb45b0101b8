#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSDate.h"

class NSTimer;

using NSRunLoopMode = const char*;
inline constexpr NSRunLoopMode NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
inline constexpr NSRunLoopMode NSRunLoopCommonModes = "kCFRunLoopCommonModes";

// The main run loop: one per process, on the main thread. Timers and
// main-queue work share its queue and run in due-time order.
class NSRunLoop {
 public:
  static NSRunLoop* mainRunLoop();
  static NSRunLoop* currentRunLoop() { return mainRunLoop(); }

  void addTimer(const std::shared_ptr<NSTimer>& timer, NSRunLoopMode mode = NSDefaultRunLoopMode);

  // Real time: runs the loop until the date. Virtual time: advances the clock to it.
  void runUntilDate(const NSDate& date);
  // Runs forever (the app's main loop without a desktop host).
  [[noreturn]] void run();

  // Pumps without moving virtual time until pred() holds or the real timeout
  // passes; for work that arrives from outside the clock (sockets).
  bool runUntil(const std::function<bool()>& pred, NSTimeInterval realTimeout);
  // Runs everything due now; true when something ran.
  bool runDueEvents();
  // Seconds since 1970 of the next event, or infinity.
  NSTimeInterval nextEventTime();
  // Called from any thread when new work may be due earlier than before.
  void setWakeHandler(std::function<void()> handler);
};
