#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/quartz/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIResponder.h"

class CALayer;
class UIWindow;
class UIViewController;
class UIGestureRecognizer;
class UIImage;

using UIViewAutoresizing = uint64_t;
inline constexpr UIViewAutoresizing UIViewAutoresizingNone = 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleLeftMargin = 1 << 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleWidth = 1 << 1;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleRightMargin = 1 << 2;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleTopMargin = 1 << 3;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleHeight = 1 << 4;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleBottomMargin = 1 << 5;

enum class UIViewContentMode : int64_t {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight
};
inline constexpr UIViewContentMode UIViewContentModeScaleToFill = UIViewContentMode::ScaleToFill;
inline constexpr UIViewContentMode UIViewContentModeScaleAspectFit = UIViewContentMode::ScaleAspectFit;
inline constexpr UIViewContentMode UIViewContentModeScaleAspectFill = UIViewContentMode::ScaleAspectFill;
inline constexpr UIViewContentMode UIViewContentModeRedraw = UIViewContentMode::Redraw;
inline constexpr UIViewContentMode UIViewContentModeCenter = UIViewContentMode::Center;
inline constexpr UIViewContentMode UIViewContentModeTop = UIViewContentMode::Top;
inline constexpr UIViewContentMode UIViewContentModeBottom = UIViewContentMode::Bottom;
inline constexpr UIViewContentMode UIViewContentModeLeft = UIViewContentMode::Left;
inline constexpr UIViewContentMode UIViewContentModeRight = UIViewContentMode::Right;
inline constexpr UIViewContentMode UIViewContentModeTopLeft = UIViewContentMode::TopLeft;
inline constexpr UIViewContentMode UIViewContentModeTopRight = UIViewContentMode::TopRight;
inline constexpr UIViewContentMode UIViewContentModeBottomLeft = UIViewContentMode::BottomLeft;
inline constexpr UIViewContentMode UIViewContentModeBottomRight = UIViewContentMode::BottomRight;

using UIViewAnimationOptions = uint64_t;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionLayoutSubviews = 1 << 0;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAllowUserInteraction = 1 << 1;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionBeginFromCurrentState = 1 << 2;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionRepeat = 1 << 3;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAutoreverse = 1 << 4;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionOverrideInheritedDuration = 1 << 5;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionOverrideInheritedCurve = 1 << 6;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAllowAnimatedContent = 1 << 7;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionShowHideTransitionViews = 1 << 8;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseInOut = 0 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveLinear = 3 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionNone = 0 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromLeft = 1 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromRight = 2 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionCurlUp = 3 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionCurlDown = 4 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionCrossDissolve = 5 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromTop = 6 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromBottom = 7 << 20;

// A rectangle of the screen that draws, lays out its subviews and receives
// touches. Its geometry, opacity and visibility live in its backing layer,
// whose delegate it is, so block animations move the layer's presentation.
class UIView : public UIResponder {
 public:
  UIView();
  explicit UIView(CGRect frame);
  ~UIView() override;

  std::shared_ptr<UIView> self() { return std::static_pointer_cast<UIView>(shared_from_this()); }
  // Null while the view is still being constructed.
  std::shared_ptr<UIView> selfOrNull() { return std::static_pointer_cast<UIView>(weak_from_this().lock()); }
  std::shared_ptr<const UIView> self() const { return std::static_pointer_cast<const UIView>(shared_from_this()); }

  // Geometry. frame is in the superview's coordinates (undefined under a
  // non-identity transform, as on the platform: the transformed bounding box).
  CGRect frame() const;
  virtual void setFrame(CGRect frame);
  CGRect bounds() const;
  virtual void setBounds(CGRect bounds);
  CGPoint center() const;
  void setCenter(CGPoint center);
  CGAffineTransform transform() const;
  void setTransform(CGAffineTransform transform);

  CGFloat alpha() const;
  virtual void setAlpha(CGFloat alpha);
  bool isHidden() const;
  virtual void setHidden(bool hidden);
  bool clipsToBounds() const;
  void setClipsToBounds(bool clips);
  bool isOpaque() const;
  void setOpaque(bool opaque);
  std::shared_ptr<UIColor> backgroundColor() const { return backgroundColor_; }
  virtual void setBackgroundColor(const std::shared_ptr<UIColor>& color);
  std::shared_ptr<UIColor> tintColor() const;
  virtual void setTintColor(const std::shared_ptr<UIColor>& color);
  virtual void tintColorDidChange() {}
  int64_t tag() const { return tag_; }
  void setTag(int64_t tag) { tag_ = tag; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  virtual void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
  UIViewAutoresizing autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(UIViewAutoresizing mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
  UIViewContentMode contentMode() const { return contentMode_; }
  virtual void setContentMode(UIViewContentMode mode);
  CGFloat contentScaleFactor() const;
  void setContentScaleFactor(CGFloat scale);

  // The backing layer. Made with the view; subclasses that want a layer of
  // their own class pass it to the protected constructor.
  const std::shared_ptr<CALayer>& layer() const { return layer_; }

  // Tree.
  std::shared_ptr<UIView> superview() const;
  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  std::shared_ptr<UIWindow> window() const;
  void addSubview(const std::shared_ptr<UIView>& view);
  void insertSubview(const std::shared_ptr<UIView>& view, int64_t index);
  void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
  void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
  void bringSubviewToFront(const std::shared_ptr<UIView>& view);
  void sendSubviewToBack(const std::shared_ptr<UIView>& view);
  void exchangeSubviewAtIndex(int64_t index1, int64_t index2);
  void removeFromSuperview();
  bool isDescendantOfView(const std::shared_ptr<const UIView>& view) const;
  std::shared_ptr<UIView> viewWithTag(int64_t tag);

  // Hooks.
  virtual void willMoveToSuperview(const std::shared_ptr<UIView>& newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(const std::shared_ptr<UIWindow>& newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(const std::shared_ptr<UIView>& subview) { (void)subview; }
  virtual void willRemoveSubview(const std::shared_ptr<UIView>& subview) { (void)subview; }

  // Layout.
  virtual void layoutSubviews() {}
  void setNeedsLayout();
  void layoutIfNeeded();
  bool needsLayout() const { return needsLayout_; }
  virtual CGSize sizeThatFits(CGSize size) const;
  void sizeToFit();
  virtual CGSize intrinsicContentSize() const { return {-1, -1}; }

  // Drawing. A class that overrides drawRect gets a bitmap to draw into; the
  // base drawRect tells the platform the view has no content of its own, so an
  // override should not call it.
  virtual void drawRect(CGRect rect);
  void setNeedsDisplay();
  void setNeedsDisplayInRect(CGRect rect);

  // Touches and hit-testing.
  virtual std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event);
  virtual bool pointInside(CGPoint point, const UIEvent* event) const;
  CGPoint convertPointToView(CGPoint point, const std::shared_ptr<const UIView>& view) const;
  CGPoint convertPointFromView(CGPoint point, const std::shared_ptr<const UIView>& view) const;
  CGRect convertRectToView(CGRect rect, const std::shared_ptr<const UIView>& view) const;
  CGRect convertRectFromView(CGRect rect, const std::shared_ptr<const UIView>& view) const;
  void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
  virtual bool gestureRecognizerShouldBegin(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    (void)recognizer;
    return true;
  }
  bool endEditing(bool force);

  std::shared_ptr<UIResponder> nextResponder() const override;

  // Block animations. Property changes made inside the block animate on the
  // clock; the completion runs when they end (finished false when a later
  // change cut them short). Without anything to animate, the completion still
  // runs after the duration, on the main queue.
  using Animations = std::function<void()>;
  using Completion = std::function<void(bool finished)>;
  static void animateWithDuration(NSTimeInterval duration, Animations animations, Completion completion = {});
  // Inside an animation block, before its changes: how many times they run
  // (0 or 1 once, HUGE_VALF forever); replaces what the repeat option set.
  static void setAnimationRepeatCount(float repeatCount);
  static void animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, UIViewAnimationOptions options,
                                  Animations animations, Completion completion = {});
  static void animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, CGFloat dampingRatio,
                                  CGFloat initialVelocity, UIViewAnimationOptions options, Animations animations,
                                  Completion completion = {});
  static void transitionWithView(const std::shared_ptr<UIView>& view, NSTimeInterval duration,
                                 UIViewAnimationOptions options, Animations animations, Completion completion = {});
  static void performWithoutAnimation(const Animations& actions);
  static void setAnimationsEnabled(bool enabled);
  static bool areAnimationsEnabled();

  // A picture of the view and its subviews as they are on screen now.
  std::shared_ptr<UIImage> snapshotImage(bool presentation = true);

  // The runtime's associated objects: values a category keeps on a view
  // under a key of its own (the address of a static), released with the
  // view. Setting null removes the value.
  void setAssociatedObject(const void* key, std::shared_ptr<void> value);
  std::shared_ptr<void> associatedObject(const void* key) const;

  // The controller whose view this is (set by the controller).
  std::weak_ptr<UIViewController> viewDelegate_;

 protected:
  UIView(CGRect frame, std::shared_ptr<CALayer> layer);

 private:
  friend class UIWindow;
  friend class UIViewLayerDelegate;
  void insertAt(const std::shared_ptr<UIView>& view, size_t index);
  void sizeChanged(CGSize oldSize);
  void resizeSubviews(CGSize oldSize);
  CGPoint toSuperview(CGPoint p) const;
  CGPoint fromSuperview(CGPoint p) const;
  CGPoint toRoot(CGPoint p) const;
  CGPoint fromRoot(CGPoint p) const;

  std::shared_ptr<CALayer> layer_;
  std::shared_ptr<class UIViewLayerDelegate> layerDelegate_;
  // Raw: a view builds its subviews in its constructor, before any shared_ptr
  // owns it. The superview clears it when it goes.
  UIView* superview_ = nullptr;
  enum class Drawing { unknown, yes, no };
  Drawing drawing_ = Drawing::unknown;
  bool baseDrawRectRan_ = false;
  NSTimeInterval interactionBlockedUntil_ = 0;
  std::vector<std::shared_ptr<UIView>> subviews_;
  std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
  std::map<const void*, std::shared_ptr<void>> associated_;
  std::shared_ptr<UIColor> backgroundColor_;
  std::shared_ptr<UIColor> tintColor_;
  int64_t tag_ = 0;
  bool userInteractionEnabled_ = true;
  bool multipleTouchEnabled_ = false;
  bool exclusiveTouch_ = false;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = true;
  bool layoutBelow_ = false;  // a subview (or one under it) waits for layout
  UIViewAutoresizing autoresizingMask_ = UIViewAutoresizingNone;
  UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
};
