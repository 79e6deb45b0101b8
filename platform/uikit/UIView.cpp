/*
 * Gives a view its geometry, place in the tree, layout, drawing, touches and animation, resting on
 * one backing layer. Frame, bounds and opacity live in the layer, while subviews_ and raw
 * superview_ pointers form the tree, with the subviews' layers kept in the same order. Layout
 * requests set flags that a block on the main queue later turns into a walk down from the window.
 * Block animations push their options on a shared stack, which the layer's delegate consults when
 * a property changes inside the block. None of this shared state is locked, so it belongs to one
 * thread.
 */
#include "platform/uikit/UIView.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/quartz/CAAnimationContext.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CATransaction.h"
#include "platform/quartz/detail/LayerRender.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace {

bool gAnimationsEnabled = true;
// A depth, not a flag, so that leaving an inner performWithoutAnimation does not switch animation
// back on for the outer one.
int gWithoutAnimation = 0;

// The options of the open block animations, innermost last.
struct OpenAnimation {
  NSTimeInterval end;  // when its changes stop moving
  NSTimeInterval start;
  NSTimeInterval cycle;  // one run, forth and back when it autoreverses
  bool allowUserInteraction;
  bool instant;  // a duration of 0
};
// animateWithDuration pushes before it runs the caller's block and pops after the commit, so
// back() is the block now running.
std::vector<OpenAnimation>& openAnimations() {
  static std::vector<OpenAnimation> open;
  return open;
}

CGColor cgColor(const std::shared_ptr<UIColor>& c) {
  return c ? CGColor{c->red(), c->green(), c->blue(), c->alpha()} : kCGColorClear;
}

}  // namespace

// The backing layer's delegate: a small object the view owns, so the layer
// holds it weakly and finds it gone with the view.
class UIViewLayerDelegate : public CALayerDelegate {
 public:
  // The raw pointer holds because the view owns this object and the layer does not keep it alive.
  explicit UIViewLayerDelegate(UIView* view) : view_(view) {}

  bool displayLayer(CALayer*) override {
    if (view_->drawing_ == UIView::Drawing::unknown) {
      // Find out once whether the class draws: the base drawRect says it doesn't.
      UIGraphicsPushContext(nullptr);
      // The trial run has no context to draw in; only the flag matters. The base drawRect sets it,
      // so an override that calls the base is counted as not drawing.
      view_->baseDrawRectRan_ = false;
      view_->drawRect(view_->bounds());
      UIGraphicsPopContext();
      view_->drawing_ = view_->baseDrawRectRan_ ? UIView::Drawing::no : UIView::Drawing::yes;
    }
    return view_->drawing_ == UIView::Drawing::no;
  }

  void drawLayerInContext(CALayer*, CGContextRef ctx) override {
    // The pushed context is what drawRect finds as the current one; the pop must follow so that
    // the caller's context comes back.
    UIGraphicsPushContext(ctx);
    view_->drawRect(view_->bounds());
    UIGraphicsPopContext();
  }

  std::optional<std::shared_ptr<CAAction>> actionForLayer(CALayer* layer, const std::string& key) override {
    // A view's layer animates only inside a block animation.
    if (gWithoutAnimation > 0 || !zv::CAAnimationContext::isOpen()) return std::shared_ptr<CAAction>();
    if (!openAnimations().empty() && openAnimations().back().instant) {
      // A change of no duration lands at once, ending what still moves the key.
      layer->removeAnimationForKey(key);
      return std::shared_ptr<CAAction>();
    }
    auto action = zv::CAAnimationContext::actionForLayer(layer, key);
    if (action && !openAnimations().empty() && !openAnimations().back().allowUserInteraction) {
      // Taking the later of the two ends means a short animation cannot cut off the wait that a
      // longer one has set on this view.
      view_->interactionBlockedUntil_ = std::max(view_->interactionBlockedUntil_, openAnimations().back().end);
    }
    return action;
  }

 private:
  UIView* view_;
};

UIView::UIView() : UIView(CGRectZero) {}

UIView::UIView(CGRect frame) : UIView(frame, CALayer::layer()) {}

UIView::UIView(CGRect frame, std::shared_ptr<CALayer> layer)
    : layer_(layer ? std::move(layer) : CALayer::layer()), layerDelegate_(std::make_shared<UIViewLayerDelegate>(this)) {
  // The layer needs its delegate before the changes below, since it asks the delegate about
  // actions and display.
  layer_->setDelegate(layerDelegate_);
  layer_->setContentsScale(UIScreen::mainScreen()->scale());
  layer_->setFrame(frame);
  // Display is asked for although it is not yet known whether the class draws; the delegate finds
  // out at the first one.
  layer_->setNeedsDisplay();
}

UIView::~UIView() {
  // Recognizers and subviews can have other owners and outlive this view, so their raw pointers
  // back to it are cleared.
  for (auto& r : recognizers_) r->attachToView(nullptr);
  for (auto& s : subviews_) s->superview_ = nullptr;
}

// Reaching this body tells displayLayer that the class has no drawing of its own.
void UIView::drawRect(CGRect) { baseDrawRectRan_ = true; }

// Geometry.

CGRect UIView::frame() const { return layer_->frame(); }

void UIView::setFrame(CGRect frame) {
  // One NaN or infinite number refuses the whole frame, so the layer keeps its last good geometry.
  if (!std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y) || !std::isfinite(frame.size.width) ||
      !std::isfinite(frame.size.height))
    return;
  // The size is read before the change because sizeChanged needs the old one to share out the
  // difference among the subviews.
  const CGSize old = layer_->bounds().size;
  layer_->setFrame(frame);
  sizeChanged(old);
}

CGRect UIView::bounds() const { return layer_->bounds(); }

void UIView::setBounds(CGRect bounds) {
  if (!std::isfinite(bounds.origin.x) || !std::isfinite(bounds.origin.y) || !std::isfinite(bounds.size.width) ||
      !std::isfinite(bounds.size.height))
    return;
  const CGSize old = layer_->bounds().size;
  layer_->setBounds(bounds);
  sizeChanged(old);
}

void UIView::sizeChanged(CGSize old) {
  const CGSize now = layer_->bounds().size;
  // A pure move stops here: no layout, no drawing and no resizing of subviews.
  if (now == old) return;
  setNeedsLayout();
  if (contentMode_ == UIViewContentMode::Redraw) setNeedsDisplay();
  // A class that draws, or is not yet known to, is drawn again at the new size whatever its
  // content mode.
  if (drawing_ != Drawing::no) layer_->setNeedsDisplay();
  // Subviews with a resizing mask are adjusted at once, not in the later layout pass, so
  // layoutSubviews sees their new frames.
  if (autoresizesSubviews_) resizeSubviews(old);
}

void UIView::resizeSubviews(CGSize old) {
  const CGSize now = layer_->bounds().size;
  const CGFloat dw = now.width - old.width, dh = now.height - old.height;
  for (const auto& sub : subviews_) {
    const UIViewAutoresizing m = sub->autoresizingMask_;
    if (m == UIViewAutoresizingNone) continue;
    CGRect f = sub->frame();
    // The change is shared among the flexible parts in proportion to their size.
    auto share = [](CGFloat delta, bool flexA, CGFloat a, bool flexB, CGFloat b, bool flexC, CGFloat c, CGFloat* outA,
                    CGFloat* outB) {
      // With nothing flexible on this axis the near margin and the size stay, and the far margin
      // takes the change.
      const int count = int(flexA) + int(flexB) + int(flexC);
      *outA = *outB = 0;
      if (count == 0) return;
      const CGFloat total = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
      if (total > 0) {
        // Only two results are needed, since the far margin is whatever they leave. If the
        // superview grows from 320 to 375 and a 300-point child has 10 points on both sides,
        // flexible width gives it all 55; two flexible margins give 55 * 10 / 20 = 27.5 each, so x
        // becomes 37.5.
        if (flexA) *outA = delta * a / total;
        if (flexB) *outB = delta * b / total;
      } else {
        // Flexible parts that add up to nothing offer no proportion, so they split the change
        // evenly; a lone left margin of 0 takes it all.
        if (flexA) *outA = delta / count;
        if (flexB) *outB = delta / count;
      }
    };
    CGFloat dx = 0, dwidth = 0;
    share(dw, m & UIViewAutoresizingFlexibleLeftMargin, f.origin.x, m & UIViewAutoresizingFlexibleWidth, f.size.width,
          m & UIViewAutoresizingFlexibleRightMargin, old.width - f.origin.x - f.size.width, &dx, &dwidth);
    CGFloat dy = 0, dheight = 0;
    share(dh, m & UIViewAutoresizingFlexibleTopMargin, f.origin.y, m & UIViewAutoresizingFlexibleHeight,
          f.size.height, m & UIViewAutoresizingFlexibleBottomMargin, old.height - f.origin.y - f.size.height, &dy,
          &dheight);
    f.origin.x += dx;
    f.origin.y += dy;
    // A superview that shrinks by more than the child can give leaves it at 0, not at a negative
    // size.
    f.size.width = std::max<CGFloat>(0, f.size.width + dwidth);
    f.size.height = std::max<CGFloat>(0, f.size.height + dheight);
    // setFrame carries the change further down: the child's own sizeChanged resizes its subviews
    // in turn.
    sub->setFrame(f);
  }
}

CGPoint UIView::center() const { return layer_->position(); }

void UIView::setCenter(CGPoint center) {
  if (!std::isfinite(center.x) || !std::isfinite(center.y)) return;
  layer_->setPosition(center);
}

CGAffineTransform UIView::transform() const { return layer_->affineTransform(); }
void UIView::setTransform(CGAffineTransform transform) { layer_->setAffineTransform(transform); }

CGFloat UIView::alpha() const { return layer_->opacity(); }
void UIView::setAlpha(CGFloat alpha) {
  // std::clamp would let NaN through, so it is turned away first.
  if (std::isnan(alpha)) return;
  layer_->setOpacity(static_cast<float>(std::clamp<CGFloat>(alpha, 0, 1)));
}
bool UIView::isHidden() const { return layer_->isHidden(); }
void UIView::setHidden(bool hidden) { layer_->setHidden(hidden); }
bool UIView::clipsToBounds() const { return layer_->masksToBounds(); }
void UIView::setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
bool UIView::isOpaque() const { return layer_->isOpaque(); }
void UIView::setOpaque(bool opaque) { layer_->setOpaque(opaque); }

void UIView::setBackgroundColor(const std::shared_ptr<UIColor>& color) {
  backgroundColor_ = color;
  layer_->setBackgroundColor(cgColor(color));
}

std::shared_ptr<UIColor> UIView::tintColor() const {
  // The nearest colour wins, starting with the view's own; the blue below applies when no view up
  // to the root has one.
  for (const UIView* v = this; v; v = v->superview_) {
    if (v->tintColor_) return v->tintColor_;
  }
  return UIColor::colorWithRed(0, 122.0 / 255, 1, 1);
}

void UIView::setTintColor(const std::shared_ptr<UIColor>& color) {
  tintColor_ = color;
  tintColorDidChange();
}

void UIView::setContentMode(UIViewContentMode mode) { contentMode_ = mode; }

CGFloat UIView::contentScaleFactor() const { return layer_->contentsScale(); }
void UIView::setContentScaleFactor(CGFloat scale) {
  if (scale > 0 && std::isfinite(scale)) layer_->setContentsScale(scale);
}

// Tree.

std::shared_ptr<UIView> UIView::superview() const {
  // superview_ is a raw pointer, so a shared one is made through the parent's weak reference; it
  // comes out null for a parent that no shared_ptr owns.
  return superview_ ? std::static_pointer_cast<UIView>(superview_->weak_from_this().lock()) : nullptr;
}

std::shared_ptr<UIWindow> UIView::window() const {
  const UIView* v = this;
  while (v->superview_) v = v->superview_;
  // Only a tree whose root is a window has one; a window answers itself.
  if (auto* w = dynamic_cast<const UIWindow*>(v)) {
    return std::static_pointer_cast<UIWindow>(const_cast<UIWindow*>(w)->weak_from_this().lock());
  }
  return nullptr;
}

bool UIView::isDescendantOfView(const std::shared_ptr<const UIView>& view) const {
  if (!view) return false;
  // The walk starts at this view, so a view counts as its own descendant.
  for (const UIView* v = this; v; v = v->superview_)
    if (v == view.get()) return true;
  return false;
}

namespace {

// Parents hear before their children, while the superview links still describe the old place.
void willMoveToWindowTree(UIView* view, const std::shared_ptr<UIWindow>& window) {
  view->willMoveToWindow(window);
  for (const auto& s : view->subviews()) willMoveToWindowTree(s.get(), window);
}

void didMoveToWindowTree(UIView* view) {
  view->didMoveToWindow();
  for (const auto& s : view->subviews()) didMoveToWindowTree(s.get());
}

}  // namespace

void UIView::insertAt(const std::shared_ptr<UIView>& view, size_t index) {
  // The addition and reordering calls on a view lead here, except exchangeSubviewAtIndex. A view
  // that is this one or one of its ancestors is refused, because adding it would close the tree
  // into a loop.
  if (!view || view.get() == this || isDescendantOfView(view)) return;
  // Between leaving one list and entering the other the view may have no other owner.
  auto keep = view;
  UIView* oldSuper = view->superview_;
  if (oldSuper == this) {
    // Reordering among siblings: no move hooks.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    // index counts slots with the view still in the list. In a list of four, the view at 3 sent to
    // slot 4 works out as 3, its present place, and nothing happens.
    const size_t from = static_cast<size_t>(it - subviews_.begin());
    // Already there: nothing moves, so nothing asks for layout (views that
    // keep a subview on top from layoutSubviews would otherwise never settle).
    if (std::min(index > from ? index - 1 : index, subviews_.size() - 1) == from) return;
    subviews_.erase(it);
    // Taking the view out moved the later slots down by one: from 1 to slot 4 among four becomes
    // 3, the end of the remaining three.
    if (index > from) --index;
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  } else {
    // Both windows are read before any link changes, since window() climbs the superview pointers.
    // Moving within one window then skips the window hooks.
    const auto oldWindow = view->window();
    const auto newWindow = window();
    const bool windowChanges = oldWindow != newWindow;
    // The "will" hooks run on the old tree and the "did" hooks on the new one, after list, pointer
    // and layer agree.
    view->willMoveToSuperview(selfOrNull());
    if (windowChanges) willMoveToWindowTree(view.get(), newWindow);
    if (oldSuper) {
      oldSuper->willRemoveSubview(view);
      std::erase(oldSuper->subviews_, view);
      oldSuper->setNeedsLayout();
    }
    // Limited only now, as the hooks above may have changed this list.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = this;
    view->layer_->removeFromSuperlayer();
    // The layer goes in relative to the next sibling's layer, not by number, because sublayers
    // without a view may sit among them.
    if (index + 1 < subviews_.size()) {
      layer_->insertSublayerBelow(view->layer_, subviews_[index + 1]->layer_.get());
    } else {
      layer_->addSublayer(view->layer_);
    }
    view->setNeedsLayout();
    setNeedsLayout();
    didAddSubview(view);
    view->didMoveToSuperview();
    if (windowChanges) didMoveToWindowTree(view.get());
    return;
  }
  view->layer_->removeFromSuperlayer();
  if (index + 1 < subviews_.size()) {
    layer_->insertSublayerBelow(view->layer_, subviews_[index + 1]->layer_.get());
  } else {
    layer_->addSublayer(view->layer_);
  }
  // A new order of the same subviews asks for no layout, as on the platform:
  // layoutSubviews that orders its subviews would otherwise run for ever.
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) { insertAt(view, subviews_.size()); }

void UIView::insertSubview(const std::shared_ptr<UIView>& view, int64_t index) {
  // A negative index means the bottom; one past the end is cut back to the top by insertAt.
  insertAt(view, index < 0 ? 0 : static_cast<size_t>(index));
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  // An unknown sibling does not stop the insertion; the view goes on top.
  if (it == subviews_.end()) return addSubview(view);
  insertAt(view, static_cast<size_t>(it - subviews_.begin()) + 1);
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (it == subviews_.end()) return addSubview(view);
  insertAt(view, static_cast<size_t>(it - subviews_.begin()));
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
  // Only a present subview is moved; a view from elsewhere is not adopted.
  if (view && view->superview().get() == this) insertAt(view, subviews_.size());
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
  if (view && view->superview().get() == this) insertAt(view, 0);
}

void UIView::exchangeSubviewAtIndex(int64_t index1, int64_t index2) {
  const auto n = static_cast<int64_t>(subviews_.size());
  if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n || index1 == index2) return;
  std::swap(subviews_[static_cast<size_t>(index1)], subviews_[static_cast<size_t>(index2)]);
  // Restack the layers of the views in their new order.
  for (const auto& s : subviews_) {
    // Removing and adding the layers in list order rebuilds their stacking from the bottom up.
    s->layer_->removeFromSuperlayer();
    layer_->addSublayer(s->layer_);
  }
  setNeedsLayout();
}

void UIView::removeFromSuperview() {
  UIView* parent = superview_;
  if (!parent) return;
  // The parent's list may hold the last reference; this one keeps the view alive until the closing
  // hooks have run.
  auto keep = selfOrNull();
  const auto oldWindow = window();
  willMoveToSuperview(nullptr);
  if (oldWindow) willMoveToWindowTree(this, nullptr);
  parent->willRemoveSubview(keep);
  if (oldWindow) {
    // A first responder leaving the screen resigns.
    if (auto first = UIResponder::currentFirstResponder()) {
      // Resigning comes before the unlinking, so the view can still reach its superview and window
      // while it gives up the keyboard focus.
      if (auto v = std::dynamic_pointer_cast<UIView>(first); v && v->isDescendantOfView(keep)) v->resignFirstResponder();
    }
  }
  std::erase(parent->subviews_, keep);
  superview_ = nullptr;
  layer_->removeFromSuperlayer();
  parent->setNeedsLayout();
  didMoveToSuperview();
  if (oldWindow) didMoveToWindowTree(this);
}

std::shared_ptr<UIView> UIView::viewWithTag(int64_t tag) {
  // Searches depth first from this view, so with duplicate tags the first one met wins.
  if (tag_ == tag) return self();
  for (const auto& s : subviews_)
    if (auto found = s->viewWithTag(tag)) return found;
  return nullptr;
}

// Layout.

namespace {

// Windows with views waiting for layout; laid out at the end of the run
// loop's turn, as on the platform.
struct PendingLayout {
  // Weak, so that waiting for layout does not keep a closed window alive.
  std::vector<std::weak_ptr<UIView>> windows;
  bool scheduled = false;
};

PendingLayout& pendingLayout() {
  static PendingLayout pending;
  static bool hooked = [] {
    // Clearing scheduled along with the list lets the first request after a reset queue a block of
    // its own.
    zv::ResetHooks::add([] { pendingLayout() = PendingLayout(); });
    return true;
  }();
  (void)hooked;
  return pending;
}

}  // namespace

void UIView::setNeedsLayout() {
  needsLayout_ = true;
  // The marks on the ancestors are the trail that layoutIfNeeded follows down from the window to
  // this view.
  for (UIView* v = superview_; v; v = v->superview_) v->layoutBelow_ = true;
  auto w = window();
  // Outside a window only the marks are kept. insertAt asks again once the view is attached, and
  // the walk then finds them.
  if (!w) return;
  auto& pending = pendingLayout();
  bool known = false;
  for (const auto& p : pending.windows)
    if (p.lock() == w) known = true;
  if (!known) pending.windows.push_back(w);
  // One queued block serves all requests made before it runs.
  if (pending.scheduled) return;
  pending.scheduled = true;
  dispatch_async(dispatch_get_main_queue(), [] {
    auto windows = std::move(pendingLayout().windows);
    // The state is emptied before the layout starts, so a request made during it queues a new
    // block and is not lost.
    pendingLayout() = PendingLayout();
    for (const auto& weak : windows)
      if (auto window = weak.lock()) window->layoutIfNeeded();
  });
}

void UIView::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared before layoutSubviews, so that a request made inside it stays set for the next pass.
    needsLayout_ = false;
    auto controller = viewDelegate_.lock();
    if (controller) controller->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller) controller->viewDidLayoutSubviews();
  }
  // Only where something waits: a frame of a still screen lays out nothing.
  if (!layoutBelow_) return;
  layoutBelow_ = false;
  // Subviews may change while laying out; walk a copy.
  const auto subs = subviews_;
  for (const auto& s : subs)
    if (s->needsLayout_ || s->layoutBelow_) s->layoutIfNeeded();
}

// The default answer is the present size, so sizeToFit changes nothing on an untransformed view
// unless a subclass overrides this.
CGSize UIView::sizeThatFits(CGSize) const { return bounds().size; }

void UIView::sizeToFit() {
  CGRect f = frame();
  f.size = sizeThatFits(bounds().size);
  setFrame(f);
}

// Drawing.

void UIView::setNeedsDisplay() {
  // Once the class is known not to draw, asking the layer for display would be wasted work.
  if (drawing_ != Drawing::no) layer_->setNeedsDisplay();
}

void UIView::setNeedsDisplayInRect(CGRect) { setNeedsDisplay(); }

// Coordinates.

CGPoint UIView::toSuperview(CGPoint p) const {
  if (!CATransform3DIsAffine(layer_->transform())) {
    // Tipped in perspective: through the projection the layer is drawn with.
    const QPointF q = zv::detail::layerToSuperlayer(*layer_, nullptr).map(QPointF(p.x, p.y));
    return {q.x(), q.y()};
  }
  const CGRect b = layer_->bounds();
  const CGPoint a = layer_->anchorPoint();
  // The transform works around the anchor point, so p is first measured from there. With 100 x 50
  // bounds at the origin, anchor (0.5, 0.5), position (200, 100) and scale 2, point (10, 10)
  // becomes (-40, -15), then (-80, -30), and lands at (120, 70).
  const CGPoint local{p.x - b.origin.x - a.x * b.size.width, p.y - b.origin.y - a.y * b.size.height};
  const CGPoint t = CGPointApplyAffineTransform(local, layer_->affineTransform());
  const CGPoint pos = layer_->position();
  return {t.x + pos.x, t.y + pos.y};
}

CGPoint UIView::fromSuperview(CGPoint p) const {
  if (!CATransform3DIsAffine(layer_->transform())) {
    bool ok = false;
    const QTransform back = zv::detail::layerToSuperlayer(*layer_, nullptr).inverted(&ok);
    if (!ok) return {HUGE_VAL, HUGE_VAL};  // seen edge-on: no point of the view lies under p
    const QPointF q = back.map(QPointF(p.x, p.y));
    return {q.x(), q.y()};
  }
  const CGPoint pos = layer_->position();
  // Undoes toSuperview step by step in reverse: (120, 70) in the example there goes back through
  // (-80, -30) and (-40, -15) to (10, 10).
  const CGPoint d{p.x - pos.x, p.y - pos.y};
  const CGPoint local = CGPointApplyAffineTransform(d, CGAffineTransformInvert(layer_->affineTransform()));
  const CGRect b = layer_->bounds();
  const CGPoint a = layer_->anchorPoint();
  return {local.x + b.origin.x + a.x * b.size.width, local.y + b.origin.y + a.y * b.size.height};
}

CGPoint UIView::toRoot(CGPoint p) const {
  const UIView* v = this;
  // The root view's own space is the shared space (a window's is the screen's).
  while (v->superview_) {
    p = v->toSuperview(p);
    v = v->superview_;
  }
  // A root that is no window is itself placed in some space by its frame, so one more step is
  // taken; a window's own space is already the shared one.
  if (dynamic_cast<const UIWindow*>(v) == nullptr) p = v->toSuperview(p);
  return p;
}

CGPoint UIView::fromRoot(CGPoint p) const {
  // The way down must start at the root, but the links only lead up, so the path is collected
  // first and walked backwards.
  std::vector<const UIView*> chain;
  for (const UIView* v = this; v; v = v->superview_) chain.push_back(v);
  const UIView* root = chain.back();
  if (dynamic_cast<const UIWindow*>(root) == nullptr) p = root->fromSuperview(p);
  // Starts one past the root, whose step was settled on the line above.
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) p = (*it)->fromSuperview(p);
  return p;
}

CGPoint UIView::convertPointToView(CGPoint point, const std::shared_ptr<const UIView>& view) const {
  // Going through the root's space lets the two views sit on different branches; a null view
  // leaves the point in that space.
  const CGPoint root = toRoot(point);
  return view ? view->fromRoot(root) : root;
}

CGPoint UIView::convertPointFromView(CGPoint point, const std::shared_ptr<const UIView>& view) const {
  const CGPoint root = view ? view->toRoot(point) : point;
  return fromRoot(root);
}

namespace {
// The smallest rectangle around the rectangle's four corners after mapping each.
template <class Map>
CGRect boundsOfMappedCorners(CGRect rect, Map map) {
  // A negative width or height is turned into a positive one first, so the corners are true
  // corners.
  rect = CGRectStandardize(rect);
  const CGPoint corners[4] = {rect.origin,
                              {rect.origin.x + rect.size.width, rect.origin.y},
                              {rect.origin.x, rect.origin.y + rect.size.height},
                              {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}};
  // Starting from the infinities lets the first corner replace all four limits. A 100 x 50
  // rectangle turned by a quarter comes out as 50 x 100.
  CGFloat x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto& c : corners) {
    const CGPoint p = map(c);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
}  // namespace

CGRect UIView::convertRectToView(CGRect rect, const std::shared_ptr<const UIView>& view) const {
  return boundsOfMappedCorners(rect, [&](CGPoint p) { return convertPointToView(p, view); });
}

CGRect UIView::convertRectFromView(CGRect rect, const std::shared_ptr<const UIView>& view) const {
  return boundsOfMappedCorners(rect, [&](CGPoint p) { return convertPointFromView(p, view); });
}

// Touches.

bool UIView::pointInside(CGPoint point, const UIEvent*) const { return CGRectContainsPoint(bounds(), point); }

void UIView::setAssociatedObject(const void* key, std::shared_ptr<void> value) {
  // A null value removes the entry, so the map holds no empty ones. Keys are compared by address,
  // not by content.
  if (value) {
    associated_[key] = std::move(value);
  } else {
    associated_.erase(key);
  }
}

std::shared_ptr<void> UIView::associatedObject(const void* key) const {
  auto it = associated_.find(key);
  return it == associated_.end() ? nullptr : it->second;
}

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const UIEvent* event) {
  if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
  // Scaled to nothing (a button shrunk to 0): nothing on screen to touch.
  if (const CGAffineTransform t = transform(); t.a * t.d - t.b * t.c == 0) return nullptr;
  if (interactionBlockedUntil_ > 0) {
    // Touches wait only while both hold: the end is not reached and the layer still animates. An
    // animation removed early, or a repeating one with an infinite end, thus frees the view once
    // its layer is still.
    if (Clock::now() < interactionBlockedUntil_ && layer_->hasAnimations()) return nullptr;
    interactionBlockedUntil_ = 0;
  }
  // Runs before the subviews are asked, so a subview sticking out of these bounds gets no touch
  // there unless pointInside is overridden.
  if (!pointInside(point, event)) return nullptr;
  const auto subs = subviews_;
  // The last subview lies on top, so it is asked first. The loop uses a copy because a hitTest
  // override may change the list.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    if (auto hit = (*it)->hitTest((*it)->fromSuperview(point), event)) return hit;
  }
  return self();
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer serves one view at a time, so it leaves its old view first. Adding it twice to
  // the same view keeps one entry.
  if (auto* old = recognizer->attachedView(); old && old != this) old->removeGestureRecognizer(recognizer);
  if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end())
    recognizers_.push_back(recognizer);
  recognizer->attachToView(this);
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
  if (it == recognizers_.end()) return;
  // Detached before the erase, because the reference passed in may be the list's own entry.
  recognizer->attachToView(nullptr);
  recognizers_.erase(it);
}

bool UIView::endEditing(bool force) {
  auto first = UIResponder::currentFirstResponder();
  auto v = std::dynamic_pointer_cast<UIView>(first);
  // True means that nothing inside this view holds the first responder, which includes a holder
  // that is no view or lies elsewhere.
  if (!v || !v->isDescendantOfView(self())) return true;
  if (!force && !v->canResignFirstResponder()) return false;
  // With force, the holder is not asked beforehand and the answer is true whatever it replies.
  return v->resignFirstResponder() || force;
}

std::shared_ptr<UIResponder> UIView::nextResponder() const {
  // A controller's view hands on to the controller before the superview, which puts the controller
  // into the touch chain.
  if (auto vc = viewDelegate_.lock()) return vc;
  return superview();
}

// Animations.

namespace {

CAMediaTimingFunctionName curveFor(UIViewAnimationOptions options) {
  // The curve sits in bits 16 and 17 of the options: 2 << 16 gives 2, ease-out, and 0 falls to the
  // default.
  switch ((options >> 16) & 3) {
    case 1: return kCAMediaTimingFunctionEaseIn;
    case 2: return kCAMediaTimingFunctionEaseOut;
    case 3: return kCAMediaTimingFunctionLinear;
    default: return kCAMediaTimingFunctionEaseInEaseOut;
  }
}

}  // namespace

void UIView::animateWithDuration(NSTimeInterval duration, Animations animations, Completion completion) {
  animateWithDuration(duration, 0, UIViewAnimationOptionCurveEaseInOut, std::move(animations), std::move(completion));
}

void UIView::animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, UIViewAnimationOptions options,
                                 Animations animations, Completion completion) {
  // Switched-off animations and unusable durations both become 0, so the block still runs and its
  // changes land at once.
  if (!std::isfinite(duration) || duration < 0 || !gAnimationsEnabled) duration = 0;
  if (!std::isfinite(delay) || delay < 0) delay = 0;
  zv::CAAnimationContext::Options o;
  o.duration = duration;
  o.delay = delay;
  o.timingFunction = curveFor(options);
  o.repeatCount = (options & UIViewAnimationOptionRepeat) ? HUGE_VALF : 0;
  o.autoreverses = (options & UIViewAnimationOptionAutoreverse) != 0;
  o.beginFromCurrentState = (options & UIViewAnimationOptionBeginFromCurrentState) != 0;
  o.completion = std::move(completion);
  // The moment until which touches are held. With a 0.1 s delay and 0.3 s autoreversing it is now
  // + 0.7, while a repeating animation has no end.
  const NSTimeInterval end = (options & UIViewAnimationOptionRepeat)
                                 ? INFINITY
                                 : Clock::now() + delay + duration * (o.autoreverses ? 2 : 1);
  // Pushed before the block runs, because the delegate reads this entry while the properties
  // change.
  openAnimations().push_back({end, Clock::now() + delay, duration * (o.autoreverses ? 2 : 1),
                              (options & UIViewAnimationOptionAllowUserInteraction) != 0, duration <= 0});
  zv::CAAnimationContext::begin(std::move(o));
  if (animations) animations();
  zv::CAAnimationContext::commit();
  openAnimations().pop_back();
}

void UIView::setAnimationRepeatCount(float repeatCount) {
  // Has a meaning only inside an animation block; elsewhere there is no entry to change.
  if (openAnimations().empty() || !zv::CAAnimationContext::isOpen()) return;
  // Written as a negation so that NaN becomes 0 as well as negative counts.
  if (!(repeatCount >= 0)) repeatCount = 0;
  zv::CAAnimationContext::setRepeatCount(repeatCount);
  auto& open = openAnimations().back();
  // At least one cycle is counted. A start at 10 with 0.6 s cycles and a count of 3 ends at 11.8.
  // Views take over the end as they change, so the count belongs before the changes in the block.
  open.end = std::isinf(repeatCount) ? INFINITY : open.start + open.cycle * std::max(1.0f, repeatCount);
}

void UIView::animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, CGFloat dampingRatio, CGFloat,
                                 UIViewAnimationOptions options, Animations animations, Completion completion) {
  // A spring settles like an ease-out curve; an underdamped one overshoots a
  // little, which this stand-in leaves out.
  (void)dampingRatio;
  // Replaces the two curve bits and leaves the other options, such as repeat and touch handling,
  // as they were given.
  options = (options & ~(UIViewAnimationOptions(3) << 16)) | UIViewAnimationOptionCurveEaseOut;
  animateWithDuration(duration, delay, options, std::move(animations), std::move(completion));
}

void UIView::transitionWithView(const std::shared_ptr<UIView>& view, NSTimeInterval duration,
                                UIViewAnimationOptions options, Animations animations, Completion completion) {
  // The content changes at once; a cross-dissolve fades the view in from
  // half transparency over the duration.
  const bool dissolve = ((options >> 20) & 7) == 5;
  // The change is made before alpha is read below, so an opacity set by the caller's block becomes
  // the target of the fade.
  performWithoutAnimation(animations);
  if (view && dissolve && duration > 0 && gAnimationsEnabled) {
    const CGFloat alpha = view->alpha();
    // Set outside animation, even within an enclosing block, so the fade has a fixed start: an
    // alpha of 0.8 drops to 0.4 and then moves back to 0.8.
    performWithoutAnimation([&] { view->setAlpha(alpha * 0.5); });
    animateWithDuration(duration, 0, options & ~(UIViewAnimationOptions(7) << 20), [&] { view->setAlpha(alpha); },
                        std::move(completion));
    return;
  }
  // No property changes here; the empty animation carries only the completion.
  animateWithDuration(duration, 0, options & ~(UIViewAnimationOptions(7) << 20), nullptr, std::move(completion));
}

void UIView::performWithoutAnimation(const Animations& actions) {
  if (!actions) return;
  // While the count is above 0 the layer delegate answers with no action, so changes land at once
  // even inside an open block.
  ++gWithoutAnimation;
  actions();
  --gWithoutAnimation;
}

void UIView::setAnimationsEnabled(bool enabled) {
  static bool hooked = [] {
    zv::ResetHooks::add([] {
      // Both switches outlive any single view, so a reset has to put them back.
      gAnimationsEnabled = true;
      gWithoutAnimation = 0;
    });
    return true;
  }();
  (void)hooked;
  // Affects blocks opened from now on; a running one has already taken its duration.
  gAnimationsEnabled = enabled;
}
bool UIView::areAnimationsEnabled() { return gAnimationsEnabled; }

// Snapshots.

std::shared_ptr<UIImage> UIView::snapshotImage(bool presentation) {
  // Waiting layout and drawing are carried out first, or the picture would show the state before
  // the latest changes.
  layoutIfNeeded();
  UIWindow::displayLayerTree(layer_.get());
  const CGRect b = bounds();
  // Not opaque, so uncovered parts stay transparent; a scale of 0 means the screen's own scale.
  UIGraphicsBeginImageContextWithOptions(b.size, false, 0);
  CGContextRef c = UIGraphicsGetCurrentContext();
  // Moves the visible origin to the corner of the picture: with bounds starting at y 200, the
  // content at 200 is drawn at 0.
  CGContextTranslateCTM(c, -b.origin.x, -b.origin.y);
  // The presentation shows values as they are in mid-animation; the other branch shows those the
  // layer will end with.
  if (presentation) {
    layer_->renderPresentationInContext(c);
  } else {
    layer_->renderInContext(c);
  }
  // The image must be taken before the context is ended, and the end must match the begin above.
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}
