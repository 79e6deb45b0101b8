#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CAMediaTimingFunction.h"

// Groups layer changes. Outside begin/commit an implicit transaction holds the
// defaults: actions enabled, 0.25 s, the default timing. Nested transactions
// inherit their parent's settings at begin. Main thread only.
class CATransaction {
 public:
  static void begin();
  static void commit();  // an unbalanced commit does nothing
  // Layer drawing happens when layers are rendered; flush has nothing to push.
  static void flush() {}

  static bool disableActions();
  static void setDisableActions(bool flag);
  static NSTimeInterval animationDuration();
  static void setAnimationDuration(NSTimeInterval d);
  static std::shared_ptr<CAMediaTimingFunction> animationTimingFunction();  // null: the default
  static void setAnimationTimingFunction(std::shared_ptr<CAMediaTimingFunction> f);
  // Runs on the main run loop once every animation added after this call in
  // this transaction has finished or been removed (at once, asynchronously,
  // when there is none by commit).
  static void setCompletionBlock(std::function<void()> block);
};
