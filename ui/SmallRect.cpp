/*
 * Strokes one faint circle, set off from the view's centre, on a clear background.
 */
#include "ui/SmallRect.h"

#include <numbers>

#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"

SmallRect::SmallRect(CGRect frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
  setOpaque(false);
}

void SmallRect::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  // Without a current graphics context there is nothing to draw into.
  if (!c) return;
  CGContextSetLineWidth(c, 0.8);
  CGContextSetGrayStrokeColor(c, 0.8, 0.12);
  CGContextSetShouldAntialias(c, true);
  const CGPoint at = center();
  CGContextAddArc(c, at.x + kOffset, at.y + kOffset, kRadius, 0, 2 * std::numbers::pi, false);
  CGContextStrokePath(c);
}
