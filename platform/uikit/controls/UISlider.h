/*
 * Declares a control that holds a number within a range and lets the user drag it. The public
 * setters change the value, range, tints and per-state images, and layoutSubviews turns these into
 * what is shown. The tracking overrides handle one drag from touch to lift and share dragging_ and
 * grabOffset_ between them.
 */
#pragma once

#include <map>

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImage.h"

class UIImageView;

// A value between a minimum and a maximum, set by dragging the thumb. While
// continuous (the default) every move sends value-changed; otherwise the
// lift does. Setting the value in code sends nothing and clamps it.
class UISlider : public UIControl {
 public:
  UISlider();
  explicit UISlider(CGRect frame);

  float value() const { return value_; }
  void setValue(float value) { setValue(value, false); }
  void setValue(float value, bool animated);
  float minimumValue() const { return minimum_; }
  void setMinimumValue(float v);
  float maximumValue() const { return maximum_; }
  void setMaximumValue(float v);
  bool isContinuous() const { return continuous_; }
  // Read at the time of each move and at the lift, so a change during a drag takes effect at once.
  void setContinuous(bool on) { continuous_ = on; }

  std::shared_ptr<UIColor> minimumTrackTintColor() const { return minTint_; }
  void setMinimumTrackTintColor(const std::shared_ptr<UIColor>& c);
  std::shared_ptr<UIColor> maximumTrackTintColor() const { return maxTint_; }
  void setMaximumTrackTintColor(const std::shared_ptr<UIColor>& c);
  std::shared_ptr<UIColor> thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(const std::shared_ptr<UIColor>& c);
  void setThumbImage(const std::shared_ptr<UIImage>& image, UIControlState state);
  std::shared_ptr<UIImage> thumbImageForState(UIControlState state) const;
  // Follows the control's present state, so the thumb's size can change with the state when the
  // images differ in size.
  std::shared_ptr<UIImage> currentThumbImage() const { return thumbImageForState(state()); }
  void setMinimumTrackImage(const std::shared_ptr<UIImage>& image, UIControlState state);
  std::shared_ptr<UIImage> minimumTrackImageForState(UIControlState state) const;
  void setMaximumTrackImage(const std::shared_ptr<UIImage>& image, UIControlState state);
  std::shared_ptr<UIImage> maximumTrackImageForState(UIControlState state) const;

  // Overriding either rectangle moves the drawing and the grab area together. valueForX uses the
  // track rectangle but not thumbRectForBounds, so it still assumes a thumb that travels evenly
  // along the track.
  virtual CGRect trackRectForBounds(CGRect bounds) const;
  virtual CGRect thumbRectForBounds(CGRect bounds, CGRect trackRect, float value) const;
  // The value a finger at x (own coordinates) stands for.
  float valueForX(CGFloat x) const;

  void layoutSubviews() override;
  bool beginTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent* event) override;
  bool continueTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent* event) override;
  void endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent* event) override;

 protected:
  // Images are chosen by state, so a state change has to pick them again.
  void stateChanged() override { setNeedsLayout(); }

 private:
  static std::shared_ptr<UIImage> lookup(const std::map<UIControlState, std::shared_ptr<UIImage>>& images,
                                         UIControlState state);
  void follow(const std::shared_ptr<UITouch>& touch);
  CGSize thumbSize() const;

  // Kept within minimum_ and maximum_ by setValue, which both range setters call after changing a
  // limit.
  float value_ = 0;
  float minimum_ = 0;
  float maximum_ = 1;
  bool continuous_ = true;
  bool dragging_ = false;
  // Finger's x minus the thumb's centre at the start of a drag; meaningful while dragging_ is
  // true.
  CGFloat grabOffset_ = 0;
  std::shared_ptr<UIColor> minTint_;
  std::shared_ptr<UIColor> maxTint_;
  std::shared_ptr<UIColor> thumbTint_;
  // Keyed by the exact state value; lookup falls back to the Normal entry.
  std::map<UIControlState, std::shared_ptr<UIImage>> thumbImages_, minImages_, maxImages_;
  std::shared_ptr<UIImageView> minTrack_, maxTrack_, thumb_;
};
