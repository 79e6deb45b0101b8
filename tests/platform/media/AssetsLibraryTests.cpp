// The photo library as the assets library reads it: the saved photos and
// the albums' folders, each photo's thumbnail, stored pixels and orientation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/media/ALAssetsLibrary.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIPhotoAlbum.h"

namespace {

// A photo of w x h stored pixels, shown turned as the orientation says.
std::shared_ptr<UIImage> photo(CGFloat w, CGFloat h, UIImageOrientation orientation) {
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), true, 1);
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return UIImage::imageWithCGImage(image->CGImage(), 1, orientation);
}

void save(const std::shared_ptr<UIImage>& image) {
  bool done = false;
  UIImageWriteToSavedPhotosAlbum(image, [&](const auto&, const NSError* error) {
    EXPECT_FALSE(error);
    done = true;
  });
  ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return done; }, 10));
}

}  // namespace

TEST(AssetsLibrary, SavedPhotosAndAlbumsWithTheirOrientation) {
  save(photo(40, 20, UIImageOrientation::Up));
  save(photo(40, 20, UIImageOrientation::Right));  // taken with the phone upright
  const std::string album = ALAssetsLibrary::albumsDirectory() + "/Trips";
  ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPath(album, true));
  std::filesystem::copy_file(zv::savedPhotos()[0], album + "/coast.png");
  std::ofstream(album + "/notes.txt") << "not a picture";

  ALAssetsLibrary library;
  const auto groups = library.groupsWithTypes(ALAssetsGroupSavedPhotos | ALAssetsGroupAlbum);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->type(), ALAssetsGroupSavedPhotos);
  EXPECT_EQ(groups[0]->numberOfAssets(), 2);
  EXPECT_EQ(groups[1]->type(), ALAssetsGroupAlbum);
  EXPECT_EQ(groups[1]->name(), "Trips");
  EXPECT_EQ(groups[1]->numberOfAssets(), 1);
  EXPECT_EQ(library.groupsWithTypes(ALAssetsGroupAlbum).size(), 1u);

  const auto assets = groups[0]->assets();
  const auto plain = assets[0]->defaultRepresentation();
  EXPECT_EQ(plain->orientation(), ALAssetOrientation::Up);
  const auto turned = assets[1]->defaultRepresentation();
  EXPECT_EQ(turned->orientation(), ALAssetOrientation::Right);
  // The stored pixels lie on their side; shown with the orientation they stand.
  const auto raw = turned->fullResolutionImage();
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->width(), 40u);
  EXPECT_EQ(raw->height(), 20u);
  EXPECT_EQ(turned->dimensions(), CGSizeMake(40, 20));
  const auto shown = UIImage::imageWithCGImage(raw, turned->scale(), static_cast<UIImageOrientation>(turned->orientation()));
  EXPECT_EQ(shown->size(), CGSizeMake(20, 40));
  // Thumbnails are squares of the upright photo.
  const auto thumb = assets[1]->thumbnail();
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->width(), static_cast<size_t>(ALAsset::kThumbnailSide));
  EXPECT_EQ(thumb->height(), static_cast<size_t>(ALAsset::kThumbnailSide));
  EXPECT_TRUE(groups[0]->posterImage());
}

TEST(AssetsLibrary, AnEmptyLibraryHasAnEmptyCameraRoll) {
  const auto groups = ALAssetsLibrary().groupsWithTypes(ALAssetsGroupSavedPhotos | ALAssetsGroupAlbum);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->numberOfAssets(), 0);
  EXPECT_FALSE(groups[0]->posterImage());
  EXPECT_FALSE(ALAsset("/nowhere.png").thumbnail());
  EXPECT_FALSE(ALAsset("/nowhere.png").defaultRepresentation()->fullResolutionImage());
}
