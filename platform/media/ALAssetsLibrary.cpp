/*
 * Presents folders of picture files as a photo library. groupsWithTypes() lists the folders and
 * gives each group its sorted paths; groups make assets from those paths, and assets make
 * representations. These objects carry only paths and names, so each request for pixels, size or
 * orientation opens the file again. A file that has vanished since the listing therefore shows up
 * as an empty result at that point, not earlier.
 */
#include "platform/media/ALAssetsLibrary.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/foundation/NSFileManager.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIPhotoAlbum.h"
#include "platform/uikit/UIScreen.h"

namespace {

// Files larger than this many pixels a side are not decoded.
constexpr int kLargestSide = 20000;

// A reader of the file; upright turns the pixels as the file says.
void setUp(QImageReader& reader, const std::string& path, bool upright) {
  // The reader is filled in place because a QImageReader cannot be copied. Nothing is decoded yet;
  // size() and transformation() can be asked first.
  reader.setFileName(QString::fromStdString(path));
  reader.setAutoTransform(upright);
}

bool sensibleSize(const QSize& size) {
  // A side of 20000 passes and 20001 does not. A reader that cannot tell the size gives an invalid
  // QSize, which is refused too.
  return size.isValid() && !size.isEmpty() && size.width() <= kLargestSide && size.height() <= kLargestSide;
}

QImage read(const std::string& path, bool upright) {
  QImageReader reader;
  setUp(reader, path, upright);
  // The size is checked before read(), so an oversized picture is turned away before memory for
  // its pixels is needed.
  if (!sensibleSize(reader.size())) return {};
  return reader.read();
}

ALAssetOrientation orientationOf(QImageIOHandler::Transformations t) {
  switch (static_cast<int>(t)) {
    case QImageIOHandler::TransformationRotate180: return ALAssetOrientation::Down;
    case QImageIOHandler::TransformationRotate90: return ALAssetOrientation::Right;
    case QImageIOHandler::TransformationRotate270: return ALAssetOrientation::Left;
    case QImageIOHandler::TransformationMirror: return ALAssetOrientation::UpMirrored;
    case QImageIOHandler::TransformationFlip: return ALAssetOrientation::DownMirrored;
    case QImageIOHandler::TransformationMirrorAndRotate90: return ALAssetOrientation::LeftMirrored;
    case QImageIOHandler::TransformationFlipAndRotate90: return ALAssetOrientation::RightMirrored;
    // No transformation, and any value not listed above, counts as Up.
    default: return ALAssetOrientation::Up;
  }
}

}  // namespace

std::string ALAssetRepresentation::filename() const { return std::filesystem::path(path_).filename().string(); }

CGImageRef ALAssetRepresentation::fullResolutionImage() const {
  // Left unturned, so a caller has to apply orientation() to show it upright.
  return zv::detail::makeImage(read(path_, false), 1);
}

CGImageRef ALAssetRepresentation::fullScreenImage() const {
  // Turned while reading, so the comparison with the screen below uses the sides as they are
  // shown.
  QImage image = read(path_, true);
  if (image.isNull()) return nullptr;
  const CGRect screen = UIScreen::mainScreen()->bounds();
  const double scale = UIScreen::mainScreen()->scale();
  const QSize fit(static_cast<int>(screen.size.width * scale), static_cast<int>(screen.size.height * scale));
  // Pictures are only ever made smaller. On a 320x480 screen at scale 2 the limit is 640x960, and
  // an upright 3000x4000 photo becomes 640x853.
  if (image.width() > fit.width() || image.height() > fit.height()) {
    image = image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return zv::detail::makeImage(std::move(image), 1);
}

ALAssetOrientation ALAssetRepresentation::orientation() const {
  QImageReader reader;
  setUp(reader, path_, false);
  return orientationOf(reader.transformation());
}

CGSize ALAssetRepresentation::dimensions() const {
  QImageReader reader;
  setUp(reader, path_, false);
  const QSize size = reader.size();
  // These are the sides before turning: a 4000x3000 file marked Right still answers 4000x3000. The
  // limit on sides is not applied, so a picture too large to decode has dimensions all the same.
  return size.isValid() ? CGSizeMake(size.width(), size.height()) : CGSizeZero;
}

int64_t ALAssetRepresentation::size() const {
  std::error_code error;
  // The overload with an error code does not throw; a missing file gives 0, just as an empty one
  // does.
  const auto bytes = std::filesystem::file_size(path_, error);
  return error ? 0 : static_cast<int64_t>(bytes);
}

CGImageRef ALAsset::thumbnail() const {
  QImageReader reader;
  setUp(reader, path_, true);
  QSize size = reader.size();
  if (!sensibleSize(size)) return nullptr;
  // Decoded small where the format can: a library of large photos stays quick.
  const double fill = std::max(double(kThumbnailSide) / size.width(), double(kThumbnailSide) / size.height());
  // The larger ratio makes the picture cover the square. For 4000x3000, fill is 160/3000, about
  // 0.053, and the decoded size 213x160. The max with 1 keeps a very long, thin picture from
  // getting a side of 0. Turning swaps the sides but does not matter here, as the target is
  // square.
  if (fill < 1) reader.setScaledSize(QSize(std::max(1, int(size.width() * fill + 0.5)), std::max(1, int(size.height() * fill + 0.5))));
  QImage image = reader.read();
  if (image.isNull()) return nullptr;
  // Brings the shorter side to exactly 160, which also enlarges pictures smaller than the
  // thumbnail.
  image = image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  // Takes the same amount off both ends: at 213x160 the cut starts at x = (213 - 160) / 2 = 26 and
  // y = 0.
  const QRect middle((image.width() - kThumbnailSide) / 2, (image.height() - kThumbnailSide) / 2, kThumbnailSide,
                     kThumbnailSide);
  return zv::detail::makeImage(image.copy(middle), 1);
}

std::shared_ptr<ALAssetRepresentation> ALAsset::defaultRepresentation() const {
  return std::make_shared<ALAssetRepresentation>(path_);
}

std::vector<std::shared_ptr<ALAsset>> ALAssetsGroup::assets() const {
  std::vector<std::shared_ptr<ALAsset>> out;
  out.reserve(paths_.size());
  for (const auto& path : paths_) out.push_back(std::make_shared<ALAsset>(path));
  return out;
}

CGImageRef ALAssetsGroup::posterImage() const {
  // The last path counts as the newest, which rests on the list being sorted by name and on names
  // that rise with time.
  return paths_.empty() ? nullptr : ALAsset(paths_.back()).thumbnail();
}

bool ALAssetsLibrary::isPictureFile(const std::string& name) {
  std::string lower = name;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of non-ASCII names can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string ext : {".png", ".jpg", ".jpeg", ".gif"}) {
    // The name must be longer than the ending: "a.PNG" is a picture, a file called just ".png" is
    // not.
    if (lower.size() > ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0) return true;
  }
  return false;
}

std::vector<std::string> ALAssetsLibrary::picturesInFolder(const std::string& folder) {
  auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
  // Sorted by character codes, so "IMG_10.jpg" comes before "IMG_9.jpg". posterImage() relies on
  // this order.
  std::sort(names.begin(), names.end());
  std::vector<std::string> out;
  for (const auto& name : names)
    if (isPictureFile(name)) out.push_back(folder + "/" + name);
  return out;
}

std::string ALAssetsLibrary::albumsDirectory() { return NSHomeDirectory() + "/Media/Albums"; }

std::vector<std::shared_ptr<ALAssetsGroup>> ALAssetsLibrary::groupsWithTypes(ALAssetsGroupType types) const {
  std::vector<std::shared_ptr<ALAssetsGroup>> groups;
  // The types are bits, so ALAssetsGroupAll selects both branches, while a type with no branch
  // here adds nothing. The saved photos appear as a group even when the folder has no pictures.
  if (types & ALAssetsGroupSavedPhotos) {
    groups.push_back(std::make_shared<ALAssetsGroup>(ALAssetsGroupSavedPhotos, "Camera Roll",
                                                     picturesInFolder(zv::photoAlbumDirectory())));
  }
  if (types & ALAssetsGroupAlbum) {
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(albumsDirectory());
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
      const std::string folder = albumsDirectory() + "/" + name;
      std::error_code error;
      // Skips loose files among the albums. With the error code, an entry that cannot be examined
      // is skipped instead of throwing.
      if (!std::filesystem::is_directory(folder, error)) continue;
      groups.push_back(std::make_shared<ALAssetsGroup>(ALAssetsGroupAlbum, name, picturesInFolder(folder)));
    }
  }
  return groups;
}
