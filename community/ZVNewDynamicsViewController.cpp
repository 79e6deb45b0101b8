/*
 * Hosts three post lists side by side in a paging scroll view, with one title button for each. A
 * tap on a title and the end of a swipe both go through selectPage, which keeps the current page
 * number, the highlighted title and the right button in step. The right button's tap is handed to
 * the page that is current at that moment. Page numbers 0 to 2 tie the titles, the child
 * controllers and the button's actions together, so their order has to agree everywhere. The
 * language notification is listened to only between appearing and disappearing.
 */
#include "community/ZVNewDynamicsViewController.h"

#include <algorithm>

#include "community/ZVGoodFunViewController.h"
#include "community/ZVLanguageView.h"
#include "community/ZVMineFunViewController.h"
#include "community/ZVZFunViewController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"

namespace {
// Three titles between the back and the right button, at most 80 points each.
CGFloat titleButtonWidth() { return std::min<CGFloat>(80, (UIScreen::mainScreen()->bounds().size.width - 120) / 3); }
}  // namespace

void ZVNewDynamicsViewController::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  auto me = std::static_pointer_cast<ZVNewDynamicsViewController>(self());
  std::weak_ptr<ZVNewDynamicsViewController> weak = me;

  // On a 320-point screen each title gets (320 - 120) / 3, about 66.7 points. From 360 points on
  // the limit of 80 applies.
  const CGFloat kTitleButtonWidth = titleButtonWidth();
  titleView_ = std::make_shared<UIView>(CGRectMake(0, 0, kTitleButtonWidth * 3, 44));
  auto titleButton = [&](const char* key, int page) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(kTitleButtonWidth * page, 0, kTitleButtonWidth, 44));
    button->setTitle(NSLocalizedString(key), UIControlStateNormal);
    button->setTitleColor(UIColor::colorWithWhite(1, 0.6), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateSelected);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    // Translated titles vary in length, so the font shrinks where a title would not fit its
    // button.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    // The page number is captured by value, as the handler runs long after this lambda's argument
    // is gone. The screen is captured weakly because it owns the button that holds the handler.
    button->addTarget(this, [weak, page](UIControl*) {
      auto home = weak.lock();
      if (!home) return;
      if (page == 0) home->zFunBtnClick();
      else if (page == 1) home->goodFunBtnClick();
      else home->mineFunBtnClick();
    }, UIControlEventTouchUpInside);
    titleView_->addSubview(button);
    return button;
  };
  zFunBtn_ = titleButton("z_fans_newest", 0);
  goodFunBtn_ = titleButton("z_fans_essence_title", 1);
  mineFunBtn_ = titleButton("z_fans_mine", 2);
  navigationItem()->setTitleView(titleView_);

  rightBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
  rightBtn_->setFrame(CGRectMake(0, 0, 30, 30));
  rightBtn_->addTarget(this, [weak](UIControl*) {
    if (auto home = weak.lock()) home->buttonAction2();
  }, UIControlEventTouchUpInside);
  navigationItem()->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(rightBtn_));

  scrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 64, size.width, size.height - 64));
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setBounces(false);
  // Three screens wide but no taller than the view itself, so the pages move sideways only.
  scrollView_->setContentSize(CGSizeMake(size.width * 3, size.height - 64));
  scrollView_->setDelegate(std::shared_ptr<UIScrollViewDelegate>(me, static_cast<UIScrollViewDelegate*>(this)));
  view()->addSubview(scrollView_);

  zFunVC_ = std::make_shared<ZVZFunViewController>();
  goodFunVC_ = std::make_shared<ZVGoodFunViewController>();
  mineFunVC_ = std::make_shared<ZVMineFunViewController>();
  // The index in this array is the page number: it sets the horizontal position below and must
  // match the numbers given to the title buttons.
  const std::shared_ptr<UIViewController> pages[] = {zFunVC_, goodFunVC_, mineFunVC_};
  for (int i = 0; i < 3; ++i) {
    // UIKit's containment order: register the child, add its view, then tell it that the move is
    // complete.
    addChildViewController(pages[i]);
    pages[i]->view()->setFrame(CGRectMake(size.width * i, 0, size.width, size.height - 64));
    scrollView_->addSubview(pages[i]->view());
    pages[i]->didMoveToParentViewController(me);
  }
  // Comes last because it touches the title buttons and the right button. No scrolling is needed,
  // as the scroll view starts at its first page.
  selectPage(0, false);
}

void ZVNewDynamicsViewController::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  std::weak_ptr<ZVNewDynamicsViewController> weak = std::static_pointer_cast<ZVNewDynamicsViewController>(self());
  // One registration at a time: taken off again when the screen goes.
  auto* center = NSNotificationCenter::defaultCenter();
  center->removeObserver(this, ZVLanguageView::kTitleNotification);
  center->addObserver(this, ZVLanguageView::kTitleNotification, [weak](const NSNotification&) {
    if (auto home = weak.lock()) home->essenceNavTitle();
  });
}

void ZVNewDynamicsViewController::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  NSNotificationCenter::defaultCenter()->removeObserver(this, ZVLanguageView::kTitleNotification);
}

void ZVNewDynamicsViewController::essenceNavTitle() {
  // Flips on each notification. The image is set again whichever page is current, until the next
  // selectPage chooses it anew.
  isSelected_ = !isSelected_;
  rightBtn_->setBackgroundImage(UIImage::imageNamed("more"), UIControlStateNormal);
}

void ZVNewDynamicsViewController::zFunBtnClick() { selectPage(0, true); }
void ZVNewDynamicsViewController::goodFunBtnClick() { selectPage(1, true); }
void ZVNewDynamicsViewController::mineFunBtnClick() { selectPage(2, true); }

void ZVNewDynamicsViewController::selectPage(int page, bool scroll) {
  controllerType_ = page;
  zFunBtn_->setSelected(page == 0);
  goodFunBtn_->setSelected(page == 1);
  mineFunBtn_->setSelected(page == 2);
  // Title taps ask for the scroll. After a swipe the view already rests on the page, so only the
  // buttons need updating. Page 2 on a 320-point view scrolls to 640.
  if (scroll) scrollView_->setContentOffset(CGPointMake(scrollView_->bounds().size.width * page, 0), true);
  // The right button follows the page: compose, the language pop-up, nothing.
  rightBtn_->setHidden(page == 2);
  rightBtn_->setBackgroundImage(UIImage::imageNamed(page == 1 ? "more" : "zv_fans_compose"), UIControlStateNormal);
}

void ZVNewDynamicsViewController::buttonAction2() {
  // Page 2 has no branch, in line with the button being hidden there.
  if (controllerType_ == 0) zFunVC_->zbuttonAction();
  else if (controllerType_ == 1) goodFunVC_->rightLanguageBtnClick();
}

void ZVNewDynamicsViewController::scrollViewDidEndDecelerating(UIScrollView* scrollView) {
  const CGFloat width = scrollView->bounds().size.width;
  // Guards the division below while the view has no width yet.
  if (width <= 0) return;
  // Adding 0.5 before the cut to int picks the nearest page: an offset of 330 at width 320 gives
  // 1.53 and so page 1.
  const int page = static_cast<int>(scrollView->contentOffset().x / width + 0.5);
  selectPage(std::clamp(page, 0, 2), false);
}
