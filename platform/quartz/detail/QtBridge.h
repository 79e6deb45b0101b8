#pragma once

// Platform-internal: the Qt objects behind images and contexts, for the other
// platform libraries (UIKit's fonts, text and image decoding, the desktop
// host). Never include this from app code.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/quartz/CGContext.h"
#include "platform/quartz/CGImage.h"
#include "platform/quartz/CGPath.h"

namespace zv::detail {

struct CGImageData {
  QImage image;  // Format_ARGB32_Premultiplied
  double scale = 1;
  // How many of the outermost rows and columns are wholly clear (up to 8):
  // -1 until asked (clearBorder).
  mutable std::atomic<int> clearBorder{-1};
  // How far from the middle (pixels) its farthest pixel that is not clear
  // lies: negative until asked (drawnRadius).
  mutable std::atomic<float> drawnRadius{-1};
  // Where its pixels that are not clear lie, in bands of rows (pieces).
  mutable std::once_flag piecesFound;
  mutable std::vector<QRect> pieces;
};

// The image's pixels that are not clear as a few rectangles, each widened by
// a pixel where it has room: bands of rows, and within a band the runs of
// columns that hold something (runs close together joined). Empty pixels
// round them are what a resampled drawing of the image may skip.
const std::vector<QRect>& drawnPieces(const CGImage& image);

// How many of the image's outermost rows and columns are wholly clear (up to
// 8): where a drawing of it reaches no further into the picture than that,
// its edges need no smoothing (they stay clear either way).
int clearBorder(const CGImage& image);
// How far from the image's middle, in pixels, its pixels that are not clear
// reach (to their far corners): a turned drawing of it stays within that circle.
double drawnRadius(const CGImage& image);

// The image's pixels (premultiplied ARGB32).
const QImage& qimage(const CGImage& image);
// Wraps a QImage (converted to premultiplied ARGB32) with its point scale; null for a null image.
CGImageRef makeImage(QImage image, double scale);

// A bitmap context as CGContext::createBitmap makes it, drawing into recycled
// when it has the right size (cleared first), else into what spare (when
// given) answers for the pixel size, else into new pixels.
std::shared_ptr<CGContext> createBitmapReusing(CGSize pointSize, CGFloat scale, QImage recycled,
                                               QImage (*spare)(int width, int height) = nullptr);
// A context drawing into image (premultiplied ARGB32) as it is, at scale.
std::shared_ptr<CGContext> makeContext(QImage image, double scale);
// Ends the context's drawing and hands its pixels over as an image, without a copy.
CGImageRef takeImage(CGContext& ctx);
QImage takePixels(CGContext& ctx);
// The pixels of an image nobody else holds, for drawing over; null when shared.
QImage reclaimPixels(CGImageRef&& image);

// Draws the part of a drawing that a layer kept (its pixels from `at` in the
// whole drawing of `whole` pixels) where the whole would be drawn upright in
// rect: as the whole would be drawn, copied or resampled.
void drawImagePart(CGContextRef c, CGRect rect, const CGImageRef& part, QPoint at, QSize whole);

QPainterPath toQPainterPath(const CGPath& path);
QTransform toQTransform(const CGAffineTransform& t);
QColor toQColor(const CGColor& c);

// Draws pixels that land one to one on whole device pixels (the painter's
// transform is the identity): without smoothing or antialiasing, which change
// nothing here but make Qt's raster engine take a path several times slower.
void drawPixelsAligned(QPainter& painter, QPoint at, const QImage& image);

// Gives the context's painter set up for drawing in the current user space:
// transform = CTM, clip, opacity = alpha, antialiasing, composition mode.
// The painter's state is restored when this object goes, so the text and
// image drawing of UIKit can use any QPainter call in between.
class NativePainter {
 public:
  explicit NativePainter(CGContextRef ctx);
  ~NativePainter();
  NativePainter(const NativePainter&) = delete;
  NativePainter& operator=(const NativePainter&) = delete;
  QPainter* operator->() { return painter_; }
  QPainter& operator*() { return *painter_; }
  // The current fill colour of the context (the colour text is drawn in).
  QColor fillColor() const;

 private:
  QPainter* painter_;
  CGContextRef ctx_;
};

// Makes sure a QGuiApplication exists (fonts and text layout need one). Call
// on the main thread before using Qt fonts; safe to call often. Under tests
// it uses the offscreen platform plugin (QT_QPA_PLATFORM).
void ensureGuiApplication();

}  // namespace zv::detail
