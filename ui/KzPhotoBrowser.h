#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/uikit/controls/UIScrollView.h"
#include "ui/KzPhotoView.h"

class KzPhoto;
class KzPhotoImageLoader;
class KzPhotoToolbar;
class UIView;

// Pictures full screen over the app: one zoomable page per picture in a
// paged scroll view, "i / n" and the save button below. A single tap closes
// it. While on screen it keeps itself alive; closing lets it go.
class KzPhotoBrowser : public KzPhotoViewDelegate,
                       public UIScrollViewDelegate,
                       public std::enable_shared_from_this<KzPhotoBrowser> {
 public:
  // The standard loader unless one is given (tests give their own).
  static std::shared_ptr<KzPhotoBrowser> init(std::shared_ptr<KzPhotoImageLoader> loader = nullptr);
  explicit KzPhotoBrowser(std::shared_ptr<KzPhotoImageLoader> loader);  // use init
  ~KzPhotoBrowser() override;

  const std::vector<std::shared_ptr<KzPhoto>>& photos() const { return photos_; }
  void setPhotos(const std::vector<std::shared_ptr<KzPhoto>>& photos);
  uint64_t currentPhotoIndex() const { return currentPhotoIndex_; }
  void setCurrentPhotoIndex(uint64_t index);
  uint64_t showSaveBtn() const { return showSaveBtn_; }
  void setShowSaveBtn(uint64_t show);

  std::shared_ptr<UIView> view();
  std::shared_ptr<UIScrollView> photoScrollView();
  std::shared_ptr<KzPhotoToolbar> toolbar();
  const std::set<std::shared_ptr<KzPhotoView>>& visiblePhotoViews() const { return visiblePhotoViews_; }
  const std::set<std::shared_ptr<KzPhotoView>>& reusablePhotoViews() const { return reusablePhotoViews_; }
  bool isShown() const { return static_cast<bool>(selfWhileShown_); }

  // Puts the browser over the key window, at the current picture.
  void show();
  void showPhotos();
  void showPhotoViewAtIndex(int index);
  void loadImageNearIndex(int index);
  bool isShowingPhotoViewAtIndex(uint64_t index) const;
  std::shared_ptr<KzPhotoView> dequeueReusablePhotoView();
  void updateTollbarState();

  // KzPhotoViewDelegate.
  void photoViewImageFinishLoad(KzPhotoView* photoView) override;
  void photoViewSingleTap(KzPhotoView* photoView) override;
  // UIScrollViewDelegate.
  void scrollViewDidScroll(UIScrollView* scrollView) override;

  static constexpr CGFloat kPadding = 10;  // between pages
  static constexpr int kPageTagBase = 1000;
  static constexpr NSTimeInterval kFadeDuration = 0.3;

 private:
  CGFloat pageWidth() const;
  void cancelPrefetches();

  std::shared_ptr<KzPhotoImageLoader> loader_;
  std::vector<std::shared_ptr<KzPhoto>> photos_;
  uint64_t currentPhotoIndex_ = 0;
  uint64_t showSaveBtn_ = 0;
  std::shared_ptr<UIView> view_;
  std::shared_ptr<UIScrollView> photoScrollView_;
  std::shared_ptr<KzPhotoToolbar> toolbar_;
  std::set<std::shared_ptr<KzPhotoView>> visiblePhotoViews_;
  std::set<std::shared_ptr<KzPhotoView>> reusablePhotoViews_;
  std::map<int, std::function<void()>> prefetches_;
  std::shared_ptr<KzPhotoBrowser> selfWhileShown_;
  bool closing_ = false;
};
