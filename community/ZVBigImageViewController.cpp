/*
 * Shows one picture in a square image view on a black page and lets gestures scale or close it.
 * viewDidLoad builds the views and starts the image load, then attaches three recognizers that
 * call back into the controller. Pinches and double taps both work by changing the image view's
 * transform, so each starts from what the other left.
 */
#include "community/ZVBigImageViewController.h"

#include "platform/network/UIImageView+WebImage.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/ZVAvatar.h"

void ZVBigImageViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  view()->setBackgroundColor(UIColor::blackColor());
  scrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 0, size.width, size.height));
  scrollView_->setBackgroundColor(UIColor::blackColor());
  view()->addSubview(scrollView_);
  // A square as wide as the screen, centred vertically: on a 390 by 844 screen its top is at (844
  // - 390) / 2 = 227.
  bigImageView_ = std::make_shared<UIImageView>(CGRectMake(0, (size.height - size.width) / 2, size.width, size.width));
  bigImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
  bigImageView_->setUserInteractionEnabled(true);
  // Only a lower-case scheme at the very start counts as an address; other text is handed to
  // ZVAvatar as a uid.
  const bool address = str.rfind("http://", 0) == 0 || str.rfind("https://", 0) == 0;
  UIImageViewWebImage::setImageWithURL(bigImageView_, address ? str : ZVAvatar::address(str, ZVAvatar::Size::big),
                                       UIImage::imageNamed(ZVAvatar::kPlaceholder));
  scrollView_->addSubview(bigImageView_);

  // The view tree holds the recognizers, so a strong capture here would keep the controller alive
  // through its own views.
  std::weak_ptr<ZVBigImageViewController> weak = std::static_pointer_cast<ZVBigImageViewController>(self());
  auto pinch = std::make_shared<UIPinchGestureRecognizer>([weak](UIGestureRecognizer* recognizer) {
    if (auto viewer = weak.lock()) viewer->pinClick(recognizer);
  });
  bigImageView_->addGestureRecognizer(pinch);
  auto twice = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* recognizer) {
    if (auto viewer = weak.lock()) viewer->doubleTap(recognizer);
  });
  twice->setNumberOfTapsRequired(2);
  view()->addGestureRecognizer(twice);
  auto once = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto viewer = weak.lock()) viewer->tapClick();
  });
  // Without this the first tap of a double tap would already close the page.
  once->requireGestureRecognizerToFail(twice);
  view()->addGestureRecognizer(once);
}

void ZVBigImageViewController::tapClick() { dismissViewControllerAnimated(true); }

void ZVBigImageViewController::pinClick(UIGestureRecognizer* recognizer) {
  auto* pinch = dynamic_cast<UIPinchGestureRecognizer*>(recognizer);
  if (!pinch || !pinch->view()) return;
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  scrollView_->setFrame(CGRectMake(0, 0, size.width, size.height));
  auto pinched = pinch->view();
  pinched->setTransform(CGAffineTransformScale(pinched->transform(), pinch->scale(), pinch->scale()));
  // The recognizer's scale counts from the start of the gesture, so it is reset after being
  // applied. Steps of 1.2 and 1.1 then give 1.32; without the reset the second would multiply by
  // 1.32 again.
  pinch->setScale(1);
}

void ZVBigImageViewController::doubleTap(UIGestureRecognizer*) {
  // The flag follows double taps only and the new transform is absolute: a picture pinched to 3
  // goes to 2 on the first double tap and to 1 on the next.
  isBig_ = !isBig_;
  const CGFloat scale = isBig_ ? 2 : 1;
  UIView::animateWithDuration(0.25, [weak = std::weak_ptr<UIImageView>(bigImageView_), scale] {
    if (auto image = weak.lock()) image->setTransform(CGAffineTransformMakeScale(scale, scale));
  });
}
