#pragma once

#include <memory>

#include "platform/foundation/Clock.h"

class NSTimer;

// Pause and resume of a repeating timer by moving its fire date. Each does
// nothing to a timer that is no longer valid (or null).
struct NSTimerAddition {
  static void pauseTimer(const std::shared_ptr<NSTimer>& timer);
  static void resumeTimer(const std::shared_ptr<NSTimer>& timer);
  static void resumeTimerAfterTimeInterval(const std::shared_ptr<NSTimer>& timer, NSTimeInterval interval);
};
