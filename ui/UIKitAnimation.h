/*
 * Describes view animations as data: an action carries a type number, a duration and the values
 * its type needs, and runAction interprets them. The type number, not the class, selects the
 * effect, and the class has to match because the values are reached through a dynamic cast.
 * getAnimationUnit lets a single action and a queue of them be run by the same code.
 */
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/quartz/CGGeometry.h"

// Animation actions a view runs one after another (UIView+UIAnimationCatagory).
class UIAnimationUnitProtocol {
 public:
  virtual ~UIAnimationUnitProtocol() = default;
  // The action to run now; null when there is none.
  virtual std::shared_ptr<class UIKitAnimation> getAnimationUnit() = 0;
  virtual double getDuration() const = 0;
  virtual void setDuration(double duration) = 0;
  virtual int getAnimationType() const = 0;
  virtual void setAnimationType(int type) = 0;
};

// Must be owned by a shared_ptr before getAnimationUnit is called, since shared_from_this throws
// otherwise; the factories see to that.
class UIKitAnimation : public UIAnimationUnitProtocol, public std::enable_shared_from_this<UIKitAnimation> {
 public:
  std::shared_ptr<UIKitAnimation> getAnimationUnit() override { return shared_from_this(); }
  double getDuration() const override { return duration_; }
  void setDuration(double duration) override { duration_ = duration; }
  int getAnimationType() const override { return type_; }
  void setAnimationType(int type) override { type_ = type; }

 private:
  // 0 matches no effect, so an action left at it works as a pause of its duration.
  int type_ = 0;
  double duration_ = 0;
};

class UIDisplaceAnimation : public UIKitAnimation {
 public:
  static std::shared_ptr<UIDisplaceAnimation> actionByPoint(CGPoint point, double Duration);  // type 1
  static std::shared_ptr<UIDisplaceAnimation> actionToPoint(CGPoint point, double Duration);  // type 2
  // An offset for type 1, the new centre in the superview's coordinates for type 2.
  CGPoint point{};
};

class UIFadeAnimation : public UIKitAnimation {
 public:
  static std::shared_ptr<UIFadeAnimation> actionByAlpha(double alpha, double Duration);  // type 3; 4 has no factory
  // Added to the view's alpha for type 3, the final alpha for type 4.
  double alpha = 0;
};

class UIScaleAnimation : public UIKitAnimation {
 public:
  static std::shared_ptr<UIScaleAnimation> actionByScaleX(double scaleX, double ScaleY, double Duration);  // 5
  static std::shared_ptr<UIScaleAnimation> actionToScaleX(double scaleX, double ScaleY, double Duration);  // 6
  double scaleX = 1;
  double scaleY = 1;
};

class UIRotateAnimation : public UIKitAnimation {
 public:
  static std::shared_ptr<UIRotateAnimation> actionByRotate(double angle, double Duration);  // type 7, degrees
  static std::shared_ptr<UIRotateAnimation> actionToRotate(double angle, double Duration);  // type 8
  double angle = 0;
};

class UICallbackBlock : public UIKitAnimation {
 public:
  static std::shared_ptr<UICallbackBlock> actionWithBlock(std::function<void()> block);  // type 9
  std::function<void()> blocker;
};

class UIAnimationSequence : public UIKitAnimation {
 public:
  void addAction(const std::shared_ptr<UIKitAnimation>& action);
  void removeFirstAction();  // nothing to remove: nothing happens
  std::shared_ptr<UIKitAnimation> getAnimationUnit() override;
  // The live list, not a copy: it shrinks as steps finish.
  const std::deque<std::shared_ptr<UIKitAnimation>>& actionList() const { return actionList_; }

 private:
  std::deque<std::shared_ptr<UIKitAnimation>> actionList_;
};
