/*
 * Saves pictures as numbered image files in one folder and lists them back. A save encodes the
 * picture first, then takes a lock, makes the folder, reads the listing for the last number and
 * writes the next one. Success or failure reaches the caller later, through a block on the main
 * queue.
 */
#include "platform/uikit/UIPhotoAlbum.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/UIImage.h"

namespace {

// Pictures may be written from several queues at once; numbering is serial.
std::mutex& albumMutex() {
  static std::mutex m;
  return m;
}

constexpr const char* kAlbumErrorDomain = "ALAssetsLibraryErrorDomain";
constexpr int64_t kWriteFailed = -3301;
constexpr int64_t kDataUnavailable = -3310;

}  // namespace

std::string zv::photoAlbumDirectory() { return NSHomeDirectory() + "/Media/DCIM"; }

std::vector<std::string> zv::savedPhotos() {
  const std::string folder = photoAlbumDirectory();
  std::vector<std::string> names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
  std::erase_if(names, [](const std::string& n) {
    // Twelve is the length of IMG_0007.PNG; checking it first keeps the suffix substr calls in
    // range.
    return n.size() < 12 || n.compare(0, 4, "IMG_") != 0 || (n.substr(n.size() - 4) != ".PNG" && n.substr(n.size() - 4) != ".JPG");
  });
  // Four-digit, zero-padded numbers make text order the same as number order, and the save below
  // takes the last name as the newest.
  std::sort(names.begin(), names.end());
  for (auto& n : names) n = folder + "/" + n;
  return names;
}

void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image, UIImageWriteCompletion completion) {
  std::optional<NSError> error;
  // A turned photo (taken with the phone upright) is kept as the camera
  // keeps it: a JPEG marked with its orientation.
  const bool turned = image && image->imageOrientation() != UIImageOrientation::Up;
  const NSData png = turned ? UIImageJPEGRepresentation(image, 0.9) : UIImagePNGRepresentation(image);
  if (png.empty()) {
    error = NSError::errorWithDomain(kAlbumErrorDomain, kDataUnavailable,
                                     {{NSLocalizedDescriptionKey, "The picture has no data to save."}});
  } else {
    // The lock spans both the listing and the write, so two savers cannot pick the same number.
    std::lock_guard lock(albumMutex());
    auto* files = NSFileManager::defaultManager();
    const std::string folder = zv::photoAlbumDirectory();
    bool saved = false;
    if (files->createDirectoryAtPath(folder, true)) {
      const auto existing = zv::savedPhotos();
      int next = 1;
      if (!existing.empty()) {
        const std::string& last = existing.back();
        const auto slash = last.rfind('/');
        // Five characters past the slash skip "/IMG_": 0007 reads as 7, so the next file is
        // numbered 0008.
        next = std::atoi(last.substr(slash + 5, 4).c_str()) + 1;  // ".../IMG_0007.PNG"
      }
      char name[32];
      std::snprintf(name, sizeof name, turned ? "/IMG_%04d.JPG" : "/IMG_%04d.PNG", next);
      saved = files->createFileAtPath(folder + name, png);
    }
    if (!saved) {
      error = NSError::errorWithDomain(kAlbumErrorDomain, kWriteFailed,
                                       {{NSLocalizedDescriptionKey, "The picture could not be written to the album."}});
    }
  }
  if (!completion) return;
  // The block owns copies of the image and the error, so the error pointer is good only during the
  // completion call.
  dispatch_async(dispatch_get_main_queue(), [image, completion = std::move(completion), error] {
    completion(image, error ? &*error : nullptr);
  });
}
