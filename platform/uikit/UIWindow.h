#pragma once

#include <map>
#include <memory>

#include "platform/uikit/UIView.h"

class UIViewController;
class CALayer;

// The view at the root of what the screen shows. The key window receives
// touches and keys from the host (or a test) through sendTouch / sendKeyPress.
class UIWindow : public UIView {
 public:
  UIWindow();
  explicit UIWindow(CGRect frame);
  ~UIWindow() override;

  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  CGFloat windowLevel() const { return windowLevel_; }
  void setWindowLevel(CGFloat level) { windowLevel_ = level; }

  std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_; }
  // Replaces the root: the old controller's view leaves the window and the old
  // stack is released (unless someone else keeps it).
  void setRootViewController(const std::shared_ptr<UIViewController>& controller);

  // Input, in window coordinates. finger tells touches apart; a new Began for
  // a finger still down first cancels its old touch.
  void sendTouch(int64_t finger, UITouchPhase phase, CGPoint location);
  // Keys go to the first responder and up its responder chain.
  bool sendKeyPress(const UIKeyPress& press);
  // Touches down now (for the host).
  size_t activeTouchCount() const { return touches_.size(); }

  // Lays out the window's views and redraws the layers that need it.
  void layoutAndDisplayIfNeeded();
  static void displayLayerTree(CALayer* layer);
  // A picture of the window as the screen shows it (presentation values).
  std::shared_ptr<UIImage> screenImage();

  std::shared_ptr<UIResponder> nextResponder() const override;

  // Internal to the platform: recognisers report their state changes here.
  void recogniserDidBegin(UIGestureRecognizer* recognizer);
  bool recogniserMayBegin(UIGestureRecognizer* recognizer);

 private:
  void deliver(const std::shared_ptr<UITouch>& touch, UITouchPhase phase);
  std::shared_ptr<UIViewController> rootViewController_;
  std::map<int64_t, std::shared_ptr<UITouch>> touches_;
  CGFloat windowLevel_ = 0;
};
