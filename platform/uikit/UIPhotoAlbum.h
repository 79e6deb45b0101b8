#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSError;
class UIImage;

// The phone's photo album. The stand-in keeps the pictures as PNG files
// (a picture turned for showing as a JPEG marked with its orientation),
// numbered in the order they arrive, in the folder Media/DCIM under the data
// folder. The completion runs on the main queue with the image and the
// error (null on success), as the platform calls its completion selector.
using UIImageWriteCompletion = std::function<void(const std::shared_ptr<UIImage>& image, const NSError* error)>;
void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image, UIImageWriteCompletion completion);

namespace zv {
// The album's folder and the pictures written to it (full paths, oldest first).
std::string photoAlbumDirectory();
std::vector<std::string> savedPhotos();
}  // namespace zv
