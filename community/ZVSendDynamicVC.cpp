/*
 * Lets the rider write a post and uploads it. viewDidLoad builds the text box, the photo grid and
 * the send button; picked photos go into two parallel lists, small pictures for the grid and
 * upright full ones for the enlarged view and the upload. After a change to those lists
 * AddThumbnail must run, because the grid's tap handlers carry list positions. sendAction lets one
 * upload run at a time, and sendFinished either closes the screen or leaves it open with the
 * server's message.
 */
#include "community/ZVSendDynamicVC.h"

#include <algorithm>

#include "api/DataRequestManger.h"
#include "common/UIImage+ThumbnailFromImage.h"
#include "common/ZVHelper.h"
#include "community/ZVPostRecord.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/ALAssetsLibrary.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UITextView.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"

namespace {
constexpr CGFloat kGap = 8;
constexpr int kColumns = 4;
}  // namespace

// The observer is registered under this raw pointer, so it has to go before the object does.
ZVSendDynamicVC::~ZVSendDynamicVC() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void ZVSendDynamicVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("z_fans_compose_title"));
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  dataManger_ = DataRequestManger::init();
  // The handlers below are kept by views and buttons that this screen owns, so a strong pointer in
  // them would form a cycle and the screen would never be freed.
  std::weak_ptr<ZVSendDynamicVC> weak = std::static_pointer_cast<ZVSendDynamicVC>(self());

  auto card = std::make_shared<UIView>(CGRectMake(0, 64, size.width, 150));
  card->setBackgroundColor(UIColor::whiteColor());
  view()->addSubview(card);
  // The text box sits ten points inside the white card, which runs from 64 to 214; the photo grid
  // follows at 222.
  textView_ = std::make_shared<UITextView>(CGRectMake(10, 74, size.width - 20, 130));
  textView_->setFont(UIFont::systemFontOfSize(15));
  textView_->setBackgroundColor(UIColor::whiteColor());
  view()->addSubview(textView_);
  placeholder_ = std::make_shared<UILabel>(CGRectMake(6, 6, size.width - 40, 22));
  placeholder_->setText(NSLocalizedString("z_fans_compose_hint"));
  placeholder_->setFont(UIFont::systemFontOfSize(15));
  placeholder_->setTextColor(ZVStyle::secondaryText());
  // The hint lies on top of the text box, so it lets touches through and a tap on it still starts
  // editing.
  placeholder_->setUserInteractionEnabled(false);
  textView_->addSubview(placeholder_);
  NSNotificationCenter::defaultCenter()->addObserver(this, UITextViewTextDidChangeNotification,
                                                     [weak](const NSNotification&) {
                                                       if (auto screen = weak.lock()) {
                                                         screen->placeholder_->setHidden(!screen->textView_->text().empty());
                                                       }
                                                     });

  MatrixImage_view_ = std::make_shared<UIView>(CGRectMake(0, 222, size.width, 100));
  MatrixImage_view_->setBackgroundColor(UIColor::whiteColor());
  view()->addSubview(MatrixImage_view_);
  addPhoto_btn_ = UIButton::buttonWithType(UIButtonTypeCustom);
  addPhoto_btn_->setImage(UIImage::imageNamed("zv_fans_add_photo"), UIControlStateNormal);
  addPhoto_btn_->setBackgroundColor(ZVStyle::rgb(241, 241, 241));
  addPhoto_btn_->addTarget(this, [weak](UIControl*) {
    if (auto screen = weak.lock()) screen->OpenMultiImage();
  }, UIControlEventTouchUpInside);

  submit_btn_ = UIButton::buttonWithType(UIButtonTypeCustom);
  submit_btn_->setFrame(CGRectMake(0, 0, 56, 30));
  submit_btn_->setTitle(NSLocalizedString("z_fans_send"), UIControlStateNormal);
  submit_btn_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  submit_btn_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  submit_btn_->addTarget(this, [weak](UIControl*) {
    if (auto screen = weak.lock()) screen->sendAction();
  }, UIControlEventTouchUpInside);
  navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(submit_btn_));

  view()->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto screen = weak.lock()) screen->dismissKeyBoard();
  }));
  // Needs the grid view and the add button made above; with no photos yet it places just the
  // button.
  AddThumbnail();
}

void ZVSendDynamicVC::OpenMultiImage() {
  if (fullImgArray_.size() >= kMaxPhotos) return;
  // A post keeps nine photos at most, however many batches they came in.
  selectPhotoNum_ = kMaxPhotos - fullImgArray_.size();
  imagePickerController_ = std::make_shared<QBImagePickerController>();
  // This pointer shares the screen's own reference count while pointing at its delegate base; a
  // separate count made from the raw pointer would delete the screen a second time.
  imagePickerController_->setDelegate(std::shared_ptr<QBImagePickerControllerDelegate>(
      std::static_pointer_cast<ZVSendDynamicVC>(self()), static_cast<QBImagePickerControllerDelegate*>(this)));
  imagePickerController_->setGroupTypes({ALAssetsGroupSavedPhotos, ALAssetsGroupAlbum});
  imagePickerController_->setFilterType(QBImagePickerControllerFilterTypePhotos);
  imagePickerController_->setAllowsMultipleSelection(true);
  imagePickerController_->setMaximumNumberOfSelection(selectPhotoNum_);
  presentViewController(imagePickerController_, true);
}

void ZVSendDynamicVC::qb_imagePickerController(QBImagePickerController* picker,
                                               const std::vector<std::shared_ptr<ALAsset>>& didSelectAssets) {
  for (const auto& asset : didSelectAssets) {
    // The limit is checked again for each photo, whatever number the picker hands over.
    if (!asset || fullImgArray_.size() >= kMaxPhotos) break;
    auto representation = asset->defaultRepresentation();
    auto full = representation ? representation->fullResolutionImage() : CGImageRef();
    // A photo that cannot be read is skipped before either list grows, so the lists stay in step.
    if (!full) continue;
    // Scoped so each photo's pixels go before the next is read.
    {
      auto thumbnail = UIImage::imageWithCGImage(asset->thumbnail());
      // The full-resolution pixels come unrotated with their orientation given apart; it is
      // attached here, and fixOrientation then yields the upright picture.
      auto turned = UIImage::imageWithCGImage(full, representation->scale(),
                                              static_cast<UIImageOrientation>(representation->orientation()));
      thuimgsMutArr_.push_back(thumbnail);
      fullImgArray_.push_back(UIImageThumbnailFromImage::fixOrientation(turned));
    }
  }
  if (picker) picker->dismissViewControllerAnimated(true);
  AddThumbnail();
}

void ZVSendDynamicVC::qb_imagePickerControllerDidCancel(QBImagePickerController* picker) {
  if (picker) picker->dismissViewControllerAnimated(true);
}

// Rebuilds the grid from the list of small pictures. The loop runs one cell past the last photo,
// and that extra cell holds the add button until the post is full.
void ZVSendDynamicVC::AddThumbnail() {
  // Walks a copy, since each removal changes the parent's own list of subviews.
  for (auto& sub : std::vector<std::shared_ptr<UIView>>(MatrixImage_view_->subviews())) sub->removeFromSuperview();
  const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
  // Four columns have five gaps around them: on a screen 320 wide, (320 - 40) / 4 gives cells of
  // 70.
  const CGFloat side = (W - kGap * (kColumns + 1)) / kColumns;
  std::weak_ptr<ZVSendDynamicVC> weak = std::static_pointer_cast<ZVSendDynamicVC>(self());
  const size_t n = thuimgsMutArr_.size();
  for (size_t i = 0; i <= n; ++i) {
    // Cells fill row by row. With cells of 70, index 5 is column 1 of row 1, so both x and y are 8
    // + 78 = 86.
    const CGRect frame = CGRectMake(kGap + (side + kGap) * static_cast<CGFloat>(i % kColumns),
                                    kGap + (side + kGap) * static_cast<CGFloat>(i / kColumns), side, side);
    if (i == n) {
      if (n >= kMaxPhotos) break;
      addPhoto_btn_->setFrame(frame);
      MatrixImage_view_->addSubview(addPhoto_btn_);
      break;
    }
    auto thumb = std::make_shared<UIImageView>(frame);
    thumb->setImage(thuimgsMutArr_[i]);
    thumb->setContentMode(UIViewContentMode::ScaleAspectFill);
    thumb->setClipsToBounds(true);
    thumb->setUserInteractionEnabled(true);
    thumb->setTag(static_cast<int64_t>(i));
    // The captured position stays right because picking and deleting both rebuild the grid with
    // new handlers.
    thumb->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak, i](UIGestureRecognizer*) {
      if (auto screen = weak.lock()) screen->imageClick(static_cast<int64_t>(i));
    }));
    MatrixImage_view_->addSubview(thumb);
  }
  // The add button counts as a cell below nine photos. Three photos make 4 cells and one row, four
  // make 5 cells and two rows, and nine make 9 cells and three rows.
  const size_t cells = std::min(n + 1, kMaxPhotos);
  const size_t rows = (cells + kColumns - 1) / kColumns;
  MatrixImage_view_->setFrame(CGRectMake(0, 222, W, kGap + (side + kGap) * static_cast<CGFloat>(rows)));
}

void ZVSendDynamicVC::imageClick(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(fullImgArray_.size())) return;
  dismissKeyBoard();
  selected_ID_ = index;
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  // Takes down an enlarged view that is still up; replacing the pointer alone would leave the old
  // view on the window, held by its parent.
  backFun();
  clickImage_view_ = std::make_shared<UIView>(CGRectMake(0, 0, size.width, size.height));
  clickImage_view_->setBackgroundColor(UIColor::blackColor());
  // Leaves 64 points free above and 60 below, where the delete button starts 52 points from the
  // bottom edge.
  clickImageView_ = std::make_shared<UIImageView>(CGRectMake(0, 64, size.width, size.height - 64 - 60));
  clickImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
  clickImageView_->setImage(fullImgArray_[static_cast<size_t>(index)]);
  clickImage_view_->addSubview(clickImageView_);
  std::weak_ptr<ZVSendDynamicVC> weak = std::static_pointer_cast<ZVSendDynamicVC>(self());
  clickImage_view_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto screen = weak.lock()) screen->backFun();
  }));
  auto remove = UIButton::buttonWithType(UIButtonTypeCustom);
  remove->setFrame(CGRectMake(size.width / 2 - 60, size.height - 52, 120, 40));
  remove->setTitle(NSLocalizedString("s_keyboard_del"), UIControlStateNormal);
  remove->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  remove->layer()->setCornerRadius(20);
  remove->layer()->setBorderWidth(1);
  remove->layer()->setBorderColor(UIColor::whiteColor()->CGColor());
  remove->addTarget(this, [weak](UIControl*) {
    if (auto screen = weak.lock()) screen->deleteFun();
  }, UIControlEventTouchUpInside);
  clickImage_view_->addSubview(remove);
  // On the window the black view also covers the navigation bar; the screen's own view serves when
  // it is in no window.
  if (auto window = view()->window()) window->addSubview(clickImage_view_);
  else view()->addSubview(clickImage_view_);
}

// Erases the same position from both lists, then closes the enlarged view and lays the grid out
// anew. The selection is reset to -1, so a second call without a new tap on a thumbnail erases
// nothing.
void ZVSendDynamicVC::deleteFun() {
  if (selected_ID_ >= 0 && selected_ID_ < static_cast<int64_t>(fullImgArray_.size())) {
    fullImgArray_.erase(fullImgArray_.begin() + selected_ID_);
    thuimgsMutArr_.erase(thuimgsMutArr_.begin() + selected_ID_);
  }
  selected_ID_ = -1;
  backFun();
  AddThumbnail();
}

// Can be called with nothing enlarged, as imageClick does each time before it builds a new view.
void ZVSendDynamicVC::backFun() {
  if (clickImage_view_) clickImage_view_->removeFromSuperview();
  clickImage_view_.reset();
}

void ZVSendDynamicVC::clearImageFun() { backFun(); }

void ZVSendDynamicVC::deleteMatrixPhoto() {
  for (auto& sub : std::vector<std::shared_ptr<UIView>>(MatrixImage_view_->subviews())) sub->removeFromSuperview();
  MatrixImage_view_->removeFromSuperview();
}

void ZVSendDynamicVC::dismissKeyBoard() { textView_->resignFirstResponder(); }

void ZVSendDynamicVC::sendAction() {
  // A second tap while an upload is running does nothing; the flag falls when the reply arrives.
  if (sending_) return;
  const std::string text = textView_->text();
  // Blanks, tabs and line breaks alone count as no text, but photos without text may be sent. The
  // text itself goes out untrimmed.
  if (text.find_first_not_of(" \n\t") == std::string::npos && fullImgArray_.empty()) {
    ZVProgressHUD::showWarningWithStatus(NSLocalizedString("z_fans_compose_empty"));
    return;
  }
  dismissKeyBoard();
  sending_ = true;
  ZVProgressHUD::showWithStatus(NSLocalizedString("z_fans_sending"));
  std::weak_ptr<ZVSendDynamicVC> weak = std::static_pointer_cast<ZVSendDynamicVC>(self());
  dataManger_->uploadData(fullImgArray_, text, [weak](const nlohmann::json& reply, const std::optional<NSError>& error) {
    auto screen = weak.lock();
    if (!screen) return;
    // Cleared before the error is looked at, so the rider can send again after a failed upload.
    screen->sending_ = false;
    // A failed upload has told the rider already; text and photos stay.
    if (error) return;
    screen->sendFinished(reply);
  });
}

void ZVSendDynamicVC::sendFinished(const nlohmann::json& reply) {
  // The code is compared as text: a string "01" matches, while a number 1 becomes "1" and is taken
  // as a refusal, as is a missing code.
  if (ZVPostRecord::text(reply, "code") == "01") {
    ZVProgressHUD::dismiss();
    ZVHelper::integralAlreadyChangedWithdata(reply, view());
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    // Runs after the pop. The upload callback still holds a strong pointer to this screen, so the
    // member can be read even if the navigation stack has let go of it.
    if (block) block();
  } else {
    // The screen stays open with its text and photos, ready for another try.
    ZVProgressHUD::showErrorWithStatus(ZVPostRecord::text(reply, "desc"));
  }
}
