#pragma once

#include <memory>

#include "platform/quartz/CGGeometry.h"

class UIImage;

// Resizing, cropping and turning upright for the image uploads. Every call
// opens its own image context (scale 1) and closes it before it returns.
struct UIImageThumbnailFromImage {
  // Aspect fill of size, cropped by the canvas; null for a null image.
  static std::shared_ptr<UIImage> thumbnailWithImage(const std::shared_ptr<UIImage>& image, CGSize size);
  // Fitted into a maxSize x maxSize box, proportions kept.
  static std::shared_ptr<UIImage> imageScaleAspectToMaxSize(const std::shared_ptr<UIImage>& self, double maxSize);
  // Scaled so its short side matches the longer side of size, then the
  // centred square cut out.
  static std::shared_ptr<UIImage> imageScaleAndCropToMaxSize(const std::shared_ptr<UIImage>& self, CGSize size);
  // Aspect fill of size, centred along the axis that overflows.
  static std::shared_ptr<UIImage> imageByScalingAndCroppingForSize(const std::shared_ptr<UIImage>& self,
                                                                   CGSize targetSize);
  // The image at its own size, centred in a canvas of size; null for a null image.
  static std::shared_ptr<UIImage> image(const std::shared_ptr<UIImage>& image, CGSize centerInSize);
  // Redrawn upright; the same object when it already is.
  static std::shared_ptr<UIImage> fixOrientation(const std::shared_ptr<UIImage>& self);
  static std::shared_ptr<UIImage> fixOrientation(const std::shared_ptr<UIImage>& self,
                                                 const std::shared_ptr<UIImage>& image);
};
