/*
 * Strokes one thin, nearly transparent grey circle on a clear, non-opaque view, so what lies
 * behind it stays visible.
 */
#include "ui/ThreeView.h"

#include <numbers>

#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"

ThreeView::ThreeView(CGRect frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
  setOpaque(false);
}

void ThreeView::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  CGContextSetLineWidth(c, 0.4);
  CGContextSetGrayStrokeColor(c, 0.7, 0.06);
  CGContextSetShouldAntialias(c, true);
  const CGPoint at = center();
  // 0 to 2 pi is a whole turn, so the direction flag makes no difference.
  CGContextAddArc(c, at.x, at.y, kRadius, 0, 2 * std::numbers::pi, false);
  CGContextStrokePath(c);
}
