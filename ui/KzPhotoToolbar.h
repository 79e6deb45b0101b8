#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"

class KzPhoto;
class NSError;
class UIButton;
class UIImage;
class UILabel;

// The browser's bottom bar: "i / n" and, when asked for, the button that
// saves the picture on show to the photo album.
class KzPhotoToolbar : public UIView {
 public:
  explicit KzPhotoToolbar(CGRect frame);

  const std::vector<std::shared_ptr<KzPhoto>>& photos() const { return photos_; }
  void setPhotos(const std::vector<std::shared_ptr<KzPhoto>>& photos);
  uint64_t currentPhotoIndex() const { return currentPhotoIndex_; }
  // An index past the pictures shows the last one.
  void setCurrentPhotoIndex(uint64_t index);
  uint64_t showSaveBtn() const { return showSaveBtn_; }
  void setShowSaveBtn(uint64_t show);

  // Takes the picture on show here, then writes it to the album on a
  // background queue; the album's answer comes back to imageDidFinishSaving.
  void saveImage();
  void image(const std::shared_ptr<UIImage>& image, const NSError* didFinishSavingWithError,
             const std::weak_ptr<KzPhoto>& contextInfo);

  std::shared_ptr<UILabel> indexLabel() const { return indexLabel_; }
  std::shared_ptr<UIButton> saveImageBtn() const { return saveImageBtn_; }

  static constexpr CGFloat kHeight = 44;

 private:
  std::vector<std::shared_ptr<KzPhoto>> photos_;
  uint64_t currentPhotoIndex_ = 0;
  uint64_t showSaveBtn_ = 0;
  std::shared_ptr<UILabel> indexLabel_;
  std::shared_ptr<UIButton> saveImageBtn_;
};
