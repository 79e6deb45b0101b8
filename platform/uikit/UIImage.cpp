/*
 * Turns resource names, raw bytes, files and bitmaps into pictures, and pictures back into JPEG or
 * PNG bytes. Bytes pass through decode, which renders SVG itself and leaves other formats to Qt,
 * and fromQImage then wraps the pixels with their scale. Named lookups share one index behind a
 * mutex: it lists the resource files on first use and keeps the pictures found until a reset hook
 * clears both. Variants with caps, a rendering mode or frames are changed copies, so the picture
 * they came from stays as it was.
 */
#include "platform/uikit/UIImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UIScreen.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/detail/Resources.h"

UIImage::UIImage(CGImageRef image) : image_(std::move(image)) {}

namespace {

// A null QImage gives nullptr, so a failed decode or render can be passed straight in. A scale
// that is zero, negative, infinite or NaN becomes 1.
std::shared_ptr<UIImage> fromQImage(QImage image, CGFloat scale) {
  if (image.isNull()) return nullptr;
  auto cg = zv::detail::makeImage(std::move(image), scale > 0 && std::isfinite(scale) ? scale : 1);
  return cg ? std::make_shared<UIImage>(cg) : nullptr;
}

// Leading white space is ignored. After an XML declaration, comments or a doctype may come before
// the root element, so the tag is searched for in the first 4096 bytes; otherwise the data must
// begin with it.
bool looksLikeSvg(const QByteArray& bytes) {
  const QByteArray head = bytes.left(512).trimmed();
  return head.startsWith("<?xml") ? bytes.left(4096).contains("<svg") : head.startsWith("<svg");
}

// The size in points is the document's default size or, when that is empty, its view box. An empty
// result or a side above 10000 points gives a null image, which fromQImage turns into nullptr.
QImage renderSvg(const QByteArray& bytes, CGFloat scale, CGSize* pointSize) {
  // SVG text needs Qt's fonts, and those need the application object to exist first.
  zv::detail::ensureGuiApplication();
  QSvgRenderer renderer(bytes);
  if (!renderer.isValid()) return {};
  QSizeF size = renderer.defaultSize();
  if (size.isEmpty()) size = renderer.viewBoxF().size();
  if (size.isEmpty() || size.width() > 10000 || size.height() > 10000) return {};
  if (pointSize) *pointSize = {size.width(), size.height()};
  // A 24 x 24 picture at scale 3 gets 72 x 72 pixels. The lower bound of 1 keeps a side that
  // rounds to 0 from making a null image.
  const QSize pixels(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, so whatever the drawing leaves uncovered must be
  // cleared first.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  return image;
}

// For a bitmap the scale is only a label: 60 pixels at scale 3 count as 20 points. For SVG it also
// decides how many pixels are rendered.
std::shared_ptr<UIImage> decode(const QByteArray& bytes, CGFloat scale) {
  if (bytes.isEmpty()) return nullptr;
  if (looksLikeSvg(bytes)) return fromQImage(renderSvg(bytes, scale, nullptr), scale);
  QImage image;
  if (!image.loadFromData(bytes)) return nullptr;
  return fromQImage(std::move(image), scale);
}

CGFloat scaleFromFileName(const QString& path) {
  const QString base = QFileInfo(path).completeBaseName();
  if (base.endsWith("@3x")) return 3;
  if (base.endsWith("@2x")) return 2;
  return 1;
}

// Every picture file under the resources, by file name.
struct ResourceIndex {
  // Guards both members below; imageNamed and the reset hook take it.
  std::mutex mutex;
  // No value means the folder has not been scanned yet; an empty map means it was scanned and held
  // no pictures.
  std::optional<std::unordered_map<std::string, std::string>> files;
  // Keyed by the name as it was asked for, so "icon" and "icon.png" have separate entries.
  std::map<std::string, std::shared_ptr<UIImage>> named;
};

// Made once and not deleted, so the pointer captured by the reset hook stays valid until the
// process ends. Pictures already handed out survive a reset through their own shared_ptr.
ResourceIndex& index() {
  static ResourceIndex* shared = [] {
    auto* i = new ResourceIndex;
    zv::ResetHooks::add([i] {
      std::lock_guard lock(i->mutex);
      i->files.reset();
      i->named.clear();
    });
    return i;
  }();
  return *shared;
}

// The caller must hold the index's mutex. Keys are bare file names without folders, and emplace
// keeps the first of two equal names, so names should be unique across subfolders.
const std::unordered_map<std::string, std::string>& files(ResourceIndex& i) {
  if (!i.files) {
    i.files.emplace();
    const QString root = QString::fromStdString(zv::detail::resourceDirectory());
    QDirIterator it(root, {"*.png", "*.svg", "*.jpg", "*.jpeg", "*.gif"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      i.files->emplace(it.fileName().toStdString(), it.filePath().toStdString());
    }
  }
  return *i.files;
}

// nullopt means the file could not be opened; an empty file gives an empty array, which decode
// then rejects.
std::optional<QByteArray> readFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

}  // namespace

// The lock is held through reading and decoding, so two threads asking for one name do not decode
// it twice. With a screen scale of 2, "icon" tries icon@2x as png, jpg, jpeg and gif, then
// icon.svg, then the @3x files, and last the files without a suffix.
std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  auto& i = index();
  std::lock_guard lock(i.mutex);
  if (auto it = i.named.find(name); it != i.named.end()) return it->second;

  std::string stem = name;
  std::string ext;
  // Only a known picture extension is cut off. In "v1.2" the part after the dot is not one, so the
  // whole name stays the stem.
  if (auto dot = name.rfind('.'); dot != std::string::npos) {
    ext = name.substr(dot + 1);
    if (ext == "png" || ext == "svg" || ext == "jpg" || ext == "jpeg" || ext == "gif") {
      stem = name.substr(0, dot);
    } else {
      ext.clear();
    }
  }
  // Kept within 1 to 3, the scales that files are looked up for; this one goes first in the search
  // order.
  const int screenScale = std::clamp(static_cast<int>(std::lround(UIScreen::mainScreen()->scale())), 1, 3);
  std::vector<int> scales{screenScale};
  for (int s : {3, 2, 1})
    if (s != screenScale) scales.push_back(s);
  const std::vector<std::string> exts = ext.empty() ? std::vector<std::string>{"png", "jpg", "jpeg", "gif"}
                                                    : std::vector<std::string>{ext};
  const auto& all = files(i);
  std::shared_ptr<UIImage> image;
  // Vector pictures first when there is no bitmap for this screen's scale.
  auto svg = all.find(stem + ".svg");
  for (int s : scales) {
    if (image) break;
    for (const auto& e : exts) {
      const std::string file = s == 1 ? stem + "." + e : stem + "@" + std::to_string(s) + "x." + e;
      auto it = all.find(file);
      if (it == all.end()) continue;
      // A file that cannot be read or decoded leaves image null, and the search goes on with the
      // next extension or scale.
      if (auto bytes = readFile(it->second)) image = decode(*bytes, s);
      if (image) break;
    }
    // Reached at most once, on the first pass, because scales begins with the screen's own. A name
    // that asks for a bitmap extension skips it.
    if (!image && s == screenScale && svg != all.end() && (ext.empty() || ext == "svg")) {
      if (auto bytes = readFile(svg->second)) image = fromQImage(renderSvg(*bytes, screenScale, nullptr), screenScale);
    }
  }
  // Failures are not stored, so a missing name is searched for again on the next call.
  if (image) i.named[name] = image;
  return image;
}

std::shared_ptr<UIImage> UIImage::imageWithData(const NSData& data, CGFloat scale) {
  return decode(QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())), scale);
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
  auto bytes = readFile(path);
  if (!bytes) return nullptr;
  return decode(*bytes, scaleFromFileName(QString::fromStdString(path)));
}

// An equal scale shares the bitmap as it is; another one wraps the same pixels under the new scale
// without resampling them.
std::shared_ptr<UIImage> UIImage::imageWithCGImage(const CGImageRef& image, CGFloat scale) {
  if (!image) return nullptr;
  if (scale == image->scale()) return std::make_shared<UIImage>(image);
  return fromQImage(zv::detail::qimage(*image), scale);
}

std::shared_ptr<UIImage> UIImage::imageWithCGImage(const CGImageRef& image, CGFloat scale,
                                                   UIImageOrientation orientation) {
  auto made = imageWithCGImage(image, scale);
  if (!made) return nullptr;
  // A value cast from a number outside 0 to 7 counts as Up.
  const auto raw = static_cast<int64_t>(orientation);
  if (raw < 0 || raw > 7) orientation = UIImageOrientation::Up;
  if (orientation == UIImageOrientation::Up) return made;
  // Changing the picture here is allowed because the call above has just made it and nobody else
  // holds it yet. The pixels are not turned; size() and drawing apply the orientation.
  made->orientation_ = orientation;
  return made;
}

// Null frames are dropped. The result is a copy of the first frame, so it also works as a still
// picture with that frame's size and scale. An unusable duration is stored as 0, for which
// UIImageView plays each frame for a thirtieth of a second.
std::shared_ptr<UIImage> UIImage::animatedImageWithImages(const std::vector<std::shared_ptr<UIImage>>& images,
                                                          double duration) {
  std::vector<std::shared_ptr<UIImage>> frames;
  for (const auto& f : images)
    if (f) frames.push_back(f);
  if (frames.empty()) return nullptr;
  auto result = std::make_shared<UIImage>(*frames.front());
  result->images_ = frames;
  result->duration_ = std::isfinite(duration) && duration > 0 ? duration : 0;
  return result;
}

std::shared_ptr<UIImage> UIImage::animatedImageWithGIFData(const NSData& data, CGFloat scale) {
  QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  std::vector<std::shared_ptr<UIImage>> frames;
  double duration = 0;
  // A cap on frames keeps a hostile file from taking all memory.
  while (frames.size() < 2000) {
    // A frame that fails to decode ends the loop, but the frames read before it are kept.
    QImage frame = reader.read();
    if (frame.isNull()) break;
    const int delay = reader.nextImageDelay();
    // Delays are in milliseconds, and a missing one counts as 100: delays of 0, 50 and 40 add up
    // to 0.19 seconds.
    duration += (delay > 0 ? delay : 100) / 1000.0;
    if (auto f = fromQImage(std::move(frame), scale)) frames.push_back(f);
    if (!reader.canRead()) break;
  }
  if (frames.empty()) return nullptr;
  // A single frame is returned as a plain picture, with no images() and no duration.
  if (frames.size() == 1) return frames.front();
  return animatedImageWithImages(frames, duration);
}

CGSize UIImage::size() const {
  const CGSize raw = image_->pointSize();
  // A stored 40 x 20 picture turned Left reports 20 x 40. Half turns and the plain mirrored forms
  // keep their axes and fall under default.
  switch (orientation_) {
    case UIImageOrientation::Left:
    case UIImageOrientation::Right:
    case UIImageOrientation::LeftMirrored:
    case UIImageOrientation::RightMirrored:
      return {raw.height, raw.width};
    default:
      return raw;
  }
}
CGFloat UIImage::scale() const { return image_->scale(); }
int64_t UIImage::pixelWidth() const { return static_cast<int64_t>(image_->width()); }
int64_t UIImage::pixelHeight() const { return static_cast<int64_t>(image_->height()); }

// Coordinates are pixels of the stored bitmap, before scale and orientation. Red sits in the top
// byte and alpha in the lowest, so opaque red is 0xFF0000FF.
uint32_t UIImage::pixelRGBA(int64_t x, int64_t y) const {
  const QImage& img = zv::detail::qimage(*image_);
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0;
  const QColor c = QColor::fromRgba(img.pixel(int(x), int(y)));
  return (uint32_t(c.red()) << 24) | (uint32_t(c.green()) << 16) | (uint32_t(c.blue()) << 8) | uint32_t(c.alpha());
}

std::shared_ptr<UIImage> UIImage::resizableImageWithCapInsets(UIEdgeInsets capInsets, UIImageResizingMode mode) const {
  auto copy = std::make_shared<UIImage>(*this);
  copy->capInsets_ = capInsets;
  copy->resizingMode_ = mode;
  return copy;
}

std::shared_ptr<UIImage> UIImage::stretchableImageWithLeftCapWidth(int64_t leftCapWidth, int64_t topCapHeight) const {
  // The platform's old form: a one-point stretchable middle after the caps.
  const CGSize s = size();
  const CGFloat left = std::max<CGFloat>(0, leftCapWidth), top = std::max<CGFloat>(0, topCapHeight);
  // With a width of 21 and a left cap of 10 the right cap is 21 - 10 - 1 = 10. A left cap of 0
  // leaves the right at 0 too, so the whole width stretches; a cap wider than the picture is held
  // at 0 here.
  const CGFloat right = left > 0 ? std::max<CGFloat>(0, s.width - left - 1) : 0;
  const CGFloat bottom = top > 0 ? std::max<CGFloat>(0, s.height - top - 1) : 0;
  return resizableImageWithCapInsets({top, left, bottom, right}, UIImageResizingMode::Stretch);
}

std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
  auto copy = std::make_shared<UIImage>(*this);
  copy->renderingMode_ = mode;
  return copy;
}

namespace {

// Writes the stored bitmap alone, without scale, orientation or further frames. A missing image or
// a failed save gives empty data. Quality runs from 0 to 100, and -1 is Qt's default.
NSData encode(const std::shared_ptr<UIImage>& image, const char* format, int quality) {
  if (!image) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImage source = zv::detail::qimage(*image->CGImage());
  // JPEG has no alpha: flatten on white rather than on black.
  if (std::string(format) == "JPG" && source.hasAlphaChannel()) {
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, source);
    // The painter has to finish with flat before it is copied and saved.
    p.end();
    source = flat;
  }
  if (!source.save(&buffer, format, quality)) return {};
  return NSData(bytes.begin(), bytes.end());
}

// The EXIF orientation tag's value of an orientation (1: as stored).
int exifOrientation(UIImageOrientation orientation) {
  // The two numberings follow different orders, hence a case for each. Up gives 1, which makes
  // withOrientation leave the JPEG alone.
  switch (orientation) {
    case UIImageOrientation::Down: return 3;
    case UIImageOrientation::Left: return 8;
    case UIImageOrientation::Right: return 6;
    case UIImageOrientation::UpMirrored: return 2;
    case UIImageOrientation::DownMirrored: return 4;
    case UIImageOrientation::LeftMirrored: return 5;
    case UIImageOrientation::RightMirrored: return 7;
    default: return 1;
  }
}

// A JPEG with an EXIF segment carrying only the orientation, right after
// the start-of-image marker, as a camera writes it.
NSData withOrientation(const NSData& jpeg, int orientation) {
  // The size test also protects the copy of the first two bytes below.
  if (orientation == 1 || jpeg.size() < 2) return jpeg;
  const uint8_t tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0,                     // little-endian, first IFD at 8
                          1, 0,                                            // one entry
                          0x12, 0x01, 3, 0, 1, 0, 0, 0,                    // Orientation, SHORT, count 1
                          static_cast<uint8_t>(orientation), 0, 0, 0,      // its value
                          0, 0, 0, 0};                                     // no further IFD
  const char exif[] = {'E', 'x', 'i', 'f', 0, 0};
  // A JPEG segment's length counts its own two bytes but not the marker: 2 + 6 + 26 = 34.
  const size_t length = 2 + sizeof exif + sizeof tiff;
  NSData out(jpeg.begin(), jpeg.begin() + 2);
  // FF E1 is the APP1 marker, the segment in which EXIF data lives.
  out.push_back(0xFF);
  out.push_back(0xE1);
  // JPEG lengths are big-endian, unlike the TIFF block above: 34 is written as 00 22.
  out.push_back(static_cast<uint8_t>(length >> 8));
  out.push_back(static_cast<uint8_t>(length & 0xFF));
  out.insert(out.end(), exif, exif + sizeof exif);
  out.insert(out.end(), tiff, tiff + sizeof tiff);
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace

NSData UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, CGFloat compressionQuality) {
  // NaN and both infinities count as full quality; 0.8 becomes 80 for the encoder.
  const CGFloat q = std::isfinite(compressionQuality) ? std::clamp<CGFloat>(compressionQuality, 0, 1) : 1;
  // The stored pixels, marked with the orientation they are shown in.
  const NSData jpeg = encode(image, "JPG", static_cast<int>(std::lround(q * 100)));
  return image && !jpeg.empty() ? withOrientation(jpeg, exifOrientation(image->imageOrientation())) : jpeg;
}

// PNG is lossless, so there is no quality to pass on.
NSData UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) { return encode(image, "PNG", -1); }
