/*
 * Draws a slider from three image views and turns touches on the thumb into values. Setters store
 * their input and ask for a layout; layoutSubviews then derives the frames from the bounds, the
 * range and the value. Dragging runs the other way: beginTrackingWithTouch records where the thumb
 * was grabbed, and follow converts the finger's position through valueForX and passes it to
 * setValue. Drawing and hit testing share trackRectForBounds and thumbRectForBounds, so a change
 * to that geometry affects both. The range is kept ordered, with the minimum at or below the
 * maximum, because the clamping depends on it.
 */
#include "platform/uikit/controls/UISlider.h"

#include <algorithm>
#include <cmath>

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIImageView.h"

namespace {
constexpr CGFloat kThumbSide = 28;
constexpr CGFloat kTrackHeight = 2;
}  // namespace

UISlider::UISlider() : UISlider(CGRectZero) {}

UISlider::UISlider(CGRect frame) : UIControl(frame) {
  minTint_ = UIColor::colorWithRed(0, 0.48, 1, 1);
  maxTint_ = UIColor::colorWithWhite(0.72, 1);
  thumbTint_ = UIColor::whiteColor();
  minTrack_ = std::make_shared<UIImageView>();
  maxTrack_ = std::make_shared<UIImageView>();
  thumb_ = std::make_shared<UIImageView>();
  // The parts are for display; touches have to reach the slider, which tests the point against the
  // thumb rectangle itself.
  for (auto& v : {minTrack_, maxTrack_, thumb_}) v->setUserInteractionEnabled(false);
}

void UISlider::setMinimumValue(float v) {
  minimum_ = v;
  // Pushing the maximum up keeps the range ordered, which std::clamp requires. From 0..1, a new
  // minimum of 5 gives 5..5, and the setValue below moves the value to 5.
  if (maximum_ < minimum_) maximum_ = minimum_;
  setValue(value_);
}

void UISlider::setMaximumValue(float v) {
  maximum_ = v;
  if (minimum_ > maximum_) minimum_ = maximum_;
  setValue(value_);
}

void UISlider::setValue(float value, bool animated) {
  // NaN compares false with both limits, so std::clamp would let it through and it would spoil the
  // layout arithmetic.
  if (std::isnan(value)) value = minimum_;
  value_ = std::clamp(value, minimum_, maximum_);
  // Running the layout inside the animation block makes the frame changes part of the animation. A
  // slider no shared pointer owns yet takes the deferred path instead.
  if (animated && !weak_from_this().expired()) {
    UIView::animateWithDuration(0.2, [this] { layoutSubviews(); });
  } else {
    setNeedsLayout();
  }
}

void UISlider::setMinimumTrackTintColor(const std::shared_ptr<UIColor>& c) {
  minTint_ = c;
  setNeedsLayout();
}
void UISlider::setMaximumTrackTintColor(const std::shared_ptr<UIColor>& c) {
  maxTint_ = c;
  setNeedsLayout();
}
void UISlider::setThumbTintColor(const std::shared_ptr<UIColor>& c) {
  thumbTint_ = c;
  setNeedsLayout();
}

std::shared_ptr<UIImage> UISlider::lookup(const std::map<UIControlState, std::shared_ptr<UIImage>>& images,
                                          UIControlState state) {
  auto it = images.find(state);
  // A null image stored for a state counts as unset, so the Normal image stands in for it.
  if (it != images.end() && it->second) return it->second;
  it = images.find(UIControlStateNormal);
  return it != images.end() ? it->second : nullptr;
}

void UISlider::setThumbImage(const std::shared_ptr<UIImage>& image, UIControlState state) {
  thumbImages_[state] = image;
  setNeedsLayout();
}
std::shared_ptr<UIImage> UISlider::thumbImageForState(UIControlState state) const { return lookup(thumbImages_, state); }
void UISlider::setMinimumTrackImage(const std::shared_ptr<UIImage>& image, UIControlState state) {
  minImages_[state] = image;
  setNeedsLayout();
}
std::shared_ptr<UIImage> UISlider::minimumTrackImageForState(UIControlState state) const {
  return lookup(minImages_, state);
}
void UISlider::setMaximumTrackImage(const std::shared_ptr<UIImage>& image, UIControlState state) {
  maxImages_[state] = image;
  setNeedsLayout();
}
std::shared_ptr<UIImage> UISlider::maximumTrackImageForState(UIControlState state) const {
  return lookup(maxImages_, state);
}

CGSize UISlider::thumbSize() const {
  if (auto image = currentThumbImage()) return image->size();
  return {kThumbSide, kThumbSide};
}

CGRect UISlider::trackRectForBounds(CGRect b) const {
  CGFloat h = kTrackHeight;
  // A taller minimum track image thickens the whole track; the maximum image has no say in the
  // height.
  if (auto image = minimumTrackImageForState(state())) h = std::max(h, image->size().height);
  return CGRectMake(0, (b.size.height - h) / 2, b.size.width, h);
}

CGRect UISlider::thumbRectForBounds(CGRect b, CGRect track, float value) const {
  CGSize s = thumbSize();
  float span = maximum_ - minimum_;
  // An empty range has no fraction to compute, so the thumb rests at the left instead of dividing
  // by zero.
  CGFloat f = span > 0 ? (value - minimum_) / span : 0;
  CGFloat travel = std::max<CGFloat>(0, track.size.width - s.width);
  // The thumb stays wholly inside the track. With a track 200 wide and a thumb of 28, travel is
  // 172, so a fraction of 0.5 gives x = 86 and a centre at 100.
  return CGRectMake(track.origin.x + travel * f, (b.size.height - s.height) / 2, s.width, s.height);
}

float UISlider::valueForX(CGFloat x) const {
  CGRect track = trackRectForBounds(bounds());
  CGSize s = thumbSize();
  CGFloat travel = track.size.width - s.width;
  if (travel <= 0) return minimum_;
  // Inverse of thumbRectForBounds: x is taken as the thumb's centre. With the same 200 and 28, x =
  // 100 gives (100 - 14) / 172 = 0.5; positions past the ends clamp to 0 or 1.
  CGFloat f = std::clamp<CGFloat>((x - track.origin.x - s.width / 2) / travel, 0, 1);
  return minimum_ + static_cast<float>(f) * (maximum_ - minimum_);
}

void UISlider::layoutSubviews() {
  // Subviews are attached on the first layout, with the thumb last so that it lies over both
  // tracks.
  if (thumb_->superview().get() != this) {
    addSubview(minTrack_);
    addSubview(maxTrack_);
    addSubview(thumb_);
  }
  CGRect b = bounds();
  CGRect track = trackRectForBounds(b);
  CGRect thumb = thumbRectForBounds(b, track, value_);
  // The two tracks meet under the thumb's centre, where the thumb covers the seam.
  CGFloat split = CGRectGetMidX(thumb);
  auto minImage = minimumTrackImageForState(state());
  auto maxImage = maximumTrackImageForState(state());
  minTrack_->setImage(minImage);
  maxTrack_->setImage(maxImage);
  // A tint shows just where no image is set; clearing the background keeps it from showing through
  // an image.
  minTrack_->setBackgroundColor(minImage ? nullptr : minTint_);
  maxTrack_->setBackgroundColor(maxImage ? nullptr : maxTint_);
  minTrack_->setFrame(CGRectMake(track.origin.x, track.origin.y, split - track.origin.x, track.size.height));
  maxTrack_->setFrame(CGRectMake(split, track.origin.y, CGRectGetMaxX(track) - split, track.size.height));
  auto thumbImage = currentThumbImage();
  thumb_->setImage(thumbImage);
  thumb_->setBackgroundColor(thumbImage ? nullptr : thumbTint_);
  thumb_->layer()->setCornerRadius(thumbImage ? 0 : thumb.size.width / 2);
  thumb_->setFrame(thumb);
}

bool UISlider::beginTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent*) {
  CGPoint p = touch->locationInView(self());
  CGRect b = bounds();
  CGRect thumb = thumbRectForBounds(b, trackRectForBounds(b), value_);
  // Only a touch on the thumb drags it, as on the platform.
  dragging_ = CGRectContainsPoint(CGRectInset(thumb, -10, -10), p);
  // Keeping the distance from the thumb's centre stops the thumb from jumping to the finger. A
  // grab 5 right of the centre stays 5 right of it throughout the drag.
  grabOffset_ = p.x - CGRectGetMidX(thumb);
  return dragging_;
}

void UISlider::follow(const std::shared_ptr<UITouch>& touch) {
  float before = value_;
  setValue(valueForX(touch->locationInView(self()).x - grabOffset_));
  // The thumb is placed before the action goes out, so a handler sees the layout that matches the
  // new value.
  layoutIfNeeded();
  // Compared after clamping, so dragging on beyond an end sends nothing more.
  if (continuous_ && value_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

bool UISlider::continueTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent*) {
  if (!dragging_) return false;
  // An action handler may drop the last outside reference to the slider; this one holds it until
  // the method returns.
  auto keep = self();
  follow(touch);
  return true;
}

void UISlider::endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent*) {
  if (!dragging_) return;
  auto keep = self();
  dragging_ = false;
  follow(touch);
  // A slider that is not continuous reports once on the lift, even when the value ended where it
  // began.
  if (!continuous_) sendActionsForControlEvents(UIControlEventValueChanged);
}
