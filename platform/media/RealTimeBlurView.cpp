/*
 * Draws a blur of whatever the context's image already holds under the view, then a tint on top.
 * The view stores radius and tint as keyed values on its layer, and the layer reads them back each
 * time it renders. Whatever should appear blurred must therefore be drawn before this layer.
 */
#include "platform/media/RealTimeBlurView.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/quartz/CALayer.h"
#include "platform/quartz/detail/CGContextState.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIColor.h"

namespace {

// Blurs the pixels already drawn under its bounds, then lays its tint over them.
class BlurLayer : public CALayer {
 public:
  BlurLayer() = default;
  BlurLayer(const BlurLayer&) = default;
  std::shared_ptr<CALayer> presentationCopy() const override { return std::make_shared<BlurLayer>(*this); }

  double radius() const { return valueForKey("blurRadius").toDouble(); }
  // A change to either value asks for a redraw; other keys are left to the base class.
  bool needsDisplayForKey(const std::string& key) const override {
    return key == "blurRadius" || key == "blurTint" || CALayer::needsDisplayForKey(key);
  }

  void renderContent(CGContextRef ctx) override {
    auto& s = ctx->state();
    // Maps the bounds to whole device pixels and clips them to the image, as the blur works on
    // pixels directly.
    const QRect area = s.g.ctm.mapRect(QRectF(bounds().origin.x, bounds().origin.y, bounds().size.width,
                                              bounds().size.height))
                           .toAlignedRect()
                           .intersected(s.image.rect());
    // The root of the determinant is the mean scale: at 2 by 2 it is 2, so a radius of 40 covers
    // 80 pixels.
    const double scale = std::sqrt(std::fabs(s.g.ctm.m11() * s.g.ctm.m22() - s.g.ctm.m12() * s.g.ctm.m21()));
    const double r = radius() * scale;
    if (!area.isEmpty() && r >= 1) {
      // Down and up again, smoothly: a wide blur for little work.
      const double f = std::max(2.0, r);
      const QImage beneath = s.image.copy(area);
      // With a factor of 80, an area of 800 by 400 shrinks to 10 by 5. The minimum of 1 keeps thin
      // areas from becoming empty.
      const QSize small(std::max(1, static_cast<int>(area.width() / f)), std::max(1, static_cast<int>(area.height() / f)));
      const QImage blurred = beneath.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      s.painter.save();
      // The area is already in device pixels, so the current transform must not be applied again.
      s.painter.setTransform(QTransform());
      s.painter.setOpacity(std::clamp(s.g.alpha, 0.0, 1.0));
      s.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      s.painter.drawImage(area.topLeft(), blurred);
      s.painter.restore();
    }
    const CGColor tint = valueForKey("blurTint").toColor();
    if (tint.alpha > 0) {
      CGContextSetFillColorWithColor(ctx, tint);
      CGContextFillRect(ctx, bounds());
    }
  }
};

}  // namespace

RealTimeBlurView::RealTimeBlurView(CGRect frame) : UIView(frame, std::make_shared<BlurLayer>()) {
  layer()->setValueForKey("blurRadius", 40.0);
  layer()->setValueForKey("blurTint", CGColor{0, 0, 0, 0});
  setUserInteractionEnabled(false);
}

CGFloat RealTimeBlurView::blurRadius() const { return layer()->valueForKey("blurRadius").toDouble(); }

void RealTimeBlurView::setBlurRadius(CGFloat radius) { layer()->setValueForKey("blurRadius", std::max(0.0, radius)); }

void RealTimeBlurView::setTintColor(const std::shared_ptr<UIColor>& color) {
  UIView::setTintColor(color);
  // A null colour becomes fully clear, which makes the layer skip the tint.
  layer()->setValueForKey("blurTint", color ? color->CGColor() : CGColor{0, 0, 0, 0});
}
