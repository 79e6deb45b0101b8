/*
 * Paints a round marker back to front: a translucent dark edge, a white disc over it, and the
 * chosen colour on top, inset by 4 points so that the white shows as a rim.
 */
#include "ui/ZVPickerIndicator.h"

#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"

ZVPickerIndicator::ZVPickerIndicator(CGRect frame) : UIView(frame), fillColor_(UIColor::colorWithHue(0, 1, 1, 1)) {
  setBackgroundColor(UIColor::clearColor());
  setOpaque(false);
  setUserInteractionEnabled(false);
}

void ZVPickerIndicator::drawRect(CGRect) {
  CGContextRef ctx = UIGraphicsGetCurrentContext();
  if (!ctx) return;
  const CGRect b = bounds();
  const CGFloat side = std::min(b.size.width, b.size.height);
  // With bounds of 30 by 30 the disc is 26 wide at (2, 2). The 2-point margin leaves room for the
  // dark edge, which reaches 1.5 points past the disc.
  const CGRect disc = CGRectMake(CGRectGetMidX(b) - side / 2 + 2, CGRectGetMidY(b) - side / 2 + 2, side - 4, side - 4);
  // A soft dark edge keeps the rim visible on pale hues.
  CGContextSetRGBFillColor(ctx, 0, 0, 0, 0.18);
  CGContextFillEllipseInRect(ctx, CGRectInset(disc, -1.5, -1.5));
  CGContextSetRGBFillColor(ctx, 1, 1, 1, 1);
  CGContextFillEllipseInRect(ctx, disc);
  CGContextSetFillColorWithColor(ctx, fillColor_ ? fillColor_->CGColor() : CGColor{1, 0, 0, 1});
  CGContextFillEllipseInRect(ctx, CGRectInset(disc, 4, 4));
}
