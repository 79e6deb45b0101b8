/*
 * Keeps a stack of drawing contexts for each thread and draws rectangles, images and text into the
 * one on top. A context gets there either borrowed, by a push, or owned, as a new bitmap; each
 * kind has its own call to remove it, which leaves the other kind in place. For a bitmap the order
 * is begin, draw, take the image, end, because ending drops the stack's hold on it.
 */
#include "platform/uikit/UIGraphics.h"

#include <QPainter>

#include <cmath>
#include <vector>

#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/detail/TextLayout.h"
#include "platform/uikit/detail/UIKitQt.h"

namespace {

// A null `owned` marks a borrowed context, which must outlive its time on the stack. The pop
// functions tell the two kinds apart by this field.
struct Entry {
  CGContextRef context;
  std::shared_ptr<CGContext> owned;  // image contexts
};

// Thread-local, so a context pushed on one thread is not current on another.
std::vector<Entry>& stack() {
  static thread_local std::vector<Entry> s;
  return s;
}

}  // namespace

CGContextRef UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back().context; }

void UIGraphicsPushContext(CGContextRef context) { stack().push_back({context, nullptr}); }

void UIGraphicsPopContext() {
  // Does nothing when the top is an image context, so an unmatched pop cannot discard a bitmap in
  // use.
  if (!stack().empty() && !stack().back().owned) stack().pop_back();
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale) {
  // Written as a negation so that NaN, which fails every comparison, also falls back to the
  // screen's scale, as do 0 and negative values.
  if (!(scale > 0) || !std::isfinite(scale)) scale = UIScreen::mainScreen()->scale();
  // Sizes from outside (a view's bounds) may be nonsense; keep the bitmap sane.
  CGSize safe{std::isfinite(size.width) ? std::clamp<CGFloat>(size.width, 0, 8192) : 0,
              std::isfinite(size.height) ? std::clamp<CGFloat>(size.height, 0, 8192) : 0};
  // Each side now lies between 0 and 8192: -5 becomes 0, 10000 becomes 8192, and NaN or infinity
  // becomes 0.
  auto context = CGContext::createBitmap(safe, scale);
  if (opaque) {
    CGContextSetFillColorWithColor(context.get(), kCGColorWhite);
    CGContextFillRect(context.get(), CGRectMake(0, 0, safe.width, safe.height));
  }
  // The shared pointer in the entry keeps the raw one beside it valid until the entry is popped.
  stack().push_back({context.get(), context});
}

// Scale 1 is fixed here, whereas passing 0 to the longer form picks the screen's scale.
void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
  // Only the top entry counts: a borrowed context pushed over a bitmap gives null. The entry stays
  // on the stack, so more can be drawn afterwards.
  if (stack().empty() || !stack().back().owned) return nullptr;
  auto image = stack().back().owned->makeImage();
  return image ? std::make_shared<UIImage>(image) : nullptr;
}

void UIGraphicsEndImageContext() {
  if (!stack().empty() && stack().back().owned) stack().pop_back();
}

void UIRectFill(CGRect rect) { CGContextFillRect(UIGraphicsGetCurrentContext(), rect); }
void UIRectFrame(CGRect rect) { CGContextStrokeRect(UIGraphicsGetCurrentContext(), rect); }

// Image drawing.

void UIImage::drawInRect(CGRect rect) const { drawInRect(rect, static_cast<int>(CGBlendMode::normal), 1); }

void UIImage::drawInRect(CGRect rect, int blendMode, CGFloat alpha) const {
  CGContextRef c = UIGraphicsGetCurrentContext();
  // Returns before the state is saved, so saves and restores stay balanced.
  if (!c || !image_) return;
  CGContextSaveGState(c);
  CGContextSetBlendMode(c, static_cast<CGBlendMode>(blendMode));
  CGContextSetAlpha(c, alpha);
  const UIEdgeInsets caps = capInsets_;
  const CGSize s = size();
  // Needs at least one cap, and caps that fit the image: 10 + 10 on a width of 15 fails, and the
  // image is then drawn whole.
  const bool nine = (caps.left > 0 || caps.right > 0 || caps.top > 0 || caps.bottom > 0) &&
                    caps.left + caps.right <= s.width && caps.top + caps.bottom <= s.height;
  if (!nine && orientation_ != UIImageOrientation::Up) {
    // Map the stored bitmap onto the shown rectangle: scale to the rect, then
    // turn and flip within the shown size (W x H).
    const CGFloat W = s.width, H = s.height;
    if (W > 0 && H > 0) {
      // Later transforms act on the image first: it is turned by t, then scaled, then moved to the
      // rect.
      CGContextTranslateCTM(c, rect.origin.x, rect.origin.y);
      CGContextScaleCTM(c, rect.size.width / W, rect.size.height / H);
      CGAffineTransform t = CGAffineTransformIdentity;
      // For Right, a 40 x 30 bitmap shown as 30 x 40 has W = 30: a point (x, y) goes to (30 - y,
      // x), so (0, 0) lands on (30, 0) and (40, 30) on (0, 40).
      switch (orientation_) {
        case UIImageOrientation::Down: t = {-1, 0, 0, -1, W, H}; break;
        case UIImageOrientation::Left: t = {0, -1, 1, 0, 0, H}; break;
        case UIImageOrientation::Right: t = {0, 1, -1, 0, W, 0}; break;
        case UIImageOrientation::UpMirrored: t = {-1, 0, 0, 1, W, 0}; break;
        case UIImageOrientation::DownMirrored: t = {1, 0, 0, -1, 0, H}; break;
        case UIImageOrientation::LeftMirrored: t = {0, 1, 1, 0, 0, 0}; break;
        case UIImageOrientation::RightMirrored: t = {0, -1, -1, 0, W, H}; break;
        default: break;
      }
      CGContextConcatCTM(c, t);
      const CGSize raw = image_->pointSize();
      CGContextDrawImageUpright(c, CGRectMake(0, 0, raw.width, raw.height), image_);
    }
  } else if (!nine) {
    CGContextDrawImageUpright(c, rect, image_);
  } else {
    // Nine parts: corners keep their size, edges and middle stretch.
    zv::detail::NativePainter painter(c);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QImage& img = zv::detail::qimage(*image_);
    // Caps are in points but the source is cut in bitmap pixels, so only source rectangles are
    // multiplied by this.
    const CGFloat k = scale();
    // Cut lines: width 30 with side caps of 10 gives 0, 10, 20, 30. In a rect 100 wide at x = 0
    // they map to 0, 10, 90, 100, so the middle 10 stretches to 80.
    const CGFloat sx[4] = {0, caps.left, s.width - caps.right, s.width};
    const CGFloat sy[4] = {0, caps.top, s.height - caps.bottom, s.height};
    const CGFloat dx[4] = {rect.origin.x, rect.origin.x + caps.left, rect.origin.x + rect.size.width - caps.right,
                           rect.origin.x + rect.size.width};
    const CGFloat dy[4] = {rect.origin.y, rect.origin.y + caps.top, rect.origin.y + rect.size.height - caps.bottom,
                           rect.origin.y + rect.size.height};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const QRectF src(sx[i] * k, sy[j] * k, (sx[i + 1] - sx[i]) * k, (sy[j + 1] - sy[j]) * k);
        const QRectF dst(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]);
        // A zero cap leaves an empty strip, and a rect narrower than its caps a negative middle:
        // width 15 with caps of 10 gives 5 - 10 = -5.
        if (src.isEmpty() || dst.width() <= 0 || dst.height() <= 0) continue;
        painter->drawImage(dst, img, src);
      }
    }
  }
  CGContextRestoreGState(c);
}

void UIImage::drawAtPoint(CGPoint point) const {
  const CGSize s = size();
  drawInRect(CGRectMake(point.x, point.y, s.width, s.height));
}

// Text drawing.

namespace {

// Without wrap, both layout limits are passed as 0, since drawAtPoint supplies only an origin.
void drawText(const NSAttributedString& text, CGRect rect, bool wrap) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (!c) return;
  zv::detail::TextLayout::Defaults defaults;
  zv::detail::TextLayout layout(text, defaults, wrap ? rect.size.width : 0, 0, wrap ? rect.size.height : 0, false);
  zv::detail::NativePainter painter(c);
  layout.draw(*painter, rect);
}

}  // namespace

void NSAttributedString::drawInRect(CGRect rect) const { drawText(*this, rect, true); }
void NSAttributedString::drawAtPoint(CGPoint point) const { drawText(*this, CGRectMake(point.x, point.y, 0, 0), false); }

void drawInRect(const std::string& text, CGRect rect, const NSAttributes& attributes) {
  NSAttributedString(text, attributes).drawInRect(rect);
}

void drawAtPoint(const std::string& text, CGPoint point, const NSAttributes& attributes) {
  NSAttributedString(text, attributes).drawAtPoint(point);
}
