// Drawing the layer tree into a context.
#include <QConicalGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/quartz/CAGradientLayer.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/quartz/detail/CGContextState.h"
#include "platform/quartz/detail/LayerRender.h"
#include "platform/quartz/detail/QtBridge.h"

using zv::detail::LayerRenderCache;
using zv::detail::RenderAccess;

namespace zv::detail {

LayerRenderCache& RenderAccess::cache(const CALayer& layer) {
  // A presentation copy (made anew each frame) draws with its model's memos,
  // which check what they were made from.
  if (layer.isPresentation_)
    if (auto model = layer.model_.lock()) return cache(*model);
  if (!layer.renderCache_) layer.renderCache_ = std::make_unique<LayerRenderCache>();
  return *layer.renderCache_;
}

}  // namespace zv::detail

namespace {

// The radius as drawn, between 0 and half the shorter side: for bounds of 100 by 40 a cornerRadius
// of 30 becomes 20. Fill, clip and border all go through this, so their corners agree.
double clampedRadius(const CALayer& v) {
  const CGRect b = v.bounds();
  return std::max(0.0, std::min(v.cornerRadius(), std::min(b.size.width, b.size.height) / 2));
}

QRectF qrect(CGRect r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

// The bounds, with the corners rounded, in layer coordinates: made again only
// when the bounds or the radius change.
const QPainterPath& roundedPath(const CALayer& v) {
  // The reference points into the layer's cache, which a presentation copy shares with its model.
  // A later call with other bounds or another radius rewrites the path in place, so use the result
  // before asking again.
  auto& c = RenderAccess::cache(v);
  const CGRect b = v.bounds();
  const double r = clampedRadius(v);
  if (!c.pathValid || c.pathBounds != b || c.pathRadius != r) {
    c.rounded = zv::detail::toQPainterPath(r > 0 ? *CGPathCreateWithRoundedRect(b, r, r, nullptr) : *CGPathCreateWithRect(b, nullptr));
    c.pathBounds = b;
    c.pathRadius = r;
    c.pathValid = true;
  }
  return c.rounded;
}

// The painter set for drawing in user space under ctm, at alpha.
QPainter& userPainter(zv::detail::CGContextState& s, const QTransform& ctm, double alpha) {
  // Nothing is saved here: transform, opacity, mode and hints stay set on the painter afterwards,
  // so each drawing step has to set what it depends on.
  QPainter& p = s.painter;
  p.setTransform(ctm);
  p.setOpacity(std::clamp(alpha, 0.0, 1.0));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  return p;
}

// Qt orders transform types by complexity, so this accepts identity, translation and scaling,
// flips included. A quarter turn counts as a rotation and gives false, though its edges would
// still be upright.
bool axisAligned(const QTransform& t) { return t.type() <= QTransform::TxScale; }

// Fills the layer's bounds (rounded when it has a corner radius) with color.
void fillBounds(CGContextRef ctx, const CALayer& v, CGColor color) {
  auto& s = ctx->state();
  const QTransform& ctm = s.g.ctm;
  QPainter& p = userPainter(s, ctm, s.g.alpha);
  if (clampedRadius(v) > 0) {
    // A large rounded fill (a round dial) costs as much to rasterise at any
    // clip: its pixels at this transform are kept while bounds, radius and
    // colour stay.
    const QRect area = ctm.mapRect(qrect(v.bounds())).toAlignedRect().adjusted(-1, -1, 1, 1);
    constexpr qint64 kSmallest = 64 * 64, kLargest = 2048 * 2048;
    const qint64 pixels = static_cast<qint64>(area.width()) * area.height();
    if (!axisAligned(ctm) || pixels < kSmallest || pixels > kLargest) {
      p.fillPath(roundedPath(v), zv::detail::toQColor(color));
      return;
    }
    auto& memo = RenderAccess::cache(v).roundedFill;
    // Everything the pixels depend on is compared. Alpha is left out because it is applied when
    // the image is copied to the target, so a fade reuses the same bitmap.
    if (memo.image.isNull() || memo.ctm != ctm || memo.area != area || memo.bounds != v.bounds() ||
        memo.radius != clampedRadius(v) || memo.color != color) {
      QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter q(&image);
      q.setRenderHint(QPainter::Antialiasing, true);
      // Qt applies the left factor first: a point goes to device pixels, then back by the corner
      // of area. With area at (10, 20), device point (12, 25) lands on (2, 5) of the image.
      q.setTransform(ctm * QTransform::fromTranslate(-area.x(), -area.y()));
      q.fillPath(roundedPath(v), zv::detail::toQColor(color));
      q.end();
      memo = {ctm, area, v.bounds(), clampedRadius(v), color, std::move(image)};
    }
    p.setTransform(QTransform());
    zv::detail::drawPixelsAligned(p, area.topLeft(), memo.image);
  } else if (axisAligned(ctm)) {
    p.setTransform(QTransform());
    const QRectF device = ctm.mapRect(qrect(v.bounds()));
    // Nonsense geometry (beyond int pixels) is filled as it comes.
    if (const auto whole = zv::detail::alignedPixels(device); whole && QRectF(*whole) == device) {
      // On whole pixels: no antialiased edges, which Qt fills far more slowly.
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(*whole, zv::detail::toQColor(color));
      p.setRenderHint(QPainter::Antialiasing, true);
    } else {
      p.fillRect(device, zv::detail::toQColor(color));
    }
  } else {
    p.fillRect(qrect(v.bounds()), zv::detail::toQColor(color));
  }
}

void clipToBounds(CGContextRef ctx, const CALayer& v) {
  auto& s = ctx->state();
  QPainter& p = s.painter;
  // The first clip has nothing to intersect with and replaces; later ones narrow it, so a nested
  // layer stays inside its ancestors' clips. Nothing here undoes the clip: the caller must save
  // the state first and restore it after.
  const Qt::ClipOperation op = p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip;
  if (clampedRadius(v) > 0) {
    p.setTransform(s.g.ctm);
    p.setClipPath(roundedPath(v), op);
  } else if (axisAligned(s.g.ctm)) {
    p.setTransform(QTransform());
    p.setClipRect(s.g.ctm.mapRect(qrect(v.bounds())), op);
  } else {
    p.setTransform(s.g.ctm);
    p.setClipRect(qrect(v.bounds()), op);
  }
}

CGRect gravityRect(CGRect b, CGSize img, const std::string& g) {
  if (g == kCAGravityResize || img.width <= 0 || img.height <= 0) return b;
  if (g == kCAGravityResizeAspect || g == kCAGravityResizeAspectFill) {
    // Bounds of 100 by 50 at the origin and an image of 40 by 40 give sx 2.5 and sy 1.25. Aspect
    // takes 1.25, a 50 by 50 rectangle at (25, 0); fill takes 2.5, a 100 by 100 one at (0, -25)
    // that sticks out of the bounds.
    const double sx = b.size.width / img.width, sy = b.size.height / img.height;
    const double s = g == kCAGravityResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    const CGSize sz{img.width * s, img.height * s};
    return CGRectMake(CGRectGetMidX(b) - sz.width / 2, CGRectGetMidY(b) - sz.height / 2, sz.width, sz.height);
  }
  double x = CGRectGetMidX(b) - img.width / 2, y = CGRectGetMidY(b) - img.height / 2;
  // The first letter is left off so that both "left" and "Left" inside a name match.
  if (g.find("eft") != std::string::npos) x = CGRectGetMinX(b);
  if (g.find("ight") != std::string::npos) x = CGRectGetMaxX(b) - img.width;
  if (g == kCAGravityTop || g == kCAGravityTopLeft || g == kCAGravityTopRight) y = CGRectGetMinY(b);
  if (g == kCAGravityBottom || g == kCAGravityBottomLeft || g == kCAGravityBottomRight) y = CGRectGetMaxY(b) - img.height;
  return CGRectMake(x, y, img.width, img.height);
}

// Where the whole contents bitmap is drawn, in layer coordinates.
CGRect contentsRect(const CALayer& v) {
  const CGImageRef& img = v.contents();
  const double s = v.contentsScale() > 0 ? v.contentsScale() : 1;
  const auto& part = RenderAccess::drawnPart(v);
  // The contents must be set unless a drawn part is recorded, as their size is read here. Pixels
  // become layer units through the scale: 200 by 100 pixels at scale 2 count as 100 by 50.
  const double w = part.width > 0 ? part.width : img->width(), h = part.width > 0 ? part.height : img->height();
  return gravityRect(v.bounds(), {w / s, h / s}, v.contentsGravity());
}

// Where the pixels the contents hold are drawn: all of contentsRect, or the
// part of a drawing that was kept.
CGRect contentsPartRect(const CALayer& v) {
  const CGRect whole = contentsRect(v);
  const auto& part = RenderAccess::drawnPart(v);
  if (part.width <= 0 || part.height <= 0) return whole;
  // Here part.width and part.height are the size of the whole drawing, and the image holds just
  // the kept piece at part.x, part.y. A 200 by 100 drawing shown at 100 by 50 has factors of 0.5,
  // so a 40 by 20 piece kept at (60, 30) is drawn at (30, 15), sized 20 by 10.
  const double sx = whole.size.width / part.width, sy = whole.size.height / part.height;
  const CGImageRef& img = v.contents();
  return CGRectMake(whole.origin.x + part.x * sx, whole.origin.y + part.y * sy, img->width() * sx, img->height() * sy);
}

// Box blur of an 8-bit alpha image, three passes each way (close to a Gaussian of sigma).
void blurAlpha(QImage& img, double sigma) {
  if (sigma < 0.5) return;
  // Three box passes of width W add up to a variance of (W * W - 1) / 4, so W is sqrt(4 * sigma *
  // sigma + 1), and half of it is taken as the reach to each side. Sigma 4 gives 8.06 / 2, so r is
  // 4 and the window is 9 pixels.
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
      // The sum starts with pixels 0 to r, and what lies outside the image counts as 0 while the
      // divisor stays the full window. Alpha therefore fades at the edges, and the margin that
      // callers add gives the blur room.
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
      // The window slides down by one row: row y - r leaves the sums and row y + r + 1 enters.
      // Both are read from the copy, as bits already holds blurred rows.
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

// Blurred shadow images by shape, colour and blur: layers with the same shadow share one.
struct ShadowKey {
  std::vector<double> geometry;
  bool operator==(const ShadowKey&) const = default;
};
struct ShadowKeyHash {
  size_t operator()(const ShadowKey& k) const {
    // The length and the order of the values both enter the hash. A collision costs only a
    // comparison, since equality looks at the whole list.
    size_t h = k.geometry.size();
    for (double v : k.geometry) h = h * 1000003u ^ std::hash<double>()(v);
    return h;
  }
};
std::unordered_map<ShadowKey, QImage, ShadowKeyHash>& shadowCache() {
  // Shared by the whole process and emptied only by drawShadow. QImage shares its pixels between
  // copies, so an entry and the layer memos made from it hold one bitmap.
  static std::unordered_map<ShadowKey, QImage, ShadowKeyHash> cache;
  return cache;
}

// The shape a layer's shadow follows (null for none) and its identity for the memo.
const QPainterPath* shadowShape(const CALayer& v, QPainterPath& scratch, const void*& identity) {
  // Tried in order: shadow path, shape path, bounds behind a background. An empty path ends the
  // search with no shadow. The result points into scratch or into the layer's cache, so scratch
  // must outlive it. For the bounds identity stays null, and the memo tells them apart by bounds
  // and corner radius.
  identity = nullptr;
  if (CGPathRef p = v.shadowPath()) {
    if (p->isEmpty()) return nullptr;
    identity = p.get();
    scratch = zv::detail::toQPainterPath(*p);
    return &scratch;
  }
  if (auto* shape = dynamic_cast<const CAShapeLayer*>(&v); shape && shape->path()) {
    if (shape->path()->isEmpty()) return nullptr;
    identity = shape->path().get();
    scratch = zv::detail::toQPainterPath(*shape->path());
    return &scratch;
  }
  if (!CGColorIsClear(v.backgroundColor())) return &roundedPath(v);
  return nullptr;
}

bool hasShadow(const CALayer& v) { return v.shadowOpacity() > 0 && !CGColorIsClear(v.shadowColor()); }

// Without a shadow path, shape or background, a shadow follows what the layer
// draws: the alpha of its contents and of its sublayers.
bool shadowFromAlpha(const CALayer& v, const CALayer& model) {
  if (!hasShadow(v) || v.shadowPath() || !CGColorIsClear(v.backgroundColor())) return false;
  if (auto* shape = dynamic_cast<const CAShapeLayer*>(&v); shape && shape->path()) return false;
  return v.contents() || !model.sublayers().empty();
}

void paintShadow(zv::detail::CGContextState& s, const QRect& area, const QImage& color, double opacity) {
  QPainter& p = s.painter;
  p.setTransform(QTransform());
  p.setOpacity(std::clamp(opacity, 0.0, 1.0));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  zv::detail::drawPixelsAligned(p, area.topLeft(), color);
}

// Works on two levels: the layer's memo answers when nothing changed, place included; the shared
// cache answers when the same shadow shape turns up at another place or on another layer. Opacity
// is in neither key, so a fade does not blur again.
void drawShadow(CGContextRef ctx, const CALayer& v, double alpha) {
  if (!hasShadow(v)) return;
  auto& s = ctx->state();
  const QTransform ctm = s.g.ctm;
  auto& memo = RenderAccess::cache(v).shadow;
  const double opacity = alpha * v.shadowOpacity();
  const void* identity = nullptr;
  {
    // The same shadow as last frame: no path, no key.
    CGPathRef sp = v.shadowPath();
    const auto* shape = dynamic_cast<const CAShapeLayer*>(&v);
    identity = sp ? static_cast<const void*>(sp.get()) : shape && shape->path() ? shape->path().get() : nullptr;
    const bool filled = !CGColorIsClear(v.backgroundColor()) || v.contents();
    if (memo.valid && memo.filled == filled && memo.ctm == ctm && memo.target == s.image.size() && memo.shape == identity &&
        memo.bounds == v.bounds() && memo.cornerRadius == v.cornerRadius() && memo.radius == v.shadowRadius() &&
        memo.offset == v.shadowOffset() && memo.color == v.shadowColor()) {
      // A valid memo without an image means that this shadow was found to draw nothing.
      if (!memo.image.isNull()) paintShadow(s, memo.area, memo.image, opacity);
      return;
    }
  }
  QPainterPath scratch;
  const QPainterPath* shape = shadowShape(v, scratch, identity);
  memo = {};
  // Set before the early returns below, so that an outcome of no shape or nothing on the target is
  // remembered too.
  memo.valid = true;
  memo.filled = !CGColorIsClear(v.backgroundColor()) || v.contents();
  memo.ctm = ctm;
  memo.target = s.image.size();
  memo.shape = identity;
  memo.bounds = v.bounds();
  memo.cornerRadius = v.cornerRadius();
  memo.radius = v.shadowRadius();
  memo.offset = v.shadowOffset();
  memo.color = v.shadowColor();
  if (!shape || shape->isEmpty()) return;
  const QPainterPath dev = ctm.map(shape->translated(v.shadowOffset().width, v.shadowOffset().height));
  // The square root of the determinant is one mean scale for both axes: factors 2 and 8 give 4. A
  // rotation leaves it unchanged.
  const double scale = std::sqrt(std::fabs(ctm.m11() * ctm.m22() - ctm.m12() * ctm.m21()));
  // Half the radius in device pixels: a shadowRadius of 10 at scale 2 gives a sigma of 10 and a
  // pad of 32.
  const double sigma = v.shadowRadius() * scale / 2;
  const double pad = 3 * sigma + 2;
  // Cut to the target so that no pixels are blurred that cannot show; this makes the result depend
  // on the target's size, hence memo.target.
  const QRect area = dev.boundingRect().adjusted(-pad, -pad, pad, pad).toAlignedRect().intersected(s.image.rect());
  if (area.isEmpty()) return;
  ShadowKey key;
  key.geometry = {sigma, static_cast<double>(area.width()), static_cast<double>(area.height()), v.shadowColor().red,
                  v.shadowColor().green, v.shadowColor().blue, v.shadowColor().alpha};
  for (int i = 0; i < dev.elementCount(); ++i) {
    const auto e = dev.elementAt(i);
    key.geometry.push_back(e.type);
    // Points are taken relative to area, so a shadow moved by whole pixels yields the same key: x
    // 112.5 in an area at 100 and x 142.5 in one at 130 both store 12.5.
    key.geometry.push_back(e.x - area.x());
    key.geometry.push_back(e.y - area.y());
  }
  auto& cache = shadowCache();
  QImage color;
  if (auto it = cache.find(key); it != cache.end()) {
    color = it->second;
  } else {
    QImage mask(area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
      QPainter p(&mask);
      p.setRenderHint(QPainter::Antialiasing);
      p.translate(-area.topLeft());
      p.fillPath(dev, Qt::black);
    }
    blurAlpha(mask, sigma);
    color = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    color.fill(zv::detail::toQColor(v.shadowColor()));
    {
      QPainter p(&color);
      p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      p.drawImage(0, 0, mask);
    }
    static size_t cachedBytes = 0;
    // The total is checked before the new image is added, so it can pass 64 MiB by one image
    // before the next miss empties the map. Bitmaps still held by layer memos stay alive through
    // QImage's sharing.
    if (cachedBytes > (64u << 20)) {
      cache.clear();
      cachedBytes = 0;
    }
    cachedBytes += static_cast<size_t>(color.sizeInBytes());
    cache.emplace(std::move(key), color);
  }
  memo.image = color;
  memo.area = area;
  paintShadow(s, area, color, opacity);
}

// Bitmaps for layers drawn as a group (opacity over sublayers, masks), kept
// for the next frame instead of allocated anew.
std::vector<QImage>& scratchPool() {
  static std::vector<QImage> pool;
  return pool;
}

std::shared_ptr<CGContext> scratchContext(QSize size, bool forScreen) {
  auto& pool = scratchPool();
  QImage image;
  for (auto it = pool.begin(); it != pool.end(); ++it) {
    if (it->size() == size) {
      image = std::move(*it);
      pool.erase(it);
      break;
    }
  }
  if (image.isNull()) image = QImage(size, QImage::Format_ARGB32_Premultiplied);
  // Needed for both sources: a reused bitmap holds the last drawing, and a new QImage is
  // uninitialised.
  image.fill(Qt::transparent);
  auto ctx = zv::detail::makeContext(std::move(image), 1);
  ctx->state().forScreen = forScreen;
  return ctx;
}

void returnScratch(CGContext& ctx) {
  QImage image = zv::detail::takePixels(ctx);
  auto& pool = scratchPool();
  // An image whose pixels something else still shares is dropped: clearing it later would force a
  // deep copy.
  if (image.isNull() || !image.isDetached()) return;
  pool.insert(pool.begin(), std::move(image));
  if (pool.size() > 6) pool.pop_back();
}

struct Walk {
  // Takes the values of animated layers from their presentationLayer; the sublayers and the mask
  // are still read from the model.
  bool presentation;
  const QRegion* cull;       // device pixels to draw; null for everything
  uint64_t extentFrame = 0;  // the frame whose subtree extents hold, or 0
  QPoint origin;             // where the drawing's pixels lie on the device the extents were measured on
};

void renderTree(const Walk& w, CALayer& model, const CALayer* parentValues, CGContextRef ctx,
                const QTransform& parentToDevice, double alpha, bool root);

// Calls f for each sublayer in drawing order (by zPosition, then as listed).
// No copy and no sort in the usual case of sublayers already in order.
template <class F>
void forEachSublayerInOrder(const CALayer& model, F f) {
  const auto& subs = model.sublayers();
  bool ordered = true;
  for (size_t i = 1; i < subs.size() && ordered; ++i) ordered = subs[i - 1]->zPosition() <= subs[i]->zPosition();
  if (ordered) {
    for (size_t i = 0; i < subs.size(); ++i) {
      // Holding a reference keeps the layer alive even if f changes the list; the size is read
      // again at each turn.
      const std::shared_ptr<CALayer> sub = subs[i];
      f(*sub);
    }
    return;
  }
  auto sorted = subs;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->zPosition() < b->zPosition(); });
  for (auto& sub : sorted) f(*sub);
}

void drawBorder(CGContextRef ctx, const CALayer& v) {
  auto& c = RenderAccess::cache(v);
  const CGRect b = v.bounds();
  // At most half the shorter side, where the two sides of the band meet: then inner is empty and
  // the whole shape is filled.
  const double w = std::min(v.borderWidth(), std::min(b.size.width, b.size.height) / 2);
  const double r = clampedRadius(v);
  if (!c.bandValid || c.bandBounds != b || c.bandRadius != r || c.bandWidth != w) {
    // The band between the bounds and the bounds inset by the width, filled: cheaper than a stroke.
    auto band = CGPathCreateMutable();
    band->addPath(r > 0 ? *CGPathCreateWithRoundedRect(b, r, r, nullptr) : *CGPathCreateWithRect(b, nullptr));
    const CGRect inner = CGRectInset(b, w, w);
    if (!CGRectIsEmpty(inner)) {
      // The inner corner stays concentric with the outer: radius 10 and width 4 leave 6, and a
      // width of 10 or more leaves square corners.
      const double ri = std::max(0.0, r - w);
      if (ri > 0)
        band->addRoundedRect(inner, ri, ri);
      else
        band->addRect(inner);
    }
    c.band = zv::detail::toQPainterPath(*band);
    // Both outlines may run the same way round; with the odd-even rule the inner area is crossed
    // twice and stays empty.
    c.band.setFillRule(Qt::OddEvenFill);
    c.bandBounds = b;
    c.bandRadius = r;
    c.bandWidth = w;
    c.bandValid = true;
  }
  auto& s = ctx->state();
  userPainter(s, s.g.ctm, s.g.alpha).fillPath(c.band, zv::detail::toQColor(v.borderColor()));
}

// Order decides what covers what: shadow, own content, sublayers, then the border above the
// sublayers. With drawOwn false only the sublayers are drawn. The graphics state found on entry is
// put back at the end.
void drawBody(const Walk& w, CALayer& model, CALayer& v, CGContextRef ctx, const QTransform& toDevice, double alpha,
              bool drawOwn) {
  auto& s = ctx->state();
  // Graphics state is kept by value here; only clips need the painter's save and restore.
  const zv::detail::CGGState saved = s.g;
  s.g.ctm = toDevice;
  s.g.alpha = alpha;
  s.g.blend = CGBlendMode::normal;
  s.g.antialias = true;
  if (drawOwn) {
    drawShadow(ctx, v, alpha);
    v.renderContent(ctx);
  }
  if (!model.sublayers().empty()) {
    const bool clip = v.masksToBounds();
    if (clip) {
      CGContextSaveGState(ctx);
      clipToBounds(ctx, v);
    }
    forEachSublayerInOrder(model, [&](CALayer& sub) { renderTree(w, sub, &v, ctx, toDevice, alpha, false); });
    if (clip) CGContextRestoreGState(ctx);
  }
  if (drawOwn && v.borderWidth() > 0 && !CGColorIsClear(v.borderColor())) {
    s.g.ctm = toDevice;
    s.g.alpha = alpha;
    drawBorder(ctx, v);
  }
  s.g = saved;
}

// What a layer and its sublayers draw, in device pixels.
QRect subtreeExtent(const Walk& w, CALayer& model, const CALayer& v, const QTransform& toDevice) {
  QRect r = zv::detail::drawnExtent(v, toDevice);
  if (v.masksToBounds()) r = r.united(zv::detail::deviceBounds(v, toDevice));
  for (const auto& sub : model.sublayers()) {
    std::shared_ptr<CALayer> keep;
    CALayer* sv = sub.get();
    if (w.presentation && sub->hasAnimations()) {
      keep = sub->presentationLayer();
      sv = keep.get();
    }
    if (sv->isHidden() || sv->opacity() <= 0) continue;
    const QTransform t = zv::detail::layerToSuperlayer(*sv, &v) * toDevice;
    if (!t.isInvertible()) continue;
    QRect sr = subtreeExtent(w, *sub, *sv, t);
    if (v.masksToBounds()) sr = sr.intersected(zv::detail::deviceBounds(v, toDevice));
    r = r.united(sr);
  }
  return r;
}

// What identifies a subtree's drawing: every layer's generation (a change,
// a redraw or an animation frame makes a new one) and where it is drawn.
uint64_t subtreeKey(const CALayer& model, uint64_t seed) {
  // Each result seeds the next layer's, so swapping two sublayers changes the key even though the
  // set of generations is the same.
  uint64_t h = seed ^ (RenderAccess::generation(model) + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
  for (const auto& sub : model.sublayers()) h = subtreeKey(*sub, h * 0x100000001B3ull);
  if (auto mask = model.mask()) h = subtreeKey(*mask, h ^ 0x5bd1e995u);
  return h;
}

// The subtree of a layer whose shadow follows what it draws, with that
// shadow under it: the drawing's alpha moved by the offset, blurred and
// tinted. Kept until something in the subtree changes.
void drawAlphaShadowGroup(const Walk& w, CALayer& model, CALayer& v, CGContextRef ctx, const QTransform& toDevice,
                          double layerAlpha) {
  auto& s = ctx->state();
  const int reach = zv::detail::alphaShadowReach(v, model, toDevice);
  // The drawing is grown by the shadow's reach, then cut to the target; a layer that clips also
  // loses what falls outside its bounds.
  QRect area = subtreeExtent(w, model, v, toDevice).adjusted(-reach, -reach, reach, reach).intersected(s.image.rect());
  if (v.masksToBounds()) area = area.intersected(zv::detail::deviceBounds(v, toDevice));
  if (area.isEmpty()) return;
  auto& memo = RenderAccess::cache(model).alphaGroup;
  uint64_t key = subtreeKey(model, s.forScreen ? 1 : 0);
  // The transform belongs to the key since the bitmap holds device pixels: a turn or a shift of
  // less than a pixel changes them even if area stays the same.
  for (double m : {toDevice.m11(), toDevice.m12(), toDevice.m21(), toDevice.m22(), toDevice.dx(), toDevice.dy()})
    key = key * 31 + std::hash<double>()(m);
  if (memo.key != key || memo.area != area || memo.image.isNull()) {
    const QTransform shift = QTransform::fromTranslate(-area.x(), -area.y());
    Walk all = w;
    all.cull = nullptr;  // the whole subtree: it is kept for later frames
    auto tmp = scratchContext(area.size(), s.forScreen);
    // Drawn at alpha 1 because layerAlpha is applied to the finished composite, which lets an
    // ancestor's fade reuse it. The drawShadow call inside paints nothing: in this case
    // shadowShape finds no shape.
    drawBody(all, model, v, tmp.get(), toDevice * shift, 1, true);
    tmp->state().painter.end();
    const QImage& drawn = tmp->state().image;
    const double scale = std::sqrt(std::fabs(toDevice.m11() * toDevice.m22() - toDevice.m12() * toDevice.m21()));
    QImage mask = drawn.convertToFormat(QImage::Format_Alpha8);
    blurAlpha(mask, v.shadowRadius() * scale / 2);
    QImage composite(area.size(), QImage::Format_ARGB32_Premultiplied);
    composite.fill(zv::detail::toQColor(v.shadowColor()));
    {
      QPainter p(&composite);
      p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      p.drawImage(QPointF(v.shadowOffset().width * scale, v.shadowOffset().height * scale), mask);
      // What lies outside the moved mask has no shadow.
      p.setCompositionMode(QPainter::CompositionMode_Source);
      const QRectF moved(QPointF(v.shadowOffset().width * scale, v.shadowOffset().height * scale), mask.size());
      const QRegion outside = QRegion(composite.rect()).subtracted(QRegion(moved.toAlignedRect()));
      for (const QRect& r : outside) p.fillRect(r, Qt::transparent);
      // The shadow at its opacity, the drawing over it.
      p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      // Multiplies the shadow by its opacity: 0.5 becomes alpha 128 of 255. It has to come before
      // the drawing is added, or that would fade as well.
      p.fillRect(composite.rect(), QColor(0, 0, 0, static_cast<int>(std::lround(std::clamp(v.shadowOpacity(), 0.0f, 1.0f) * 255))));
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      p.drawImage(0, 0, drawn);
    }
    // Only now, as drawn refers to the bitmap inside tmp.
    returnScratch(*tmp);
    memo.key = key;
    memo.area = area;
    memo.image = std::move(composite);
  }
  s.painter.save();
  s.painter.setTransform(QTransform());
  s.painter.setOpacity(layerAlpha);
  s.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  zv::detail::drawPixelsAligned(s.painter, area.topLeft(), memo.image);
  s.painter.restore();
}

void renderTree(const Walk& w, CALayer& model, const CALayer* parentValues, CGContextRef ctx,
                const QTransform& parentToDevice, double alpha, bool root) {
  if (w.cull && w.extentFrame) {
    // A subtree wholly outside the damage is not even visited.
    const auto& c = RenderAccess::cache(model);
    // The stored extent counts only if it was measured for this very frame. Inside a group it is
    // moved into the bitmap's pixels: with origin (40, 10) an extent at (50, 30) is tested at (10,
    // 20).
    if (c.extentFrame == w.extentFrame && !w.cull->intersects(c.subtreeExtent.translated(-w.origin))) return;
  }
  model.displayIfNeeded();
  CALayer* vp = &model;
  std::shared_ptr<CALayer> keep;
  if (w.presentation && model.hasAnimations()) {
    keep = model.presentationLayer();
    vp = keep.get();
  }
  CALayer& v = *vp;
  if (v.isHidden() || v.opacity() <= 0) return;
  // The root ignores its own place in a superlayer, so its coordinates are those the context came
  // with.
  const QTransform toDevice = root ? parentToDevice : zv::detail::layerToSuperlayer(v, parentValues) * parentToDevice;
  if (!toDevice.isInvertible()) return;
  const double layerAlpha = alpha * std::clamp(static_cast<double>(v.opacity()), 0.0, 1.0);
  bool drawOwn = true;
  if (w.cull) {
    // Outside the damage: the layer's own drawing is skipped, and a clipped subtree too.
    drawOwn = w.cull->intersects(zv::detail::drawnExtent(v, toDevice));
    if (!drawOwn && v.masksToBounds() && !w.cull->intersects(zv::detail::deviceBounds(v, toDevice))) return;
  }
  if (!model.mask() && shadowFromAlpha(v, model)) {
    drawAlphaShadowGroup(w, model, v, ctx, toDevice, layerAlpha);
    return;
  }
  // Opacity over sublayers must act on the flattened picture. Drawn one by one at 0.5, two
  // overlapping opaque layers would cover 0.75 of what is behind and show through each other.
  const bool group = model.mask() || (v.opacity() < 1 && !model.sublayers().empty());
  if (!group) {
    drawBody(w, model, v, ctx, toDevice, layerAlpha, drawOwn);
    return;
  }
  auto& s = ctx->state();
  QRect area = s.image.rect();
  if (s.painter.hasClipping()) {
    // The clip box comes back in the painter's current coordinates, so the transform is cleared
    // first to get device pixels.
    s.painter.setTransform(QTransform());
    area = area.intersected(s.painter.clipBoundingRect().toAlignedRect());
  }
  if (w.cull) area = area.intersected(w.cull->boundingRect());
  if (v.masksToBounds() || model.mask()) area = area.intersected(zv::detail::deviceBounds(v, toDevice));
  if (area.isEmpty()) return;
  const QTransform shift = QTransform::fromTranslate(-area.x(), -area.y());
  QRegion shiftedCull;
  Walk inner = w;
  if (w.cull) {
    shiftedCull = w.cull->translated(-area.x(), -area.y());
    inner.cull = &shiftedCull;
    // Origins add up through nested groups, which keeps the extents measured on the device
    // comparable with the shifted region.
    inner.origin = w.origin + area.topLeft();
  }
  auto tmp = scratchContext(area.size(), s.forScreen);
  drawBody(inner, model, v, tmp.get(), toDevice * shift, 1, drawOwn);
  if (auto mask = model.mask()) {
    auto mtmp = scratchContext(area.size(), s.forScreen);
    Walk all = inner;
    // The whole mask is drawn: a part skipped as undamaged would read as transparent and erase the
    // body there.
    all.cull = nullptr;
    renderTree(all, *mask, &v, mtmp.get(), toDevice * shift, 1, false);
    QPainter& p = tmp->state().painter;
    p.save();
    p.setTransform(QTransform());
    // Any clip left on the painter would let pixels outside it go unmasked. Both bitmaps have the
    // size of area, so the mask touches every pixel.
    p.setClipping(false);
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    zv::detail::drawPixelsAligned(p, QPoint(0, 0), mtmp->state().image);
    p.restore();
    returnScratch(*mtmp);
  }
  tmp->state().painter.end();
  s.painter.save();
  s.painter.setTransform(QTransform());
  s.painter.setOpacity(layerAlpha);
  s.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  zv::detail::drawPixelsAligned(s.painter, area.topLeft(), tmp->state().image);
  s.painter.restore();
  returnScratch(*tmp);
}

}  // namespace

namespace zv::detail {

QRect deviceBounds(const CALayer& v, const QTransform& toDevice) {
  // Rounded outwards and grown by one pixel for antialiased edges: 10.2 to 20.7 becomes 10 to 21,
  // then 9 to 22.
  return toDevice.mapRect(qrect(v.bounds())).toAlignedRect().adjusted(-1, -1, 1, 1);
}

int alphaShadowReach(const CALayer& v, const CALayer& model, const QTransform& toDevice) {
  if (!shadowFromAlpha(v, model)) return 0;
  const double scale = std::sqrt(std::fabs(toDevice.m11() * toDevice.m22() - toDevice.m12() * toDevice.m21()));
  const double offset = std::hypot(v.shadowOffset().width, v.shadowOffset().height) * scale;
  // Three sigmas, as in drawShadow, plus the offset's length, so the result holds for any
  // direction. Radius 8, scale 2 and offset (3, 4) give 24 + 2 + 10 = 36.
  return static_cast<int>(std::ceil(3 * v.shadowRadius() * scale / 2 + 2 + offset));
}

QRect drawnExtent(const CALayer& v, const QTransform& toDevice) {
  QRectF r;  // in layer coordinates
  bool any = false;
  auto add = [&](const QRectF& q) {
    r = any ? r.united(q) : q;
    any = true;
  };
  // Only a plain CALayer can be taken to draw nothing of its own; for a subclass the bounds are
  // counted even when it has no background.
  const bool plain = typeid(v) == typeid(CALayer);
  if (!plain || !CGColorIsClear(v.backgroundColor()) || (v.borderWidth() > 0 && !CGColorIsClear(v.borderColor())))
    add(qrect(v.bounds()));
  if (v.contents()) {
    if (RenderAccess::drawnPart(v).width > 0) {
      // Only the part of a drawing where something was drawn.
      const QRectF part = qrect(contentsPartRect(v));
      add(v.masksToBounds() ? part.intersected(qrect(v.bounds())) : part);
    } else {
      add(v.masksToBounds() ? qrect(v.bounds()) : qrect(contentsRect(v)).united(qrect(v.bounds())));
    }
  }
  if (auto* shape = dynamic_cast<const CAShapeLayer*>(&v); shape && shape->path() && !shape->path()->isEmpty()) {
    const CGRect pb = CGPathGetBoundingBox(shape->path());
    // A miter corner can stick out by half the line width times the miter limit: width 4 and limit
    // 10 give 20, plus 1 as a margin.
    const double pad = shape->lineWidth() * std::max(1.0, shape->miterLimit()) / 2 + 1;
    add(qrect(pb).adjusted(-pad, -pad, pad, pad));
  }
  QRect out = any ? toDevice.mapRect(r).toAlignedRect().adjusted(-1, -1, 1, 1) : QRect();
  if (v.contents() && plain && CGColorIsClear(v.backgroundColor()) && !(v.borderWidth() > 0) &&
      (toDevice.m12() != 0 || toDevice.m21() != 0)) {
    // A turned picture stays within the circle round its middle that holds
    // its drawn pixels, whose box is often far smaller than that of the
    // turned rectangle (and stays the same as it turns).
    const QRectF part = qrect(contentsPartRect(v));
    const double radius = zv::detail::drawnRadius(*v.contents()) * part.width() / v.contents()->width();
    // The longer of the two mapped unit axes: scales 2 and 3 give 3.
    const double stretch = std::sqrt(std::max(toDevice.m11() * toDevice.m11() + toDevice.m12() * toDevice.m12(),
                                              toDevice.m21() * toDevice.m21() + toDevice.m22() * toDevice.m22()));
    if (toDevice.isAffine() && std::isfinite(radius * stretch)) {
      const QPointF middle = toDevice.map(part.center());
      const double reach = radius * stretch + 2;
      out = out.intersected(QRectF(middle.x() - reach, middle.y() - reach, 2 * reach, 2 * reach).toAlignedRect());
    }
  }
  if (hasShadow(v)) {
    QPainterPath scratch;
    const void* identity = nullptr;
    // Added after the circle cut above, so the shadow is not trimmed by it. A shadow taken from
    // alpha has no shape here and is covered by alphaShadowReach instead.
    if (const QPainterPath* shape = shadowShape(v, scratch, identity); shape && !shape->isEmpty()) {
      const QRectF sb = shape->boundingRect().translated(v.shadowOffset().width, v.shadowOffset().height);
      const double scale = std::sqrt(std::fabs(toDevice.m11() * toDevice.m22() - toDevice.m12() * toDevice.m21()));
      const double pad = 3 * v.shadowRadius() * scale / 2 + 3;
      out = out.united(toDevice.mapRect(sb).adjusted(-pad, -pad, pad, pad).toAlignedRect());
    }
  }
  return out;
}

void renderLayerTree(CALayer& layer, CGContextRef ctx, bool presentation, const QRegion* cull, uint64_t extentFrame) {
  if (!ctx || !ctx->state().painter.isActive()) return;
  layer.layoutIfNeeded();
  auto& s = ctx->state();
  const Walk w{presentation, cull, extentFrame, QPoint()};
  renderTree(w, layer, nullptr, ctx, s.g.ctm, std::clamp(s.g.alpha, 0.0, 1.0), true);
}

}  // namespace zv::detail

void CALayer::renderInContext(CGContextRef ctx) { zv::detail::renderLayerTree(*this, ctx, false, nullptr); }
void CALayer::renderPresentationInContext(CGContextRef ctx) { zv::detail::renderLayerTree(*this, ctx, true, nullptr); }

void CALayer::renderContent(CGContextRef ctx) {
  if (!CGColorIsClear(backgroundColor_)) fillBounds(ctx, *this, backgroundColor_);
  if (!contents_) return;
  const CGRect target = contentsPartRect(*this);
  auto& s = ctx->state();
  // Only for a picture that covers the bounds: a texture brush repeats, so a smaller one would
  // appear tiled.
  if (masksToBounds_ && clampedRadius(*this) > 0 && CGRectContainsRect(target, bounds_)) {
    // A picture with rounded corners: the rounded shape filled with the picture, no clip.
    const QImage& pixels = zv::detail::qimage(*contents_);
    QBrush brush(pixels);
    brush.setTransform(QTransform::fromScale(target.size.width / pixels.width(), target.size.height / pixels.height()) *
                       QTransform::fromTranslate(target.origin.x, target.origin.y));
    userPainter(s, s.g.ctm, s.g.alpha).fillPath(roundedPath(*this), brush);
    return;
  }
  const bool clip = masksToBounds_ && !CGRectContainsRect(bounds_, target);
  if (clip) {
    CGContextSaveGState(ctx);
    clipToBounds(ctx, *this);
  }
  if (drawnPart_.width > 0)
    zv::detail::drawImagePart(ctx, contentsRect(*this), contents_, QPoint(drawnPart_.x, drawnPart_.y),
                              QSize(drawnPart_.width, drawnPart_.height));
  else
    CGContextDrawImageUpright(ctx, target, contents_);
  if (clip) CGContextRestoreGState(ctx);
}

void CAShapeLayer::renderContent(CGContextRef ctx) {
  CALayer::renderContent(ctx);
  if (!path_ || path_->isEmpty()) return;
  auto draw = [this](CGContextRef c) {
    if (!CGColorIsClear(fillColor_)) {
      CGContextAddPath(c, path_);
      CGContextSetFillColorWithColor(c, fillColor_);
      if (fillRule_ == kCAFillRuleEvenOdd)
        CGContextEOFillPath(c);
      else
        CGContextFillPath(c);
    }
    const double a = std::clamp(strokeStart_, 0.0, 1.0), b = std::clamp(strokeEnd_, 0.0, 1.0);
    if (CGColorIsClear(strokeColor_) || lineWidth_ <= 0 || b <= a) return;
    // A start of 0.25 and an end of 0.75 stroke the trimmed middle; the full range uses path_
    // itself with no copy. An end at or before the start strokes nothing.
    CGPathRef stroke = (a <= 0 && b >= 1) ? path_ : std::make_shared<const CGPath>(path_->trimmed(a, b));
    if (stroke->isEmpty()) return;
    CGContextSaveGState(c);
    CGContextAddPath(c, stroke);
    CGContextSetStrokeColorWithColor(c, strokeColor_);
    CGContextSetLineWidth(c, lineWidth_);
    CGContextSetMiterLimit(c, miterLimit_);
    CGContextSetLineCap(c, lineCap_ == kCALineCapRound ? kCGLineCapRound : lineCap_ == kCALineCapSquare ? kCGLineCapSquare : kCGLineCapButt);
    CGContextSetLineJoin(c, lineJoin_ == kCALineJoinRound ? kCGLineJoinRound : lineJoin_ == kCALineJoinBevel ? kCGLineJoinBevel : kCGLineJoinMiter);
    std::vector<CGFloat> dash(lineDashPattern_.begin(), lineDashPattern_.end());
    CGContextSetLineDash(c, lineDashPhase_, dash.data(), dash.size());
    CGContextStrokePath(c);
    CGContextRestoreGState(c);
  };
  // A shape that has not changed is not rasterised again (a dashed ring is
  // costly to stroke): its pixels at this transform are kept and copied.
  auto& s = ctx->state();
  const QTransform ctm = s.g.ctm;
  QRect area;
  // A presentation copy is left out because RenderAccess::cache would hand it the model's memo to
  // overwrite. The kept bitmap is put down source-over, hence the test for normal blending.
  if (!isPresentation() && s.g.blend == CGBlendMode::normal && axisAligned(ctm)) {
    const double pad = lineWidth_ * std::max(1.0, miterLimit_) / 2 + 1;
    // Nonsense geometry is drawn directly, never kept.
    if (auto pixels = zv::detail::alignedPixels(ctm.mapRect(qrect(CGPathGetBoundingBox(path_)).adjusted(-pad, -pad, pad, pad))))
      area = pixels->adjusted(-1, -1, 1, 1);
  }
  constexpr qint64 kLargestKept = 2048 * 2048;
  if (area.isEmpty() || static_cast<qint64>(area.width()) * area.height() > kLargestKept) {
    draw(ctx);
    return;
  }
  auto& memo = RenderAccess::cache(*this).shape;
  const uint64_t generation = RenderAccess::generation(*this);
  if (memo.image.isNull() || memo.generation != generation || memo.ctm != ctm || memo.area != area) {
    auto tmp = scratchContext(area.size(), false);
    tmp->state().g.ctm = ctm * QTransform::fromTranslate(-area.x(), -area.y());
    draw(tmp.get());
    // The bitmap moves from the scratch context into the memo, so it does not go back to the pool.
    memo.image = zv::detail::takePixels(*tmp);
    memo.generation = generation;
    memo.ctm = ctm;
    memo.area = area;
  }
  s.painter.save();
  s.painter.setTransform(QTransform());
  s.painter.setOpacity(std::clamp(s.g.alpha, 0.0, 1.0));
  s.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  zv::detail::drawPixelsAligned(s.painter, area.topLeft(), memo.image);
  s.painter.restore();
}

void CAGradientLayer::renderContent(CGContextRef ctx) {
  CALayer::renderContent(ctx);
  if (colors_.empty()) return;
  const CGRect b = bounds();
  if (CGRectIsEmpty(b)) return;
  std::vector<CGColor> colors = colors_;
  // One colour becomes two equal stops, and its location is doubled below to keep both lists the
  // same length.
  if (colors.size() == 1) colors.push_back(colors.front());
  std::vector<CGFloat> locs;
  if (locations_.size() == colors_.size()) locs.assign(locations_.begin(), locations_.end());
  if (colors_.size() == 1 && !locs.empty()) locs.push_back(locs.front());
  auto gradient = CGGradientCreateWithColors(nullptr, colors, locs);
  // Start and end are fractions of the bounds: (0.5, 0) in bounds of 200 by 100 at the origin is
  // the point (100, 0).
  const CGPoint s{b.origin.x + startPoint_.x * b.size.width, b.origin.y + startPoint_.y * b.size.height};
  const CGPoint e{b.origin.x + endPoint_.x * b.size.width, b.origin.y + endPoint_.y * b.size.height};
  CGContextSaveGState(ctx);
  // Needed because the flags below extend the gradient past both ends, and the conic fill is
  // larger than the bounds.
  if (masksToBounds())
    clipToBounds(ctx, *this);
  else
    CGContextClipToRect(ctx, b);
  const auto both = kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation;
  if (type_ == kCAGradientLayerRadial) {
    const double rx = std::fabs(e.x - s.x), ry = std::fabs(e.y - s.y);
    if (rx > 0 || ry > 0) {
      CGContextTranslateCTM(ctx, s.x, s.y);
      // A unit circle stretched to an ellipse. If one radius is 0 the other stands in, as a zero
      // scale could not be inverted; with both 0 only the base content shows.
      CGContextScaleCTM(ctx, rx > 0 ? rx : ry, ry > 0 ? ry : rx);
      CGContextDrawRadialGradient(ctx, gradient, {0, 0}, 0, {0, 0}, 1, both);
    }
  } else if (type_ == kCAGradientLayerConic) {
    zv::detail::NativePainter p(ctx);
    const double angle = std::atan2(e.y - s.y, e.x - s.x);
    // Qt sweeps counter-clockwise on screen; mirror to sweep clockwise from the end point's direction.
    p->translate(s.x, s.y);
    p->rotate(angle * 180 / std::numbers::pi);
    p->scale(1, -1);
    QConicalGradient cg(QPointF(0, 0), 0);
    for (size_t i = 0; i < gradient->colors.size(); ++i)
      cg.setColorAt(gradient->locations[i], zv::detail::toQColor(gradient->colors[i]));
    // Twice the diagonal plus one reaches all of the bounds from a start point inside them: 30 by
    // 40 gives 101. The clip cuts off the rest.
    const double big = std::hypot(b.size.width, b.size.height) * 2 + 1;
    p->fillRect(QRectF(-big, -big, 2 * big, 2 * big), QBrush(cg));
  } else {
    if (s == e) {
      // With start and end equal there is no direction, so the last colour fills the bounds.
      CGContextSetFillColorWithColor(ctx, colors.back());
      CGContextFillRect(ctx, b);
    } else {
      CGContextDrawLinearGradient(ctx, gradient, s, e, both);
    }
  }
  CGContextRestoreGState(ctx);
}
