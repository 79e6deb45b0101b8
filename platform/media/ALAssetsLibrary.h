#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/quartz/CGGeometry.h"
#include "platform/quartz/CGImage.h"

// The phone's photo library as the assets library shows it: groups (the
// saved photos, the user's albums) of assets (photos).
//
// The stand-in reads folders under the data folder: the saved photos are the
// pictures in Media/DCIM (where the camera and UIImageWriteToSavedPhotosAlbum
// put them), each user's album is a folder Media/Albums/<album name>. A
// picture is a PNG, JPEG or GIF file; assets are in file-name order. The
// library holds photos only.

using ALAssetsGroupType = uint32_t;
inline constexpr ALAssetsGroupType ALAssetsGroupLibrary = 1 << 0;
inline constexpr ALAssetsGroupType ALAssetsGroupAlbum = 1 << 1;
inline constexpr ALAssetsGroupType ALAssetsGroupEvent = 1 << 2;
inline constexpr ALAssetsGroupType ALAssetsGroupFaces = 1 << 3;
inline constexpr ALAssetsGroupType ALAssetsGroupSavedPhotos = 1 << 4;
inline constexpr ALAssetsGroupType ALAssetsGroupAll = 0xFFFFFFFF;

// How the stored pixels are turned for showing (the same numbers as
// UIImageOrientation): a photo taken with the phone upright is stored turned
// and marked Right.
enum class ALAssetOrientation : int64_t {
  Up = 0,
  Down = 1,
  Left = 2,
  Right = 3,
  UpMirrored = 4,
  DownMirrored = 5,
  LeftMirrored = 6,
  RightMirrored = 7
};

inline const std::string ALAssetTypePhoto = "ALAssetTypePhoto";

// The stored file of an asset.
class ALAssetRepresentation {
 public:
  explicit ALAssetRepresentation(std::string path) : path_(std::move(path)) {}
  std::string filename() const;
  // The pixels as stored (not turned: see orientation); null when the file
  // can no longer be read.
  CGImageRef fullResolutionImage() const;
  // The picture as the phone shows it, fitting the screen; null when unreadable.
  CGImageRef fullScreenImage() const;
  float scale() const { return 1; }
  ALAssetOrientation orientation() const;
  // In pixels, as stored.
  CGSize dimensions() const;
  int64_t size() const;

 private:
  std::string path_;
};

class ALAsset {
 public:
  explicit ALAsset(std::string path) : path_(std::move(path)) {}
  // A square picture of the photo (upright, cut to its middle), kThumbnailSide pixels a side.
  CGImageRef thumbnail() const;
  std::shared_ptr<ALAssetRepresentation> defaultRepresentation() const;
  std::string type() const { return ALAssetTypePhoto; }
  // "assets-library://asset/<path>": tells assets apart.
  std::string url() const { return "assets-library://asset/" + path_; }
  const std::string& path() const { return path_; }

  static constexpr int kThumbnailSide = 160;

 private:
  std::string path_;
};

class ALAssetsGroup {
 public:
  ALAssetsGroup(ALAssetsGroupType type, std::string name, std::vector<std::string> paths)
      : type_(type), name_(std::move(name)), paths_(std::move(paths)) {}
  ALAssetsGroupType type() const { return type_; }
  const std::string& name() const { return name_; }
  int64_t numberOfAssets() const { return static_cast<int64_t>(paths_.size()); }
  std::vector<std::shared_ptr<ALAsset>> assets() const;
  // The thumbnail of the newest asset; null for an empty group.
  CGImageRef posterImage() const;

 private:
  ALAssetsGroupType type_;
  std::string name_;
  std::vector<std::string> paths_;
};

class ALAssetsLibrary {
 public:
  // The groups of the types asked for, read now: the saved photos ("Camera
  // Roll") first, then the albums by name. The platform hands them over one
  // by one on the main queue; the stand-in reads the folders at once.
  std::vector<std::shared_ptr<ALAssetsGroup>> groupsWithTypes(ALAssetsGroupType types) const;

  // The pictures of a folder (full paths, by file name).
  static std::vector<std::string> picturesInFolder(const std::string& folder);
  static bool isPictureFile(const std::string& name);
  static std::string albumsDirectory();
};
