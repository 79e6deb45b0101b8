#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/quartz/CGColor.h"
#include "platform/quartz/CGGeometry.h"

namespace zv::detail {
struct CGImageData;
}

// A bitmap: pixels in premultiplied ARGB, and the scale that maps its pixels
// to points (pixels = points * scale). Immutable once made; share it freely.
// Platform code reaches the pixels through platform/quartz/detail/QtBridge.h.
class CGImage {
 public:
  explicit CGImage(std::shared_ptr<const zv::detail::CGImageData> data);
  ~CGImage();

  size_t width() const;   // pixels
  size_t height() const;  // pixels
  CGFloat scale() const;
  CGSize pointSize() const { return {static_cast<CGFloat>(width()) / scale(), static_cast<CGFloat>(height()) / scale()}; }

  // Unpremultiplied colour of one pixel; clear outside the image.
  CGColor pixelAt(int x, int y) const;
  // PNG bytes of the bitmap; empty on failure.
  std::vector<uint8_t> pngData() const;
  bool writePNG(const std::string& path) const;

  const zv::detail::CGImageData& data() const { return *data_; }

 private:
  std::shared_ptr<const zv::detail::CGImageData> data_;
};
using CGImageRef = std::shared_ptr<const CGImage>;

inline size_t CGImageGetWidth(const CGImageRef& image) { return image ? image->width() : 0; }
inline size_t CGImageGetHeight(const CGImageRef& image) { return image ? image->height() : 0; }
// A copy of the pixels inside rect (in pixels), clipped to the image; null when nothing is left.
CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect);
// Decodes PNG, JPEG, GIF (first frame) and the other formats Qt reads; null on bad data.
CGImageRef CGImageCreateWithData(const std::vector<uint8_t>& bytes, CGFloat scale = 1);
inline void CGImageRelease(const CGImageRef&) {}
