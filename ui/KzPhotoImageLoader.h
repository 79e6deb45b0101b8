#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class UIImage;

// What the photo browser needs of the remote image loader: a load it can
// follow and cancel. Callbacks run on the main queue; none runs after cancel.
class KzPhotoImageLoader {
 public:
  // Bytes so far and the expected total (-1 while the reply does not say).
  using Progress = std::function<void(int64_t receivedSize, int64_t expectedSize)>;
  // The picture, or null when it could not be loaded.
  using Completion = std::function<void(const std::shared_ptr<UIImage>& image)>;
  using Cancel = std::function<void()>;

  virtual ~KzPhotoImageLoader() = default;
  // Addresses other than http(s) fail at once.
  virtual Cancel loadImageWithURL(const std::string& url, Progress progress, Completion completion) = 0;

  // The platform's loader.
  static std::shared_ptr<KzPhotoImageLoader> standardLoader();
};
