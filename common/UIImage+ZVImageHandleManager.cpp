/*
 * Draws an image into a canvas of another size: at a given size, at its own size, filling the
 * canvas, or as a framed thumbnail. The public methods reject a missing or empty image, compute
 * the canvas and the rectangle, and leave the drawing to canvas. That helper opens and closes the
 * image context and returns null for a canvas size that is not finite and positive.
 */
#include "common/UIImage+ZVImageHandleManager.h"

#include <algorithm>
#include <cmath>

#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"

namespace {

bool drawable(const std::shared_ptr<UIImage>& image) {
  if (!image) return false;
  const CGSize s = image->size();
  return s.width > 0 && s.height > 0;
}

std::shared_ptr<UIImage> canvas(CGSize size, const std::shared_ptr<UIImage>& image, CGRect rect, bool whiteBack) {
  if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 || size.height <= 0) return nullptr;
  UIGraphicsBeginImageContext(size);
  // The fill has to come before the image, or it would cover it. Without it the uncovered parts
  // stay transparent.
  if (whiteBack) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, size.width, size.height));
  }
  image->drawInRect(rect);
  auto result = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return result;
}

// The origin that centres an inner size in an outer one, in single precision.
CGPoint centred(CGSize outer, CGSize inner) {
  return {static_cast<float>((outer.width - inner.width) / 2), static_cast<float>((outer.height - inner.height) / 2)};
}

}  // namespace

std::shared_ptr<UIImage> UIImageZVImageHandleManager::image(const std::shared_ptr<UIImage>& image, CGSize fitInSize,
                                                            CGSize newSize) {
  if (!drawable(image)) return nullptr;
  // newSize is used as given, so the proportions follow it and not the image. If it exceeds
  // fitInSize, the origin is negative and the edges are cropped.
  const CGPoint o = centred(fitInSize, newSize);
  return canvas(fitInSize, image, CGRectMake(o.x, o.y, newSize.width, newSize.height), false);
}

std::shared_ptr<UIImage> UIImageZVImageHandleManager::imageCenterInSize(const std::shared_ptr<UIImage>& image,
                                                                        CGSize centerInSize) {
  if (!drawable(image)) return nullptr;
  const CGSize s = image->size();
  const CGPoint o = centred(centerInSize, s);
  return canvas(centerInSize, image, CGRectMake(o.x, o.y, s.width, s.height), false);
}

std::shared_ptr<UIImage> UIImageZVImageHandleManager::imageFillSize(const std::shared_ptr<UIImage>& image,
                                                                    CGSize fillSize) {
  if (!drawable(image)) return nullptr;
  const CGSize s = image->size();
  // The larger ratio leaves no gap: 100 x 200 filling 50 x 50 takes 0.5, is drawn 50 x 100 at y =
  // -25, and loses 25 at the top and at the bottom.
  const double k = std::max(fillSize.width / s.width, fillSize.height / s.height);
  const CGSize drawn{s.width * k, s.height * k};
  const CGPoint o = centred(fillSize, drawn);
  return canvas(fillSize, image, CGRectMake(o.x, o.y, drawn.width, drawn.height), false);
}

std::shared_ptr<UIImage> UIImageZVImageHandleManager::thumbWithWidth(const std::shared_ptr<UIImage>& self,
                                                                     double width, double height) {
  if (!drawable(self)) return nullptr;
  const CGSize s = self->size();
  const double r = s.width / s.height;
  CGSize size;
  // A 0 means that side is free and follows from the proportions. Testing this first also keeps
  // width / height below from dividing by zero. If both are 0 the canvas is empty and the result
  // null.
  if (height == 0) {
    size = {2 * width, 2 * width / r};
  } else if (width == 0) {
    size = {2 * height * r, 2 * height};
  } else if (r > width / height) {
    size = {2 * width, 2 * width / r};
  } else {
    size = {2 * height * r, 2 * height};
  }
  // The white frame is a twentieth of the width argument on every side. For width 60 it is 3, so
  // the 120 x 40 canvas holds a picture of 114 x 34. With width 0 there is no frame.
  const double inset = width / 20;
  return canvas(size, self, CGRectMake(inset, inset, size.width - width / 10, size.height - width / 10), true);
}
