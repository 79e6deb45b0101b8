#pragma once

#include <functional>
#include <memory>

#include "platform/uikit/controls/UIScrollView.h"

class KzPhoto;
class KzPhotoImageLoader;
class KzPhotoLoadingView;
class KzPhotoView;
class UIImage;
class UIImageView;

class KzPhotoViewDelegate {
 public:
  virtual ~KzPhotoViewDelegate() = default;
  virtual void photoViewImageFinishLoad(KzPhotoView* photoView) = 0;
  virtual void photoViewSingleTap(KzPhotoView* photoView) = 0;
};

// One page of the browser: a zoomable picture that loads from its address
// while a progress mark shows. A double tap zooms in and back, two fingers
// pinch; a single tap tells the browser to close.
class KzPhotoView : public UIScrollView, public UIScrollViewDelegate {
 public:
  static std::shared_ptr<KzPhotoView> initWithFrame(CGRect frame, std::shared_ptr<KzPhotoImageLoader> loader);
  KzPhotoView(CGRect frame, std::shared_ptr<KzPhotoImageLoader> loader);  // use initWithFrame
  // Cancels a load still running.
  ~KzPhotoView() override;

  std::shared_ptr<KzPhoto> photo() const { return photo_; }
  void setPhoto(const std::shared_ptr<KzPhoto>& photo);
  // Held weakly: the browser owns its pages.
  std::shared_ptr<KzPhotoViewDelegate> photoViewDelegate() const { return photoViewDelegate_.lock(); }
  void setPhotoViewDelegate(const std::shared_ptr<KzPhotoViewDelegate>& delegate) { photoViewDelegate_ = delegate; }

  void showImage();
  void photoStartLoad();
  void photoDidFinishLoadWithImage(const std::shared_ptr<UIImage>& image);
  void configImageViewWithImage(const std::shared_ptr<UIImage>& image);
  void adjustFrame();
  void handleSingleTap(UIGestureRecognizer* tap);
  void handleDoubleTap(UIGestureRecognizer* tap);

  std::shared_ptr<UIImageView> imageView() const { return imageView_; }
  std::shared_ptr<KzPhotoLoadingView> loadingView() const { return loadingView_; }
  bool isLoading() const { return static_cast<bool>(cancelLoad_); }
  bool zoomByDoubleTap() const { return zoomByDoubleTap_; }

  // UIScrollViewDelegate.
  std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView* scrollView) override;
  void scrollViewDidEndZooming(UIScrollView* scrollView, const std::shared_ptr<UIView>& withView,
                               CGFloat atScale) override;

  static constexpr CGFloat kMaximumZoomScale = 3;
  static constexpr CGFloat kDoubleTapZoomScale = 2.5;

 private:
  void cancelLoad();
  // Where the picture sits vertically at a zoom scale: centred while shorter than the page.
  CGFloat centredY(CGFloat scale) const;

  std::shared_ptr<KzPhotoImageLoader> loader_;
  std::shared_ptr<KzPhoto> photo_;
  std::weak_ptr<KzPhotoViewDelegate> photoViewDelegate_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<KzPhotoLoadingView> loadingView_;
  std::function<void()> cancelLoad_;
  bool zoomByDoubleTap_ = false;
  CGFloat fittedHeight_ = 0;
};
