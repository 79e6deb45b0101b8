#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/ALAssetsLibrary.h"
#include "platform/uikit/UINavigationController.h"

class QBImagePickerController;
class UIButton;
class UIScrollView;

// What the picker shows of the library.
enum class QBImagePickerControllerFilterType : int64_t { None = 0, Photos = 1, Videos = 2 };
inline constexpr QBImagePickerControllerFilterType QBImagePickerControllerFilterTypeNone =
    QBImagePickerControllerFilterType::None;
inline constexpr QBImagePickerControllerFilterType QBImagePickerControllerFilterTypePhotos =
    QBImagePickerControllerFilterType::Photos;
inline constexpr QBImagePickerControllerFilterType QBImagePickerControllerFilterTypeVideos =
    QBImagePickerControllerFilterType::Videos;

// What the picker tells its delegate; the delegate dismisses the picker.
class QBImagePickerControllerDelegate {
 public:
  virtual ~QBImagePickerControllerDelegate() = default;
  // The chosen assets in the order they were chosen.
  virtual void qb_imagePickerController(QBImagePickerController* picker,
                                        const std::vector<std::shared_ptr<ALAsset>>& didSelectAssets) {
    (void)picker, (void)didSelectAssets;
  }
  virtual void qb_imagePickerControllerDidCancel(QBImagePickerController* picker) { (void)picker; }
};

// A picker of several photos at once, presented modally: the list of the
// library's groups (of the group types, in their order, each with its newest
// photo and its count), then a group's photos four to a row. A tap ticks a
// photo or takes the tick away; ticks beyond the largest number are refused.
// Done hands the ticked photos over in the order they were ticked; Cancel
// hands over nothing. With single selection a tap hands its photo over at
// once. The library holds photos only, so every filter shows the same.
class QBImagePickerController : public UINavigationController {
 public:
  QBImagePickerController();

  std::shared_ptr<QBImagePickerControllerDelegate> delegate() const { return pickerDelegate_.lock(); }
  void setDelegate(const std::shared_ptr<QBImagePickerControllerDelegate>& delegate) { pickerDelegate_ = delegate; }

  const std::vector<ALAssetsGroupType>& groupTypes() const { return groupTypes_; }
  void setGroupTypes(std::vector<ALAssetsGroupType> types) { groupTypes_ = std::move(types); }
  QBImagePickerControllerFilterType filterType() const { return filterType_; }
  void setFilterType(QBImagePickerControllerFilterType type) { filterType_ = type; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
  uint64_t minimumNumberOfSelection() const { return minimumNumberOfSelection_; }
  void setMinimumNumberOfSelection(uint64_t n) { minimumNumberOfSelection_ = n; }
  // 0: no limit.
  uint64_t maximumNumberOfSelection() const { return maximumNumberOfSelection_; }
  void setMaximumNumberOfSelection(uint64_t n) { maximumNumberOfSelection_ = n; }

  void viewDidLoad() override;

  // The groups listed (read when the picker's view loads).
  const std::vector<std::shared_ptr<ALAssetsGroup>>& groups() const { return groups_; }
  // Opens a group's photos, as a tap on its row does.
  void openGroupAtIndex(size_t index);
  // The photos of the open group, as shown.
  const std::vector<std::shared_ptr<ALAsset>>& shownAssets() const { return shownAssets_; }
  // A tap on a shown photo. False when nothing changed (refused, or no such photo).
  bool toggleAssetAtIndex(size_t index);
  const std::vector<std::shared_ptr<ALAsset>>& selectedAssets() const { return selected_; }
  // The bar buttons.
  void done();
  void cancel();

  static constexpr int kColumns = 4;
  static constexpr CGFloat kGap = 2;
  static constexpr CGFloat kRowHeight = 86;

 private:
  void buildGroupList();
  void showGroup(const std::shared_ptr<ALAssetsGroup>& group);
  void refreshSelection();
  bool canFinish() const;

  std::weak_ptr<QBImagePickerControllerDelegate> pickerDelegate_;
  std::vector<ALAssetsGroupType> groupTypes_{ALAssetsGroupSavedPhotos, ALAssetsGroupAlbum};
  QBImagePickerControllerFilterType filterType_ = QBImagePickerControllerFilterType::None;
  bool allowsMultipleSelection_ = false;
  uint64_t minimumNumberOfSelection_ = 1;
  uint64_t maximumNumberOfSelection_ = 0;
  std::vector<std::shared_ptr<ALAssetsGroup>> groups_;
  std::vector<std::shared_ptr<ALAsset>> shownAssets_;
  std::vector<std::shared_ptr<UIButton>> cells_;
  std::vector<std::shared_ptr<ALAsset>> selected_;
  std::shared_ptr<UIBarButtonItem> doneItem_;
  bool finished_ = false;
};
