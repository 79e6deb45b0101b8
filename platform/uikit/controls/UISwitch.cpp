/*
 * Draws a two-position switch from a track view and a round thumb view, and flips it when a touch
 * is lifted on or near it. The flag on_ decides both the track's colour, in restyle, and the
 * thumb's place, in layoutSubviews. Changes made in code and by touch both go through setOn, but
 * just the touch path sends an action.
 */
#include "platform/uikit/controls/UISwitch.h"

#include "platform/quartz/CALayer.h"

UISwitch::UISwitch() : UISwitch(CGRectZero) {}

// The size given by the caller is ignored; the origin is kept.
UISwitch::UISwitch(CGRect frame) : UIControl(CGRectMake(frame.origin.x, frame.origin.y, kWidth, kHeight)) {
  onTint_ = UIColor::colorWithRed(0.3, 0.85, 0.39, 1);
  thumbTint_ = UIColor::whiteColor();
  track_ = std::make_shared<UIView>(CGRectMake(0, 0, kWidth, kHeight));
  track_->setUserInteractionEnabled(false);
  track_->layer()->setCornerRadius(kHeight / 2);
  // The thumb is 31 - 4 = 27 on a side with a margin of 2, and half of that as the corner radius
  // makes it a circle.
  thumb_ = std::make_shared<UIView>(CGRectMake(2, 2, kHeight - 4, kHeight - 4));
  thumb_->setUserInteractionEnabled(false);
  thumb_->layer()->setCornerRadius((kHeight - 4) / 2);
  restyle();
}

void UISwitch::setFrame(CGRect frame) {
  // The platform's switch keeps its own size.
  UIControl::setFrame(CGRectMake(frame.origin.x, frame.origin.y, kWidth, kHeight));
}

void UISwitch::setOnTintColor(const std::shared_ptr<UIColor>& color) {
  // Null keeps the present colour, so the tint cannot be cleared this way.
  if (color) onTint_ = color;
  restyle();
}

void UISwitch::setThumbTintColor(const std::shared_ptr<UIColor>& color) {
  if (color) thumbTint_ = color;
  restyle();
}

void UISwitch::restyle() {
  track_->setBackgroundColor(on_ ? onTint_ : UIColor::colorWithWhite(0.9, 1));
  thumb_->setBackgroundColor(thumbTint_);
  setNeedsLayout();
}

void UISwitch::layoutSubviews() {
  if (track_->superview().get() != this) {
    addSubview(track_);
    addSubview(thumb_);
  }
  CGFloat side = kHeight - 4;
  // Off puts the thumb at x = 2; on puts it at 51 - 27 - 2 = 22, leaving the same margin on the
  // right.
  thumb_->setFrame(CGRectMake(on_ ? kWidth - side - 2 : 2, 2, side, side));
}

void UISwitch::setOn(bool on, bool animated) {
  if (on == on_) return;
  on_ = on;
  if (animated && !weak_from_this().expired()) {
    UIView::animateWithDuration(kAnimationDuration, [this] {
      restyle();
      // Called directly so that the thumb's move happens inside the animation block, not in a
      // later layout pass.
      layoutSubviews();
    });
  } else {
    restyle();
  }
}

void UISwitch::endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent*) {
  // A lift farther out than the slop leaves the switch as it was and sends nothing.
  if (!CGRectContainsPoint(CGRectInset(bounds(), -kTouchSlop, -kTouchSlop), touch->locationInView(self()))) return;
  // The action handler may release the switch.
  auto keep = self();
  setOn(!on_, true);
  sendActionsForControlEvents(UIControlEventValueChanged);
}
