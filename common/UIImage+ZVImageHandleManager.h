#pragma once

#include <memory>

#include "platform/quartz/CGGeometry.h"

class UIImage;

// Canvas helpers (scale-1 image contexts). A null or empty image gives null.
struct UIImageZVImageHandleManager {
  // Drawn at newSize, centred in a canvas of fitInSize.
  static std::shared_ptr<UIImage> image(const std::shared_ptr<UIImage>& image, CGSize fitInSize, CGSize newSize);
  // Drawn at its own size, centred in a canvas of centerInSize.
  static std::shared_ptr<UIImage> imageCenterInSize(const std::shared_ptr<UIImage>& image, CGSize centerInSize);
  // Aspect fill of fillSize, centred.
  static std::shared_ptr<UIImage> imageFillSize(const std::shared_ptr<UIImage>& image, CGSize fillSize);
  // A white-backed copy at twice the asked size, proportions kept, the
  // picture inset by width / 20 on every side. A height of 0 (or a width of 0)
  // follows the other side.
  static std::shared_ptr<UIImage> thumbWithWidth(const std::shared_ptr<UIImage>& self, double width, double height);
};
