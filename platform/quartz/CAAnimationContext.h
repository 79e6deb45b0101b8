#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CAMediaTimingFunction.h"

class CALayer;

namespace zv {

// What UIView's block animations stand on. UIView::animateWithDuration opens a
// context, runs the animations block, and closes it. While a context is open, a
// view's actionForLayer asks CAAnimationContext::actionForLayer for the action
// of its backing layer's change; outside of one it answers "no action".
//
//   CAAnimationContext::Options o;
//   o.duration = 0.5;
//   o.timingFunction = kCAMediaTimingFunctionEaseOut;
//   o.beginFromCurrentState = true;
//   o.completion = [](bool finished) { ... };
//   CAAnimationContext::begin(o);
//   view->setCenter(...);          // the view's layer asks actionForLayer
//   CAAnimationContext::commit();
//
// Each change becomes a CABasicAnimation of the key from the old value (the
// model value, or the on-screen value with beginFromCurrentState) to the new
// one, under the key itself, so it replaces a running animation of that key
// (whose completion then gets finished = false). The completion runs once on
// the main run loop after every animation of the context has stopped;
// finished is true only when all of them ran to their end. A context that
// animated nothing (or has a duration of 0) completes on the next turn of
// the run loop with finished = true. Contexts nest: changes go to the
// innermost one.
class CAAnimationContext {
 public:
  struct Options {
    NSTimeInterval duration = 0.2;
    NSTimeInterval delay = 0;
    CAMediaTimingFunctionName timingFunction = kCAMediaTimingFunctionEaseInEaseOut;
    float repeatCount = 0;  // HUGE_VALF: forever
    bool autoreverses = false;
    bool beginFromCurrentState = false;
    std::function<void(bool finished)> completion;
  };

  static void begin(Options options);
  static void commit();  // an unbalanced commit does nothing
  static bool isOpen();
  // Changes the repeat count of the innermost open context for the changes
  // made after it (the platform's setAnimationRepeatCount); no context: nothing.
  static void setRepeatCount(float count);
  // The action for a change of key on layer inside the open context, or null
  // when none is open or the key is not animatable. Call it before the model
  // value changes (as actionForLayer is).
  static std::shared_ptr<CAAction> actionForLayer(CALayer* layer, const std::string& key);
};

}  // namespace zv
