#pragma once

// Platform-internal: the animation engine, transaction state and completion groups.

#include <functional>
#include <memory>
#include <vector>

#include "platform/quartz/CAAnimation.h"

class CALayer;

namespace zv::detail {

// Runs a completion once every animation holding the group has let go of it.
class CompletionGroup {
 public:
  explicit CompletionGroup(std::function<void(bool)> fn);
  ~CompletionGroup();
  void noteStop(bool finished) {
    if (!finished) allFinished_ = false;
  }

 private:
  std::function<void(bool)> fn_;
  bool allFinished_ = true;
};

// The completion groups that an animation added now joins.
std::vector<std::shared_ptr<CompletionGroup>> currentTransactionGroups();

// Ticks layers with animations on the main run loop.
//
// Roots of trees on screen (a window's layer) are registered. While any is,
// an animation of a layer in no such tree (a screen under the one pushed over
// it) takes no frames: nothing shows it. Nor does one of a hidden layer (or
// under a hidden or faded-out ancestor), or one under a still, opaque layer
// that fills the window (a screen presented over it). It still starts and
// ends on time, and takes frames again as soon as it can show (treeChanged,
// after any change of the tree or of a layer).
class AnimationEngine {
 public:
  static AnimationEngine& shared();
  void add(const std::shared_ptr<CALayer>& layer);
  void schedule(NSTimeInterval at);
  bool running() const { return !layers_.empty(); }
  void reset();

  static void setShownRoot(const CALayer* root, bool shown);
  // A layer changed or joined a tree: a parked animation may show again.
  void treeChanged();

 private:
  void tick();
  static bool isShown(const CALayer& layer);
  std::vector<std::weak_ptr<CALayer>> layers_;
  std::shared_ptr<class NSTimer> timer_;
  NSTimeInterval timerAt_ = 0;
};

// Delegate and completion calls of one animation.
void deliverStart(const std::shared_ptr<CAAnimation>& anim);
void deliverStop(const std::shared_ptr<CAAnimation>& anim, bool finished);

void notifyLayerTreeChanged();
// While resetting between test cases no completion is posted.
bool isResetting();

}  // namespace zv::detail
