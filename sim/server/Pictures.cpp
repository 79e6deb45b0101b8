/*
 * Makes JPEGs in two ways that share the last steps, scaledForThumbnail and jpeg. thumbnailOf
 * decodes the given bytes, refusing unreadable or oversized pictures. sample takes a name apart,
 * draws the landscape it describes and keeps the encoded bytes in one map for the whole process,
 * behind a mutex. parseName checks a name by building it again with sampleName or
 * sampleThumbnailName, so the reading and the building of names must change together.
 */
#include "sim/server/Pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

namespace zv::sim::pictures {

namespace {

// Bounds each side of a sample: at 4000x4000 the RGB32 image alone takes 64 MB, four bytes a
// pixel.
constexpr int kLargestSample = 4000;

std::vector<uint8_t> jpeg(const QImage& image) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 85);
  return std::vector<uint8_t>(out.begin(), out.end());
}

struct Palette {
  QColor skyTop, skyBottom, far, near, sun;
};

// Sky, sun and two rows of hills with a road: a landscape a rider might
// have photographed, in colours that tell the samples apart.
QImage drawSample(int variant, int width, int height) {
  static const Palette palettes[] = {
      {{0, 120, 151}, {160, 214, 226}, {88, 113, 132}, {62, 194, 52}, {255, 214, 102}},
      {{250, 128, 60}, {255, 210, 150}, {120, 80, 90}, {70, 60, 80}, {255, 245, 210}},
      {{23, 30, 37}, {10, 55, 80}, {40, 70, 90}, {20, 35, 45}, {230, 235, 240}},
      {{120, 190, 230}, {225, 240, 248}, {141, 145, 147}, {43, 160, 70}, {255, 230, 120}},
      {{90, 60, 140}, {240, 150, 140}, {110, 70, 120}, {60, 40, 70}, {255, 200, 160}},
  };
  // Variants beyond the table wrap round: variant 7 takes palette 2 of the five.
  const Palette& p = palettes[static_cast<size_t>(variant) % std::size(palettes)];
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double w = width, h = height;
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, p.skyTop);
  sky.setColorAt(1, p.skyBottom);
  painter.fillRect(image.rect(), sky);
  const double unit = std::min(w, h);
  painter.setPen(Qt::NoPen);
  painter.setBrush(p.sun);
  // The sun's centre moves right with variant % 4, through 0.25, 0.37, 0.49 and 0.61 of the width;
  // its radius follows the shorter side, so it keeps clear proportions in wide and tall pictures.
  painter.drawEllipse(QPointF(w * (0.25 + 0.12 * (variant % 4)), h * 0.3), unit * 0.11, unit * 0.11);
  // Fills from a wavy ridge of 25 points down to the lower edge. The sine weights add up to 1, so
  // the ridge stays within amplitude of base: with 0.62 and 0.08 it lies between 0.54 and 0.70 of
  // the height.
  auto hills = [&](double base, double amplitude, double phase, const QColor& colour) {
    QPainterPath path;
    path.moveTo(0, h);
    for (int i = 0; i <= 24; ++i) {
      const double x = w * i / 24.0;
      const double t = i / 24.0 * 6.283 + phase;
      path.lineTo(x, h * base - h * amplitude * (0.6 * std::sin(t) + 0.4 * std::sin(2.3 * t)));
    }
    path.lineTo(w, h);
    path.closeSubpath();
    painter.setBrush(colour);
    painter.drawPath(path);
  };
  // Painted from far to near, as each layer covers the one before it.
  hills(0.62, 0.08, variant * 1.3, p.far);
  hills(0.8, 0.06, variant * 0.7 + 2, p.near);
  // The road, narrowing towards the hills.
  QPainterPath road;
  road.moveTo(w * 0.38, h);
  road.lineTo(w * 0.49, h * 0.74);
  road.lineTo(w * 0.51, h * 0.74);
  road.lineTo(w * 0.62, h);
  road.closeSubpath();
  painter.setBrush(QColor(60, 60, 64));
  painter.drawPath(road);
  return image;
}

// "<variant>-<w>x<h>.jpg" or "<variant>-<w>x<h>-thumb.jpg".
bool parseName(const std::string& name, int& variant, int& width, int& height, bool& thumb) {
  char tail[16] = {};
  // The 15 in the format leaves room in tail for the closing null. All four fields must be read,
  // so a name without an ending fails here.
  if (std::sscanf(name.c_str(), "%d-%dx%d%15s", &variant, &width, &height, tail) != 4) return false;
  const std::string rest = tail;
  if (rest != ".jpg" && rest != "-thumb.jpg") return false;
  thumb = rest == "-thumb.jpg";
  // sscanf also takes spellings such as "01-800x600.jpg"; rebuilding gives "1-800x600.jpg", which
  // differs, so the name is refused. Each picture thus has just one key in the map of sample.
  return variant >= 0 && variant < 100 && width > 0 && height > 0 && width <= kLargestSample &&
         height <= kLargestSample && name == (thumb ? sampleThumbnailName(variant, width, height)
                                                    : sampleName(variant, width, height));
}

QImage scaledForThumbnail(const QImage& image) {
  // Never enlarges. A 1200x800 picture becomes 360x240.
  if (std::max(image.width(), image.height()) <= kThumbnailSide) return image;
  return image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

std::optional<std::vector<uint8_t>> thumbnailOf(const std::vector<uint8_t>& bytes) {
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The thumbnail stands upright as the phone shows the photo.
  reader.setAutoTransform(true);
  // size() reads the dimensions without decoding the pixels, so an oversized picture is refused
  // before read() allocates memory for it.
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty() || size.width() > 20000 || size.height() > 20000) return std::nullopt;
  const QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return jpeg(scaledForThumbnail(image.convertToFormat(QImage::Format_RGB32)));
}

std::string sampleName(int variant, int width, int height) {
  return std::to_string(variant) + "-" + std::to_string(width) + "x" + std::to_string(height) + ".jpg";
}

std::string sampleThumbnailName(int variant, int width, int height) {
  return std::to_string(variant) + "-" + std::to_string(width) + "x" + std::to_string(height) + "-thumb.jpg";
}

std::optional<std::vector<uint8_t>> sample(const std::string& name) {
  int variant = 0, width = 0, height = 0;
  bool thumb = false;
  if (!parseName(name, variant, width, height, thumb)) return std::nullopt;
  // Drawn once each: the feeds ask for the same few again and again.
  static std::mutex mutex;
  static std::map<std::string, std::vector<uint8_t>> drawn;
  // Held while drawing too, so simultaneous requests for one name draw it once; requests for other
  // names wait meanwhile.
  std::lock_guard lock(mutex);
  if (auto it = drawn.find(name); it != drawn.end()) return it->second;
  const QImage picture = drawSample(variant, width, height);
  auto bytes = jpeg(thumb ? scaledForThumbnail(picture) : picture);
  // Bounds the memory: the map grows to 65 entries, and the next new name empties it first.
  // Callers hold copies, so clearing doesn't touch them.
  if (drawn.size() > 64) drawn.clear();
  drawn.emplace(name, bytes);
  return bytes;
}

}  // namespace zv::sim::pictures
