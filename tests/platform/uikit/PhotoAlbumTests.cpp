/*
 * Checks that saved pictures become numbered files in the album folder and that success or failure
 * is reported later through a completion. Each test passes in a completion that records its calls,
 * then runs the main run loop until the expected number has arrived.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIPhotoAlbum.h"

namespace {

// Scale 1 makes points equal pixels, so a saved file read back has the same size.
std::shared_ptr<UIImage> picture(CGSize size) {
  UIGraphicsBeginImageContextWithOptions(size, true, 1);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

struct Saved {
  int calls = 0;
  std::shared_ptr<UIImage> image;
  std::optional<NSError> error;
};

// The completion keeps the raw pointer, so the Saved must outlive each pending call. A null error
// means success and leaves an earlier error in place.
UIImageWriteCompletion record(Saved* saved) {
  return [saved](const std::shared_ptr<UIImage>& image, const NSError* error) {
    ++saved->calls;
    saved->image = image;
    if (error) saved->error = *error;
  };
}

// Here calls is the running total, not the number of new calls: a second save waits for 2.
bool settle(const Saved& saved, int calls) {
  return NSRunLoop::mainRunLoop()->runUntil([&] { return saved.calls >= calls; }, 10);
}

}  // namespace

TEST(PhotoAlbum, PicturesLandNumberedInTheAlbumFolder) {
  EXPECT_EQ(zv::photoAlbumDirectory(), NSHomeDirectory() + "/Media/DCIM");
  Saved saved;
  auto first = picture({30, 20});
  UIImageWriteToSavedPhotosAlbum(first, record(&saved));
  EXPECT_EQ(saved.calls, 0) << "the completion comes later, on the main queue";
  ASSERT_TRUE(settle(saved, 1));
  EXPECT_EQ(saved.image, first);
  EXPECT_FALSE(saved.error);
  UIImageWriteToSavedPhotosAlbum(picture({10, 10}), record(&saved));
  ASSERT_TRUE(settle(saved, 2));
  const auto photos = zv::savedPhotos();
  ASSERT_EQ(photos.size(), 2u);
  EXPECT_EQ(std::filesystem::path(photos[0]).filename(), "IMG_0001.PNG");
  EXPECT_EQ(std::filesystem::path(photos[1]).filename(), "IMG_0002.PNG");
  auto back = UIImage::imageWithContentsOfFile(photos[0]);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), CGSizeMake(30, 20));
  UIImageWriteToSavedPhotosAlbum(picture({5, 5}), nullptr);  // no completion: still saved
  // The run loop is not run in between, so the file has to be there when the write call returns.
  EXPECT_EQ(zv::savedPhotos().size(), 3u);
}

TEST(PhotoAlbum, FailuresComeBackAsErrors) {
  Saved saved;
  UIImageWriteToSavedPhotosAlbum(nullptr, record(&saved));
  ASSERT_TRUE(settle(saved, 1));
  EXPECT_TRUE(saved.error);

  // A success would not clear the old error, so it is reset to make sure the next one is new.
  saved.error.reset();
  // A file where the album's folder should be.
  std::filesystem::create_directories(NSHomeDirectory() + "/Media");
  // Opening the stream creates a plain file under the album's own path, so the folder cannot be
  // made there. Its parent has to exist first.
  std::ofstream(zv::photoAlbumDirectory()) << "in the way";
  UIImageWriteToSavedPhotosAlbum(picture({10, 10}), record(&saved));
  ASSERT_TRUE(settle(saved, 2));
  ASSERT_TRUE(saved.error);
  EXPECT_FALSE(saved.error->localizedDescription().empty());
}
