/*
 * Drives a spinner from a repeating timer: each tick advances step_ and asks for a redraw, and
 * drawRect paints that step in the current colour. startAnimating and stopAnimating own the timer
 * and the hidden state, and repeated calls to either do nothing.
 */
#include "platform/uikit/controls/UIActivityIndicatorView.h"

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/detail/Spinner.h"

namespace {
CGFloat sideFor(UIActivityIndicatorViewStyle style) { return style == UIActivityIndicatorViewStyle::WhiteLarge ? 37 : 20; }
}  // namespace

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIView(CGRectMake(0, 0, sideFor(style), sideFor(style))), style_(style) {
  setActivityIndicatorViewStyle(style);
  setHidden(true);
  setBackgroundColor(UIColor::clearColor());
}

// Takes the default style, then replaces the style's own size with the frame given.
UIActivityIndicatorView::UIActivityIndicatorView(CGRect frame) : UIActivityIndicatorView() { setFrame(frame); }

UIActivityIndicatorView::~UIActivityIndicatorView() {
  if (timer_) timer_->invalidate();
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
  style_ = style;
  color_ = style == UIActivityIndicatorViewStyle::Gray ? UIColor::grayColor() : UIColor::whiteColor();
  setNeedsDisplay();
}

void UIActivityIndicatorView::setColor(const std::shared_ptr<UIColor>& color) {
  // Null keeps the present colour.
  if (color) color_ = color;
  setNeedsDisplay();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool on) {
  hidesWhenStopped_ = on;
  // Applies at once to a stopped spinner; a running one is affected when it stops.
  if (!animating_) setHidden(on);
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) const { return {sideFor(style_), sideFor(style_)}; }

void UIActivityIndicatorView::startAnimating() {
  if (animating_) return;
  animating_ = true;
  setHidden(false);
  // Weak, so the timer doesn't keep the view alive; a tick that finds no view ends the timer.
  std::weak_ptr<UIView> weak = weak_from_this().expired() ? std::weak_ptr<UIView>() : self();
  timer_ = NSTimer::scheduledTimerWithTimeInterval(1.0 / 12, true, [weak](NSTimer* t) {
    auto me = std::static_pointer_cast<UIActivityIndicatorView>(weak.lock());
    if (!me) {
      t->invalidate();
      return;
    }
    // Wraps from 11 to 0, so at twelve ticks a second one turn takes one second.
    me->step_ = (me->step_ + 1) % 12;
    me->setNeedsDisplay();
  });
}

void UIActivityIndicatorView::stopAnimating() {
  if (!animating_) return;
  animating_ = false;
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (hidesWhenStopped_) setHidden(true);
}

void UIActivityIndicatorView::drawRect(CGRect) { zv::detail::drawSpinner(bounds(), color_, static_cast<int>(step_)); }
