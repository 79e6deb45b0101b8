#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSData.h"
#include "platform/quartz/CGGeometry.h"
#include "platform/quartz/CGImage.h"

enum class UIImageResizingMode { Tile, Stretch };
enum class UIImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// How the stored bitmap is turned for showing: left and right are a quarter
// turn (the shown size swaps width and height), the mirrored forms also flip.
enum class UIImageOrientation : int64_t {
  Up = 0,
  Down = 1,
  Left = 2,
  Right = 3,
  UpMirrored = 4,
  DownMirrored = 5,
  LeftMirrored = 6,
  RightMirrored = 7
};
inline constexpr UIImageOrientation UIImageOrientationUp = UIImageOrientation::Up;
inline constexpr UIImageOrientation UIImageOrientationDown = UIImageOrientation::Down;
inline constexpr UIImageOrientation UIImageOrientationLeft = UIImageOrientation::Left;
inline constexpr UIImageOrientation UIImageOrientationRight = UIImageOrientation::Right;
inline constexpr UIImageOrientation UIImageOrientationUpMirrored = UIImageOrientation::UpMirrored;
inline constexpr UIImageOrientation UIImageOrientationDownMirrored = UIImageOrientation::DownMirrored;
inline constexpr UIImageOrientation UIImageOrientationLeftMirrored = UIImageOrientation::LeftMirrored;
inline constexpr UIImageOrientation UIImageOrientationRightMirrored = UIImageOrientation::RightMirrored;

// A bitmap with a scale (pixels per point), or a sequence of them for an
// animated picture. Immutable once made: share it freely.
class UIImage : public std::enable_shared_from_this<UIImage> {
 public:
  // A picture of the app's resources by name, without extension: picks
  // name@<screen scale>x, then the other scales, then the plain file; SVG
  // pictures render at the screen's scale. Cached per name. nullptr when absent.
  static std::shared_ptr<UIImage> imageNamed(const std::string& name);
  // PNG, JPEG, GIF (first frame), SVG. nullptr for data that is no picture.
  static std::shared_ptr<UIImage> imageWithData(const NSData& data, CGFloat scale = 1);
  // The scale follows an @2x/@3x suffix of the file name.
  static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
  static std::shared_ptr<UIImage> imageWithCGImage(const CGImageRef& image, CGFloat scale = 1);
  static std::shared_ptr<UIImage> imageWithCGImage(const CGImageRef& image, CGFloat scale,
                                                   UIImageOrientation orientation);
  static std::shared_ptr<UIImage> animatedImageWithImages(const std::vector<std::shared_ptr<UIImage>>& images,
                                                          double duration);
  // Every frame of an animated GIF, its duration the sum of the frame delays.
  static std::shared_ptr<UIImage> animatedImageWithGIFData(const NSData& data, CGFloat scale = 1);

  // In points, as shown: width and height swap for the quarter-turn orientations.
  CGSize size() const;
  UIImageOrientation imageOrientation() const { return orientation_; }
  CGFloat scale() const;
  const CGImageRef& CGImage() const { return image_; }
  const std::vector<std::shared_ptr<UIImage>>& images() const { return images_; }
  double duration() const { return duration_; }

  // Caps: the border that stays unscaled when the picture is drawn larger.
  std::shared_ptr<UIImage> resizableImageWithCapInsets(UIEdgeInsets capInsets,
                                                       UIImageResizingMode mode = UIImageResizingMode::Stretch) const;
  std::shared_ptr<UIImage> stretchableImageWithLeftCapWidth(int64_t leftCapWidth, int64_t topCapHeight) const;
  UIEdgeInsets capInsets() const { return capInsets_; }
  UIImageResizingMode resizingMode() const { return resizingMode_; }
  std::shared_ptr<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;
  UIImageRenderingMode renderingMode() const { return renderingMode_; }

  // Drawing into the current graphics context (UIGraphicsGetCurrentContext),
  // turned as the orientation says.
  void drawInRect(CGRect rect) const;
  void drawInRect(CGRect rect, int blendMode, CGFloat alpha) const;
  void drawAtPoint(CGPoint point) const;

  // The colour of one pixel (RGBA 0..255) for tests and pickers; zero outside.
  uint32_t pixelRGBA(int64_t x, int64_t y) const;
  int64_t pixelWidth() const;
  int64_t pixelHeight() const;

  // Use the factories; image is never null.
  explicit UIImage(CGImageRef image);

 private:
  CGImageRef image_;
  std::vector<std::shared_ptr<UIImage>> images_;
  double duration_ = 0;
  UIEdgeInsets capInsets_;
  UIImageResizingMode resizingMode_ = UIImageResizingMode::Stretch;
  UIImageRenderingMode renderingMode_ = UIImageRenderingMode::Automatic;
  UIImageOrientation orientation_ = UIImageOrientation::Up;
};

// Encoders. nullopt-like: an empty NSData when the image is missing or empty.
NSData UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, CGFloat compressionQuality);
NSData UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
