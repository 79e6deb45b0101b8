/*
 * Shows the position among the photos and saves the current picture to the album. Changes to the
 * photos, the index or the button setting all go through setCurrentPhotoIndex, which rebuilds the
 * label and the button from the stored state. saveImage starts the write on a background queue,
 * and the result comes back through image, which marks the photo on success and refreshes the bar.
 */
#include "ui/KzPhotoToolbar.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPhotoAlbum.h"
#include "ui/KzPhoto.h"
#include "ui/ZVProgressHUD.h"

KzPhotoToolbar::KzPhotoToolbar(CGRect frame) : UIView(frame) {
  setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
  const CGSize size = frame.size;
  indexLabel_ = std::make_shared<UILabel>(CGRectMake(0, 0, size.width, size.height));
  indexLabel_->setFont(UIFont::boldSystemFontOfSize(17));
  indexLabel_->setTextColor(UIColor::whiteColor());
  indexLabel_->setTextAlignment(NSTextAlignmentCenter);
  addSubview(indexLabel_);

  saveImageBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
  saveImageBtn_->setFrame(CGRectMake(size.width - 50, 0, 50, size.height));
  saveImageBtn_->setImage(UIImage::imageNamed("photo_save"), UIControlStateNormal);
  saveImageBtn_->setHidden(true);
  // The button lives and dies with the toolbar.
  saveImageBtn_->addTarget(this, [this](UIControl*) { saveImage(); }, UIControlEventTouchUpInside);
  addSubview(saveImageBtn_);
}

void KzPhotoToolbar::setPhotos(const std::vector<std::shared_ptr<KzPhoto>>& photos) {
  photos_ = photos;
  // Brings the old index into the new list: index 4 with 3 photos becomes 2.
  setCurrentPhotoIndex(currentPhotoIndex_);
}

void KzPhotoToolbar::setShowSaveBtn(uint64_t show) {
  showSaveBtn_ = show;
  setCurrentPhotoIndex(currentPhotoIndex_);
}

void KzPhotoToolbar::setCurrentPhotoIndex(uint64_t index) {
  if (photos_.empty()) {
    currentPhotoIndex_ = 0;
    indexLabel_->setText("");
    saveImageBtn_->setEnabled(false);
    saveImageBtn_->setHidden(true);
    return;
  }
  currentPhotoIndex_ = std::min<uint64_t>(index, photos_.size() - 1);
  // Indexes count from 0, the label from 1: index 2 of 5 reads 3 / 5.
  indexLabel_->setText(NSString::stringWithFormat("%d / %d", static_cast<int>(currentPhotoIndex_ + 1),
                                                  static_cast<int>(photos_.size())));
  const auto& photo = photos_[currentPhotoIndex_];
  // A picture can arrive after its page is shown, so this must run again once it is loaded for the
  // button to come on.
  saveImageBtn_->setEnabled(photo && photo->image() && !photo->save());
  saveImageBtn_->setHidden(showSaveBtn_ == 0);
}

void KzPhotoToolbar::saveImage() {
  if (currentPhotoIndex_ >= photos_.size()) return;
  const auto photo = photos_[currentPhotoIndex_];
  // Taken here, on the main thread, before the background write.
  const auto picture = photo ? photo->image() : nullptr;
  if (!picture) return;
  saveImageBtn_->setEnabled(false);  // one save at a time
  std::weak_ptr<KzPhotoToolbar> weak = std::static_pointer_cast<KzPhotoToolbar>(self());
  // The photo is passed along because the bar may be on another one when the write ends; held
  // weakly, it is not kept alive by the save.
  std::weak_ptr<KzPhoto> weakPhoto = photo;
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [picture, weak, weakPhoto] {
    UIImageWriteToSavedPhotosAlbum(picture, [weak, weakPhoto](const std::shared_ptr<UIImage>& image,
                                                              const NSError* error) {
      if (auto me = weak.lock()) me->image(image, error, weakPhoto);
    });
  });
}

void KzPhotoToolbar::image(const std::shared_ptr<UIImage>&, const NSError* didFinishSavingWithError,
                           const std::weak_ptr<KzPhoto>& contextInfo) {
  if (didFinishSavingWithError) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_photo_save_failed"));
  } else {
    if (auto photo = contextInfo.lock()) photo->setSave(true);
    ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("s_photo_saved"));
  }
  // If the photo is still on show, a failure turns the button on again for another try, while
  // after a success save() keeps it off.
  setCurrentPhotoIndex(currentPhotoIndex_);
}
