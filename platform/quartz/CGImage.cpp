#include "platform/quartz/CGImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "platform/quartz/detail/QtBridge.h"

CGImage::CGImage(std::shared_ptr<const zv::detail::CGImageData> data) : data_(std::move(data)) {}
CGImage::~CGImage() = default;

size_t CGImage::width() const { return static_cast<size_t>(data_->image.width()); }
size_t CGImage::height() const { return static_cast<size_t>(data_->image.height()); }
CGFloat CGImage::scale() const { return data_->scale; }

CGColor CGImage::pixelAt(int x, int y) const {
  const QImage& img = data_->image;
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return {};
  const QRgb p = qUnpremultiply(reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]);
  return {qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0, qAlpha(p) / 255.0};
}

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
  rect = CGRectIntegral(CGRectStandardize(rect));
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
    CGFloat loc = locations.size() == n ? locations[i] : (n > 1 ? static_cast<CGFloat>(i) / (n - 1) : 0);
    if (!std::isfinite(loc)) loc = 0;
    stops.push_back({std::clamp(loc, 0.0, 1.0), colors[i]});
  }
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
  if (image.isNull()) return nullptr;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  auto data = std::make_shared<CGImageData>();
  data->image = std::move(image);
  data->scale = scale > 0 ? scale : 1;
  return std::make_shared<const CGImage>(std::move(data));
}

QImage reclaimPixels(CGImageRef&& image) {
  if (!image || image.use_count() != 1) return {};
  // Sole owner of the image: its pixels may be drawn over. The data was made
  // mutable (makeImage) and is only reachable through this image.
  auto& data = const_cast<CGImageData&>(image->data());
  QImage pixels = std::move(data.image);
  image.reset();
  if (!pixels.isDetached()) return {};
  return pixels;
}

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

QTransform toQTransform(const CGAffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

QColor toQColor(const CGColor& c) {
  return QColor::fromRgbF(static_cast<float>(std::clamp(c.red, 0.0, 1.0)), static_cast<float>(std::clamp(c.green, 0.0, 1.0)),
                          static_cast<float>(std::clamp(c.blue, 0.0, 1.0)), static_cast<float>(std::clamp(c.alpha, 0.0, 1.0)));
}

}  // namespace zv::detail
