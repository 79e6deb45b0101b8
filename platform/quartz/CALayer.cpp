/*
 * Implements the layer tree: property changes, sublayers and masks, layout and drawing, key-value
 * access, animations, layer time and coordinate conversion. Setters of visual properties go
 * through changeProperty, which looks up an action before the assignment and runs it afterwards;
 * that action may add an animation. Changes renew a generation number and climb the superlayer
 * chain as stamps and flags, so the layout and display passes can skip still branches. For the
 * screen a presentation copy is made from the model with the animations applied, and it is kept
 * until the time or the generation moves on.
 */
#include "platform/quartz/CALayer.h"

#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/quartz/CATransaction.h"
#include "platform/quartz/detail/Engine.h"
#include "platform/quartz/detail/LayerRender.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/quartz/detail/TransformParts.h"

namespace {

// Layers made during one turn of the run loop are not on screen until the next.
std::atomic<uint64_t> gTurn{1};
// True while a bump waits on the main queue: however many layers are made in one turn, one block
// is queued for them.
std::atomic<bool> gTurnBumpScheduled{false};

void scheduleTurnBump() {
  if (gTurnBumpScheduled.exchange(true)) return;
  dispatch_async(dispatch_get_main_queue(), [] {
    ++gTurn;
    gTurnBumpScheduled = false;
  });
}

// Keys that may animate in any layer, matched by root key in isAnimatableKey. "frame" is not
// listed, but setFrame works through position and bounds, which are.
const std::vector<std::string>& baseAnimatableKeys() {
  static const std::vector<std::string> keys = {
      "bounds",       "position",     "zPosition",     "anchorPoint",  "transform",   "sublayerTransform",
      "hidden",       "opacity",      "masksToBounds", "backgroundColor", "cornerRadius", "borderWidth",
      "borderColor",  "shadowColor",  "shadowOpacity", "shadowOffset", "shadowRadius", "shadowPath",
      "contents"};
  return keys;
}

// "transform.rotation.z" gives "transform"; a key without a dot comes back whole.
std::string rootKey(const std::string& keyPath) {
  const auto dot = keyPath.find('.');
  return dot == std::string::npos ? keyPath : keyPath.substr(0, dot);
}

// Reads a field of a struct value ("x", "size.width", "rotation.z", ...).
CAValue subValue(const CAValue& base, const std::string& sub) {
  // A path that ends in its dot, such as "position.", leaves an empty rest and reads the whole
  // value.
  if (sub.empty()) return base;
  if (base.is<CGPoint>()) {
    if (sub == "x") return base.toPoint().x;
    if (sub == "y") return base.toPoint().y;
  } else if (base.is<CGSize>()) {
    if (sub == "width") return base.toSize().width;
    if (sub == "height") return base.toSize().height;
  } else if (base.is<CGRect>()) {
    const CGRect r = base.toRect();
    if (sub == "origin") return r.origin;
    if (sub == "size") return r.size;
    if (sub == "origin.x") return r.origin.x;
    if (sub == "origin.y") return r.origin.y;
    if (sub == "size.width") return r.size.width;
    if (sub == "size.height") return r.size.height;
  } else if (base.is<CATransform3D>()) {
    const auto p = zv::detail::decompose(base.toTransform());
    // Plain "rotation" means the turn about z. Plain "scale" is the mean of the three factors: 1,
    // 2 and 3 read as 2.
    if (sub == "rotation" || sub == "rotation.z") return p.rotation;
    if (sub == "rotation.x" || sub == "rotation.y") return 0.0;
    if (sub == "scale") return (p.sx + p.sy + p.sz) / 3;
    if (sub == "scale.x") return p.sx;
    if (sub == "scale.y") return p.sy;
    if (sub == "scale.z") return p.sz;
    if (sub == "translation") return CGSize{p.tx, p.ty};
    if (sub == "translation.x") return p.tx;
    if (sub == "translation.y") return p.ty;
    if (sub == "translation.z") return p.tz;
  }
  // An unknown field, or a base of another type, reads as an empty value.
  return {};
}

// The counterpart of subValue: returns the base with one field replaced. A rect {0, 0, 10, 20}
// with "size.width" set to 30 becomes {0, 0, 30, 20}. A field name the type does not know changes
// nothing, and a base of another type comes back as it is.
CAValue withSubValue(const CAValue& base, const std::string& sub, const CAValue& v) {
  if (sub.empty()) return v;
  if (base.is<CGPoint>()) {
    CGPoint p = base.toPoint();
    if (sub == "x") p.x = v.toDouble();
    if (sub == "y") p.y = v.toDouble();
    return p;
  }
  if (base.is<CGSize>()) {
    CGSize s = base.toSize();
    if (sub == "width") s.width = v.toDouble();
    if (sub == "height") s.height = v.toDouble();
    return s;
  }
  if (base.is<CGRect>()) {
    CGRect r = base.toRect();
    if (sub == "origin") r.origin = v.toPoint();
    if (sub == "size") r.size = v.toSize();
    if (sub == "origin.x") r.origin.x = v.toDouble();
    if (sub == "origin.y") r.origin.y = v.toDouble();
    if (sub == "size.width") r.size.width = v.toDouble();
    if (sub == "size.height") r.size.height = v.toDouble();
    return r;
  }
  if (base.is<CATransform3D>()) {
    const CATransform3D t = base.toTransform();
    // These two turn the given matrix further by the angle, while the fields below replace a part
    // and rebuild the matrix. An animation does not pile up turns from frame to frame, since
    // applyAnimations starts from a fresh copy of the model.
    if (sub == "rotation.x") return CATransform3DRotate(t, v.toDouble(), 1, 0, 0);
    if (sub == "rotation.y") return CATransform3DRotate(t, v.toDouble(), 0, 1, 0);
    auto p = zv::detail::decompose(t);
    if (sub == "rotation" || sub == "rotation.z") p.rotation = v.toDouble();
    if (sub == "scale") p.sx = p.sy = p.sz = v.toDouble();
    if (sub == "scale.x") p.sx = v.toDouble();
    if (sub == "scale.y") p.sy = v.toDouble();
    if (sub == "scale.z") p.sz = v.toDouble();
    if (sub == "translation") {
      p.tx = v.toSize().width;
      p.ty = v.toSize().height;
    }
    if (sub == "translation.x") p.tx = v.toDouble();
    if (sub == "translation.y") p.ty = v.toDouble();
    if (sub == "translation.z") p.tz = v.toDouble();
    return zv::detail::recompose(p);
  }
  return base;
}

// A function-local static exists from its first use, so code that runs during static
// initialisation can call this too.
std::function<void()>& changeHandler() {
  static std::function<void()> handler;
  return handler;
}

std::atomic<bool> gResetting{false};
std::atomic<uint64_t> gGeneration{0};
// When set, presentationStamp returns this time in nanoseconds instead of asking the clock.
std::optional<int64_t> gPinnedTime;
std::atomic<bool> gExiting{false};

struct ResetRegistration {
  ResetRegistration() {
    zv::ResetHooks::add([] {
      // The flag spans the engine's reset, so completion groups that die and animations that are
      // stopped meanwhile post nothing to the main queue. The turn flag is cleared as well: if it
      // stayed true with no bump queued, scheduleTurnBump would return early from then on.
      gResetting = true;
      gTurnBumpScheduled = false;
      changeHandler() = nullptr;
      zv::detail::AnimationEngine::shared().reset();
      gResetting = false;
    });
  }
};
const ResetRegistration gResetRegistration;

}  // namespace

namespace zv {
void setLayerTreeChangeHandler(std::function<void()> handler) { changeHandler() = std::move(handler); }
bool hasRunningAnimations() { return detail::AnimationEngine::shared().running(); }
}  // namespace zv

namespace zv::detail {

// One counter serves the whole process and its first number is 1, so of two changes in different
// layers the later one has the larger number.
uint64_t nextLayerGeneration() { return ++gGeneration; }
void pinPresentationTime(std::optional<int64_t> nanos) { gPinnedTime = nanos; }

void notifyLayerTreeChanged() {
  if (auto& h = changeHandler()) h();
}
bool isResetting() { return gResetting; }

CompletionGroup::CompletionGroup(std::function<void(bool)> fn) : fn_(std::move(fn)) {
  // Groups still alive when the process ends post nothing: the run loop is going away.
  static const bool registered = [] {
    // Runs once, when the first group is made, so the process gets a single exit handler however
    // many groups follow.
    std::atexit([] { gExiting = true; });
    return true;
  }();
  (void)registered;
}

// The destructor is the trigger: the block is posted when the last holder of the group lets go.
// The function and the result are taken out of the object first, because the group is gone by the
// time the queued block runs.
CompletionGroup::~CompletionGroup() {
  if (!fn_ || gResetting || gExiting) return;
  auto fn = std::move(fn_);
  const bool finished = allFinished_;
  dispatch_async(dispatch_get_main_queue(), [fn, finished] { fn(finished); });
}

void deliverStart(const std::shared_ptr<CAAnimation>& anim) {
  if (anim->delegate) anim->delegate->animationDidStart(anim.get());
}

void deliverStop(const std::shared_ptr<CAAnimation>& anim, bool finished) {
  auto& run = anim->runState();
  // The groups learn the result before anything can release them, as their destructor reads it to
  // report whether all finished.
  for (auto& g : run.groups) g->noteStop(finished);
  if (anim->delegate) anim->delegate->animationDidStop(anim.get(), finished);
  if (anim->completion) anim->completion(finished);
  // Cleared last, since this may release a group and so post its block. The animation's own
  // delegate and completion have been called by then.
  run.groups.clear();
}

}  // namespace zv::detail

// ---------------------------------------------------------------- CALayer

CALayer::CALayer() : generation_(zv::detail::nextLayerGeneration()), subtreeStamp_(generation_) {
  // While gTurn still has this value defaultActionForKey returns nothing, so the values given to a
  // new layer during the turn it was made in are set without animating.
  bornInTurn_ = gTurn;
  scheduleTurnBump();
}

// Copies the values a presentation needs, not the sublayers, mask, superlayer, actions or
// animations. The copy gets a generation of its own. A new property must be added to this list
// too, or presentations will show its default instead of the model's value.
CALayer::CALayer(const CALayer& o)
    : std::enable_shared_from_this<CALayer>(),
      bounds_(o.bounds_),
      position_(o.position_),
      zPosition_(o.zPosition_),
      beginTime_(o.beginTime_),
      speed_(o.speed_),
      timeOffset_(o.timeOffset_),
      anchorPoint_(o.anchorPoint_),
      transform_(o.transform_),
      sublayerTransform_(o.sublayerTransform_),
      hidden_(o.hidden_),
      opacity_(o.opacity_),
      masksToBounds_(o.masksToBounds_),
      backgroundColor_(o.backgroundColor_),
      cornerRadius_(o.cornerRadius_),
      borderWidth_(o.borderWidth_),
      borderColor_(o.borderColor_),
      shadowColor_(o.shadowColor_),
      shadowOpacity_(o.shadowOpacity_),
      shadowOffset_(o.shadowOffset_),
      shadowRadius_(o.shadowRadius_),
      shadowPath_(o.shadowPath_),
      name_(o.name_),
      contents_(o.contents_),
      drawnPart_(o.drawnPart_),
      contentsScale_(o.contentsScale_),
      contentsGravity_(o.contentsGravity_),
      needsDisplayOnBoundsChange_(o.needsDisplayOnBoundsChange_),
      opaque_(o.opaque_),
      custom_(o.custom_),
      delegate_(o.delegate_),
      generation_(zv::detail::nextLayerGeneration()),
      subtreeStamp_(generation_),
      bornInTurn_(o.bornInTurn_) {}

// Sublayers and the mask may live on in other hands. Their raw superlayer_ pointers must be
// cleared here, or the next walk up the chain from one of them would read a dead layer.
CALayer::~CALayer() {
  for (auto& s : sublayers_)
    if (s->superlayer_ == this) {
      s->superlayer_ = nullptr;
      s->superlayerWeak_.reset();
    }
  if (mask_ && mask_->superlayer_ == this) {
    mask_->superlayer_ = nullptr;
    mask_->superlayerWeak_.reset();
  }
  // Animations that die with their layer did not finish.
  for (auto& a : animations_)
    if (!a.animation->runState().stopped)
      for (auto& g : a.animation->runState().groups) g->noteStop(false);
}

// A subclass with fields of its own overrides this, as CAGradientLayer does; otherwise its
// presentation would be a plain CALayer without those fields.
std::shared_ptr<CALayer> CALayer::presentationCopy() const { return std::make_shared<CALayer>(*this); }

// The new generation makes presentationLayer build its copy again. The same number is stamped on
// this layer and its ancestors, so a reader can tell from the top that something below changed. A
// presentation stops short of that climb.
void CALayer::noteChange() {
  generation_ = zv::detail::nextLayerGeneration();
  if (isPresentation_) return;
  for (CALayer* l = this; l; l = l->superlayer_) l->subtreeStamp_ = generation_;
}

// Unlike noteChange this leaves generation_ alone: the layer's own presentation stays valid and
// just the stamps up the chain are renewed.
void CALayer::markSubtreeChanged() {
  if (isPresentation_) return;
  const uint64_t stamp = zv::detail::nextLayerGeneration();
  for (CALayer* l = this; l; l = l->superlayer_) l->subtreeStamp_ = stamp;
}

// The flag says that something below this layer waits for layout; the layer's own wait is in
// needsLayout_. Callers therefore start at the parent of the layer that waits, and layoutIfNeeded
// follows the flags back down.
void CALayer::markLayoutBelow() {
  for (CALayer* l = this; l; l = l->superlayer_) l->layoutBelow_ = true;
}

void CALayer::markDisplayBelow() {
  for (CALayer* l = this; l; l = l->superlayer_) l->displayBelow_ = true;
}

// For changes to how the layer itself looks. Besides the new generation it raises the look counter
// and makes the engine check its layers again, which contentChanged does not do.
void CALayer::propertyChanged() {
  noteChange();
  ++zv::detail::RenderAccess::cache(*this).look;
  zv::detail::notifyLayerTreeChanged();
  // Shown or hidden, covered or uncovered: an animation may show again.
  if (!isPresentation_) zv::detail::AnimationEngine::shared().treeChanged();
}

// For changes that affect just the pixels the layer draws: the look counter stays as it is.
void zv::detail::RenderAccess::contentChanged(CALayer& layer) {
  layer.noteChange();
  notifyLayerTreeChanged();
}

namespace {
// Whether an animation sets only keys the layer draws itself.
bool drawnKeysOnly(const CALayer& layer, const CAAnimation& anim) {
  if (const auto* group = dynamic_cast<const CAAnimationGroup*>(&anim)) {
    for (const auto& inner : group->animations)
      if (inner && !drawnKeysOnly(layer, *inner)) return false;
    // An empty group ends here too and counts as drawn keys only, since it sets nothing.
    return true;
  }
  const auto* p = dynamic_cast<const CAPropertyAnimation*>(&anim);
  // An animation of another kind, or one without a key path, counts as changing the look.
  return p && !p->keyPath.empty() && layer.needsDisplayForKey(rootKey(p->keyPath));
}
}  // namespace

// The common path for a property change. The order matters: the action and the old value are
// fetched before the assignment, the change is marked after it, and the action runs last, when the
// model already holds the new value.
void CALayer::changeProperty(const std::string& key, const std::function<void()>& apply) {
  // applyAnimations writes to the presentation through the same setters. Without this return each
  // animated frame would look up actions and mark changes again.
  if (isPresentation_) {
    apply();
    return;
  }
  std::shared_ptr<CAAction> action;
  CAValue old;
  if (!CATransaction::disableActions()) {
    action = actionForKey(key);
    // Taken from the presentation, so that a change made in the middle of an animation starts from
    // the value on screen and not from the model's.
    if (action) old = presentationValueForKey(key);
  }
  apply();
  if (needsDisplayForKey(key)) {
    zv::detail::RenderAccess::contentChanged(*this);
    needsDisplay_ = true;  // not counted as a request: the presentation compares the keys
    if (superlayer_) superlayer_->markDisplayBelow();
  } else {
    propertyChanged();
  }
  if (action) {
    // Set just while the action runs: addAnimation reads it to fill in a missing start value. It
    // is cleared afterwards so that an animation added later by hand does not pick it up.
    actionOldValue_ = old;
    action->runActionForKey(key, *this);
    actionOldValue_ = CAValue();
  }
}

// Setting an equal value does nothing: no action, no new generation, no notice to the handler. The
// key must be the one that the key-value functions use, as actions, animations and
// needsDisplayForKey are looked up by it.
#define ZV_SETTER(Name, Key, Type, member)              \
  void CALayer::Name(Type v) {                          \
    if (member == v) return;                            \
    changeProperty(Key, [&] { member = v; });           \
  }

void CALayer::setBounds(CGRect r) {
  if (bounds_ == r) return;
  // Compared before changeProperty overwrites bounds_. A change of the origin alone, as in
  // scrolling, asks for neither layout nor a new drawing.
  const bool sizeChanged = !(bounds_.size == r.size);
  changeProperty("bounds", [&] { bounds_ = r; });
  if (sizeChanged && !isPresentation_) {
    if (needsDisplayOnBoundsChange_) setNeedsDisplay();
    setNeedsLayout();
  }
}
ZV_SETTER(setPosition, "position", CGPoint, position_)
ZV_SETTER(setZPosition, "zPosition", CGFloat, zPosition_)
ZV_SETTER(setAnchorPoint, "anchorPoint", CGPoint, anchorPoint_)
ZV_SETTER(setTransform, "transform", const CATransform3D&, transform_)
ZV_SETTER(setSublayerTransform, "sublayerTransform", const CATransform3D&, sublayerTransform_)
ZV_SETTER(setHidden, "hidden", bool, hidden_)
ZV_SETTER(setOpacity, "opacity", float, opacity_)
ZV_SETTER(setMasksToBounds, "masksToBounds", bool, masksToBounds_)
ZV_SETTER(setBackgroundColor, "backgroundColor", CGColor, backgroundColor_)
ZV_SETTER(setCornerRadius, "cornerRadius", CGFloat, cornerRadius_)
ZV_SETTER(setBorderWidth, "borderWidth", CGFloat, borderWidth_)
ZV_SETTER(setBorderColor, "borderColor", CGColor, borderColor_)
ZV_SETTER(setShadowColor, "shadowColor", CGColor, shadowColor_)
ZV_SETTER(setShadowOpacity, "shadowOpacity", float, shadowOpacity_)
ZV_SETTER(setShadowOffset, "shadowOffset", CGSize, shadowOffset_)
ZV_SETTER(setShadowRadius, "shadowRadius", CGFloat, shadowRadius_)
ZV_SETTER(setContentsScale, "contentsScale", CGFloat, contentsScale_)
ZV_SETTER(setContentsGravity, "contentsGravity", const CALayerContentsGravity&, contentsGravity_)
#undef ZV_SETTER

void CALayer::setShadowPath(CGPathRef p) {
  // There is no comparison here, so setting the same path again still runs the action and counts
  // as a change.
  changeProperty("shadowPath", [&] { shadowPath_ = std::move(p); });
}
void CALayer::setContents(CGImageRef image) {
  // A nonzero width in drawnPart_ means that contents_ is a piece cut from a larger drawing. The
  // same image set from outside stands for the whole contents, so in that case the change must go
  // ahead.
  if (contents_ == image && drawnPart_.width == 0) return;
  changeProperty("contents", [&] {
    contents_ = std::move(image);
    drawnPart_ = {};
  });
}

void CALayer::setMask(std::shared_ptr<CALayer> m) {
  if (mask_ == m) return;
  if (mask_) {
    mask_->superlayer_ = nullptr;
    mask_->superlayerWeak_.reset();
  }
  mask_ = std::move(m);
  if (mask_) {
    mask_->removeFromSuperlayer();
    mask_->superlayer_ = this;
    mask_->superlayerWeak_ = weak_from_this();
    if (mask_->needsLayout_ || mask_->layoutBelow_) markLayoutBelow();
    // Without the flag on this layer layoutAndDisplayTree would return before it got to the mask,
    // and a mask still waiting for its drawing would stay undrawn.
    if (mask_->needsDisplay_ || mask_->displayBelow_) markDisplayBelow();
  }
  propertyChanged();
}

CGRect CALayer::frame() const {
  // The rectangle as seen from the anchor point, about which the transform acts; the position is
  // added at the end. A 100 by 40 layer with anchor (0.5, 0.5) gives (-50, -20, 100, 40), and at
  // position (200, 100) without a transform its frame is (150, 80, 100, 40).
  const CGRect local = CGRectMake(-anchorPoint_.x * bounds_.size.width, -anchorPoint_.y * bounds_.size.height,
                                  bounds_.size.width, bounds_.size.height);
  CGRect r = CGRectApplyAffineTransform(local, CATransform3DGetAffineTransform(transform_));
  if (!CATransform3DIsAffine(transform_)) {
    // Under perspective: the box around the corners as they are drawn, while
    // all of them lie in front of the eye.
    const CATransform3D& t = transform_;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    bool inFront = true;
    for (const CGPoint p : {CGPoint{CGRectGetMinX(local), CGRectGetMinY(local)}, CGPoint{CGRectGetMaxX(local), CGRectGetMinY(local)},
                            CGPoint{CGRectGetMinX(local), CGRectGetMaxY(local)}, CGPoint{CGRectGetMaxX(local), CGRectGetMaxY(local)}}) {
      // The divisor of the perspective. A corner with a value at or below zero lies at or behind
      // the eye and has no place on the plane; then the box of the affine part computed above
      // stands. Written with a negation, the test catches NaN as well.
      const double w = p.x * t.m14 + p.y * t.m24 + t.m44;
      if (!(w > 1e-9)) {
        inFront = false;
        break;
      }
      const double x = (p.x * t.m11 + p.y * t.m21 + t.m41) / w, y = (p.x * t.m12 + p.y * t.m22 + t.m42) / w;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
    if (inFront) r = CGRectMake(x0, y0, x1 - x0, y1 - y0);
  }
  r.origin.x += position_.x;
  r.origin.y += position_.y;
  return r;
}

void CALayer::setFrame(CGRect r) {
  r = CGRectStandardize(r);
  CGSize size = r.size;
  if (!CATransform3DIsIdentity(transform_) && CATransform3DIsAffine(transform_)) {
    // Keep the transform: the untransformed size whose box is the frame, for scales and quarter turns.
    const CGAffineTransform a = CATransform3DGetAffineTransform(transform_);
    // With pure scaling b and c are zero, so sx and sy are the two factors: a 200 by 100 frame
    // under scale 2 gives bounds of 100 by 50. After a quarter turn width and height trade places:
    // a 40 by 100 frame gives 100 by 40. Under other angles the size stays that of the frame.
    const double sx = std::fabs(a.a) + std::fabs(a.c), sy = std::fabs(a.b) + std::fabs(a.d);
    if (std::fabs(a.b) < 1e-9 && std::fabs(a.c) < 1e-9 && sx > 0 && sy > 0) size = {r.size.width / sx, r.size.height / sy};
    else if (std::fabs(a.a) < 1e-9 && std::fabs(a.d) < 1e-9 && std::fabs(a.b) > 0 && std::fabs(a.c) > 0)
      size = {r.size.height / std::fabs(a.b), r.size.width / std::fabs(a.c)};
  }
  // Places the anchor point inside the frame: for (10, 20, 100, 40) and anchor (0.5, 0.5) the
  // position is (60, 40).
  setPosition({r.origin.x + anchorPoint_.x * r.size.width, r.origin.y + anchorPoint_.y * r.size.height});
  // The bounds origin is kept, so a scrolled layer stays scrolled when its frame is set.
  CGRect b = bounds_;
  b.size = size;
  setBounds(b);
}

// ---------------------------------------------------------------- display

void CALayer::setNeedsDisplay() {
  needsDisplay_ = true;
  // buildPresentation compares this count with the one its last pixels were drawn for, so a
  // request made here stops it from using those pixels again.
  ++zv::detail::RenderAccess::cache(*this).displayRequests;
  if (superlayer_) superlayer_->markDisplayBelow();
  markSubtreeChanged();
  zv::detail::notifyLayerTreeChanged();
}

namespace {

// Full-size bitmaps of drawings already cut down to their drawn part, for
// the next drawing of that size.
std::vector<QImage>& drawingScratch() {
  // Allocated once and not deleted, so the images in it are not destroyed while the process tears
  // down its statics.
  static auto* pool = new std::vector<QImage>;
  return *pool;
}

// Hands out an image of exactly this size, or a null one. It leaves the pool, so two drawings
// cannot get the same bitmap; it still carries the pixels of its earlier drawing.
QImage takeScratch(int width, int height) {
  auto& pool = drawingScratch();
  for (auto it = pool.begin(); it != pool.end(); ++it)
    if (it->width() == width && it->height() == height) {
      QImage image = std::move(*it);
      pool.erase(it);
      return image;
    }
  return {};
}

void keepScratch(QImage image) {
  constexpr qsizetype kMostBytes = 8 << 20;
  // The limit is 8,388,608 bytes, which a 1448 by 1448 image at 4 bytes a pixel just meets. An
  // image that shares its pixels with another is refused, because drawing into it later would
  // first have to copy them.
  if (image.isNull() || !image.isDetached() || image.sizeInBytes() > kMostBytes) return;
  auto& pool = drawingScratch();
  // The newest goes to the front, so the oldest are the ones cut. With images of 5, 2 and 3 MB the
  // sums run 5, 7, 10: the third and whatever follows it are dropped. The image just added stays,
  // as it fits the limit by itself.
  pool.insert(pool.begin(), std::move(image));
  qsizetype bytes = 0;
  for (size_t i = 0; i < pool.size(); ++i) {
    bytes += pool[i].sizeInBytes();
    if (bytes > kMostBytes) {
      pool.resize(i);
      break;
    }
  }
}

// The pixels that are not clear, widened by clear pixels each way where the
// image has room (enough for the picture to be resampled, down to half its
// size, exactly as the whole would be); empty when nothing is drawn.
QRect drawnArea(const QImage& image) {
  const int w = image.width(), h = image.height();
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  auto rowClear = [&](int y) {
    const auto* p = reinterpret_cast<const quint32*>(image.constScanLine(y));
    // Compares the row with itself moved by one pixel: if each pixel equals its neighbour and the
    // first is 0, the whole row is 0. In an image one pixel wide the comparison covers no bytes
    // and the first test decides.
    return p[0] == 0 && std::memcmp(p, p + 1, rowBytes - 4) == 0;
  };
  int top = 0;
  while (top < h && rowClear(top)) ++top;
  if (top == h) return {};
  int bottom = h - 1;
  while (bottom > top && rowClear(bottom)) --bottom;
  // The starting values lie outside the image, so the first row sets both. After that a row is
  // searched just outside the columns found so far: once left is 4, later rows look at columns 0
  // to 3.
  int left = w, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const auto* p = reinterpret_cast<const quint32*>(image.constScanLine(y));
    for (int x = 0; x < left; ++x)
      if (p[x]) {
        left = x;
        break;
      }
    for (int x = w - 1; x > right; --x)
      if (p[x]) {
        right = x;
        break;
      }
  }
  constexpr int kMargin = 3;
  // Both corner points belong to the rectangle. In a 100 by 100 image a lone pixel at (10, 10)
  // gives a 7 by 7 area from (7, 7); at (0, 0) the edge cuts it to 4 by 4.
  return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-kMargin, -kMargin, kMargin, kMargin).intersected(image.rect());
}

}  // namespace

void CALayer::display() {
  // Cleared before the drawing, so that a request made by the drawing code itself is kept for the
  // next pass.
  needsDisplay_ = false;
  if (auto d = delegate(); d && !isPresentation_) {
    // A delegate that returns true has taken care of the contents itself, and nothing is drawn
    // here.
    if (d->displayLayer(this)) {
      zv::detail::notifyLayerTreeChanged();
      return;
    }
  }
  const CGSize size = bounds_.size;
  // Written with negations so that a NaN size ends here too. The old contents are dropped, or a
  // layer shrunk to nothing would keep its last picture.
  if (!(size.width > 0) || !(size.height > 0)) {
    contents_ = nullptr;
    drawnPart_ = {};
    return;
  }
  // The last drawing's pixels are drawn over again when nobody else holds
  // them; else a bitmap of the same size kept from an earlier drawing.
  const bool whole = drawnPart_.width == 0;
  QImage recycled = zv::detail::reclaimPixels(std::move(contents_));
  // A cut piece does not have the size of the full bitmap, so the next drawing cannot go over it;
  // takeScratch may then offer a full-size one.
  if (!whole) recycled = QImage();
  auto ctx = zv::detail::createBitmapReusing(size, contentsScale_ > 0 ? contentsScale_ : 1, std::move(recycled),
                                             &takeScratch);
  // Moves the bounds origin to the corner of the bitmap. With an origin of (0, 100), what is drawn
  // at y = 100 lands in the top row.
  CGContextTranslateCTM(ctx.get(), -bounds_.origin.x, -bounds_.origin.y);
  drawInContext(ctx.get());
  const double scale = ctx->scale();
  QImage pixels = zv::detail::takePixels(*ctx);
  drawnPart_ = {};
  // Only the part where something was drawn is kept: a view the size of the
  // screen that draws a small mark keeps the mark. A layer that rounds its
  // corners over its contents keeps the whole (its picture fills the shape).
  const QRect area = pixels.isNull() ? QRect() : drawnArea(pixels);
  if (!pixels.isNull() && area != pixels.rect() && !(masksToBounds_ && cornerRadius_ > 0)) {
    // When nothing was drawn, a single clear pixel takes the place of the full bitmap.
    const QRect part = area.isEmpty() ? QRect(0, 0, 1, 1) : area;
    // Holds the corner of the piece but the size of the whole bitmap. In a 300 by 200 bitmap a 20
    // by 10 mark at (40, 50) is kept as a 26 by 16 piece, and drawnPart_ is {37, 47, 300, 200}. A
    // reader can so find the piece's place in the layer.
    drawnPart_ = {part.x(), part.y(), pixels.width(), pixels.height()};
    QImage kept = pixels.copy(part);
    if (area.isEmpty()) kept.fill(Qt::transparent);
    // The copy above has pixels of its own, so the full bitmap is free to serve a later drawing of
    // this size.
    keepScratch(std::move(pixels));
    pixels = std::move(kept);
  }
  contents_ = zv::detail::makeImage(std::move(pixels), scale);
  // Comes after the new contents are in place: a presentation made before this carries the old
  // picture and must be built again.
  noteChange();
  zv::detail::notifyLayerTreeChanged();
}

void CALayer::drawInContext(CGContextRef ctx) {
  if (auto d = delegate()) d->drawLayerInContext(this, ctx);
}

// A subclass returns true for the keys its drawing depends on. Changing such a key then asks for a
// new drawing, and while one is animated the presentation draws itself. The base class draws from
// no key.
bool CALayer::needsDisplayForKey(const std::string& key) const {
  (void)key;
  return false;
}

// ---------------------------------------------------------------- layout

void CALayer::setNeedsLayout() {
  // No generation is renewed here, since a request for layout changes nothing visible yet; the
  // setters called during the layout do that.
  needsLayout_ = true;
  if (superlayer_) superlayer_->markLayoutBelow();
  zv::detail::notifyLayerTreeChanged();
}

void CALayer::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared before the call, so that a request made during the layout is not lost.
    needsLayout_ = false;
    layoutSublayers();
  }
  // Only where something waits: a frame of a still tree lays out nothing.
  if (!layoutBelow_) return;
  layoutBelow_ = false;
  // By index, without a copy: a layout below may add or remove layers.
  for (size_t i = 0; i < sublayers_.size(); ++i) {
    // The copied pointer keeps the sublayer alive even if its own layout takes it out of the list.
    const auto sub = sublayers_[i];
    if (sub->needsLayout_ || sub->layoutBelow_) sub->layoutIfNeeded();
  }
}

void zv::detail::RenderAccess::layoutAndDisplayTree(CALayer& layer) {
  // Layout goes first because it may resize layers and so ask for a drawing, which the next step
  // can then do in the same pass.
  layer.layoutIfNeeded();
  layer.displayIfNeeded();
  if (!layer.displayBelow_) return;
  layer.displayBelow_ = false;
  // By index, without a copy (this runs every frame): drawing may add or remove layers.
  for (size_t i = 0; i < layer.sublayers_.size(); ++i) {
    const auto sub = layer.sublayers_[i];
    if (sub->needsDisplay_ || sub->displayBelow_) layoutAndDisplayTree(*sub);
  }
  // The mask is visited without a look at its flags; its own passes return at once when nothing
  // waits there.
  if (auto mask = layer.mask_) layoutAndDisplayTree(*mask);
}

void CALayer::layoutSublayers() {
  if (auto d = delegate()) d->layoutSublayersOfLayer(this);
}

// ---------------------------------------------------------------- tree

void CALayer::insertSublayerAtIndex(const std::shared_ptr<CALayer>& layer, unsigned index) {
  if (!layer || layer.get() == this) return;
  // A layer cannot become its own ancestor's sublayer.
  for (CALayer* a = superlayer_; a; a = a->superlayer_)
    if (a == layer.get()) return;
  // The argument may refer to an entry of sublayers_ itself, which the erase below would destroy;
  // this copy keeps the layer alive through the move.
  auto keep = layer;
  if (keep->superlayer_ == this) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), keep);
    if (it != sublayers_.end()) {
      const auto pos = static_cast<unsigned>(it - sublayers_.begin());
      sublayers_.erase(it);
      // The index counts places as they were before the layer was taken out. Moving A to index 2
      // in [A, B, C] leaves [B, C], and the index drops to 1: the result is [B, A, C], with A
      // still just before C.
      if (pos < index && index > 0) --index;
    }
  } else {
    keep->removeFromSuperlayer();
  }
  // An index past the end appends.
  index = std::min<unsigned>(index, static_cast<unsigned>(sublayers_.size()));
  sublayers_.insert(sublayers_.begin() + index, keep);
  keep->superlayer_ = this;
  keep->superlayerWeak_ = weak_from_this();
  setNeedsLayout();
  // The new branch may have been marked while it was outside this tree. Its waiting flags are
  // passed on here, or the passes from the root would skip it.
  if (keep->needsLayout_ || keep->layoutBelow_) markLayoutBelow();
  if (keep->needsDisplay_ || keep->displayBelow_) markDisplayBelow();
  // The tree changed, not this layer's look: the screen finds the new layer itself.
  markSubtreeChanged();
  zv::detail::notifyLayerTreeChanged();
  zv::detail::AnimationEngine::shared().treeChanged();
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) {
  // A layer that is already a child moves to the end. Adding A to [A, B, C] asks for index 4,
  // which becomes 3 once A is out and is then cut to 2, the length that is left.
  insertSublayerAtIndex(layer, static_cast<unsigned>(sublayers_.size() + (layer && layer->superlayer_ == this ? 1 : 0)));
}

void CALayer::insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const CALayer* sibling) {
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const auto& s) { return s.get() == sibling; });
  // An unknown sibling puts the layer at the start of the list, behind the others;
  // insertSublayerAbove appends it instead.
  if (it == sublayers_.end()) {
    insertSublayerAtIndex(layer, 0);
    return;
  }
  insertSublayerAtIndex(layer, static_cast<unsigned>(it - sublayers_.begin()));
}

void CALayer::insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const CALayer* sibling) {
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const auto& s) { return s.get() == sibling; });
  if (it == sublayers_.end()) {
    addSublayer(layer);
    return;
  }
  insertSublayerAtIndex(layer, static_cast<unsigned>(it - sublayers_.begin() + 1));
}

void CALayer::replaceSublayer(CALayer* old, const std::shared_ptr<CALayer>& replacement) {
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const auto& s) { return s.get() == old; });
  if (it == sublayers_.end() || !replacement) return;
  // Noted before the removal, which shortens the list and makes the iterator invalid.
  const auto index = static_cast<unsigned>(it - sublayers_.begin());
  auto keep = *it;
  keep->removeFromSuperlayer();
  insertSublayerAtIndex(replacement, index);
}

void CALayer::setSublayers(std::vector<std::shared_ptr<CALayer>> layers) {
  // Works on a copy, because each removal edits sublayers_ and would upset a loop over it.
  auto old = sublayers_;
  for (auto& s : old) s->removeFromSuperlayer();
  for (auto& s : layers) addSublayer(s);
}

void CALayer::removeFromSuperlayer() {
  CALayer* parent = superlayer_;
  if (!parent) return;
  auto self = weak_from_this().lock();  // stays alive until the parent lets go
  // A mask uses the same superlayer_ link as a sublayer, so the parent tells which of the two this
  // is. Losing its mask changes the parent's own look; losing a sublayer just changes the stamps
  // above and what the engine may show.
  const bool wasMask = parent->mask_.get() == this;
  if (wasMask) {
    parent->mask_.reset();
  } else {
    auto& subs = parent->sublayers_;
    subs.erase(std::remove_if(subs.begin(), subs.end(), [&](const auto& s) { return s.get() == this; }), subs.end());
    parent->setNeedsLayout();
  }
  superlayer_ = nullptr;
  superlayerWeak_.reset();
  if (wasMask) {
    parent->propertyChanged();
  } else {
    parent->markSubtreeChanged();
    zv::detail::notifyLayerTreeChanged();
    zv::detail::AnimationEngine::shared().treeChanged();  // what it covered may show
  }
}

// ---------------------------------------------------------------- key-value

bool CALayer::getBuiltinValue(const std::string& k, CAValue& out) const {
  if (k == "bounds") out = bounds_;
  else if (k == "position") out = position_;
  else if (k == "zPosition") out = zPosition_;
  else if (k == "anchorPoint") out = anchorPoint_;
  else if (k == "transform") out = transform_;
  else if (k == "sublayerTransform") out = sublayerTransform_;
  else if (k == "hidden") out = hidden_;
  else if (k == "opacity") out = static_cast<double>(opacity_);
  else if (k == "masksToBounds") out = masksToBounds_;
  else if (k == "backgroundColor") out = backgroundColor_;
  else if (k == "cornerRadius") out = cornerRadius_;
  else if (k == "borderWidth") out = borderWidth_;
  else if (k == "borderColor") out = borderColor_;
  else if (k == "shadowColor") out = shadowColor_;
  else if (k == "shadowOpacity") out = static_cast<double>(shadowOpacity_);
  else if (k == "shadowOffset") out = shadowOffset_;
  else if (k == "shadowRadius") out = shadowRadius_;
  else if (k == "shadowPath") out = shadowPath_;
  else if (k == "contents") out = contents_;
  else if (k == "contentsScale") out = contentsScale_;
  else if (k == "frame") out = frame();
  else return false;
  return true;
}

// Goes through the setters, so a write by key gets the same comparison, action and marks as a
// direct call. The keys must match those of getBuiltinValue, or a key would be written in one
// place and read from another.
bool CALayer::setBuiltinValue(const std::string& k, const CAValue& v) {
  if (k == "bounds") setBounds(v.toRect());
  else if (k == "position") setPosition(v.toPoint());
  else if (k == "zPosition") setZPosition(v.toDouble());
  else if (k == "anchorPoint") setAnchorPoint(v.toPoint());
  else if (k == "transform") setTransform(v.toTransform());
  else if (k == "sublayerTransform") setSublayerTransform(v.toTransform());
  else if (k == "hidden") setHidden(v.toBool());
  else if (k == "opacity") setOpacity(static_cast<float>(v.toDouble()));
  else if (k == "masksToBounds") setMasksToBounds(v.toBool());
  else if (k == "backgroundColor") setBackgroundColor(v.toColor());
  else if (k == "cornerRadius") setCornerRadius(v.toDouble());
  else if (k == "borderWidth") setBorderWidth(v.toDouble());
  else if (k == "borderColor") setBorderColor(v.toColor());
  else if (k == "shadowColor") setShadowColor(v.toColor());
  else if (k == "shadowOpacity") setShadowOpacity(static_cast<float>(v.toDouble()));
  else if (k == "shadowOffset") setShadowOffset(v.toSize());
  else if (k == "shadowRadius") setShadowRadius(v.toDouble());
  else if (k == "shadowPath") setShadowPath(v.toPath());
  else if (k == "contents") setContents(v.toImage());
  else if (k == "contentsScale") setContentsScale(v.toDouble());
  else if (k == "frame") setFrame(v.toRect());
  else return false;
  return true;
}

// Answers for a key that is neither built in nor set; a subclass can override it to give its
// custom keys a starting value.
CAValue CALayer::defaultValueForKey(const std::string& key) const {
  (void)key;
  return {};
}

CAValue CALayer::valueForKey(const std::string& key) const {
  CAValue out;
  if (getBuiltinValue(key, out)) return out;
  auto it = custom_.find(key);
  return it != custom_.end() ? it->second : defaultValueForKey(key);
}

void CALayer::setValueForKey(const std::string& key, const CAValue& value) {
  if (setBuiltinValue(key, value)) return;
  // Values of other keys are stored without a comparison, so setting an equal one still looks up
  // and runs an action.
  changeProperty(key, [&] { custom_[key] = value; });
}

CAValue CALayer::valueForKeyPath(const std::string& keyPath) const {
  const auto dot = keyPath.find('.');
  if (dot == std::string::npos) return valueForKey(keyPath);
  // Just the first dot splits the path: "transform.rotation.z" reads "transform" and then its
  // field "rotation.z".
  return subValue(valueForKey(keyPath.substr(0, dot)), keyPath.substr(dot + 1));
}

void CALayer::setValueForKeyPath(const std::string& keyPath, const CAValue& value) {
  const auto dot = keyPath.find('.');
  if (dot == std::string::npos) {
    setValueForKey(keyPath, value);
    return;
  }
  const std::string base = keyPath.substr(0, dot);
  // Reads the whole value, replaces the field and writes the whole back. Setting "position.x" to 5
  // on (10, 20) stores (5, 20), and the action is looked up for "position".
  setValueForKey(base, withSubValue(valueForKey(base), keyPath.substr(dot + 1), value));
}

// ---------------------------------------------------------------- actions

bool CALayer::isAnimatableKey(const std::string& key) const {
  const auto& keys = baseAnimatableKeys();
  return std::find(keys.begin(), keys.end(), rootKey(key)) != keys.end();
}

std::shared_ptr<CAAction> CALayer::actionForKey(const std::string& key) {
  if (auto d = delegate()) {
    // An answer from the delegate ends the search even if the action in it is null, so a delegate
    // can switch off the animation of a key. A null entry in actions_ does the same.
    if (auto r = d->actionForLayer(this, key)) return *r;
  }
  if (auto it = actions_.find(key); it != actions_.end()) return it->second;
  return defaultActionForKey(key);
}

std::shared_ptr<CAAction> CALayer::defaultActionForKey(const std::string& key) {
  // A layer made in the current turn gets no default action; see bornInTurn_ in the constructor.
  if (!isAnimatableKey(key) || bornInTurn_ >= gTurn) return nullptr;
  if (key == "hidden" || key == "masksToBounds") return nullptr;  // flags switch at once
  // Made without start or end values. When it runs, addAnimation fills in the old value that
  // changeProperty has put in actionOldValue_.
  auto anim = CABasicAnimation::animationWithKeyPath(key);
  anim->duration = CATransaction::animationDuration();
  anim->timingFunction = CATransaction::animationTimingFunction();
  if (!anim->timingFunction) anim->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionDefault);
  return anim;
}

void CALayer::addAnimation(const std::shared_ptr<CAAnimation>& anim, const std::string& key) {
  if (!anim || isPresentation_) return;
  // The layer runs a copy, so the key path, begin time and groups set below do not touch the
  // caller's object.
  auto copy = anim->copy();
  // Without a key path of its own the animation takes the key it is added under.
  if (auto* prop = dynamic_cast<CAPropertyAnimation*>(copy.get()); prop && prop->keyPath.empty()) prop->keyPath = key;
  if (auto* basic = dynamic_cast<CABasicAnimation*>(copy.get())) {
    // An action without values runs from what was on screen before the change.
    if (basic->fromValue.isNull() && basic->toValue.isNull() && basic->byValue.isNull() && !actionOldValue_.isNull())
      basic->fromValue = actionOldValue_;
  }
  // A begin time of 0 means now, expressed in this layer's own time and not the clock's.
  if (copy->beginTime == 0) copy->beginTime = convertTimeFromLayer(CACurrentMediaTime(), nullptr);
  // The animation holds the groups of the open transactions, which puts off their completion
  // blocks until it has stopped.
  for (auto& g : zv::detail::currentTransactionGroups()) copy->runState().groups.push_back(g);
  // One animation per key: the earlier one is stopped as unfinished. With an empty key they gather
  // side by side, and removeAnimationForKey cannot reach them.
  if (!key.empty()) removeAnimationForKey(key);
  animations_.push_back({key, copy});
  if (drawnKeysOnly(*this, *copy))
    zv::detail::RenderAccess::contentChanged(*this);
  else
    propertyChanged();
  // A layer that no shared_ptr owns gives an empty lock here and is not handed to the engine.
  if (auto self = weak_from_this().lock()) zv::detail::AnimationEngine::shared().add(self);
}

std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const {
  for (const auto& a : animations_)
    if (!key.empty() && a.key == key) return a.animation;
  return nullptr;
}

namespace {
void stopLater(const std::shared_ptr<CAAnimation>& anim) {
  auto& run = anim->runState();
  if (run.stopped) return;
  // Set at once so that the stop is reported a single time, while the callbacks wait for the main
  // queue and do not run inside the caller's removal.
  run.stopped = true;
  if (zv::detail::isResetting()) return;
  dispatch_async(dispatch_get_main_queue(), [anim] { zv::detail::deliverStop(anim, false); });
}
}  // namespace

void CALayer::removeAnimationForKey(const std::string& key) {
  if (key.empty()) return;
  auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Added& a) { return a.key == key; });
  if (it == animations_.end()) return;
  // Holds the animation past the erase, which destroys the list's own pointer.
  auto anim = it->animation;
  animations_.erase(it);
  stopLater(anim);
  if (drawnKeysOnly(*this, *anim))
    zv::detail::RenderAccess::contentChanged(*this);
  else
    propertyChanged();
}

void CALayer::removeAllAnimations() {
  // The list is emptied before the animations are stopped and the change is announced, so a
  // handler called from here finds none.
  auto all = std::move(animations_);
  animations_.clear();
  for (auto& a : all) stopLater(a.animation);
  if (!all.empty()) propertyChanged();
}

std::vector<std::string> CALayer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& a : animations_)
    if (!a.key.empty()) keys.push_back(a.key);
  return keys;
}

namespace {

// Calls f(animation, sample) for every property animation that sets a value
// at time t (in the time space the animation was added in), opening groups:
// an animation inside a group runs on the group's time, from 0 at the
// group's start, and inherits its duration when it has none.
template <class F>
void forEachApplied(const CAAnimation& anim, NSTimeInterval t, NSTimeInterval inherited, F&& f) {
  const auto s = anim.sampleAt(t, inherited);
  if (!s.applies) return;
  if (const auto* group = dynamic_cast<const CAAnimationGroup*>(&anim)) {
    // Turns the group's progress back into seconds for its members. Progress 0.25 of a 2 second
    // group puts them at 0.5, and a member without a duration takes the 2 seconds.
    const double d = group->effectiveDuration(inherited);
    for (const auto& inner : group->animations)
      if (inner) forEachApplied(*inner, s.progress * d, d, f);
    return;
  }
  if (const auto* p = dynamic_cast<const CAPropertyAnimation*>(&anim); p && !p->keyPath.empty()) f(*p, s);
}

}  // namespace

// Moves the animations to clock time now. Into events go pairs of an animation and 0 for a start
// or 1 for a stop. Returns the next clock time at which one begins or ends, or infinity if none is
// due, so the caller can tell when to look again.
NSTimeInterval CALayer::tickAnimations(NSTimeInterval now, std::vector<std::pair<std::shared_ptr<CAAnimation>, int>>& events) {
  NSTimeInterval next = std::numeric_limits<double>::infinity();
  bool redraw = false;
  const bool held = isTimeHeld();
  // Animations of drawn keys only change the contents.
  const bool lookMoves = !std::all_of(animations_.begin(), animations_.end(),
                                      [&](const Added& a) { return drawnKeysOnly(*this, *a.animation); });
  const NSTimeInterval local = convertTimeFromLayer(now, nullptr);
  std::vector<std::shared_ptr<CAAnimation>> finished;
  for (auto& a : animations_) {
    auto& run = a.animation->runState();
    const auto s = a.animation->sampleAt(local);
    // Start and stop are tested apart: an animation passed over entirely between two ticks gets
    // both events, in this order.
    if (s.phase != CAAnimation::Phase::before && !run.started) {
      run.started = true;
      events.push_back({a.animation, 0});
    }
    if (s.phase == CAAnimation::Phase::after) {
      if (!run.stopped) {
        run.stopped = true;
        events.push_back({a.animation, 1});
        // One that is not removed on completion stays in the list and can go on setting its value;
        // its stop has been reported and will not be again.
        if (a.animation->removedOnCompletion) finished.push_back(a.animation);
      }
    } else if (!held) {
      const double sp = a.animation->speed;
      // Begin time 10, active duration 4 and speed 2 end at 12. At zero or negative speed no end
      // is foreseen.
      const double end = sp > 0 ? a.animation->beginTime + a.animation->activeDuration() / sp
                                : std::numeric_limits<double>::infinity();
      const double boundary = s.phase == CAAnimation::Phase::before ? a.animation->beginTime : end;
      // The boundary in this layer's time, as a time of the clock.
      if (std::isfinite(boundary)) {
        const double at = convertTimeToLayer(boundary, nullptr);
        // The small margin keeps a boundary that rounding places at the present moment from being
        // returned as the next one.
        if (at > now + 1e-7) next = std::min(next, at);
      }
    }
    forEachApplied(*a.animation, local, 0, [&](const CAPropertyAnimation& p, const CAAnimation::Sample&) {
      if (needsDisplayForKey(rootKey(p.keyPath))) redraw = true;
    });
  }
  if (!finished.empty()) {
    animations_.erase(std::remove_if(animations_.begin(), animations_.end(),
                                     [&](const Added& a) {
                                       return std::find(finished.begin(), finished.end(), a.animation) != finished.end();
                                     }),
                      animations_.end());
    redraw = true;
  }
  // Called for the drawing it does, not for its result. noteChange then makes the next call build
  // again, and that one can use these pixels if the keys still match.
  if (redraw) presentationLayer();
  noteChange();  // time moved: the presentation changes
  if (lookMoves) ++zv::detail::RenderAccess::cache(*this).look;
  return next;
}

bool CALayer::hasLiveAnimations() const {
  // Animations that have ended but stay in the list do not count.
  return std::any_of(animations_.begin(), animations_.end(),
                     [](const Added& a) { return !a.animation->runState().stopped; });
}

// ---------------------------------------------------------------- timing

void CALayer::setBeginTime(NSTimeInterval t) {
  // The timing values do not go through changeProperty, so they run no action, and an equal value
  // still counts as a change.
  beginTime_ = t;
  timingChanged();
}

void CALayer::setSpeed(float s) {
  speed_ = s;
  timingChanged();
}

void CALayer::setTimeOffset(NSTimeInterval t) {
  timeOffset_ = t;
  timingChanged();
}

// Every animation below runs on a changed time now: the engine looks at them
// all again (and leaves held ones alone until their time moves).
void CALayer::timingChanged() {
  propertyChanged();
  std::vector<CALayer*> stack{this};
  while (!stack.empty()) {
    CALayer* l = stack.back();
    stack.pop_back();
    // For the layer itself propertyChanged has done this above; doing it here again would raise
    // its counter twice.
    if (l != this) {
      l->noteChange();  // its presentation moves
      ++zv::detail::RenderAccess::cache(*l).look;
    }
    if (l->hasLiveAnimations())
      if (auto shared = l->weak_from_this().lock()) zv::detail::AnimationEngine::shared().add(shared);
    for (auto& sub : l->sublayers_) stack.push_back(sub.get());
  }
}

bool CALayer::isTimeHeld() const {
  // A speed of 0 anywhere up the chain stops time for the layers below it.
  for (const CALayer* l = this; l; l = l->superlayer_)
    if (l->speed_ == 0) return true;
  return false;
}

namespace {
// The chain from the root down to the layer.
std::vector<const CALayer*> chainTo(const CALayer* layer) {
  std::vector<const CALayer*> chain;
  for (const CALayer* l = layer; l; l = l->superlayer()) chain.push_back(l);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

NSTimeInterval fromRoot(NSTimeInterval t, const CALayer* layer) {
  // From the root down, each layer turns its parent's time into its own. With begin time 10, speed
  // 2 and offset 1, the parent's 13 becomes (13 - 10) * 2 + 1 = 7.
  for (const CALayer* l : chainTo(layer)) t = (t - l->beginTime()) * l->speed() + l->timeOffset();
  return t;
}

NSTimeInterval toRoot(NSTimeInterval t, const CALayer* layer) {
  auto chain = chainTo(layer);
  // The inverse of fromRoot, so it runs from the layer up: 7 becomes (7 - 1) / 2 + 10 = 13 again.
  // At speed 0 there is no inverse, and the begin time stands in for it.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const CALayer* l = *it;
    t = l->speed() != 0 ? (t - l->timeOffset()) / l->speed() + l->beginTime() : l->beginTime();
  }
  return t;
}
}  // namespace

NSTimeInterval CALayer::convertTimeFromLayer(NSTimeInterval t, const CALayer* layer) const {
  // A null layer means that t is already the clock's time.
  return fromRoot(layer ? toRoot(t, layer) : t, this);
}

NSTimeInterval CALayer::convertTimeToLayer(NSTimeInterval t, const CALayer* layer) const {
  const NSTimeInterval root = toRoot(t, this);
  return layer ? fromRoot(root, layer) : root;
}

// ---------------------------------------------------------------- presentation

void CALayer::applyAnimations(CALayer& target, NSTimeInterval now) const {
  const NSTimeInterval local = convertTimeFromLayer(now, nullptr);
  for (const auto& a : animations_) {
    forEachApplied(*a.animation, local, 0, [&](const CAPropertyAnimation& p, const CAAnimation::Sample& s) {
      // Read from the target, not the model, so an animation sees what those added before it have
      // set. An additive one giving 20 on a position.x of 100 yields 120. The target must be a
      // presentation, or the write below would set off actions.
      const CAValue underlying = target.valueForKeyPath(p.keyPath);
      CAValue v = p.valueAt(s.progress, s.iteration, underlying);
      if (p.additive) v = CAValue::add(underlying, v);
      target.setValueForKeyPath(p.keyPath, v);
      // The rotation stands first in the product, so the layer is turned before its own transform
      // applies.
      if (auto angle = p.rotationAt(s.progress))
        target.transform_ = CATransform3DConcat(CATransform3DMakeRotation(*angle, 0, 0, 1), target.transform_);
    });
  }
}

namespace {
// While the time is pinned the stamp does not move, and presentationLayer can return the same copy
// until a property changes.
int64_t presentationStamp() { return gPinnedTime ? *gPinnedTime : Clock::nowNanos(); }
}  // namespace

// True if an animation in effect at this moment sets a key that the layer draws itself. One that
// has not begun, or no longer applies, does not count.
bool zv::detail::RenderAccess::drawsFromPresentation(const CALayer& layer, NSTimeInterval now) {
  if (layer.isPresentation_ || layer.animations_.empty()) return false;
  bool drawn = false;
  const NSTimeInterval local = layer.convertTimeFromLayer(now, nullptr);
  for (const auto& a : layer.animations_)
    forEachApplied(*a.animation, local, 0, [&](const CAPropertyAnimation& p, const CAAnimation::Sample&) {
      if (layer.needsDisplayForKey(rootKey(p.keyPath))) drawn = true;
    });
  return drawn;
}

// While custom keys animate the presentation draws itself and shows; the
// model draws once they end.
void CALayer::displayIfNeeded() {
  if (!needsDisplay_) return;
  // needsDisplay_ stays set on this return, and that is what makes the model draw once the
  // animation is over.
  if (zv::detail::RenderAccess::drawsFromPresentation(*this, fromNanos(presentationStamp() - toNanos(Clock::kVirtualEpoch))))
    return;
  display();
}

std::shared_ptr<CALayer> CALayer::buildPresentation(NSTimeInterval now) {
  if (isPresentation_) return shared_from_this();
  const bool redraw = zv::detail::RenderAccess::drawsFromPresentation(*this, now);
  // Drawn before the copy is made, so that the copy takes the new contents along.
  if (!redraw) displayIfNeeded();
  auto p = presentationCopy();
  // Must come before applyAnimations: with the flag set, the setters just assign.
  p->isPresentation_ = true;
  p->model_ = weak_from_this();
  applyAnimations(*p, now);
  // Remembers for which request count the pixels were drawn. If the model still waits to draw,
  // ~0ull matches no real count, and the next self-drawn presentation draws anew.
  auto& memo = zv::detail::RenderAccess::cache(*this);
  if (!redraw) {
    // The model's pixels, drawn for its keys as they are now.
    memo.drawnForRequests = needsDisplay_ ? ~0ull : memo.displayRequests;
  } else {
    // The same drawing as the last presentation's (every key, the size and
    // scale the same, no request to draw anew since): its pixels serve again.
    const auto& last = presentation_;
    if (last && last->contents_ && memo.drawnForRequests == memo.displayRequests && last->bounds_.size == p->bounds_.size &&
        last->contentsScale_ == p->contentsScale_ && last->custom_ == p->custom_) {
      p->contents_ = last->contents_;
    } else {
      p->display();
    }
    memo.drawnForRequests = memo.displayRequests;
  }
  return p;
}

std::shared_ptr<CALayer> CALayer::presentationLayer() {
  if (isPresentation_) return shared_from_this();
  const int64_t stamp = presentationStamp();
  if (presentation_ && presentationStamp_ == stamp && presentationGeneration_ == generation_) return presentation_;
  presentation_ = buildPresentation(fromNanos(stamp - toNanos(Clock::kVirtualEpoch)));
  presentationStamp_ = stamp;
  // Read after the build, because a drawing made during it renews generation_. The number from
  // before would make the next call build the copy again for nothing.
  presentationGeneration_ = generation_;
  return presentation_;
}

CAValue CALayer::presentationValueForKey(const std::string& key) {
  // Without animations the model's values are what shows, so no copy is built.
  if (animations_.empty() || isPresentation_) return valueForKeyPath(key);
  return presentationLayer()->valueForKeyPath(key);
}

// ---------------------------------------------------------------- geometry

namespace {

// Leaves out the z row and column, as a flat layer has z = 0, but keeps m14, m24 and m44, which
// carry the perspective.
QTransform to3x3(const CATransform3D& t) { return QTransform(t.m11, t.m12, t.m14, t.m21, t.m22, t.m24, t.m41, t.m42, t.m44); }

}  // namespace

namespace zv::detail {

// Maps a point of the layer (with these values) into its superlayer.
QTransform layerToSuperlayer(const CALayer& v, const CALayer* parent) {
  const CGRect b = v.bounds();
  const CGPoint a = v.anchorPoint();
  // QTransform applies the left factor first: anchor point to the origin, then the transform, then
  // the position. For a 100 by 40 layer with anchor (0.5, 0.5) at (200, 100), the point (0, 0)
  // goes to (-50, -20) and then to (150, 80).
  QTransform m = QTransform::fromTranslate(-b.origin.x - a.x * b.size.width, -b.origin.y - a.y * b.size.height);
  if (!CATransform3DIsIdentity(v.transform())) m = m * to3x3(v.transform());
  m = m * QTransform::fromTranslate(v.position().x, v.position().y);
  if (parent && !CATransform3DIsIdentity(parent->sublayerTransform())) {
    const CGRect pb = parent->bounds();
    const CGPoint pa = parent->anchorPoint();
    const double ax = pb.origin.x + pa.x * pb.size.width, ay = pb.origin.y + pa.y * pb.size.height;
    // The parent's sublayerTransform acts about the parent's anchor point, so that point is moved
    // to the origin and back again.
    m = m * QTransform::fromTranslate(-ax, -ay) * to3x3(parent->sublayerTransform()) * QTransform::fromTranslate(ax, ay);
  }
  return m;
}

QTransform layerToRoot(const CALayer* layer) {
  QTransform m;
  // Stops below the layer that has no superlayer, so the root's own position and transform are
  // left out. A null layer gives the identity, which makes null mean root coordinates in the
  // conversions below.
  for (const CALayer* l = layer; l && l->superlayer(); l = l->superlayer()) m = m * layerToSuperlayer(*l, l->superlayer());
  return m;
}

}  // namespace zv::detail

CGPoint CALayer::convertPointFromLayer(CGPoint p, const CALayer* layer) const {
  const QTransform from = zv::detail::layerToRoot(layer);
  bool ok = false;
  const QTransform toSelf = zv::detail::layerToRoot(this).inverted(&ok);
  // A scale of 0 somewhere in the chain has no inverse; the point then comes back unconverted.
  if (!ok) return p;
  const QPointF q = toSelf.map(from.map(QPointF(p.x, p.y)));
  return {q.x(), q.y()};
}

CGPoint CALayer::convertPointToLayer(CGPoint p, const CALayer* layer) const {
  const QTransform from = zv::detail::layerToRoot(this);
  bool ok = false;
  const QTransform to = zv::detail::layerToRoot(layer).inverted(&ok);
  if (!ok) return p;
  const QPointF q = to.map(from.map(QPointF(p.x, p.y)));
  return {q.x(), q.y()};
}

CGRect CALayer::convertRectFromLayer(CGRect r, const CALayer* layer) const {
  const QTransform from = zv::detail::layerToRoot(layer);
  bool ok = false;
  const QTransform toSelf = zv::detail::layerToRoot(this).inverted(&ok);
  if (!ok) return r;
  // The two maps are joined before the rectangle goes through. Mapped one after the other, a
  // turned layer's rectangle would be boxed twice and grow, even between two layers turned alike.
  const QRectF q = (from * toSelf).mapRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
  return CGRectMake(q.x(), q.y(), q.width(), q.height());
}

CGRect CALayer::convertRectToLayer(CGRect r, const CALayer* layer) const {
  const QTransform from = zv::detail::layerToRoot(this);
  bool ok = false;
  const QTransform to = zv::detail::layerToRoot(layer).inverted(&ok);
  if (!ok) return r;
  const QRectF q = (from * to).mapRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
  return CGRectMake(q.x(), q.y(), q.width(), q.height());
}

bool CALayer::containsPoint(CGPoint p) const { return CGRectContainsPoint(bounds_, p); }

// The point is given in the superlayer's coordinates and passed on to the sublayers in this
// layer's own. The mask, opacity and rounded corners play no part in the search.
CALayer* CALayer::hitTest(CGPoint p) {
  if (hidden_) return nullptr;
  bool ok = false;
  const QTransform inv = zv::detail::layerToSuperlayer(*this, superlayer_).inverted(&ok);
  if (!ok) return nullptr;
  const QPointF q = inv.map(QPointF(p.x, p.y));
  const CGPoint local{q.x(), q.y()};
  // A clipping layer hides what lies outside its bounds, so the search ends here. Without
  // clipping, sublayers that stick out can still be hit.
  if (masksToBounds_ && !containsPoint(local)) return nullptr;
  auto subs = sublayers_;
  // Sorted in a copy, with equal zPosition keeping the list order; the loop then runs from the
  // top. For A and B at 0 and C at -1 the order is C, A, B, and B is asked first.
  std::stable_sort(subs.begin(), subs.end(), [](const auto& a, const auto& b) { return a->zPosition() < b->zPosition(); });
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (CALayer* hit = (*it)->hitTest(local)) return hit;
  return containsPoint(local) ? this : nullptr;
}
