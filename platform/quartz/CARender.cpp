// Drawing the layer tree into a context.
#include <QConicalGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/quartz/CAGradientLayer.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/quartz/detail/CGContextState.h"
#include "platform/quartz/detail/QtBridge.h"

namespace zv::detail {
QTransform layerToSuperlayer(const CALayer& v, const CALayer* parent);
}

namespace {

CGPathRef roundedBounds(const CALayer& v) {
  const CGRect b = v.bounds();
  const double r = std::max(0.0, std::min(v.cornerRadius(), std::min(b.size.width, b.size.height) / 2));
  if (r > 0) return CGPathCreateWithRoundedRect(b, r, r, nullptr);
  return CGPathCreateWithRect(b, nullptr);
}

void clipToBounds(CGContextRef ctx, const CALayer& v) {
  if (v.cornerRadius() > 0) {
    CGContextAddPath(ctx, roundedBounds(v));
    CGContextClip(ctx);
  } else {
    CGContextClipToRect(ctx, v.bounds());
  }
}

CGRect gravityRect(CGRect b, CGSize img, const std::string& g) {
  if (g == kCAGravityResize || img.width <= 0 || img.height <= 0) return b;
  if (g == kCAGravityResizeAspect || g == kCAGravityResizeAspectFill) {
    const double sx = b.size.width / img.width, sy = b.size.height / img.height;
    const double s = g == kCAGravityResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    const CGSize sz{img.width * s, img.height * s};
    return CGRectMake(CGRectGetMidX(b) - sz.width / 2, CGRectGetMidY(b) - sz.height / 2, sz.width, sz.height);
  }
  double x = CGRectGetMidX(b) - img.width / 2, y = CGRectGetMidY(b) - img.height / 2;
  if (g.find("eft") != std::string::npos) x = CGRectGetMinX(b);
  if (g.find("ight") != std::string::npos) x = CGRectGetMaxX(b) - img.width;
  if (g == kCAGravityTop || g == kCAGravityTopLeft || g == kCAGravityTopRight) y = CGRectGetMinY(b);
  if (g == kCAGravityBottom || g == kCAGravityBottomLeft || g == kCAGravityBottomRight) y = CGRectGetMaxY(b) - img.height;
  return CGRectMake(x, y, img.width, img.height);
}

// Box blur of an 8-bit alpha image, three passes each way (close to a Gaussian of sigma).
void blurAlpha(QImage& img, double sigma) {
  if (sigma < 0.5) return;
  const int r = std::max(1, static_cast<int>(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2)));
  const int w = img.width(), h = img.height();
  uchar* bits = img.bits();
  const qsizetype stride = img.bytesPerLine();
  const int window = 2 * r + 1;
  std::vector<int> line(w);
  std::vector<uchar> copy(static_cast<size_t>(stride) * h);
  std::vector<int> sums(w);
  auto horizontal = [&] {
    for (int y = 0; y < h; ++y) {
      uchar* p = bits + y * stride;
      for (int i = 0; i < w; ++i) line[i] = p[i];
      int sum = 0;
      for (int i = 0; i <= r && i < w; ++i) sum += line[i];
      for (int i = 0; i < w; ++i) {
        p[i] = static_cast<uchar>(sum / window);
        if (i - r >= 0) sum -= line[i - r];
        if (i + r + 1 < w) sum += line[i + r + 1];
      }
    }
  };
  // Row by row with running column sums: walks memory in order.
  auto vertical = [&] {
    std::copy(bits, bits + copy.size(), copy.begin());
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = 0; y <= r && y < h; ++y) {
      const uchar* row = copy.data() + y * stride;
      for (int x = 0; x < w; ++x) sums[x] += row[x];
    }
    for (int y = 0; y < h; ++y) {
      uchar* out = bits + y * stride;
      for (int x = 0; x < w; ++x) out[x] = static_cast<uchar>(sums[x] / window);
      if (y - r >= 0) {
        const uchar* row = copy.data() + (y - r) * stride;
        for (int x = 0; x < w; ++x) sums[x] -= row[x];
      }
      if (y + r + 1 < h) {
        const uchar* row = copy.data() + (y + r + 1) * stride;
        for (int x = 0; x < w; ++x) sums[x] += row[x];
      }
    }
  };
  for (int k = 0; k < 3; ++k) {
    horizontal();
    vertical();
  }
}

// Blurred shadow images by shape, colour and blur: a static screen reuses them every frame.
struct ShadowKey {
  std::vector<double> geometry;
  bool operator==(const ShadowKey&) const = default;
};
struct ShadowKeyHash {
  size_t operator()(const ShadowKey& k) const {
    size_t h = k.geometry.size();
    for (double v : k.geometry) h = h * 1000003u ^ std::hash<double>()(v);
    return h;
  }
};
std::unordered_map<ShadowKey, QImage, ShadowKeyHash>& shadowCache() {
  static std::unordered_map<ShadowKey, QImage, ShadowKeyHash> cache;
  return cache;
}

void paintShadow(zv::detail::CGContextState& s, const QRect& area, const QImage& color, double opacity) {
  s.painter.save();
  s.painter.setTransform(QTransform());
  s.painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
  s.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  s.painter.drawImage(area.topLeft(), color);
  s.painter.restore();
}

void drawShadow(CGContextRef ctx, const CALayer& v, double alpha) {
  if (v.shadowOpacity() <= 0 || CGColorIsClear(v.shadowColor())) return;
  CGPathRef shape = v.shadowPath();
  if (!shape) {
    if (auto* s = dynamic_cast<const CAShapeLayer*>(&v); s && s->path()) shape = s->path();
    else if (!CGColorIsClear(v.backgroundColor()) || v.contents()) shape = roundedBounds(v);
  }
  if (!shape || shape->isEmpty()) return;
  auto& s = ctx->state();
  const QTransform ctm = s.g.ctm;
  const QPainterPath dev =
      ctm.map(zv::detail::toQPainterPath(*shape).translated(v.shadowOffset().width, v.shadowOffset().height));
  const double scale = std::sqrt(std::fabs(ctm.m11() * ctm.m22() - ctm.m12() * ctm.m21()));
  const double sigma = v.shadowRadius() * scale / 2;
  const double pad = 3 * sigma + 2;
  const QRect area = dev.boundingRect().adjusted(-pad, -pad, pad, pad).toAlignedRect().intersected(s.image.rect());
  if (area.isEmpty()) return;
  ShadowKey key;
  key.geometry = {sigma, static_cast<double>(area.width()), static_cast<double>(area.height()), v.shadowColor().red,
                  v.shadowColor().green, v.shadowColor().blue, v.shadowColor().alpha};
  for (int i = 0; i < dev.elementCount(); ++i) {
    const auto e = dev.elementAt(i);
    key.geometry.push_back(e.type);
    key.geometry.push_back(e.x - area.x());
    key.geometry.push_back(e.y - area.y());
  }
  auto& cache = shadowCache();
  if (auto it = cache.find(key); it != cache.end()) {
    paintShadow(s, area, it->second, alpha * v.shadowOpacity());
    return;
  }
  QImage mask(area.size(), QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-area.topLeft());
    p.fillPath(dev, Qt::black);
  }
  blurAlpha(mask, sigma);
  QImage color(area.size(), QImage::Format_ARGB32_Premultiplied);
  color.fill(zv::detail::toQColor(v.shadowColor()));
  {
    QPainter p(&color);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
  }
  static size_t cachedBytes = 0;
  if (cachedBytes > (64u << 20)) {
    cache.clear();
    cachedBytes = 0;
  }
  cachedBytes += static_cast<size_t>(color.sizeInBytes());
  cache.emplace(std::move(key), color);
  paintShadow(s, area, color, alpha * v.shadowOpacity());
}

void renderTree(CALayer& model, const CALayer* parentValues, CGContextRef ctx, const QTransform& parentToDevice,
                double alpha, bool presentation, bool root);

void drawBody(CALayer& model, CALayer& v, CGContextRef ctx, const QTransform& toDevice, double alpha, bool presentation) {
  auto& s = ctx->state();
  // Graphics state is kept by value here; only clips need the painter's save and restore.
  const zv::detail::CGGState saved = s.g;
  s.g.ctm = toDevice;
  s.g.alpha = alpha;
  s.g.blend = CGBlendMode::normal;
  s.g.antialias = true;
  drawShadow(ctx, v, alpha);
  v.renderContent(ctx);
  if (!model.sublayers().empty()) {
    const bool clip = v.masksToBounds();
    if (clip) {
      CGContextSaveGState(ctx);
      clipToBounds(ctx, v);
    }
    auto subs = model.sublayers();
    std::stable_sort(subs.begin(), subs.end(), [](const auto& a, const auto& b) { return a->zPosition() < b->zPosition(); });
    for (auto& sub : subs) renderTree(*sub, &v, ctx, toDevice, alpha, presentation, false);
    if (clip) CGContextRestoreGState(ctx);
  }
  if (v.borderWidth() > 0 && !CGColorIsClear(v.borderColor())) {
    // The band between the bounds and the bounds inset by the width, filled: cheaper than a stroke.
    s.g.ctm = toDevice;
    s.g.alpha = alpha;
    const CGRect b = v.bounds();
    const double w = std::min(v.borderWidth(), std::min(b.size.width, b.size.height) / 2);
    const CGRect inner = CGRectInset(b, w, w);
    const double r = std::max(0.0, std::min(v.cornerRadius(), std::min(b.size.width, b.size.height) / 2));
    auto band = CGPathCreateMutable();
    band->addPath(*roundedBounds(v));
    if (!CGRectIsEmpty(inner)) {
      const double ri = std::max(0.0, r - w);
      if (ri > 0)
        band->addRoundedRect(inner, ri, ri);
      else
        band->addRect(inner);
    }
    CGContextAddPath(ctx, band);
    CGContextSetFillColorWithColor(ctx, v.borderColor());
    CGContextEOFillPath(ctx);
  }
  s.g = saved;
}

void renderTree(CALayer& model, const CALayer* parentValues, CGContextRef ctx, const QTransform& parentToDevice,
                double alpha, bool presentation, bool root) {
  model.displayIfNeeded();
  std::shared_ptr<CALayer> keep;
  CALayer* vp = &model;
  if (presentation && model.hasAnimations()) {
    keep = model.presentationLayer();
    vp = keep.get();
  }
  CALayer& v = *vp;
  if (v.isHidden() || v.opacity() <= 0) return;
  const QTransform toDevice = root ? parentToDevice : zv::detail::layerToSuperlayer(v, parentValues) * parentToDevice;
  if (!toDevice.isInvertible()) return;
  const double layerAlpha = alpha * std::clamp(static_cast<double>(v.opacity()), 0.0, 1.0);
  const bool group = model.mask() || (v.opacity() < 1 && !model.sublayers().empty());
  if (!group) {
    drawBody(model, v, ctx, toDevice, layerAlpha, presentation);
    return;
  }
  auto& s = ctx->state();
  QRect area = s.image.rect();
  if (s.painter.hasClipping()) {
    s.painter.setTransform(QTransform());
    area = area.intersected(s.painter.clipBoundingRect().toAlignedRect());
  }
  if (v.masksToBounds() || model.mask()) {
    const CGRect b = v.bounds();
    area = area.intersected(toDevice.mapRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height)).toAlignedRect()
                                .adjusted(-1, -1, 1, 1));
  }
  if (area.isEmpty()) return;
  const QTransform shift = QTransform::fromTranslate(-area.x(), -area.y());
  auto tmp = CGContext::createBitmap({static_cast<double>(area.width()), static_cast<double>(area.height())}, 1);
  drawBody(model, v, tmp.get(), toDevice * shift, 1, presentation);
  if (auto mask = model.mask()) {
    auto mtmp = CGContext::createBitmap({static_cast<double>(area.width()), static_cast<double>(area.height())}, 1);
    renderTree(*mask, &v, mtmp.get(), toDevice * shift, 1, presentation, false);
    QPainter& p = tmp->state().painter;
    p.save();
    p.setTransform(QTransform());
    p.setClipping(false);
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mtmp->state().image);
    p.restore();
  }
  tmp->state().painter.end();
  s.painter.save();
  s.painter.setTransform(QTransform());
  s.painter.setOpacity(layerAlpha);
  s.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  s.painter.drawImage(area.topLeft(), tmp->state().image);
  s.painter.restore();
}

void render(CALayer& layer, CGContextRef ctx, bool presentation) {
  if (!ctx || !ctx->state().painter.isActive()) return;
  layer.layoutIfNeeded();
  auto& s = ctx->state();
  renderTree(layer, nullptr, ctx, s.g.ctm, std::clamp(s.g.alpha, 0.0, 1.0), presentation, true);
}

}  // namespace

void CALayer::renderInContext(CGContextRef ctx) { render(*this, ctx, false); }
void CALayer::renderPresentationInContext(CGContextRef ctx) { render(*this, ctx, true); }

void CALayer::renderContent(CGContextRef ctx) {
  if (!CGColorIsClear(backgroundColor_)) {
    CGContextAddPath(ctx, roundedBounds(*this));
    CGContextSetFillColorWithColor(ctx, backgroundColor_);
    CGContextFillPath(ctx);
  }
  if (contents_) {
    CGContextSaveGState(ctx);
    if (masksToBounds_) clipToBounds(ctx, *this);
    const double s = contentsScale_ > 0 ? contentsScale_ : 1;
    const CGSize img{contents_->width() / s, contents_->height() / s};
    CGContextDrawImageUpright(ctx, gravityRect(bounds_, img, contentsGravity_), contents_);
    CGContextRestoreGState(ctx);
  }
}

void CAShapeLayer::renderContent(CGContextRef ctx) {
  CALayer::renderContent(ctx);
  if (!path_ || path_->isEmpty()) return;
  if (!CGColorIsClear(fillColor_)) {
    CGContextAddPath(ctx, path_);
    CGContextSetFillColorWithColor(ctx, fillColor_);
    if (fillRule_ == kCAFillRuleEvenOdd)
      CGContextEOFillPath(ctx);
    else
      CGContextFillPath(ctx);
  }
  const double a = std::clamp(strokeStart_, 0.0, 1.0), b = std::clamp(strokeEnd_, 0.0, 1.0);
  if (CGColorIsClear(strokeColor_) || lineWidth_ <= 0 || b <= a) return;
  CGPathRef stroke = (a <= 0 && b >= 1) ? path_ : std::make_shared<const CGPath>(path_->trimmed(a, b));
  if (stroke->isEmpty()) return;
  CGContextSaveGState(ctx);
  CGContextAddPath(ctx, stroke);
  CGContextSetStrokeColorWithColor(ctx, strokeColor_);
  CGContextSetLineWidth(ctx, lineWidth_);
  CGContextSetMiterLimit(ctx, miterLimit_);
  CGContextSetLineCap(ctx, lineCap_ == kCALineCapRound ? kCGLineCapRound : lineCap_ == kCALineCapSquare ? kCGLineCapSquare : kCGLineCapButt);
  CGContextSetLineJoin(ctx, lineJoin_ == kCALineJoinRound ? kCGLineJoinRound : lineJoin_ == kCALineJoinBevel ? kCGLineJoinBevel : kCGLineJoinMiter);
  std::vector<CGFloat> dash(lineDashPattern_.begin(), lineDashPattern_.end());
  CGContextSetLineDash(ctx, lineDashPhase_, dash.data(), dash.size());
  CGContextStrokePath(ctx);
  CGContextRestoreGState(ctx);
}

void CAGradientLayer::renderContent(CGContextRef ctx) {
  CALayer::renderContent(ctx);
  if (colors_.empty()) return;
  const CGRect b = bounds();
  if (CGRectIsEmpty(b)) return;
  std::vector<CGColor> colors = colors_;
  if (colors.size() == 1) colors.push_back(colors.front());
  std::vector<CGFloat> locs;
  if (locations_.size() == colors_.size()) locs.assign(locations_.begin(), locations_.end());
  if (colors_.size() == 1 && !locs.empty()) locs.push_back(locs.front());
  auto gradient = CGGradientCreateWithColors(nullptr, colors, locs);
  const CGPoint s{b.origin.x + startPoint_.x * b.size.width, b.origin.y + startPoint_.y * b.size.height};
  const CGPoint e{b.origin.x + endPoint_.x * b.size.width, b.origin.y + endPoint_.y * b.size.height};
  CGContextSaveGState(ctx);
  if (masksToBounds())
    clipToBounds(ctx, *this);
  else
    CGContextClipToRect(ctx, b);
  const auto both = kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation;
  if (type_ == kCAGradientLayerRadial) {
    const double rx = std::fabs(e.x - s.x), ry = std::fabs(e.y - s.y);
    if (rx > 0 || ry > 0) {
      CGContextTranslateCTM(ctx, s.x, s.y);
      CGContextScaleCTM(ctx, rx > 0 ? rx : ry, ry > 0 ? ry : rx);
      CGContextDrawRadialGradient(ctx, gradient, {0, 0}, 0, {0, 0}, 1, both);
    }
  } else if (type_ == kCAGradientLayerConic) {
    zv::detail::NativePainter p(ctx);
    const double angle = std::atan2(e.y - s.y, e.x - s.x);
    // Qt sweeps counter-clockwise on screen; mirror to sweep clockwise from the end point's direction.
    p->translate(s.x, s.y);
    p->rotate(angle * 180 / 3.14159265358979323846);
    p->scale(1, -1);
    QConicalGradient cg(QPointF(0, 0), 0);
    for (size_t i = 0; i < gradient->colors.size(); ++i)
      cg.setColorAt(gradient->locations[i], zv::detail::toQColor(gradient->colors[i]));
    const double big = std::hypot(b.size.width, b.size.height) * 2 + 1;
    p->fillRect(QRectF(-big, -big, 2 * big, 2 * big), QBrush(cg));
  } else {
    if (s == e) {
      CGContextSetFillColorWithColor(ctx, colors.back());
      CGContextFillRect(ctx, b);
    } else {
      CGContextDrawLinearGradient(ctx, gradient, s, e, both);
    }
  }
  CGContextRestoreGState(ctx);
}
