/*
 * Shows one photo in a scroll view, fitted to the page's width, and fetches it through the loader
 * while a placeholder stands in. setPhoto cancels a running load, stores the photo and calls
 * showImage, which picks the image to show and then lays it out with adjustFrame. When a load
 * ends, photoDidFinishLoadWithImage swaps the picture in or marks a failure, and lays out again.
 * The layout works from whatever image the image view holds, so the image has to be set first.
 */
#include "ui/KzPhotoView.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "ui/KzPhoto.h"
#include "ui/KzPhotoImageLoader.h"
#include "ui/KzPhotoLoadingView.h"

KzPhotoView::KzPhotoView(CGRect frame, std::shared_ptr<KzPhotoImageLoader> loader)
    : UIScrollView(frame), loader_(std::move(loader)) {
  setClipsToBounds(true);
  setBackgroundColor(UIColor::clearColor());
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setDecelerationRate(UIScrollViewDecelerationRateFast);
  imageView_ = std::make_shared<UIImageView>(CGRectZero);
  imageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
  addSubview(imageView_);
  loadingView_ = std::make_shared<KzPhotoLoadingView>();
}

// The delegate and the tap handlers need a shared pointer to the view, which does not exist yet
// inside the constructor, so they are set up here after make_shared.
std::shared_ptr<KzPhotoView> KzPhotoView::initWithFrame(CGRect frame, std::shared_ptr<KzPhotoImageLoader> loader) {
  auto view = std::make_shared<KzPhotoView>(frame, std::move(loader));
  view->setDelegate(std::shared_ptr<UIScrollViewDelegate>(view, static_cast<UIScrollViewDelegate*>(view.get())));
  // The view holds its recognizers; a strong capture in their handlers would form a cycle and keep
  // the view from being freed.
  std::weak_ptr<KzPhotoView> weak = view;
  auto singleTap = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* r) {
    if (auto me = weak.lock()) me->handleSingleTap(r);
  });
  auto doubleTap = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* r) {
    if (auto me = weak.lock()) me->handleDoubleTap(r);
  });
  doubleTap->setNumberOfTapsRequired(2);
  // Without this the first tap of a double tap would already reach the delegate as a single tap.
  singleTap->requireGestureRecognizerToFail(doubleTap);
  view->addGestureRecognizer(singleTap);
  view->addGestureRecognizer(doubleTap);
  return view;
}

KzPhotoView::~KzPhotoView() { cancelLoad(); }

void KzPhotoView::cancelLoad() {
  if (!cancelLoad_) return;
  // Emptied before the call, so a cancel that leads back here finds nothing to do. A moved-from
  // std::function has no specified content, hence the explicit nullptr.
  auto cancel = std::move(cancelLoad_);
  cancelLoad_ = nullptr;
  cancel();
}

void KzPhotoView::setPhoto(const std::shared_ptr<KzPhoto>& photo) {
  cancelLoad();  // a reused page drops the load of its last picture
  photo_ = photo;
  showImage();
}

void KzPhotoView::showImage() {
  photoStartLoad();
  adjustFrame();
}

void KzPhotoView::photoStartLoad() {
  loadingView_->removeFromSuperview();
  if (!photo_) {
    configImageViewWithImage(nullptr);
    return;
  }
  if (photo_->image()) {
    setScrollEnabled(true);
    configImageViewWithImage(photo_->image());
    return;
  }
  // The placeholder can't be scrolled; scrolling comes back when the real image is set.
  setScrollEnabled(false);
  configImageViewWithImage(photo_->placeholder());
  loadingView_->showLoading();
  addSubview(loadingView_);
  if (!loader_) {
    loadingView_->showFailure();
    return;
  }
  // Weak captures: a running load keeps neither the page nor the photo alive, and a result that
  // finds either of them gone is dropped.
  std::weak_ptr<KzPhotoView> weak = std::static_pointer_cast<KzPhotoView>(self());
  std::weak_ptr<KzPhotoLoadingView> weakLoading = loadingView_;
  std::weak_ptr<KzPhoto> weakPhoto = photo_;
  cancelLoad_ = loader_->loadImageWithURL(
      photo_->url(),
      [weakLoading](int64_t received, int64_t expected) {
        // Only a known size gives a share.
        auto loading = weakLoading.lock();
        if (!loading || received <= 0 || expected <= 0) return;
        loading->setProgress(static_cast<float>(received) / static_cast<float>(expected));
      },
      [weak, weakPhoto](const std::shared_ptr<UIImage>& image) {
        auto me = weak.lock();
        auto photo = weakPhoto.lock();
        if (!me || !photo) return;
        // Cleared first, so isLoading is already false when the delegate hears of the image, and a
        // setPhoto made from there has no finished load to cancel.
        me->cancelLoad_ = nullptr;
        if (image) photo->setImage(image);
        me->photoDidFinishLoadWithImage(image);
      });
}

void KzPhotoView::photoDidFinishLoadWithImage(const std::shared_ptr<UIImage>& image) {
  // Keeps the page alive to the end of the method even if the delegate lets go of it.
  auto keep = self();
  if (image) {
    setScrollEnabled(true);
    loadingView_->removeFromSuperview();
    configImageViewWithImage(image);
    if (auto d = photoViewDelegate()) d->photoViewImageFinishLoad(this);
  } else {
    loadingView_->showFailure();
  }
  adjustFrame();
}

void KzPhotoView::configImageViewWithImage(const std::shared_ptr<UIImage>& image) { imageView_->setImage(image); }

void KzPhotoView::adjustFrame() {
  // Back to scale 1 before the frame is set, because the fitted sizes below are those of the
  // unzoomed picture. Equal limits switch zooming off until the last line raises the maximum.
  setZoomScale(1);
  setMinimumZoomScale(1);
  setMaximumZoomScale(1);
  zoomByDoubleTap_ = false;
  auto image = imageView_->image();
  const CGSize page = bounds().size;
  // Written as !(x > 0) so that NaN is turned away along with zero and negative sizes.
  if (!image || !(image->size().width > 0) || !(image->size().height > 0) || !(page.width > 0)) {
    imageView_->setFrame(CGRectZero);
    setContentSize({0, 0});
    return;
  }
  // Fitted to the page's width; tall pictures scroll, short ones sit in the middle.
  const CGSize s = image->size();
  // A 1200 x 800 image on a page 300 wide becomes 800 * 300 / 1200 = 200 high.
  fittedHeight_ = s.height * page.width / s.width;
  imageView_->setFrame(CGRectMake(0, centredY(1), page.width, fittedHeight_));
  setContentSize({page.width, fittedHeight_});
  setContentOffset({0, 0});
  // Zooming only once the picture itself is on show.
  if (photo_ && photo_->image() == image) setMaximumZoomScale(kMaximumZoomScale);
}

CGFloat KzPhotoView::centredY(CGFloat scale) const {
  // With a fitted height of 200 on a page 500 high, scale 1 gives y = 150 and scale 2 gives 50; at
  // scale 3 the picture is 600 high, so it starts at 0.
  const CGFloat height = fittedHeight_ * scale, page = bounds().size.height;
  return height < page ? std::floor((page - height) / 2) : 0;
}

std::shared_ptr<UIView> KzPhotoView::viewForZoomingInScrollView(UIScrollView*) { return imageView_; }

void KzPhotoView::scrollViewDidEndZooming(UIScrollView*, const std::shared_ptr<UIView>& withView, CGFloat atScale) {
  if (!withView) return;
  const CGFloat y = centredY(atScale);
  UIView::animateWithDuration(0.25, [withView, y] {
    CGRect frame = withView->frame();
    frame.origin.y = y;
    withView->setFrame(frame);
  });
}

void KzPhotoView::handleSingleTap(UIGestureRecognizer*) {
  auto keep = self();
  if (auto d = photoViewDelegate()) d->photoViewSingleTap(this);
}

void KzPhotoView::handleDoubleTap(UIGestureRecognizer* tap) {
  // The limits are equal while a placeholder or nothing is on show, so the tap does nothing then.
  if (maximumZoomScale() <= minimumZoomScale()) return;
  zoomByDoubleTap_ = true;
  if (zoomScale() > minimumZoomScale()) {
    setZoomScale(minimumZoomScale(), true);
    return;
  }
  // Zoom in around the tapped point of the picture.
  const CGPoint at = tap->locationInView(imageView_);
  const CGSize page = bounds().size;
  // The rectangle that fills the page at 2.5: on a 300 x 500 page it is 120 x 200, and a tap at
  // (150, 100) puts its origin at (90, 0).
  const CGFloat w = page.width / kDoubleTapZoomScale, h = page.height / kDoubleTapZoomScale;
  zoomToRect(CGRectMake(at.x - w / 2, at.y - h / 2, w, h), true);
}
