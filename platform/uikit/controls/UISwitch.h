/*
 * Declares a fixed-size on/off control whose state is a single flag. Setting the flag restyles the
 * track and moves the thumb.
 */
#pragma once

#include "platform/uikit/UIControl.h"

// An on/off switch of the platform's size. A tap flips it and sends
// value-changed; setOn in code sends nothing.
class UISwitch : public UIControl {
 public:
  bool tapIsDefaultAction() const override { return true; }
  UISwitch();
  explicit UISwitch(CGRect frame);

  bool isOn() const { return on_; }
  void setOn(bool on) { setOn(on, false); }
  void setOn(bool on, bool animated);
  std::shared_ptr<UIColor> onTintColor() const { return onTint_; }
  void setOnTintColor(const std::shared_ptr<UIColor>& color);
  std::shared_ptr<UIColor> thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(const std::shared_ptr<UIColor>& color);

  // Takes the origin and discards the size, which keeps the track and thumb drawn from the
  // constants below in step with the bounds.
  void setFrame(CGRect frame) override;
  void layoutSubviews() override;
  void endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent* event) override;

  static constexpr CGFloat kWidth = 51;
  static constexpr CGFloat kHeight = 31;
  static constexpr NSTimeInterval kAnimationDuration = 0.25;

 private:
  void restyle();
  // Change it through setOn, which also refreshes the colours and the thumb's position.
  bool on_ = false;
  std::shared_ptr<UIColor> onTint_;
  std::shared_ptr<UIColor> thumbTint_;
  std::shared_ptr<UIView> track_;
  std::shared_ptr<UIView> thumb_;
};
