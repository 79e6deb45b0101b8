/*
 * Wraps Qt images as shared, read-only images, and converts paths, transforms and colours to their
 * Qt counterparts. Images created here pass through makeImage, which brings the pixels to 32-bit
 * premultiplied ARGB; pixelAt and the three measuring functions read scan lines directly and rely
 * on that format. Those measurements (clearBorder, drawnRadius, drawnPieces) are made on first use
 * and kept in the image's data, so the pixels must not change afterwards. reclaimPixels is the way
 * out: it takes the pixels from an image nobody else holds.
 */
#include "platform/quartz/CGImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "platform/quartz/detail/QtBridge.h"

// data must not be null: the accessors dereference it without a check.
CGImage::CGImage(std::shared_ptr<const zv::detail::CGImageData> data) : data_(std::move(data)) {}
CGImage::~CGImage() = default;

size_t CGImage::width() const { return static_cast<size_t>(data_->image.width()); }
size_t CGImage::height() const { return static_cast<size_t>(data_->image.height()); }
CGFloat CGImage::scale() const { return data_->scale; }

// Coordinates are in pixels, not points, and one outside the image gives a default CGColor.
// Premultiplication is undone first, so a stored red of 64 under alpha 128 reads as about 0.5.
CGColor CGImage::pixelAt(int x, int y) const {
  const QImage& img = data_->image;
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return {};
  const QRgb p = qUnpremultiply(reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]);
  return {qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0, qAlpha(p) / 255.0};
}

// An empty vector means that encoding failed. The image's scale is not passed to the encoder, so a
// caller who needs it must keep it separately.
std::vector<uint8_t> CGImage::pngData() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!data_->image.save(&buffer, "PNG")) return {};
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool CGImage::writePNG(const std::string& path) const {
  return data_->image.save(QString::fromStdString(path), "PNG");
}

CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect) {
  if (!image) return nullptr;
  const QImage& img = zv::detail::qimage(*image);
  // rect is in pixels and is widened to whole ones: x 0.5 with width 1 takes columns 0 and 1.
  rect = CGRectIntegral(CGRectStandardize(rect));
  // Clipping comes before the copy because QImage::copy would pad the parts outside the image with
  // transparent pixels. It also keeps the values within int range for the casts below.
  const CGRect clipped = CGRectIntersection(rect, CGRectMake(0, 0, img.width(), img.height()));
  if (CGRectIsEmpty(clipped)) return nullptr;
  return zv::detail::makeImage(img.copy(static_cast<int>(clipped.origin.x), static_cast<int>(clipped.origin.y),
                                        static_cast<int>(clipped.size.width), static_cast<int>(clipped.size.height)),
                               image->scale());
}

CGImageRef CGImageCreateWithData(const std::vector<uint8_t>& bytes, CGFloat scale) {
  if (bytes.empty()) return nullptr;
  QImage img;
  if (!img.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) return nullptr;
  return zv::detail::makeImage(std::move(img), scale > 0 ? scale : 1);
}

CGGradientRef CGGradientCreateWithColorComponents(const CGColorSpaceRef&, const CGFloat* components,
                                                  const CGFloat* locations, size_t count) {
  std::vector<CGColor> colors;
  std::vector<CGFloat> locs;
  // components holds four values per stop (red, green, blue, alpha), so it needs 4 * count
  // entries. A null pointer gives a gradient without stops; null locations leave the spacing to
  // CGGradientCreateWithColors.
  for (size_t i = 0; components && i < count; ++i) {
    colors.push_back({components[4 * i], components[4 * i + 1], components[4 * i + 2], components[4 * i + 3]});
    if (locations) locs.push_back(locations[i]);
  }
  return CGGradientCreateWithColors(nullptr, colors, locs);
}

CGGradientRef CGGradientCreateWithColors(const CGColorSpaceRef&, const std::vector<CGColor>& colors,
                                         const std::vector<CGFloat>& locations) {
  auto g = std::make_shared<CGGradient>();
  const size_t n = colors.size();
  std::vector<std::pair<CGFloat, CGColor>> stops;
  for (size_t i = 0; i < n; ++i) {
    // Locations count only when there is one per colour; otherwise the stops are spread evenly,
    // three colours landing at 0, 0.5 and 1. A single colour sits at 0, which also avoids dividing
    // by zero.
    CGFloat loc = locations.size() == n ? locations[i] : (n > 1 ? static_cast<CGFloat>(i) / (n - 1) : 0);
    // A NaN would pass through the clamp and break the ordering the sort depends on.
    if (!std::isfinite(loc)) loc = 0;
    stops.push_back({std::clamp(loc, 0.0, 1.0), colors[i]});
  }
  // Stable, so two colours at the same location keep the caller's order; swapping them would
  // reverse a hard edge.
  std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& s : stops) {
    g->locations.push_back(s.first);
    g->colors.push_back(s.second);
  }
  return g;
}

namespace zv::detail {

const QImage& qimage(const CGImage& image) { return image.data().image; }

CGImageRef makeImage(QImage image, double scale) {
  // A null QImage becomes a null reference, so callers need only one check for failure.
  if (image.isNull()) return nullptr;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);  // in place where Qt can
  // Created non-const on purpose: reclaimPixels later casts const away to move the pixels out.
  auto data = std::make_shared<CGImageData>();
  data->image = std::move(image);
  // The comparison is also false for NaN, so that falls back to 1 like zero and negative scales.
  data->scale = scale > 0 ? scale : 1;
  return std::make_shared<const CGImage>(std::move(data));
}

// Counts the fully transparent one-pixel rings from the edge inwards, up to 8. A 5 by 5 image with
// only its centre pixel drawn gives 2.
int clearBorder(const CGImage& image) {
  const CGImageData& data = image.data();
  // A negative value means not measured yet. Relaxed order is enough because the number stands
  // alone; two threads may both measure, but they store the same result.
  const int known = data.clearBorder.load(std::memory_order_relaxed);
  if (known >= 0) return known;
  const QImage& img = data.image;
  const int w = img.width(), h = img.height();
  auto pixel = [&](int x, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]; };
  auto ringClear = [&](int k) {
    // No ring is left at this depth, which ends the count for a fully transparent image: 4 by 4
    // stops at 2.
    if (2 * k >= w || 2 * k >= h) return false;
    for (int x = k; x < w - k; ++x)
      if (pixel(x, k) || pixel(x, h - 1 - k)) return false;
    for (int y = k; y < h - k; ++y)
      if (pixel(k, y) || pixel(w - 1 - k, y)) return false;
    return true;
  };
  int clear = 0;
  while (!img.isNull() && clear < 8 && ringClear(clear)) ++clear;
  data.clearBorder.store(clear, std::memory_order_relaxed);
  return clear;
}

// Distance in pixels from the image centre to the farthest corner of a pixel that is not clear, or
// 0 when nothing is drawn. The cache holds a float, so later calls may differ from the first by
// rounding.
double drawnRadius(const CGImage& image) {
  const CGImageData& data = image.data();
  const float known = data.drawnRadius.load(std::memory_order_relaxed);
  if (known >= 0) return known;
  const QImage& img = data.image;
  const double cx = img.width() / 2.0, cy = img.height() / 2.0;
  double most = 0;
  // In each row the farthest pixel is its first or its last that is not clear.
  for (int y = 0; y < img.height(); ++y) {
    const auto* p = reinterpret_cast<const quint32*>(img.constScanLine(y));
    int first = 0;
    while (first < img.width() && !p[first]) ++first;
    // Skipping clear rows is what lets the backward search below run without a bounds check.
    if (first == img.width()) continue;
    int last = img.width() - 1;
    while (!p[last]) --last;
    // A pixel covers y to y + 1, so the farther of its two edges counts. In a 4 by 4 image a drawn
    // pixel at (0, 0) gives dx = dy = 2, a radius of about 2.83.
    const double dy = std::max(std::fabs(y - cy), std::fabs(y + 1 - cy));
    const double dx = std::max(std::fabs(first - cx), std::fabs(last + 1 - cx));
    most = std::max(most, std::hypot(dx, dy));
  }
  data.drawnRadius.store(static_cast<float>(most), std::memory_order_relaxed);
  return most;
}

// Covers the drawn pixels with rectangles, band by band, so that large clear areas can be left
// out. The list is built once, even with several threads calling, and the reference is good only
// while the image's data lives. A clear image gives an empty list.
const std::vector<QRect>& drawnPieces(const CGImage& image) {
  const CGImageData& data = image.data();
  std::call_once(data.piecesFound, [&data] {
    constexpr int kBand = 32, kJoin = 32;
    const QImage& img = data.image;
    const int w = img.width(), h = img.height();
    std::vector<char> used(static_cast<size_t>(w));
    for (int top = 0; top < h; top += kBand) {
      // The columns used in the band and the rows next to it, which its
      // resampled pixels reach.
      const int from = std::max(0, top - 1), to = std::min(h - 1, top + kBand);
      std::fill(used.begin(), used.end(), 0);
      for (int y = from; y <= to; ++y) {
        const auto* p = reinterpret_cast<const quint32*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
          if (p[x]) used[static_cast<size_t>(x)] = 1;
      }
      int x = 0;
      while (x < w) {
        while (x < w && !used[static_cast<size_t>(x)]) ++x;
        if (x == w) break;
        const int left = x;
        int right = x;
        // A run ends where kJoin clear columns follow.
        for (int gap = 0; x < w && gap < kJoin; ++x) {
          if (used[static_cast<size_t>(x)]) {
            right = x;
            gap = 0;
          } else {
            ++gap;
          }
        }
        // Both corners are inclusive, hence the -1. The extra column on each side cannot make
        // neighbouring pieces overlap, as at least kJoin clear columns lie between them.
        data.pieces.push_back(QRect(QPoint(std::max(0, left - 1), top), QPoint(std::min(w - 1, right + 1), std::min(h - 1, top + kBand - 1))));
      }
    }
  });
  return data.pieces;
}

QImage reclaimPixels(CGImageRef&& image) {
  // A null or shared image is left untouched and a null QImage is returned.
  if (!image || image.use_count() != 1) return {};
  // Sole owner of the image: its pixels may be drawn over. The data was made
  // mutable (makeImage) and is only reachable through this image.
  auto& data = const_cast<CGImageData&>(image->data());
  QImage pixels = std::move(data.image);
  image.reset();
  // Other QImage copies may still share the pixels, and drawing would then force a copy. The
  // result is null here too, but by now the image has been given up.
  if (!pixels.isDetached()) return {};
  return pixels;
}

// Sets no fill rule, so the path carries Qt's default, odd-even; a caller who wants winding must
// set it.
QPainterPath toQPainterPath(const CGPath& path) {
  QPainterPath q;
  for (const auto& e : path.elements()) {
    switch (e.type) {
      case CGPathElementType::moveToPoint: q.moveTo(e.points[0].x, e.points[0].y); break;
      case CGPathElementType::addLineToPoint: q.lineTo(e.points[0].x, e.points[0].y); break;
      case CGPathElementType::addQuadCurveToPoint:
        q.quadTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y);
        break;
      case CGPathElementType::addCurveToPoint:
        q.cubicTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
        break;
      case CGPathElementType::closeSubpath: q.closeSubpath(); break;
    }
  }
  return q;
}

// QTransform takes its terms in the same row-vector order, so they are passed straight across
// without transposing.
QTransform toQTransform(const CGAffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

// Clamps each component to 0 to 1, so a red of 1.2 becomes 1. Colours stay unpremultiplied, as
// QColor expects.
QColor toQColor(const CGColor& c) {
  return QColor::fromRgbF(static_cast<float>(std::clamp(c.red, 0.0, 1.0)), static_cast<float>(std::clamp(c.green, 0.0, 1.0)),
                          static_cast<float>(std::clamp(c.blue, 0.0, 1.0)), static_cast<float>(std::clamp(c.alpha, 0.0, 1.0)));
}

}  // namespace zv::detail
