#include "platform/quartz/CARenderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "platform/foundation/Clock.h"
#include "platform/quartz/detail/CGContextState.h"
#include "platform/quartz/detail/LayerRender.h"
#include "platform/quartz/detail/QtBridge.h"

using zv::detail::RenderAccess;

namespace {

// What a layer looked like on screen when a frame last walked it.
struct Entry {
  uint64_t generation = 0;  // the layer's (and its mask's) change number
  QRect rect;               // device pixels its own drawing covered, clipped
  QRect clip;               // the clip of its ancestors
  QTransform toDevice;      // where it was drawn, exactly (a move of a fraction of a pixel counts)
  double alpha = 0;         // its opacity times its ancestors'
  uint64_t look = 0;        // its change number of all but the contents
  CGImageRef contents;      // the contents drawn
  zv::detail::DrawnPart part;  // the part of a drawing they hold
  std::vector<const CALayer*> children;  // in drawing order
  uint64_t frame = 0;       // the frame it was last walked in
  // What the walk brought from above and found below: while the layer's
  // subtree stamp and these stay, a frame passes the subtree by.
  uint64_t stamp = 0;
  QTransform parentToDevice;
  double parentAlpha = 0;
  int reach = 0;
  QRect extent;             // what the subtree covered
};

using zv::detail::DrawnPart;

// The pixels of a drawing: the contents, placed in the whole drawing when
// they hold only a part of it.
struct Drawing {
  const QImage* pixels = nullptr;
  QRect area;   // where the pixels lie in the whole drawing
  QSize whole;  // the whole drawing's size
};

Drawing drawingOf(const CGImageRef& image, const DrawnPart& part) {
  const QImage& pixels = zv::detail::qimage(*image);
  if (part.width <= 0) return {&pixels, pixels.rect(), pixels.size()};
  return {&pixels, QRect(QPoint(part.x, part.y), pixels.size()), QSize(part.width, part.height)};
}

// The columns [left, right] of row y where two drawings differ, or nothing.
// Outside its area a drawing is clear.
std::optional<std::pair<int, int>> rowDifference(const Drawing& a, const Drawing& b, int y, int from, int to) {
  auto at = [y](const Drawing& d, int x) -> quint32 {
    if (!d.area.contains(x, y)) return 0;
    return reinterpret_cast<const quint32*>(d.pixels->constScanLine(y - d.area.top()))[x - d.area.left()];
  };
  int left = from;
  while (left <= to && at(a, left) == at(b, left)) ++left;
  if (left > to) return std::nullopt;
  int right = to;
  while (at(a, right) == at(b, right)) --right;
  return std::make_pair(left, right);
}

// The device pixels where two drawings of a layer's contents differ (empty
// when they are the same); nullopt when that can't be told: different sizes,
// or contents not simply stretched over the bounds.
std::optional<QRect> changedContents(const CGImageRef& before, const DrawnPart& beforePart, const CGImageRef& after,
                                     const DrawnPart& afterPart, const CALayer& v, const QTransform& toDevice) {
  if (!before || !after || v.contentsGravity() != kCAGravityResize) return std::nullopt;
  if (before == after && beforePart == afterPart) return QRect();
  const Drawing a = drawingOf(before, beforePart), b = drawingOf(after, afterPart);
  if (a.whole != b.whole || a.pixels->format() != b.pixels->format() || a.pixels->depth() != 32) return std::nullopt;
  int top = 0, bottom = -1, left = 0, right = -1;
  if (a.area == b.area) {
    // The same place: rows compared in bulk, then only the parts of each row
    // outside what is known to differ.
    const QImage& pa = *a.pixels;
    const QImage& pb = *b.pixels;
    const int w = pa.width(), h = pa.height();
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    auto rowDiffers = [&](int y) { return std::memcmp(pa.constScanLine(y), pb.constScanLine(y), rowBytes) != 0; };
    top = 0;
    while (top < h && !rowDiffers(top)) ++top;
    if (top == h) return QRect();
    bottom = h - 1;
    while (bottom > top && !rowDiffers(bottom)) --bottom;
    left = w;
    right = -1;
    for (int y = top; y <= bottom; ++y) {
      const auto* ra = reinterpret_cast<const quint32*>(pa.constScanLine(y));
      const auto* rb = reinterpret_cast<const quint32*>(pb.constScanLine(y));
      if (left > 0 && std::memcmp(ra, rb, static_cast<size_t>(left) * 4) != 0) {
        int x = 0;
        while (ra[x] == rb[x]) ++x;
        left = x;
      }
      const int from = std::max(right + 1, left);
      if (from < w && std::memcmp(ra + from, rb + from, static_cast<size_t>(w - from) * 4) != 0) {
        int r = w - 1;
        while (ra[r] == rb[r]) --r;
        right = r;
      }
    }
    if (right < left) return QRect();
    top += a.area.top();
    bottom += a.area.top();
    left += a.area.left();
    right += a.area.left();
  } else {
    // Parts in different places: compared pixel by pixel over both.
    const QRect both = a.area.united(b.area);
    left = both.right() + 1;
    right = -1;
    top = -1;
    for (int y = both.top(); y <= both.bottom(); ++y) {
      if (auto d = rowDifference(a, b, y, both.left(), both.right())) {
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, d->first);
        right = std::max(right, d->second);
      }
    }
    if (top < 0) return QRect();
  }
  const CGRect bounds = v.bounds();
  const double sx = bounds.size.width / a.whole.width(), sy = bounds.size.height / a.whole.height();
  const QRectF inLayer(bounds.origin.x + left * sx, bounds.origin.y + top * sy, (right - left + 1) * sx, (bottom - top + 1) * sy);
  // A pixel more each way for the smoothing of a drawing that is not one to one.
  const auto pixels = zv::detail::alignedPixels(toDevice.mapRect(inLayer));
  if (!pixels) return std::nullopt;
  return pixels->adjusted(-1, -1, 1, 1);
}

std::vector<const CALayer*> drawingOrder(const CALayer& model) {
  std::vector<const CALayer*> order;
  order.reserve(model.sublayers().size());
  for (const auto& s : model.sublayers()) order.push_back(s.get());
  std::stable_sort(order.begin(), order.end(), [](const CALayer* a, const CALayer* b) { return a->zPosition() < b->zPosition(); });
  return order;
}

// Whether the layers in both lists keep their order relative to each other
// (layers only added or removed).
bool sameRelativeOrder(const std::vector<const CALayer*>& before, const std::vector<const CALayer*>& after) {
  const std::unordered_set<const CALayer*> inBefore(before.begin(), before.end());
  const std::unordered_set<const CALayer*> inAfter(after.begin(), after.end());
  auto a = before.begin(), b = after.begin();
  while (true) {
    while (a != before.end() && !inAfter.count(*a)) ++a;
    while (b != after.end() && !inBefore.count(*b)) ++b;
    if (a == before.end() || b == after.end()) return a == before.end() && b == after.end();
    if (*a != *b) return false;
    ++a;
    ++b;
  }
}

// The damage as a few rectangles to draw one by one: nearby pieces are
// joined while a join adds little area, and never more than a handful stay.
std::vector<QRect> fewRects(const QRegion& damage) {
  constexpr size_t kMost = 4;
  constexpr qint64 kCheapJoin = 64 * 64;
  std::vector<QRect> rects(damage.begin(), damage.end());
  auto area = [](const QRect& r) { return static_cast<qint64>(r.width()) * r.height(); };
  while (rects.size() > 1) {
    size_t bi = 0, bj = 1;
    qint64 best = std::numeric_limits<qint64>::max();
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const qint64 extra = area(rects[i].united(rects[j])) - area(rects[i]) - area(rects[j]);
        if (extra < best) {
          best = extra;
          bi = i;
          bj = j;
        }
      }
    if (rects.size() <= kMost && best > kCheapJoin) break;
    rects[bi] = rects[bi].united(rects[bj]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
  }
  return rects;
}

}  // namespace

struct CARenderer::State {
  std::shared_ptr<CALayer> layer;
  CGRect bounds{};
  CGFloat scale = 1;
  CGColor background{0, 0, 0, 1};
  std::shared_ptr<CGContext> context;
  std::unordered_map<const CALayer*, Entry> entries;
  uint64_t frame = 0;
  // Process-wide: tells this renderer's extents (kept by the layers) from another's.
  const uint64_t id = zv::detail::nextLayerGeneration();
  QRegion damage;
  bool everything = true;
  bool pinned = false;

  QRect pixelRect() const {
    if (!context) return {};
    return QRect(0, 0, static_cast<int>(context->pixelWidth()), static_cast<int>(context->pixelHeight()));
  }

  QTransform rootTransform() const {
    const CGFloat s = context ? context->scale() : scale;
    QTransform t = QTransform::fromScale(s, s);
    if (layer) {
      const CGRect f = layer->frame();
      t = QTransform::fromTranslate(f.origin.x - bounds.origin.x, f.origin.y - bounds.origin.y) * t;
    }
    return t;
  }

  void damageRect(const QRect& r) {
    if (!r.isEmpty()) damage += r.intersected(pixelRect());
  }

  // A layer gone from the tree, hidden or faded out: what it and its
  // sublayers covered is drawn again, and their records go. One walked
  // elsewhere in this frame (moved to another superlayer) keeps its record.
  void forget(const CALayer* layer, bool evenIfWalked = false) {
    auto it = entries.find(layer);
    if (it == entries.end() || (it->second.frame == frame && !evenIfWalked)) return;
    Entry gone = std::move(it->second);
    entries.erase(it);
    damageRect(gone.rect);
    for (const CALayer* child : gone.children) forget(child);
  }

  // reach: how far an ancestor's shadow that follows its sublayers reaches
  // beyond what each of them draws. parentChanged: the superlayer itself
  // changed (its sublayer transform, say), so this layer is looked at even
  // when nothing in its subtree changed.
  // Returns what the subtree covers, which is also kept for render() to skip
  // the subtrees a damaged rectangle misses.
  QRect walk(CALayer& model, const CALayer* parentValues, const QTransform& parentToDevice, double alpha, const QRect& clip,
             bool root, bool forced, bool parentChanged, int reach = 0) {
    if (auto it = entries.find(&model); it != entries.end() && !forced && !parentChanged) {
      const uint64_t stamp = RenderAccess::subtreeStamp(model);
      // Nothing in the subtree changed, nor what it gets from above: it
      // stays as the last frame left it, and is not walked.
      Entry& e = it->second;
      if (e.stamp == stamp && e.parentToDevice == parentToDevice && e.parentAlpha == alpha && e.clip == clip &&
          e.reach == reach) {
        e.frame = frame;  // seen here, should it have moved from another superlayer
        return e.extent;
      }
    }
    auto& cache = RenderAccess::cache(model);
    cache.extentFrame = id;
    cache.subtreeExtent = QRect();
    model.displayIfNeeded();
    // After its own drawing: what changes below from here on is seen next frame.
    const uint64_t seen = RenderAccess::subtreeStamp(model);
    CALayer* vp = &model;
    std::shared_ptr<CALayer> keep;
    if (model.hasAnimations()) {
      keep = model.presentationLayer();
      vp = keep.get();
    }
    CALayer& v = *vp;
    const QTransform toDevice = root ? parentToDevice : zv::detail::layerToSuperlayer(v, parentValues) * parentToDevice;
    if (v.isHidden() || v.opacity() <= 0 || !toDevice.isInvertible()) {
      // Shows nothing: what it showed is drawn again, and it is kept only
      // as a layer that shows nothing, passed by until it changes.
      forget(&model, true);
      Entry& e = entries[&model];
      e.frame = frame;
      e.stamp = seen;
      e.parentToDevice = parentToDevice;
      e.parentAlpha = alpha;
      e.clip = clip;
      e.reach = reach;
      return {};
    }
    const double a = alpha * std::clamp(static_cast<double>(v.opacity()), 0.0, 1.0);
    QRect rect = zv::detail::drawnExtent(v, toDevice);
    const int ownReach = std::max(reach, zv::detail::alphaShadowReach(v, model, toDevice));
    if (ownReach > 0 && !rect.isEmpty()) rect = rect.adjusted(-ownReach, -ownReach, ownReach, ownReach);
    uint64_t generation = RenderAccess::generation(model);
    if (auto mask = model.mask()) {
      // A mask shows or hides the subtree within its own extent.
      std::shared_ptr<CALayer> maskKeep = mask->hasAnimations() ? mask->presentationLayer() : mask;
      const QTransform maskToDevice = zv::detail::layerToSuperlayer(*maskKeep, &v) * toDevice;
      rect = rect.united(zv::detail::drawnExtent(*maskKeep, maskToDevice)).united(zv::detail::deviceBounds(*maskKeep, maskToDevice));
      generation ^= RenderAccess::generation(*mask) * 0x9E3779B97F4A7C15ull;
    }
    rect = rect.intersected(clip);
    auto found = entries.find(&model);
    const bool fresh = found == entries.end() || found->second.frame == 0;
    Entry& e = found != entries.end() ? found->second : entries[&model];
    const uint64_t look = cache.look;
    CGImageRef contents = v.contents();
    const bool changed = fresh || forced || e.generation != generation || e.rect != rect || e.alpha != a || e.clip != clip ||
                         e.toDevice != toDevice;
    if (changed) {
      // Only the contents changed (the same look, place and extent): only
      // their differing pixels, unless a shadow or mask follows them.
      std::optional<QRect> part;
      if (!fresh && !forced && e.look == look && e.rect == rect && e.alpha == a && e.clip == clip && e.toDevice == toDevice &&
          ownReach == 0 && !model.mask() && !(v.shadowOpacity() > 0))
        part = changedContents(e.contents, e.part, contents, zv::detail::RenderAccess::drawnPart(v), v, toDevice);
      if (part) {
        damageRect(part->intersected(rect));
      } else {
        damageRect(e.rect);
        damageRect(rect);
      }
    }
    e.look = look;
    e.contents = std::move(contents);
    e.part = zv::detail::RenderAccess::drawnPart(v);
    // The drawing order, built anew only when the sublayers are out of z order or changed.
    const auto& subs = model.sublayers();
    bool ordered = true;
    for (size_t i = 1; i < subs.size() && ordered; ++i) ordered = subs[i - 1]->zPosition() <= subs[i]->zPosition();
    bool reordered = false;
    bool same = ordered && e.children.size() == subs.size();
    for (size_t i = 0; same && i < subs.size(); ++i) same = e.children[i] == subs[i].get();
    if (!same) {
      std::vector<const CALayer*> order = drawingOrder(model);
      if (order != e.children) {
        reordered = !fresh && !sameRelativeOrder(e.children, order);
        // Sublayers no longer here: what they showed is drawn again.
        const std::unordered_set<const CALayer*> now(order.begin(), order.end());
        const std::vector<const CALayer*> before = std::move(e.children);
        e.children = std::move(order);
        for (const CALayer* child : before)
          if (!now.count(child)) forget(child);
      }
    }
    e.generation = generation;
    e.rect = rect;
    e.clip = clip;
    e.toDevice = toDevice;
    e.alpha = a;
    e.frame = frame;
    e.parentToDevice = parentToDevice;
    e.parentAlpha = alpha;
    e.reach = reach;
    const QRect childClip = v.masksToBounds() ? clip.intersected(zv::detail::deviceBounds(v, toDevice)) : clip;
    QRect extent = rect;
    // The record may move while sublayers are added: the children's list is copied.
    const std::vector<const CALayer*> children = e.children;
    for (const CALayer* child : children) {
      // Nothing here changes the tree, so the raw pointers stay valid.
      extent |= walk(const_cast<CALayer&>(*child), &v, toDevice, a, childClip, false, reordered, changed, ownReach);
    }
    Entry& done = entries[&model];
    done.stamp = seen;
    done.extent = extent;
    cache.subtreeExtent = extent;
    return extent;
  }
};

CARenderer::CARenderer() : d_(std::make_unique<State>()) {}

CARenderer::~CARenderer() {
  if (d_->pinned) zv::detail::pinPresentationTime(std::nullopt);
}

std::shared_ptr<CALayer> CARenderer::layer() const { return d_->layer; }

void CARenderer::setLayer(const std::shared_ptr<CALayer>& layer) {
  if (layer == d_->layer) return;
  d_->layer = layer;
  d_->entries.clear();
  d_->everything = true;
}

CGRect CARenderer::bounds() const { return d_->bounds; }

void CARenderer::setBounds(CGRect bounds) {
  if (bounds == d_->bounds) return;
  d_->bounds = bounds;
  d_->context.reset();
  d_->everything = true;
}

CGFloat CARenderer::scale() const { return d_->scale; }

void CARenderer::setScale(CGFloat scale) {
  if (!(scale > 0) || !std::isfinite(scale) || scale == d_->scale) return;
  d_->scale = scale;
  d_->context.reset();
  d_->everything = true;
}

CGColor CARenderer::backgroundColor() const { return d_->background; }

void CARenderer::setBackgroundColor(CGColor color) {
  if (color == d_->background) return;
  d_->background = color;
  d_->everything = true;
}

void CARenderer::beginFrameAtTime(NSTimeInterval time) {
  State& d = *d_;
  d.pinned = true;
  zv::detail::pinPresentationTime(toNanos(time) + toNanos(Clock::kVirtualEpoch));
  if (!d.context) {
    d.context = CGContext::createBitmap(d.bounds.size, d.scale);
    d.context->state().forScreen = true;
    d.entries.clear();
    d.everything = true;
  }
  ++d.frame;
  d.damage = QRegion();
  const QRect all = d.pixelRect();
  if (d.layer) {
    d.layer->layoutIfNeeded();
    d.walk(*d.layer, nullptr, d.rootTransform(), 1, all, true, false, false);
  }
  if (d.everything) d.damage = QRegion(all);
  d.everything = false;
}

void CARenderer::addUpdateRect(CGRect rect) {
  if (!d_->context || CGRectIsEmpty(rect)) return;
  const QTransform t = QTransform::fromTranslate(-d_->bounds.origin.x, -d_->bounds.origin.y) *
                       QTransform::fromScale(d_->context->scale(), d_->context->scale());
  d_->damageRect(t.mapRect(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height)).toAlignedRect());
}

CGRect CARenderer::updateBounds() const {
  if (d_->damage.isEmpty() || !d_->context) return CGRectZero;
  const QRect r = d_->damage.boundingRect();
  const double s = d_->context->scale();
  return CGRectMake(d_->bounds.origin.x + r.x() / s, d_->bounds.origin.y + r.y() / s, r.width() / s, r.height() / s);
}

std::vector<CGRect> CARenderer::updateRects() const {
  std::vector<CGRect> out;
  for (const QRect& r : d_->damage) out.push_back(CGRectMake(r.x(), r.y(), r.width(), r.height()));
  return out;
}

void CARenderer::render() {
  State& d = *d_;
  if (!d.context || d.damage.isEmpty()) return;
  auto& s = d.context->state();
  if (!s.painter.isActive()) return;
  // Back to a fresh graphics state, clipped to the damage.
  while (!s.stack.empty()) CGContextRestoreGState(d.context.get());
  s.g = zv::detail::CGGState();
  s.g.ctm = d.rootTransform();
  s.path = QPainterPath();
  s.hasCurrentPoint = false;
  // One band of one rectangle at a time, each within a save and restore:
  // under a plain rectangular clip pictures are copied straight, where a
  // clip of several rectangles sends every picture down Qt's slow path; and
  // Qt's raster engine hands a drawing of more than about a hundred rows to
  // its thread pool, whose wake-ups cost more than the work they share for
  // the screen's small copies. Rectangles that overlap after joining are
  // drawn the same twice.
  constexpr int kBandRows = 64;
  const QColor background = zv::detail::toQColor(d.background);
  for (const QRect& rect : fewRects(d.damage)) {
    for (int top = rect.top(); top <= rect.bottom(); top += kBandRows) {
      const QRect r(rect.left(), top, rect.width(), std::min(kBandRows, rect.bottom() + 1 - top));
      s.painter.save();
      s.painter.resetTransform();
      s.painter.setOpacity(1);
      s.painter.setClipRect(r);
      s.painter.setCompositionMode(QPainter::CompositionMode_Source);
      s.painter.fillRect(r, background);
      s.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      const QRegion cull(r);
      if (d.layer) zv::detail::renderLayerTree(*d.layer, d.context.get(), true, &cull, d.id);
      s.painter.restore();
    }
  }
}

void CARenderer::endFrame() {
  if (d_->pinned) zv::detail::pinPresentationTime(std::nullopt);
  d_->pinned = false;
}

size_t CARenderer::pixelWidth() const { return d_->context ? d_->context->pixelWidth() : 0; }
size_t CARenderer::pixelHeight() const { return d_->context ? d_->context->pixelHeight() : 0; }

CGContext& CARenderer::context() {
  if (!d_->context) {
    d_->context = CGContext::createBitmap(d_->bounds.size, d_->scale);
    d_->context->state().forScreen = true;
  }
  return *d_->context;
}

CGImageRef CARenderer::makeImage() const { return d_->context ? d_->context->makeImage() : nullptr; }
