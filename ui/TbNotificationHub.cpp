/*
 * Puts a count badge, a red circle with a label over it, on a view's top right corner. build
 * creates both parts and places them, and setCircleAtFrame records each placement in
 * initialFrame_, from which expandToFitLargerDigits derives the widened frame for the current
 * count. Changes of the count go through setCount, which refreshes the text, the visibility and
 * the width. blink, bump and pop are chains of short animations that start from the recorded
 * placement or end at it.
 */
#include "ui/TbNotificationHub.h"

#include <algorithm>
#include <string>

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIView.h"
#include "ui/TbView.h"

namespace {

constexpr const char* kLabelFontName = "HelveticaNeue";

CGPoint middle(CGRect r) { return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)); }

// Decimal digits of the count; 0 has one.
int digits(uint64_t n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// Counts below zero are taken as zero.
uint64_t clamped(int64_t n) { return n < 0 ? 0 : static_cast<uint64_t>(n); }

}  // namespace

std::shared_ptr<TbNotificationHub> TbNotificationHub::initWithView(const std::shared_ptr<UIView>& view) {
  auto hub = std::make_shared<TbNotificationHub>();
  hub->build(view);
  return hub;
}

std::shared_ptr<TbNotificationHub> TbNotificationHub::initWithBarButtonItem(
    const std::shared_ptr<UIBarButtonItem>& item) {
  // Without an item or a bar view the hub is still built, but its badge is on no view.
  auto hub = initWithView(item ? item->viewForBar() : nullptr);
  // Scaling keeps the badge's centre, so after the move it lies 5 points left of the view's top
  // right corner.
  hub->scaleCircleSizeBy(0.7);
  hub->moveCircleByX(-5, 0);
  return hub;
}

TbNotificationHub::~TbNotificationHub() = default;

void TbNotificationHub::build(const std::shared_ptr<UIView>& view) {
  hubView_ = view;
  redCircle_ = std::make_shared<TbView>(CGRectZero);
  redCircle_->setIsUserChangingBackgroundColor(true);
  redCircle_->setBackgroundColor(UIColor::redColor());
  // Touches on the badge go through to what lies beneath it.
  redCircle_->setUserInteractionEnabled(false);
  countLabel_ = std::make_shared<UILabel>(CGRectZero);
  countLabel_->setTextAlignment(NSTextAlignmentCenter);
  countLabel_->setTextColor(UIColor::whiteColor());
  countLabel_->setBackgroundColor(UIColor::clearColor());
  countLabel_->setUserInteractionEnabled(false);
  if (view) {
    // The label is added second so that it lies above the circle.
    view->addSubview(redCircle_);
    view->addSubview(countLabel_);
  }
  const CGFloat width = view ? view->bounds().size.width : kDefaultDiameter;
  // Half a diameter beyond the right edge and above the top, which puts the circle's centre right
  // on the corner.
  setCircleAtFrame(CGRectMake(width - kDefaultDiameter / 2, -kDefaultDiameter / 2, kDefaultDiameter,
                              kDefaultDiameter));
  setCount(0);
}

void TbNotificationHub::setView(const std::shared_ptr<UIView>& view, int64_t andCount) {
  // Both parts are null on a hub that has not been built yet.
  if (redCircle_) redCircle_->removeFromSuperview();
  if (countLabel_) countLabel_->removeFromSuperview();
  isIndeterminate_ = false;
  // Makes a new circle and label, so colours, font, moves and scaling applied earlier have to be
  // applied again.
  build(view);
  setCount(andCount);
}

// ---- placement ---------------------------------------------------------------

void TbNotificationHub::setCircleAtFrame(CGRect frame) {
  redCircle_->setFrame(frame);
  initialCenter_ = middle(frame);
  // initialFrame_ stays as placed, while expandToFitLargerDigits at the end replaces baseFrame_
  // and initialCenter_ with those of the widened badge.
  baseFrame_ = initialFrame_ = frame;
  countLabel_->setFrame(frame);
  redCircle_->layer()->setCornerRadius(frame.size.height / 2);
  // The font is set anew on each placement, so moving or scaling the badge replaces one chosen
  // with setCountLabelFont.
  countLabel_->setFont(UIFont::fontWithName(kLabelFontName, frame.size.width / 2));
  expandToFitLargerDigits();
}

void TbNotificationHub::moveCircleByX(double x, double Y) {
  // From the frame as placed, not as widened for the digits: a move must not
  // widen a wide badge once more.
  CGRect frame = initialFrame_;
  frame.origin.x += x;
  frame.origin.y += Y;
  setCircleAtFrame(frame);
}

void TbNotificationHub::scaleCircleSizeBy(double scale) {
  const CGRect f = initialFrame_;
  const CGFloat w = f.size.width * scale, h = f.size.height * scale;
  // Half of the lost size is added to the origin: a 20 x 20 circle at 10, 10 scaled by 0.5 becomes
  // 10 x 10 at 15, 15.
  setCircleAtFrame(CGRectMake(f.origin.x + (f.size.width - w) / 2, f.origin.y + (f.size.height - h) / 2, w, h));
}

// ---- colours and font --------------------------------------------------------

void TbNotificationHub::setCircleColor(const std::shared_ptr<UIColor>& circleColor,
                                       const std::shared_ptr<UIColor>& labelColor) {
  redCircle_->setIsUserChangingBackgroundColor(true);
  redCircle_->setBackgroundColor(circleColor);
  countLabel_->setTextColor(labelColor);
}

void TbNotificationHub::setCountLabelFont(const std::shared_ptr<UIFont>& font) {
  if (!font) return;
  // Takes the name of the given font but not its size, which follows the circle's current width.
  countLabel_->setFont(UIFont::fontWithName(font->fontName(), redCircle_->frame().size.width / 2));
}

std::shared_ptr<UIFont> TbNotificationHub::countLabelFont() const { return countLabel_->font(); }

// ---- count -------------------------------------------------------------------

void TbNotificationHub::setCount(int64_t count) {
  // Stored before the two calls below, as both read count_.
  count_ = clamped(count);
  countLabel_->setText(std::to_string(count_));
  checkZero();
  expandToFitLargerDigits();
}

void TbNotificationHub::setCountWithOutNum(int64_t count) {
  setCount(count);
  // Has to follow setCount, which shows the label for a count above zero. isIndeterminate_ stays
  // as it was, so unlike after hideCount the next setCount may show the number again.
  countLabel_->setHidden(true);
}

void TbNotificationHub::incrementBy(int64_t amount) {
  if (amount < 0) {
    decrementBy(-amount);
    return;
  }
  // count_ came through an int64_t, so the sum of two such values still fits in uint64_t and can
  // be cut to INT64_MAX before it is cast back.
  setCount(static_cast<int64_t>(std::min<uint64_t>(count_ + static_cast<uint64_t>(amount), INT64_MAX)));
}

void TbNotificationHub::decrementBy(int64_t amount) {
  if (amount < 0) {
    incrementBy(-amount);
    return;
  }
  const uint64_t by = static_cast<uint64_t>(amount);
  // Compared first because an unsigned 3 - 5 would wrap to a huge number; here it gives 0.
  setCount(by >= count_ ? 0 : static_cast<int64_t>(count_ - by));
}

void TbNotificationHub::hideCount() {
  countLabel_->setHidden(true);
  // The flag keeps the number hidden through later changes of the count, until showCount or
  // setView clears it.
  isIndeterminate_ = true;
}

void TbNotificationHub::showCount() {
  isIndeterminate_ = false;
  // Goes through checkZero, so a count of 0 stays hidden.
  checkZero();
}

void TbNotificationHub::checkZero() {
  if (count_ == 0) {
    redCircle_->setHidden(true);
    countLabel_->setHidden(true);
    return;
  }
  redCircle_->setHidden(false);
  // The circle shows for a count above zero even when its number is hidden.
  if (!isIndeterminate_) countLabel_->setHidden(false);
}

void TbNotificationHub::expandToFitLargerDigits() {
  // The order of magnitude of the count: 0 for one digit, 1 for two, ...
  const int m = digits(count_) - 1;
  // One and two digits share the plain circle: 7 and 42 both give 1, 123 gives 2 and 1234 gives 3.
  const int k = m > 1 ? m : 1;
  // Each digit after the second adds 0.3 of the placed width. A circle 30 wide becomes 39 for 123
  // and starts 4.5 further left, which keeps its centre. Working from initialFrame_ keeps repeated
  // calls from adding up.
  const CGFloat width = (1 + 0.3 * (k - 1)) * initialFrame_.size.width;
  const CGRect frame = CGRectMake(initialFrame_.origin.x - (width - initialFrame_.size.width) / 2,
                                  initialFrame_.origin.y, width, initialFrame_.size.height);
  redCircle_->setFrame(frame);
  initialCenter_ = middle(frame);
  baseFrame_ = frame;
  countLabel_->setFrame(frame);
  curOrderMagnitude_ = k;
}

// ---- attention ---------------------------------------------------------------

void TbNotificationHub::setAlpha(float alpha) {
  redCircle_->setAlpha(alpha);
  countLabel_->setAlpha(alpha);
}

void TbNotificationHub::blink() {
  // Dims at once, then fades to full, back to 0.1 and to full again in three steps of 0.1 seconds.
  setAlpha(0.1f);
  // The animation blocks hold the hub weakly, so a blink doesn't keep it alive, and the chain ends
  // once it is gone.
  std::weak_ptr<TbNotificationHub> weak = weak_from_this();
  auto to = [weak](float alpha) {
    return [weak, alpha] {
      if (auto me = weak.lock()) me->setAlpha(alpha);
    };
  };
  UIView::animateWithDuration(0.1, to(1), [weak, to](bool) {
    if (!weak.lock()) return;
    UIView::animateWithDuration(0.1, to(0.1f), [weak, to](bool) {
      if (weak.lock()) UIView::animateWithDuration(0.1, to(1));
    });
  });
}

void TbNotificationHub::bumpCenterY(float y) {
  // A positive y lifts the badge. It is measured from initialCenter_, not from the current
  // position, so bumps that overlap don't add up.
  const CGPoint c = CGPointMake(redCircle_->center().x, initialCenter_.y - y);
  redCircle_->setCenter(c);
  countLabel_->setCenter(c);
}

void TbNotificationHub::bump() {
  std::weak_ptr<TbNotificationHub> weak = weak_from_this();
  auto to = [weak](float y) {
    return [weak, y] {
      if (auto me = weak.lock()) me->bumpCenterY(y);
    };
  };
  // Up 8 points, back, up 4 and back; each step starts in the completion of the one before.
  UIView::animateWithDuration(kBumpFirstDuration, to(8), [weak, to](bool) {
    if (!weak.lock()) return;
    UIView::animateWithDuration(0.13, to(0), [weak, to](bool) {
      if (!weak.lock()) return;
      UIView::animateWithDuration(0.1, to(4), [weak, to](bool) {
        if (weak.lock()) UIView::animateWithDuration(0.1, to(0));
      });
    });
  });
}

void TbNotificationHub::setSizeKeepingCenter(CGFloat side) {
  const CGPoint c = middle(baseFrame_);
  // side is the height, and the width keeps its ratio: a badge of 39 x 30 at side 33 becomes 42.9
  // wide.
  const CGFloat w = baseFrame_.size.width * side / baseFrame_.size.height;
  const CGRect frame = CGRectMake(c.x - w / 2, c.y - side / 2, w, side);
  redCircle_->setFrame(frame);
  countLabel_->setFrame(frame);
}

void TbNotificationHub::pop() {
  // Swells, shrinks below its size, swells a little, settles.
  const CGFloat h = baseFrame_.size.height;
  std::weak_ptr<TbNotificationHub> weak = weak_from_this();
  auto to = [weak](CGFloat side) {
    return [weak, side] {
      if (auto me = weak.lock()) me->setSizeKeepingCenter(side);
    };
  };
  // A badge 30 high goes to 39, 25.5, 33 and back to 30. The heights are fixed at the start, but
  // each step reads baseFrame_ again, so a count that widens the badge meanwhile is taken up.
  UIView::animateWithDuration(kPopFirstDuration, to(h * 1.3), [weak, to, h](bool) {
    if (!weak.lock()) return;
    UIView::animateWithDuration(0.2, to(h * 0.85), [weak, to, h](bool) {
      if (!weak.lock()) return;
      UIView::animateWithDuration(0.05, to(h * 1.1), [weak, to, h](bool) {
        if (weak.lock()) UIView::animateWithDuration(0.05, to(h));
      });
    });
  });
}
