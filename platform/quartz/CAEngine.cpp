#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/quartz/CAAnimationContext.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CATransaction.h"
#include "platform/quartz/detail/Engine.h"

namespace zv::detail {

namespace {
constexpr double kFrame = 1.0 / 60;

// Lives as long as the process: windows may outlive the engine at exit.
std::vector<const CALayer*>& shownRoots() {
  static auto* roots = new std::vector<const CALayer*>;
  return *roots;
}
}  // namespace

void AnimationEngine::setShownRoot(const CALayer* root, bool shown) {
  auto& roots = shownRoots();
  roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
  if (shown && root) roots.push_back(root);
}

namespace {

// Whether the layer's model values let it show nothing: hidden, or faded out
// with nothing bringing it back.
bool invisible(const CALayer& l) { return l.isHidden() || (l.opacity() <= 0 && !l.hasAnimations()); }

// Whether a still layer, opaque everywhere in its frame, covers all of the
// window that its superlayer shows.
bool coversWindow(const CALayer& cover, const CALayer& parent, const CALayer& root) {
  if (invisible(cover) || cover.opacity() < 1 || cover.hasAnimations() || cover.mask() || cover.cornerRadius() > 0 ||
      cover.backgroundColor().alpha < 1 || !CATransform3DIsAffine(cover.transform()))
    return false;
  const CGAffineTransform t = CATransform3DGetAffineTransform(cover.transform());
  if (t.b != 0 || t.c != 0) return false;  // turned: its frame is only the box around it
  const CGRect window = parent.convertRectFromLayer(root.bounds(), &root);
  return CGRectContainsRect(cover.frame(), window);
}

bool drawnAbove(const CALayer& a, size_t ia, const CALayer& b, size_t ib) {
  return a.zPosition() != b.zPosition() ? a.zPosition() > b.zPosition() : ia > ib;
}

}  // namespace

bool AnimationEngine::isShown(const CALayer& layer) {
  const auto& roots = shownRoots();
  const CALayer* root = &layer;
  while (root->superlayer()) root = root->superlayer();
  if (!roots.empty() && std::find(roots.begin(), roots.end(), root) == roots.end()) return false;
  // Hidden (itself or an ancestor), or under an opaque layer that fills the
  // window (a screen over it): nothing of it reaches the screen.
  for (const CALayer* l = &layer; l; l = l->superlayer()) {
    if (invisible(*l)) return false;
    const CALayer* parent = l->superlayer();
    if (!parent || parent->mask().get() == l) continue;
    const auto& siblings = parent->sublayers();
    const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == l; });
    const size_t index = static_cast<size_t>(at - siblings.begin());
    for (size_t i = 0; i < siblings.size(); ++i)
      if (i != index && drawnAbove(*siblings[i], i, *l, index) && coversWindow(*siblings[i], *parent, *root)) return false;
  }
  return true;
}

void AnimationEngine::treeChanged() {
  // Only parked animations (no frame due soon) need a look; the next tick sees the rest.
  if (layers_.empty()) return;
  const NSTimeInterval now = CACurrentMediaTime();
  if (timer_ && timer_->isValid() && timerAt_ <= now + kFrame) return;
  schedule(now);
}

AnimationEngine& AnimationEngine::shared() {
  static AnimationEngine engine;
  return engine;
}

void AnimationEngine::add(const std::shared_ptr<CALayer>& layer) {
  const bool present = std::any_of(layers_.begin(), layers_.end(), [&](const auto& w) { return w.lock() == layer; });
  if (!present) layers_.push_back(layer);
  // Start promptly: the first frame runs on the next turn of the run loop.
  schedule(CACurrentMediaTime());
}

void AnimationEngine::schedule(NSTimeInterval at) {
  const NSTimeInterval now = CACurrentMediaTime();
  at = std::max(at, now);
  if (timer_ && timer_->isValid() && timerAt_ <= at) return;
  if (timer_) timer_->invalidate();
  timerAt_ = at;
  timer_ = NSTimer::scheduledTimerWithTimeInterval(at - now, false, [](NSTimer*) { AnimationEngine::shared().tick(); });
}

void AnimationEngine::reset() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  layers_.clear();
}

void AnimationEngine::tick() {
  timer_.reset();
  const NSTimeInterval now = CACurrentMediaTime();
  std::vector<std::pair<std::shared_ptr<CAAnimation>, int>> events;
  NSTimeInterval next = std::numeric_limits<double>::infinity();
  auto layers = layers_;
  layers_.clear();
  bool shown = false;
  for (auto& w : layers) {
    auto layer = w.lock();
    if (!layer) continue;
    next = std::min(next, layer->tickAnimations(now, events));
    // Drawing may have added this layer again already.
    const bool listed = std::any_of(layers_.begin(), layers_.end(), [&](const auto& w2) { return w2.lock() == layer; });
    // A layer whose time stands still needs no frames until it moves again.
    if (layer->hasLiveAnimations() && !listed && !layer->isTimeHeld()) {
      layers_.push_back(layer);
      shown = shown || isShown(*layer);
    }
  }
  if (shown || !events.empty()) notifyLayerTreeChanged();
  for (auto& [anim, kind] : events) {
    if (kind == 0)
      deliverStart(anim);
    else
      deliverStop(anim, true);
  }
  if (layers_.empty()) return;
  if (shown) {
    // Frames at 60 Hz, and a frame exactly when something starts or ends.
    schedule(std::min(now + kFrame, std::isfinite(next) ? next : now + kFrame));
  } else if (std::isfinite(next)) {
    schedule(next);  // off screen: only when something starts or ends
  }
}

}  // namespace zv::detail

// ---------------------------------------------------------------- CATransaction

namespace {

struct TransactionFrame {
  bool disableActions = false;
  NSTimeInterval duration = 0.25;
  std::shared_ptr<CAMediaTimingFunction> timing;
  std::shared_ptr<zv::detail::CompletionGroup> group;
};

std::vector<TransactionFrame>& transactions() {
  static std::vector<TransactionFrame> stack;
  return stack;
}

struct ContextFrame {
  zv::CAAnimationContext::Options options;
  std::shared_ptr<zv::detail::CompletionGroup> group;
};

std::vector<ContextFrame>& contexts() {
  static std::vector<ContextFrame> stack;
  return stack;
}

struct Reset {
  Reset() {
    zv::ResetHooks::add([] {
      transactions().clear();
      contexts().clear();
    });
  }
};
const Reset gReset;

}  // namespace

namespace zv::detail {
std::vector<std::shared_ptr<CompletionGroup>> currentTransactionGroups() {
  std::vector<std::shared_ptr<CompletionGroup>> out;
  for (auto& f : transactions())
    if (f.group) out.push_back(f.group);
  return out;
}
}  // namespace zv::detail

void CATransaction::begin() {
  TransactionFrame f;
  if (!transactions().empty()) {
    const auto& outer = transactions().back();
    f.disableActions = outer.disableActions;
    f.duration = outer.duration;
    f.timing = outer.timing;
  }
  transactions().push_back(std::move(f));
}

void CATransaction::commit() {
  if (transactions().empty()) return;
  transactions().pop_back();  // releasing the group completes it once its animations have
}

bool CATransaction::disableActions() { return !transactions().empty() && transactions().back().disableActions; }
void CATransaction::setDisableActions(bool flag) {
  if (!transactions().empty()) transactions().back().disableActions = flag;
}
NSTimeInterval CATransaction::animationDuration() {
  return transactions().empty() ? 0.25 : transactions().back().duration;
}
void CATransaction::setAnimationDuration(NSTimeInterval d) {
  if (!transactions().empty()) transactions().back().duration = d;
}
std::shared_ptr<CAMediaTimingFunction> CATransaction::animationTimingFunction() {
  return transactions().empty() ? nullptr : transactions().back().timing;
}
void CATransaction::setAnimationTimingFunction(std::shared_ptr<CAMediaTimingFunction> f) {
  if (!transactions().empty()) transactions().back().timing = std::move(f);
}
void CATransaction::setCompletionBlock(std::function<void()> block) {
  if (transactions().empty()) {
    // The implicit transaction ends with this turn of the run loop.
    if (block) dispatch_async(dispatch_get_main_queue(), std::move(block));
    return;
  }
  if (!block) {
    transactions().back().group.reset();
    return;
  }
  transactions().back().group = std::make_shared<zv::detail::CompletionGroup>([block](bool) { block(); });
}

// ---------------------------------------------------------------- CAAnimationContext

namespace zv {

void CAAnimationContext::begin(Options options) {
  ContextFrame f;
  auto completion = options.completion;
  f.options = std::move(options);
  f.options.completion = nullptr;
  f.group = std::make_shared<detail::CompletionGroup>([completion](bool finished) {
    if (completion) completion(finished);
  });
  contexts().push_back(std::move(f));
}

void CAAnimationContext::commit() {
  if (contexts().empty()) return;
  contexts().pop_back();
}

bool CAAnimationContext::isOpen() { return !contexts().empty(); }

void CAAnimationContext::setRepeatCount(float count) {
  if (!contexts().empty()) contexts().back().options.repeatCount = count;
}

std::shared_ptr<CAAction> CAAnimationContext::actionForLayer(CALayer* layer, const std::string& key) {
  if (contexts().empty() || !layer) return nullptr;
  const auto& f = contexts().back();
  const auto& o = f.options;
  if (o.duration <= 0 && o.delay <= 0) return nullptr;
  if (!layer->isAnimatableKey(key)) return nullptr;
  auto anim = CABasicAnimation::animationWithKeyPath(key);
  anim->duration = o.duration > 0 ? o.duration : 1e-6;
  anim->timingFunction = CAMediaTimingFunction::functionWithName(o.timingFunction);
  anim->repeatCount = o.repeatCount;
  anim->autoreverses = o.autoreverses;
  anim->fromValue = o.beginFromCurrentState ? layer->presentationValueForKey(key) : layer->valueForKeyPath(key);
  if (o.delay > 0) {
    anim->beginTime = CACurrentMediaTime() + o.delay;
    anim->fillMode = kCAFillModeBackwards;
  }
  anim->runState().groups.push_back(f.group);
  return anim;
}

}  // namespace zv
