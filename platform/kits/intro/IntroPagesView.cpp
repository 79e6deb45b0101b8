#include "platform/kits/intro/IntroPagesView.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

IntroPagesView::IntroPagesView(CGRect frame, std::vector<IntroPage> pages) : UIView(frame), pages_(std::move(pages)) {
  const CGFloat w = frame.size.width, h = frame.size.height;
  setBackgroundColor(UIColor::whiteColor());
  imageView_ = std::make_shared<UIImageView>(CGRectMake(0, h * 0.1, w, h * 0.55));
  imageView_->setContentMode(UIViewContentModeScaleAspectFit);
  titleLabel_ = std::make_shared<UILabel>(CGRectMake(20, h * 0.72, w - 40, 30));
  descLabel_ = std::make_shared<UILabel>(CGRectMake(20, h * 0.72 + 36, w - 40, 60));
  titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  descLabel_->setTextAlignment(NSTextAlignmentCenter);
  descLabel_->setNumberOfLines(0);
  skipButton_ = UIButton::buttonWithType(UIButtonType::System);
  skipButton_->setFrame(CGRectMake(w - 80, h - 50, 70, 40));
  skipButton_->setTitle("Skip", UIControlStateNormal);
}

void IntroPagesView::showInView(const std::shared_ptr<UIView>& view, NSTimeInterval duration) {
  if (!view || skipButton_->superview()) return;
  addSubview(imageView_);
  addSubview(titleLabel_);
  addSubview(descLabel_);
  addSubview(skipButton_);
  std::weak_ptr<UIView> weak = self();
  skipButton_->addTarget(
      this,
      [weak](UIControl*) {
        if (auto me = std::static_pointer_cast<IntroPagesView>(weak.lock())) me->skipIntroduction();
      },
      UIControlEventTouchUpInside);
  auto tap = std::make_shared<UITapGestureRecognizer>();
  tap->addTarget(this, [weak](UIGestureRecognizer*) {
    if (auto me = std::static_pointer_cast<IntroPagesView>(weak.lock())) me->nextPage();
  });
  addGestureRecognizer(tap);
  current_ = 0;
  showPage();
  setAlpha(0);
  view->addSubview(self());
  UIView::animateWithDuration(duration, [weak] {
    if (auto me = weak.lock()) me->setAlpha(1);
  });
  if (pages_.empty()) finish();
}

void IntroPagesView::showPage() {
  if (current_ >= pages_.size()) return;
  const auto& page = pages_[current_];
  imageView_->setImage(UIImage::imageNamed(page.imageName));
  titleLabel_->setText(page.title);
  descLabel_->setText(page.desc);
}

void IntroPagesView::nextPage() {
  if (finished_) return;
  if (current_ + 1 >= pages_.size()) {
    finish();
    return;
  }
  ++current_;
  showPage();
}

void IntroPagesView::skipIntroduction() { finish(); }

void IntroPagesView::finish() {
  if (finished_) return;
  finished_ = true;
  std::weak_ptr<UIView> weak = self();
  auto me = std::static_pointer_cast<IntroPagesView>(self());  // kept until the fade ends
  UIView::animateWithDuration(
      kFadeDuration, [me] { me->setAlpha(0); },
      [me](bool) {
        me->removeFromSuperview();
        if (auto d = me->delegate.lock()) d->introDidFinish(me.get());
      });
}
