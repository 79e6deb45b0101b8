#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CATransform3D.h"
#include "platform/quartz/CAValue.h"
#include "platform/quartz/CGColor.h"
#include "platform/quartz/CGContext.h"
#include "platform/quartz/CGGeometry.h"
#include "platform/quartz/CGImage.h"
#include "platform/quartz/CGPath.h"

class CALayer;
namespace zv::detail {
class AnimationEngine;
struct LayerRenderCache;
struct RenderAccess;
// Contents drawn by display() keep only the part of the drawing where
// something was drawn (with a few clear pixels round it where there is room): the
// whole drawing was width x height pixels, and the contents are its part from
// (x, y). A width of 0: the contents are whole (set contents always are).
struct DrawnPart {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DrawnPart&) const = default;
};
}

// What a view does for its backing layer. All optional.
class CALayerDelegate {
 public:
  virtual ~CALayerDelegate() = default;
  // Fills layer->contents itself; return true when it did (drawing is then skipped).
  virtual bool displayLayer(CALayer* layer) {
    (void)layer;
    return false;
  }
  // Draws the layer's contents (a view's drawRect:). ctx is in layer coordinates.
  virtual void drawLayerInContext(CALayer* layer, CGContextRef ctx) {
    (void)layer;
    (void)ctx;
  }
  virtual void layoutSublayersOfLayer(CALayer* layer) { (void)layer; }
  // The action for a change of key: std::nullopt for "no opinion" (the layer
  // looks further), a null pointer for "no action" (nothing animates).
  virtual std::optional<std::shared_ptr<CAAction>> actionForLayer(CALayer* layer, const std::string& key) {
    (void)layer;
    (void)key;
    return std::nullopt;
  }
};

using CALayerContentsGravity = std::string;
inline const CALayerContentsGravity kCAGravityResize = "resize";
inline const CALayerContentsGravity kCAGravityResizeAspect = "resizeAspect";
inline const CALayerContentsGravity kCAGravityResizeAspectFill = "resizeAspectFill";
inline const CALayerContentsGravity kCAGravityCenter = "center";
inline const CALayerContentsGravity kCAGravityTop = "top";
inline const CALayerContentsGravity kCAGravityBottom = "bottom";
inline const CALayerContentsGravity kCAGravityLeft = "left";
inline const CALayerContentsGravity kCAGravityRight = "right";
inline const CALayerContentsGravity kCAGravityTopLeft = "topLeft";
inline const CALayerContentsGravity kCAGravityTopRight = "topRight";
inline const CALayerContentsGravity kCAGravityBottomLeft = "bottomLeft";
inline const CALayerContentsGravity kCAGravityBottomRight = "bottomRight";

// A layer of the layer tree. Always lives in a std::shared_ptr (CALayer::layer()
// or std::make_shared of a subclass): animations and sublayers need it.
//
// Model and presentation: setters change the model value at once; animations
// added to the layer move the presentation value on the clock. presentationLayer()
// is a copy of the layer (made by presentationCopy) with the animations applied
// at the current time; it has no sublayers or superlayer of its own.
//
// Properties by key (valueForKey / setValueForKey / key paths): bounds,
// position, zPosition, anchorPoint, transform, sublayerTransform, hidden,
// opacity, masksToBounds, backgroundColor, cornerRadius, borderWidth,
// borderColor, shadowColor, shadowOpacity, shadowOffset, shadowRadius,
// shadowPath, contents, contentsScale, and any other key as a custom
// property stored in the layer (the platform's dynamic properties).
//
// Implicit actions: a change of a property looks up an action (actionForKey)
// unless CATransaction::disableActions(): the delegate first (a view answers
// for its backing layer), then the actions map, then defaultActionForKey,
// which animates the built-in animatable properties of a layer that has been
// on screen for 0.25 s (CATransaction::animationDuration()). A layer created
// in this turn of the run loop is not yet on screen and does not animate by
// default.
class CALayer : public std::enable_shared_from_this<CALayer> {
 public:
  static std::shared_ptr<CALayer> layer() { return std::make_shared<CALayer>(); }
  CALayer();
  virtual ~CALayer();

  // The copy that becomes a presentation layer (the platform's initWithLayer:).
  // The base copies every property, custom keys included, but no sublayers,
  // superlayer, mask or animations. A subclass with its own members overrides
  // it: return std::make_shared<MyLayer>(*this); with a copy constructor that
  // copies them.
  virtual std::shared_ptr<CALayer> presentationCopy() const;

  // --- Geometry
  CGRect bounds() const { return bounds_; }
  void setBounds(CGRect r);
  CGPoint position() const { return position_; }
  void setPosition(CGPoint p);
  CGFloat zPosition() const { return zPosition_; }
  void setZPosition(CGFloat z);
  CGPoint anchorPoint() const { return anchorPoint_; }
  void setAnchorPoint(CGPoint p);
  CATransform3D transform() const { return transform_; }
  void setTransform(const CATransform3D& t);
  CGAffineTransform affineTransform() const { return CATransform3DGetAffineTransform(transform_); }
  void setAffineTransform(CGAffineTransform t) { setTransform(CATransform3DMakeAffineTransform(t)); }
  CATransform3D sublayerTransform() const { return sublayerTransform_; }
  void setSublayerTransform(const CATransform3D& t);
  // The bounding box in the superlayer; setting it sets position and bounds size.
  CGRect frame() const;
  void setFrame(CGRect r);

  // --- Appearance
  bool isHidden() const { return hidden_; }
  bool hidden() const { return hidden_; }
  void setHidden(bool h);
  float opacity() const { return opacity_; }
  void setOpacity(float o);
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m);
  CGColor backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(CGColor c);
  CGFloat cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(CGFloat r);
  CGFloat borderWidth() const { return borderWidth_; }
  void setBorderWidth(CGFloat w);
  CGColor borderColor() const { return borderColor_; }
  void setBorderColor(CGColor c);
  CGColor shadowColor() const { return shadowColor_; }
  void setShadowColor(CGColor c);
  float shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(float o);
  CGSize shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(CGSize s);
  CGFloat shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(CGFloat r);
  CGPathRef shadowPath() const { return shadowPath_; }
  void setShadowPath(CGPathRef p);
  // The layer's alpha is taken from this layer, drawn over its sublayers' area.
  std::shared_ptr<CALayer> mask() const { return mask_; }
  void setMask(std::shared_ptr<CALayer> m);
  std::string name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }

  // --- Contents
  CGImageRef contents() const { return contents_; }
  void setContents(CGImageRef image);
  CGFloat contentsScale() const { return contentsScale_; }
  void setContentsScale(CGFloat s);
  CALayerContentsGravity contentsGravity() const { return contentsGravity_; }
  void setContentsGravity(const CALayerContentsGravity& g);
  bool needsDisplayOnBoundsChange() const { return needsDisplayOnBoundsChange_; }
  void setNeedsDisplayOnBoundsChange(bool b) { needsDisplayOnBoundsChange_ = b; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool o) { opaque_ = o; }

  void setNeedsDisplay();
  bool needsDisplay() const { return needsDisplay_; }
  void displayIfNeeded();
  // Makes the contents: the delegate's displayLayer, or a bitmap of
  // bounds * contentsScale that drawInContext draws into.
  virtual void display();
  // Draws the contents in layer coordinates; the base asks the delegate.
  virtual void drawInContext(CGContextRef ctx);
  // Whether a change of the key should redraw the layer (and, while the key
  // animates, redraw the presentation layer every frame).
  virtual bool needsDisplayForKey(const std::string& key) const;

  // --- Layout
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  // The base asks the delegate's layoutSublayersOfLayer.
  virtual void layoutSublayers();

  // --- Tree
  const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
  CALayer* superlayer() const { return superlayer_; }
  std::shared_ptr<CALayer> superlayerShared() const { return superlayerWeak_.lock(); }
  void addSublayer(const std::shared_ptr<CALayer>& layer);
  void insertSublayerAtIndex(const std::shared_ptr<CALayer>& layer, unsigned index);
  void insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const CALayer* sibling);
  void insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const CALayer* sibling);
  void replaceSublayer(CALayer* old, const std::shared_ptr<CALayer>& replacement);
  void setSublayers(std::vector<std::shared_ptr<CALayer>> layers);
  void removeFromSuperlayer();

  // --- Delegate (a view for its backing layer)
  std::shared_ptr<CALayerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<CALayerDelegate>& d) { delegate_ = d; }
  // Actions by key; a null pointer entry means "no action".
  std::map<std::string, std::shared_ptr<CAAction>>& actions() { return actions_; }
  void setActions(std::map<std::string, std::shared_ptr<CAAction>> a) { actions_ = std::move(a); }

  // --- Key-value access
  CAValue valueForKey(const std::string& key) const;
  // Sets the key (through the typed setter for built-in keys), with its action.
  void setValueForKey(const std::string& key, const CAValue& value);
  CAValue valueForKeyPath(const std::string& keyPath) const;
  void setValueForKeyPath(const std::string& keyPath, const CAValue& value);
  // Platform spelling: setValue:forKey:.
  void setValue(const CAValue& value, const std::string& key) { setValueForKey(key, value); }
  // The platform's defaultValueForKey: the value of a key never set.
  virtual CAValue defaultValueForKey(const std::string& key) const;

  // --- Actions and animations
  // The action for a change of key (see the class comment). Override to give a
  // custom property an animation; return nullptr for none.
  virtual std::shared_ptr<CAAction> actionForKey(const std::string& key);
  // The layer's own default: a basic animation for the built-in animatable keys
  // of a layer already on screen, else null.
  virtual std::shared_ptr<CAAction> defaultActionForKey(const std::string& key);
  // Whether the key is one of the layer's built-in animatable properties.
  virtual bool isAnimatableKey(const std::string& key) const;

  // Adds a copy; replaces (and stops, unfinished) an animation under the same key.
  // An empty key adds one that can only be removed with removeAllAnimations.
  void addAnimation(const std::shared_ptr<CAAnimation>& anim, const std::string& key);
  std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
  void removeAnimationForKey(const std::string& key);
  void removeAllAnimations();
  std::vector<std::string> animationKeys() const;
  bool hasAnimations() const { return !animations_.empty(); }

  // --- Timing (the media timing a layer has on the platform). A layer's
  // time runs from its superlayer's as (t - beginTime) * speed + timeOffset,
  // and the root's from CACurrentMediaTime(); its animations and its
  // sublayers run on it. Speed 0 holds them where they are (at timeOffset).
  NSTimeInterval beginTime() const { return beginTime_; }
  void setBeginTime(NSTimeInterval t);
  float speed() const { return speed_; }
  void setSpeed(float s);
  NSTimeInterval timeOffset() const { return timeOffset_; }
  void setTimeOffset(NSTimeInterval t);
  // A time of another layer (null: CACurrentMediaTime's) in this layer's
  // time, and this layer's time in another's. A time held by a speed of 0
  // on the way up maps back to that layer's beginTime.
  NSTimeInterval convertTimeFromLayer(NSTimeInterval t, const CALayer* layer) const;
  NSTimeInterval convertTimeToLayer(NSTimeInterval t, const CALayer* layer) const;
  // Whether the layer's time stands still (a speed of 0 on it or above it).
  bool isTimeHeld() const;

  std::shared_ptr<CALayer> presentationLayer();
  // For a presentation layer: its model; otherwise null.
  std::shared_ptr<CALayer> modelLayer() const { return model_.lock(); }
  bool isPresentation() const { return isPresentation_; }
  // The value of a key as it is on screen now (the model value without animations).
  CAValue presentationValueForKey(const std::string& key);

  // --- Geometry between layers (model values). A null layer is the root's space.
  CGPoint convertPointFromLayer(CGPoint p, const CALayer* layer) const;
  CGPoint convertPointToLayer(CGPoint p, const CALayer* layer) const;
  CGRect convertRectFromLayer(CGRect r, const CALayer* layer) const;
  CGRect convertRectToLayer(CGRect r, const CALayer* layer) const;
  // p in the superlayer's coordinates; the deepest visible layer containing it.
  CALayer* hitTest(CGPoint p);
  // p in this layer's coordinates.
  virtual bool containsPoint(CGPoint p) const;

  // --- Rendering
  // Draws the layer and its sublayers into ctx in this layer's coordinates,
  // from model values (as the platform does).
  void renderInContext(CGContextRef ctx);
  // The same from presentation values: what the screen shows now.
  void renderPresentationInContext(CGContextRef ctx);
  // Draws the layer's own content (background, contents, subclass content,
  // not sublayers or border). Subclasses that draw vector content (shapes,
  // gradients) override renderContent; it is called with this layer's values.
  virtual void renderContent(CGContextRef ctx);

  // Copy construction is for presentationCopy only.
  CALayer(const CALayer& other);
  CALayer& operator=(const CALayer&) = delete;

 protected:
  // Built-in key access for subclasses: return true when the key is theirs.
  virtual bool getBuiltinValue(const std::string& key, CAValue& out) const;
  virtual bool setBuiltinValue(const std::string& key, const CAValue& value);
  // A setter's common path: looks up the action, applies the change, redraws
  // when needsDisplayForKey, and runs the action.
  void changeProperty(const std::string& key, const std::function<void()>& apply);
  void propertyChanged();
  void timingChanged();

 private:
  friend class CAAnimation;
  friend class zv::detail::AnimationEngine;
  friend struct zv::detail::RenderAccess;
  // Advances animations to now: collects start (0) and stop (1) events, drops
  // finished ones, redraws custom content; returns the next time something
  // starts or ends.
  NSTimeInterval tickAnimations(NSTimeInterval now, std::vector<std::pair<std::shared_ptr<CAAnimation>, int>>& events);
  // Whether an animation has yet to end (ended ones kept by fillMode need no frames).
  bool hasLiveAnimations() const;
  std::shared_ptr<CALayer> buildPresentation(NSTimeInterval now);
  void applyAnimations(CALayer& target, NSTimeInterval now) const;

  CGRect bounds_{};
  CGPoint position_{};
  CGFloat zPosition_ = 0;
  NSTimeInterval beginTime_ = 0;
  float speed_ = 1;
  NSTimeInterval timeOffset_ = 0;
  CGPoint anchorPoint_{0.5, 0.5};
  CATransform3D transform_{};
  CATransform3D sublayerTransform_{};
  bool hidden_ = false;
  float opacity_ = 1;
  bool masksToBounds_ = false;
  CGColor backgroundColor_{};
  CGFloat cornerRadius_ = 0;
  CGFloat borderWidth_ = 0;
  CGColor borderColor_{0, 0, 0, 1};
  CGColor shadowColor_{0, 0, 0, 1};
  float shadowOpacity_ = 0;
  CGSize shadowOffset_{0, -3};
  CGFloat shadowRadius_ = 3;
  CGPathRef shadowPath_;
  std::shared_ptr<CALayer> mask_;
  std::string name_;
  CGImageRef contents_;
  zv::detail::DrawnPart drawnPart_;
  CGFloat contentsScale_ = 1;
  CALayerContentsGravity contentsGravity_ = kCAGravityResize;
  bool needsDisplayOnBoundsChange_ = false;
  bool opaque_ = false;
  bool needsDisplay_ = false;
  bool needsLayout_ = false;
  std::map<std::string, CAValue> custom_;

  std::vector<std::shared_ptr<CALayer>> sublayers_;
  CALayer* superlayer_ = nullptr;
  std::weak_ptr<CALayer> superlayerWeak_;
  std::weak_ptr<CALayerDelegate> delegate_;
  std::map<std::string, std::shared_ptr<CAAction>> actions_;

  struct Added {
    std::string key;
    std::shared_ptr<CAAnimation> animation;
  };
  std::vector<Added> animations_;
  // A new generation for a change of the layer, and a new subtree stamp up to the root.
  void noteChange();
  // The subtree stamps of this layer and its ancestors become a new number.
  void markSubtreeChanged();
  void markLayoutBelow();
  void markDisplayBelow();

  CAValue actionOldValue_;      // the on-screen value before the change an action runs for
  uint64_t generation_;         // a new number, unique in the process, on every change
  // Newer than the generation of every layer below (and of its tree) when
  // something there changed: a frame passes by subtrees whose stamp it saw.
  uint64_t subtreeStamp_;
  bool layoutBelow_ = false;   // a layer below waits for layout
  bool displayBelow_ = false;  // a layer below (or a mask) waits for display
  // What drawing keeps between frames (paths, shadows); never copied.
  mutable std::unique_ptr<zv::detail::LayerRenderCache> renderCache_;
  uint64_t bornInTurn_ = 0;     // the run-loop turn the layer was made in
  bool isPresentation_ = false;
  std::weak_ptr<CALayer> model_;
  std::shared_ptr<CALayer> presentation_;
  int64_t presentationStamp_ = -1;
  uint64_t presentationGeneration_ = ~0ull;
};

namespace zv {
// Called whenever something the screen shows may have changed: a property of
// any layer, a redraw, a frame of a running animation. The desktop host
// repaints in response. One handler per process; empty to remove it.
void setLayerTreeChangeHandler(std::function<void()> handler);
// Whether any layer has an animation running (the host keeps painting then).
bool hasRunningAnimations();
}  // namespace zv
