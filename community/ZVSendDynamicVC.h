#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/kits/imagepicker/QBImagePickerController.h"

class ALAsset;
class DataRequestManger;
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class UITextView;

// Writing a post: its text, up to nine photos chosen from the albums (several
// at a time, kept in choice order and upright), a grid of their thumbnails
// with an enlarged view of a tapped one, and the send button. A published
// post shows the points earned, closes the screen and calls `block`.
class ZVSendDynamicVC : public ZVSecondLevelBaseVC, public QBImagePickerControllerDelegate {
 public:
  std::function<void()> block;

  ~ZVSendDynamicVC() override;
  void viewDidLoad() override;

  void OpenMultiImage();
  void sendAction();
  void dismissKeyBoard();
  void backFun();
  void clearImageFun();
  void deleteMatrixPhoto();
  // Removes the photo shown enlarged.
  void deleteFun();
  void imageClick(int64_t index);

  void qb_imagePickerController(QBImagePickerController* picker,
                                const std::vector<std::shared_ptr<ALAsset>>& didSelectAssets) override;
  void qb_imagePickerControllerDidCancel(QBImagePickerController* picker) override;

  std::shared_ptr<UITextView> textView() const { return textView_; }
  const std::vector<std::shared_ptr<UIImage>>& thuimgsMutArr() const { return thuimgsMutArr_; }
  const std::vector<std::shared_ptr<UIImage>>& fullImgArray() const { return fullImgArray_; }
  uint64_t selectPhotoNum() const { return selectPhotoNum_; }
  std::shared_ptr<UIButton> addPhoto_btn() const { return addPhoto_btn_; }
  std::shared_ptr<UIButton> submit_btn() const { return submit_btn_; }
  std::shared_ptr<UIView> MatrixImage_view() const { return MatrixImage_view_; }
  std::shared_ptr<UIView> clickImage_view() const { return clickImage_view_; }
  std::shared_ptr<QBImagePickerController> imagePickerController() const { return imagePickerController_; }

  static constexpr size_t kMaxPhotos = 9;

 private:
  void AddThumbnail();
  void sendFinished(const nlohmann::json& reply);

  std::shared_ptr<UITextView> textView_;
  std::shared_ptr<UILabel> placeholder_;
  uint64_t selectPhotoNum_ = kMaxPhotos;
  std::shared_ptr<QBImagePickerController> imagePickerController_;
  std::vector<std::shared_ptr<UIImage>> thuimgsMutArr_, fullImgArray_;
  std::shared_ptr<DataRequestManger> dataManger_;
  std::shared_ptr<UIView> MatrixImage_view_, clickImage_view_;
  std::shared_ptr<UIImageView> clickImageView_;
  std::shared_ptr<UIButton> addPhoto_btn_, submit_btn_;
  int64_t selected_ID_ = -1;
  bool sending_ = false;
};
