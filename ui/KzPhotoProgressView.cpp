/*
 * Draws a ring over a faint disc and fills a slice of it in proportion to the progress. Each
 * setter stores its value and asks for a redraw; drawRect does all the drawing from the stored
 * fields.
 */
#include "ui/KzPhotoProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"

KzPhotoProgressView::KzPhotoProgressView(CGRect frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
  setOpaque(false);
  setUserInteractionEnabled(false);
  trackTintColor_ = UIColor::colorWithWhite(1, 0.3);
  progressTintColor_ = UIColor::whiteColor();
}

void KzPhotoProgressView::setProgress(float progress) {
  progress_ = progress;
  setNeedsDisplay();
}

void KzPhotoProgressView::setTrackTintColor(const std::shared_ptr<UIColor>& color) {
  trackTintColor_ = color;
  setNeedsDisplay();
}

void KzPhotoProgressView::setProgressTintColor(const std::shared_ptr<UIColor>& color) {
  progressTintColor_ = color;
  setNeedsDisplay();
}

void KzPhotoProgressView::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  const CGSize size = bounds().size;
  const CGPoint centre{size.width / 2, size.height / 2};
  // Half the shorter side less 2, so the 2 point ring line is not cut at the edge: 18 in a view of
  // 40 by 40.
  const CGFloat radius = std::max<CGFloat>(0, std::min(size.width, size.height) / 2 - 2);
  const float p = std::isfinite(progress_) ? std::clamp(progress_, 0.0f, 1.0f) : 0.0f;
  // The track: a ring and a faint disc.
  CGContextSetFillColorWithColor(c, trackTintColor_ ? trackTintColor_->CGColor() : kCGColorClear);
  CGContextFillEllipseInRect(c, CGRectMake(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius));
  CGContextSetStrokeColorWithColor(c, progressTintColor_ ? progressTintColor_->CGColor() : kCGColorClear);
  CGContextSetLineWidth(c, 2);
  CGContextStrokeEllipseInRect(c, CGRectMake(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius));
  if (p <= 0) return;
  // The slice, clockwise from twelve o'clock.
  const CGFloat start = -M_PI_2;
  CGContextSetFillColorWithColor(c, progressTintColor_ ? progressTintColor_->CGColor() : kCGColorClear);
  // Starting at the centre makes the arc a wedge; without it the fill would be cut off by a
  // straight chord.
  CGContextMoveToPoint(c, centre.x, centre.y);
  // At 0.25 the arc runs from -pi/2 to 0, a quarter turn.
  CGContextAddArc(c, centre.x, centre.y, radius - 3, start, start + 2 * M_PI * p, 0);
  CGContextClosePath(c);
  CGContextFillPath(c);
}
