/*
 * Decodes picture bytes while checking the size the header claims, the size of each GIF frame and
 * the running total of decoded bytes. Empty input or an over-large frame gives null. SVG, and data
 * whose format Qt does not name, goes to UIImage::imageWithData instead.
 */
#include "platform/network/detail/BoundedImageDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <vector>

#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIImage.h"

namespace zv::detail {

namespace {

int64_t pixelsOf(const QSize& size) { return static_cast<int64_t>(size.width()) * size.height(); }

}  // namespace

std::shared_ptr<UIImage> BoundedImageDecoder::decode(const NSData& data) {
  if (data.empty()) return nullptr;
  // No copy is made here, so data must outlive the reader; both uses end within this call.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(static_cast<int>(kMaxDecodedBytes / (1024 * 1024)));
  const QByteArray format = reader.format();
  if (format.isEmpty()) return UIImage::imageWithData(data);  // not a bitmap format Qt knows (SVG text)
  // The size the header claims, before a pixel is decoded.
  if (pixelsOf(reader.size()) > kMaxFramePixels) return nullptr;
  if (format == "svg" || format == "svgz") return UIImage::imageWithData(data);
  if (format != "gif") {
    // Decoded once, by the reader that read the header, with no copy of the bytes.
    QImage picture = reader.read();
    if (picture.isNull()) return nullptr;
    auto made = makeImage(std::move(picture), 1);
    return made ? UIImage::imageWithCGImage(made, 1) : nullptr;
  }

  std::vector<std::shared_ptr<UIImage>> frames;
  double duration = 0;
  int64_t decodedBytes = 0;
  bool cut = false;
  while (true) {
    if (static_cast<int>(frames.size()) == kMaxFrames) {
      // With 500 frames held, canRead tells whether more follow, so an animation of exactly 500
      // frames is not cut.
      cut = reader.canRead();
      break;
    }
    QImage frame = reader.read();
    if (frame.isNull()) break;
    if (pixelsOf(frame.size()) > kMaxFramePixels) return nullptr;
    decodedBytes += frame.sizeInBytes();
    // The first frame is exempt, so a cut still leaves a picture to return. At 4 bytes a pixel a
    // 4096 x 3072 frame takes 50331648 bytes; a second one makes 100663296, past the 67108864
    // allowed.
    if (!frames.empty() && decodedBytes > kMaxDecodedBytes) {
      cut = true;
      break;
    }
    const int delay = reader.nextImageDelay();
    duration += (delay > 0 ? delay : 100) / 1000.0;
    if (auto made = makeImage(std::move(frame), 1)) frames.push_back(UIImage::imageWithCGImage(made, 1));
    if (!reader.canRead()) break;
  }
  if (frames.empty()) return nullptr;
  if (frames.size() == 1 || cut) return frames.front();
  return UIImage::animatedImageWithImages(frames, duration);
}

}  // namespace zv::detail
