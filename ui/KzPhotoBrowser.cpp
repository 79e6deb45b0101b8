/*
 * Runs a full-screen pager over a list of photos, keeping page views in place only for the pages
 * on screen. Scrolling drives it: showPhotos moves departed pages to a reuse pool and fills the
 * new ones, then updateTollbarState derives the current index from the offset. Filling a page also
 * starts loading the pictures beside it. Views are created on first use, so an index or button
 * setting given earlier is only stored and is applied when they appear. show makes the browser own
 * itself, and the end of the closing fade undoes that.
 */
#include "ui/KzPhotoBrowser.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "ui/KzPhoto.h"
#include "ui/KzPhotoImageLoader.h"
#include "ui/KzPhotoToolbar.h"

KzPhotoBrowser::KzPhotoBrowser(std::shared_ptr<KzPhotoImageLoader> loader) : loader_(std::move(loader)) {}

std::shared_ptr<KzPhotoBrowser> KzPhotoBrowser::init(std::shared_ptr<KzPhotoImageLoader> loader) {
  return std::make_shared<KzPhotoBrowser>(loader ? std::move(loader) : KzPhotoImageLoader::standardLoader());
}

KzPhotoBrowser::~KzPhotoBrowser() { cancelPrefetches(); }

CGFloat KzPhotoBrowser::pageWidth() const { return UIScreen::mainScreen()->bounds().size.width + 2 * kPadding; }

std::shared_ptr<UIView> KzPhotoBrowser::view() {
  if (!view_) {
    view_ = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view_->setBackgroundColor(UIColor::blackColor());
  }
  return view_;
}

std::shared_ptr<UIScrollView> KzPhotoBrowser::photoScrollView() {
  if (!photoScrollView_) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // Starts one padding left of the screen, so a page placed kPadding into its slot lands exactly
    // at the screen's edge. On a 320 wide screen slots are 340 wide, and page 2 sits at 690.
    photoScrollView_ = std::make_shared<UIScrollView>(
        CGRectMake(-kPadding, 0, screen.size.width + 2 * kPadding, screen.size.height));
    photoScrollView_->setPagingEnabled(true);
    photoScrollView_->setShowsHorizontalScrollIndicator(false);
    photoScrollView_->setShowsVerticalScrollIndicator(false);
    photoScrollView_->setBackgroundColor(UIColor::clearColor());
    photoScrollView_->setDelegate(
        std::shared_ptr<UIScrollViewDelegate>(shared_from_this(), static_cast<UIScrollViewDelegate*>(this)));
  }
  return photoScrollView_;
}

std::shared_ptr<KzPhotoToolbar> KzPhotoBrowser::toolbar() {
  if (!toolbar_) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    toolbar_ = std::make_shared<KzPhotoToolbar>(
        CGRectMake(0, screen.height - KzPhotoToolbar::kHeight, screen.width, KzPhotoToolbar::kHeight));
    toolbar_->setShowSaveBtn(showSaveBtn_);
    toolbar_->setPhotos(photos_);
  }
  return toolbar_;
}

void KzPhotoBrowser::setPhotos(const std::vector<std::shared_ptr<KzPhoto>>& photos) {
  photos_.clear();
  for (const auto& p : photos)
    if (p) photos_.push_back(p);
  // Numbered after nulls are dropped, so an index matches the place in photos_: of {a, null, b}, b
  // gets 1.
  for (size_t i = 0; i < photos_.size(); ++i) photos_[i]->setIndex(static_cast<int>(i));
  if (currentPhotoIndex_ >= photos_.size()) currentPhotoIndex_ = photos_.empty() ? 0 : photos_.size() - 1;
  if (toolbar_) toolbar_->setPhotos(photos_);
}

void KzPhotoBrowser::setShowSaveBtn(uint64_t show) {
  showSaveBtn_ = show;
  if (toolbar_) toolbar_->setShowSaveBtn(show);
}

void KzPhotoBrowser::setCurrentPhotoIndex(uint64_t index) {
  currentPhotoIndex_ = photos_.empty() ? 0 : std::min<uint64_t>(index, photos_.size() - 1);
  if (photoScrollView_) {
    photoScrollView_->setContentOffset({static_cast<CGFloat>(currentPhotoIndex_) * pageWidth(), 0});
    showPhotos();
  }
}

void KzPhotoBrowser::show() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window || photos_.empty() || isShown()) return;
  selfWhileShown_ = shared_from_this();
  auto root = view();
  auto scroll = photoScrollView();
  root->addSubview(scroll);
  scroll->setContentSize({pageWidth() * static_cast<CGFloat>(photos_.size()), 0});
  root->addSubview(toolbar());
  root->setAlpha(0);
  window->addSubview(root);
  // The index may have been set before the scroll view existed, so it is applied again here. This
  // has to precede updateTollbarState, which would otherwise take the index from the old offset.
  setCurrentPhotoIndex(currentPhotoIndex_);
  updateTollbarState();
  UIView::animateWithDuration(kFadeDuration, [root] { root->setAlpha(1); });
  UIApplication::sharedApplication()->setStatusBarHidden(true, UIStatusBarAnimation::Fade);
}

void KzPhotoBrowser::showPhotos() {
  if (!photoScrollView_ || photos_.empty()) return;
  const CGRect visible = photoScrollView_->bounds();
  const CGFloat width = visible.size.width;
  if (!(width > 0)) return;
  const int last = static_cast<int>(photos_.size()) - 1;
  // Both ends are moved in by the padding so that a page does not count while only its gap shows.
  // With slots of 340, resting at offset 340 gives floor(360/340) = 1 and floor(659/340) = 1, so
  // one page; at offset 510 the sums are 530 and 829, so pages 1 and 2.
  int first = static_cast<int>(std::floor((CGRectGetMinX(visible) + kPadding * 2) / width));
  int end = static_cast<int>(std::floor((CGRectGetMaxX(visible) - kPadding * 2 - 1) / width));
  // Bouncing past either end would give an index outside the photos.
  first = std::clamp(first, 0, last);
  end = std::clamp(end, 0, last);

  // Pages that left the screen go to the reuse pool.
  for (auto it = visiblePhotoViews_.begin(); it != visiblePhotoViews_.end();) {
    // The page's index is read back from its tag: 1003 stands for page 3.
    const int index = static_cast<int>((*it)->tag()) - kPageTagBase;
    if (index < first || index > end) {
      (*it)->removeFromSuperview();
      reusablePhotoViews_.insert(*it);
      it = visiblePhotoViews_.erase(it);
    } else {
      ++it;
    }
  }
  for (int index = first; index <= end; ++index) {
    if (!isShowingPhotoViewAtIndex(static_cast<uint64_t>(index))) showPhotoViewAtIndex(index);
  }
}

void KzPhotoBrowser::showPhotoViewAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(photos_.size()) || !photoScrollView_) return;
  auto page = dequeueReusablePhotoView();
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  const CGRect frame = CGRectMake(pageWidth() * index + kPadding, 0, screen.width, screen.height);
  if (!page) page = KzPhotoView::initWithFrame(frame, loader_);
  // A reused page still has the frame, tag and photo of its last place, so all are set again.
  page->setFrame(frame);
  page->setTag(kPageTagBase + index);
  page->setPhotoViewDelegate(
      std::shared_ptr<KzPhotoViewDelegate>(shared_from_this(), static_cast<KzPhotoViewDelegate*>(this)));
  page->setPhoto(photos_[static_cast<size_t>(index)]);
  visiblePhotoViews_.insert(page);
  photoScrollView_->addSubview(page);
  loadImageNearIndex(index);
}

void KzPhotoBrowser::loadImageNearIndex(int index) {
  if (!loader_) return;
  for (int near : {index - 1, index + 1}) {
    if (near < 0 || near >= static_cast<int>(photos_.size())) continue;
    const auto& photo = photos_[static_cast<size_t>(near)];
    if (photo->image() || prefetches_.count(near) || isShowingPhotoViewAtIndex(static_cast<uint64_t>(near))) continue;
    // Weak pointers keep a slow load from holding the browser or the photo. The picture goes to
    // the photo itself, not through the index.
    std::weak_ptr<KzPhotoBrowser> weak = weak_from_this();
    std::weak_ptr<KzPhoto> weakPhoto = photo;
    prefetches_[near] = loader_->loadImageWithURL(photo->url(), nullptr,
                                                  [weak, weakPhoto, near](const std::shared_ptr<UIImage>& image) {
                                                    if (auto photo = weakPhoto.lock(); photo && image && !photo->image())
                                                      photo->setImage(image);
                                                    if (auto me = weak.lock()) me->prefetches_.erase(near);
                                                  });
  }
}

void KzPhotoBrowser::cancelPrefetches() {
  // Moved out first, so a cancel that reaches back into prefetches_ cannot disturb the loop; clear
  // gives the moved-from map a known state.
  auto running = std::move(prefetches_);
  prefetches_.clear();
  for (auto& [index, cancel] : running)
    if (cancel) cancel();
}

bool KzPhotoBrowser::isShowingPhotoViewAtIndex(uint64_t index) const {
  return std::any_of(visiblePhotoViews_.begin(), visiblePhotoViews_.end(), [index](const auto& page) {
    return page->tag() == static_cast<int64_t>(index) + kPageTagBase;
  });
}

std::shared_ptr<KzPhotoView> KzPhotoBrowser::dequeueReusablePhotoView() {
  if (reusablePhotoViews_.empty()) return nullptr;
  auto page = *reusablePhotoViews_.begin();
  reusablePhotoViews_.erase(reusablePhotoViews_.begin());
  return page;
}

void KzPhotoBrowser::updateTollbarState() {
  if (!photoScrollView_ || photos_.empty()) return;
  const CGFloat width = photoScrollView_->frame().size.width;
  const double page = width > 0 ? photoScrollView_->contentOffset().x / width : 0;
  // Truncated, and never past the pictures, whatever the scroll view says.
  const auto last = static_cast<int64_t>(photos_.size()) - 1;
  // Finiteness is checked before the cast, which is undefined for NaN. With slots of 340, offset
  // 679 is still index 1 and 680 is index 2, so paging forward changes the count only on arrival.
  const int64_t index = std::isfinite(page) ? std::clamp<int64_t>(static_cast<int64_t>(page), 0, last) : 0;
  currentPhotoIndex_ = static_cast<uint64_t>(index);
  toolbar()->setCurrentPhotoIndex(currentPhotoIndex_);
}

void KzPhotoBrowser::photoViewImageFinishLoad(KzPhotoView*) { updateTollbarState(); }

void KzPhotoBrowser::photoViewSingleTap(KzPhotoView*) {
  if (!isShown() || closing_) return;
  // isShown stays true until the fade ends, so this flag is what stops a second tap from starting
  // another close.
  closing_ = true;
  UIApplication::sharedApplication()->setStatusBarHidden(false, UIStatusBarAnimation::None);
  if (toolbar_) toolbar_->removeFromSuperview();
  auto root = view_;
  std::weak_ptr<KzPhotoBrowser> weak = weak_from_this();
  UIView::animateWithDuration(
      kFadeDuration, [root] { root->setAlpha(0); },
      [root, weak](bool) {
        root->removeFromSuperview();
        // The local pointer holds the browser through this block, so dropping its pointer to
        // itself cannot destroy it halfway.
        if (auto me = weak.lock()) {
          me->cancelPrefetches();
          me->closing_ = false;
          me->selfWhileShown_.reset();  // may free the browser
        }
      });
}

void KzPhotoBrowser::scrollViewDidScroll(UIScrollView*) {
  showPhotos();
  updateTollbarState();
}
