/*
 * Scales, crops, centres and turns images by drawing them into a new bitmap. The sizing methods
 * work out a target rectangle and pass the drawing to drawInContext, which refuses unusable sizes
 * and keeps the opening and closing of the context paired. Cropping mostly comes from drawing a
 * rectangle larger than the canvas; one method cuts a square out of the finished bitmap instead.
 * The orientation fix builds a transform and draws into a bitmap context of its own.
 */
#include "common/UIImage+ThumbnailFromImage.h"

#include <algorithm>
#include <cmath>

#include "common/ZVLog.h"
#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"

namespace {

// A picture worth drawing: present and with a size to scale from.
bool drawable(const std::shared_ptr<UIImage>& image) {
  // The scale factors divide by the image's sides, so a zero side has to be turned away before
  // them.
  if (!image) return false;
  const CGSize s = image->size();
  return s.width > 0 && s.height > 0;
}

// An infinite side would pass the tests against 0, so finiteness is checked as well.
bool usableSize(CGSize s) { return std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0; }

// Opens a scale-1 image context of size, lets draw fill it, and closes it.
template <class Draw>
std::shared_ptr<UIImage> drawInContext(CGSize size, Draw draw) {
  // Checked before the context is opened, so this early return leaves none behind.
  if (!usableSize(size)) return nullptr;
  UIGraphicsBeginImageContext(size);
  draw();
  auto result = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return result;
}

}  // namespace

std::shared_ptr<UIImage> UIImageThumbnailFromImage::thumbnailWithImage(const std::shared_ptr<UIImage>& image,
                                                                        CGSize size) {
  if (!drawable(image)) return nullptr;
  const CGSize s = image->size();
  // The larger ratio covers the whole canvas. A 200 x 100 image in 50 x 50 has ratios 0.25 and
  // 0.5, is drawn 100 x 50 at x = -25, and loses 25 on the left and on the right.
  const float k = static_cast<float>(std::max(size.width / s.width, size.height / s.height));
  return drawInContext(size, [&] {
    image->drawInRect(CGRectMake((size.width - s.width * k) / 2, (size.height - s.height * k) / 2, s.width * k,
                                 s.height * k));
  });
}

std::shared_ptr<UIImage> UIImageThumbnailFromImage::imageScaleAspectToMaxSize(const std::shared_ptr<UIImage>& self,
                                                                               double maxSize) {
  if (!drawable(self)) return nullptr;
  const CGSize s = self->size();
  // The longer side becomes maxSize: 400 x 200 with 100 gives 100 x 50. Smaller images are
  // enlarged, 40 x 20 to 100 x 50 too.
  const double k = maxSize / std::max(s.width, s.height);
  const CGSize target{s.width * k, s.height * k};
  return drawInContext(target, [&] { self->drawInRect(CGRectMake(0, 0, target.width, target.height)); });
}

std::shared_ptr<UIImage> UIImageThumbnailFromImage::imageScaleAndCropToMaxSize(const std::shared_ptr<UIImage>& self,
                                                                                CGSize size) {
  if (!drawable(self)) return nullptr;
  const CGSize s = self->size();
  // For 400 x 200 and a size of 100 x 50, k is 100 / 200 = 0.5. The image is drawn 200 x 100 and
  // the square of side 100 is cut at x = 50.
  const double k = std::max(size.width, size.height) / std::min(s.width, s.height);
  const CGSize scaled{s.width * k, s.height * k};
  auto drawn = drawInContext(scaled, [&] { self->drawInRect(CGRectMake(0, 0, scaled.width, scaled.height)); });
  if (!drawn) return nullptr;
  // Scale 1: pixels are points.
  const auto W = static_cast<CGFloat>(drawn->pixelWidth()), H = static_cast<CGFloat>(drawn->pixelHeight());
  // Measured on the finished bitmap, because the cut is made in its whole pixels and not in the
  // computed size.
  const CGFloat side = std::min(W, H);
  const CGRect square = W >= H ? CGRectMake((W - H) / 2, 0, side, side) : CGRectMake(0, (H - W) / 2, side, side);
  return UIImage::imageWithCGImage(CGImageCreateWithImageInRect(drawn->CGImage(), square), 1);
}

std::shared_ptr<UIImage> UIImageThumbnailFromImage::imageByScalingAndCroppingForSize(
    const std::shared_ptr<UIImage>& self, CGSize targetSize) {
  std::shared_ptr<UIImage> result;
  if (drawable(self)) {
    const CGSize s = self->size();
    CGRect rect = CGRectMake(0, 0, targetSize.width, targetSize.height);
    // At equal sizes the rectangle already fits and the image is drawn unscaled.
    if (s.width != targetSize.width || s.height != targetSize.height) {
      const double wf = targetSize.width / s.width, hf = targetSize.height / s.height;
      const double k = std::max(wf, hf);
      rect.size = {s.width * k, s.height * k};
      // The smaller factor belongs to the axis that overflows, and its origin turns negative to
      // cut both ends equally. With equal factors the origin stays at 0.
      if (wf < hf) rect.origin.x = (targetSize.width - rect.size.width) / 2;
      if (wf > hf) rect.origin.y = (targetSize.height - rect.size.height) / 2;
    }
    result = drawInContext(targetSize, [&] { self->drawInRect(rect); });
  }
  // Reached for a missing or empty image as well as for an unusable target size.
  if (!result) ZVLog("could not scale image");
  return result;
}

std::shared_ptr<UIImage> UIImageThumbnailFromImage::image(const std::shared_ptr<UIImage>& image, CGSize centerInSize) {
  if (!image) return nullptr;
  const CGSize s = image->size();
  // Negative when the image is wider than the canvas: 300 in 100 gives -100, so both edges are
  // cropped. A smaller image keeps a transparent margin.
  const float x = static_cast<float>((centerInSize.width - s.width) / 2);
  const float y = static_cast<float>((centerInSize.height - s.height) / 2);
  return drawInContext(centerInSize, [&] { image->drawInRect(CGRectMake(x, y, s.width, s.height)); });
}

std::shared_ptr<UIImage> UIImageThumbnailFromImage::fixOrientation(const std::shared_ptr<UIImage>& self) {
  return fixOrientation(self, self);
}

// Only the second argument is read; the first has no effect on the result.
std::shared_ptr<UIImage> UIImageThumbnailFromImage::fixOrientation(const std::shared_ptr<UIImage>&,
                                                                   const std::shared_ptr<UIImage>& image) {
  if (!image || image->imageOrientation() == UIImageOrientation::Up) return image;
  const CGSize size = image->size();
  const CGFloat w = size.width, h = size.height;
  const auto o = image->imageOrientation();
  using O = UIImageOrientation;

  // The turn and the flip, written for a context whose y axis points up.
  CGAffineTransform transform = CGAffineTransformIdentity;
  // Each added step acts on a point before the steps already there, so the turn comes first and
  // the shift then brings the picture back into view. For Right, (x, y) turns to (y, -x) and moves
  // to (y, h - x).
  if (o == O::Down || o == O::DownMirrored) {
    transform = CGAffineTransformTranslate(transform, w, h);
    transform = CGAffineTransformRotate(transform, M_PI);
  } else if (o == O::Left || o == O::LeftMirrored) {
    transform = CGAffineTransformTranslate(transform, w, 0);
    transform = CGAffineTransformRotate(transform, M_PI_2);
  } else if (o == O::Right || o == O::RightMirrored) {
    transform = CGAffineTransformTranslate(transform, 0, h);
    transform = CGAffineTransformRotate(transform, -M_PI_2);
  }
  // The flip is added last and so acts first, on the stored picture. After a quarter turn that
  // picture is h wide, which is why the shift is h here and w in the other branch.
  if (o == O::LeftMirrored || o == O::RightMirrored) {
    transform = CGAffineTransformTranslate(transform, h, 0);
    transform = CGAffineTransformScale(transform, -1, 1);
  } else if (o == O::UpMirrored || o == O::DownMirrored) {
    transform = CGAffineTransformTranslate(transform, w, 0);
    transform = CGAffineTransformScale(transform, -1, 1);
  }

  // Quarter turns are exact: cos and sin of pi/2 come back a hair off 0 and 1,
  // which would make the drawing blend neighbouring pixels.
  for (CGFloat* v : {&transform.a, &transform.b, &transform.c, &transform.d}) {
    if (std::fabs(*v - std::round(*v)) < 1e-9) *v = std::round(*v);
  }

  // The source's own scale keeps every pixel; the size in points is (w, h).
  auto context = CGContext::createBitmap(size, image->scale());
  if (!context) return nullptr;
  CGContextRef c = context.get();
  CGContextTranslateCTM(c, 0, h);  // y up, as a bitmap context of the platform
  CGContextScaleCTM(c, 1, -1);
  // Must follow the y flip above, since the transform assumes an upward axis.
  CGContextConcatCTM(c, transform);
  const bool quarterTurn = o == O::Left || o == O::Right || o == O::LeftMirrored || o == O::RightMirrored;
  // size() is the upright size, while the CGImage holds the stored pixels. A photo stored 4000 x
  // 3000 and marked Right has w = 3000 and h = 4000, so it is drawn into h x w before the
  // transform turns it.
  CGContextDrawImage(c, quarterTurn ? CGRectMake(0, 0, h, w) : CGRectMake(0, 0, w, h), image->CGImage());
  return UIImage::imageWithCGImage(CGBitmapContextCreateImage(c), image->scale());
}
