/*
 * Lays the instruction pictures side by side in a paging scroll view, with page dots, a tip line
 * and a done button below. The scroll offset decides the current page: scrollViewDidScroll works
 * it out and refreshes the dots and the tip, while a tap on the dots just asks the scroll view to
 * move. A repeating timer swaps the tip for a reminder when the page stays put. The button and a
 * pull past the last page both end in moveOn, which queues one of two endings on the main queue.
 */
#include "vehicle/screens/ZVDrivingInstructionVC.h"

#include <algorithm>
#include <cmath>

#include "common/ZVScreenMakers.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UIPageControl.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVNewHandTessarVC.h"
#include "vehicle/screens/ZVNewHandVC.h"
#include "vehicle/screens/ZVTutorialViews.h"

namespace {

using namespace zv::tutorial;

constexpr CGFloat kBarBottom = 64;
// Written with 0 when the instructions end back on the dashboard.
constexpr int kGuideRegister = 0x72;

// Looks at the first preferred language alone and matches its prefix, so "zh-Hans" and "zh-Hant"
// both count. An empty list gives false.
bool prefersChinese() {
  const auto languages = NSLocale::preferredLanguages();
  return !languages.empty() && languages.front().rfind("zh", 0) == 0;
}

}  // namespace

ZVDrivingInstructionVC::~ZVDrivingInstructionVC() { stopTipTimer(); }

void ZVDrivingInstructionVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("s_instruction_title"));
  auto root = view();
  root->setBackgroundColor(pageColor());
  const CGFloat w = root->bounds().size.width;
  const CGFloat h = root->bounds().size.height;
  imageArray_ = ZVRobotAdaptor::instructions(prefersChinese());

  // Leaves 110 points at the bottom for the controls. On a height of 667 the pictures end at 557,
  // the dots start at 561, the tip at 583 and the button at 609.
  contentScrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, kBarBottom, w, h - kBarBottom - 110));
  contentScrollView_->setPagingEnabled(true);
  contentScrollView_->setShowsHorizontalScrollIndicator(false);
  contentScrollView_->setBackgroundColor(UIColor::whiteColor());
  const CGSize page = contentScrollView_->bounds().size;
  // Paging snaps to multiples of the view's width, so picture i has to sit inside the page that
  // starts at page.width * i.
  contentScrollView_->setContentSize(CGSizeMake(page.width * static_cast<CGFloat>(imageArray_.size()), page.height));
  for (size_t i = 0; i < imageArray_.size(); ++i) {
    auto picture = std::make_shared<UIImageView>(
        CGRectMake(page.width * static_cast<CGFloat>(i) + 16, 16, page.width - 32, page.height - 32));
    picture->setImage(UIImage::imageNamed(imageArray_[i]));
    picture->setContentMode(UIViewContentMode::ScaleAspectFit);
    contentScrollView_->addSubview(picture);
  }
  contentScrollView_->setDelegate(std::dynamic_pointer_cast<ZVDrivingInstructionVC>(self()));
  root->addSubview(contentScrollView_);

  pageControl_ = std::make_shared<UIPageControl>(CGRectMake(0, h - 106, w, 20));
  pageControl_->setNumberOfPages(static_cast<int64_t>(imageArray_.size()));
  pageControl_->setPageIndicatorTintColor(UIColor::colorWithWhite(0.8, 1));
  pageControl_->setCurrentPageIndicatorTintColor(tealColor());
  // The screen owns these controls, so a strong pointer in their handlers would form a cycle and
  // the destructor would never run.
  std::weak_ptr<UIViewController> weak = self();
  pageControl_->addTarget(
      this,
      [weak](UIControl* control) {
        if (auto me = std::dynamic_pointer_cast<ZVDrivingInstructionVC>(weak.lock())) {
          me->changePage(static_cast<UIPageControl*>(control));
        }
      },
      UIControlEventValueChanged);
  root->addSubview(pageControl_);

  tipLabel_ = label(CGRectMake(20, h - 84, w - 40, 20), "", 13, secondaryTextColor());
  root->addSubview(tipLabel_);
  doneButton_ = primaryButton(CGRectMake(30, h - 58, w - 60, 44), NSLocalizedString("s_instruction_done"));
  doneButton_->addTarget(
      this,
      [weak](UIControl*) {
        if (auto me = std::dynamic_pointer_cast<ZVDrivingInstructionVC>(weak.lock())) me->moveOn();
      },
      UIControlEventTouchUpInside);
  root->addSubview(doneButton_);
  // Needs tipLabel_ and doneButton_, so it comes after both are built. It also hides the button
  // unless the first page is already the last.
  showTip();
  startTipTimer();
}

void ZVDrivingInstructionVC::startTipTimer() {
  // Drops a timer that is still running, as two of them would double the ticks.
  stopTipTimer();
  std::weak_ptr<UIViewController> weak = self();
  tipTimer_ = NSTimer::scheduledTimerWithTimeInterval(kTipInterval, true, [weak](NSTimer* timer) {
    auto me = std::dynamic_pointer_cast<ZVDrivingInstructionVC>(weak.lock());
    if (!me) {
      timer->invalidate();
      return;
    }
    me->action();
  });
}

void ZVDrivingInstructionVC::stopTipTimer() {
  if (tipTimer_) tipTimer_->invalidate();
  tipTimer_.reset();
}

// Pages one to four have tips of their own and later pages reuse the fourth: count_ 5 gives min(6,
// 4) = 4. A page whose flag is set shows its reminder at once when the rider returns to it. With
// no pictures, 0 + 1 >= 0 makes the page the last one, so the button shows.
void ZVDrivingInstructionVC::showTip() {
  const bool last = count_ + 1 >= static_cast<int64_t>(imageArray_.size());
  // Keeps the index inside the seven flags; pages after the seventh share its flag.
  const size_t at = static_cast<size_t>(std::clamp<int64_t>(count_, 0, static_cast<int64_t>(isShows.size()) - 1));
  std::string key = "s_instruction_tip_" + std::to_string(std::min<int64_t>(count_ + 1, 4));
  // Lingering on a page brings the swipe reminder, once a page.
  if (isShows[at]) key = last ? "s_instruction_tip_last" : "s_instruction_tip_swipe";
  tipLabel_->setText(NSLocalizedString(key));
  doneButton_->setHidden(!last);
}

void ZVDrivingInstructionVC::action() {
  ++KCount;
  const size_t at = static_cast<size_t>(std::clamp<int64_t>(count_, 0, static_cast<int64_t>(isShows.size()) - 1));
  // Once the flag is set, further ticks on this page leave the text alone.
  if (KCount >= 1 && !isShows[at]) {
    isShows[at] = true;
    showTip();
  }
}

// Leaves count_ as it is. The animated scroll reports its offsets to scrollViewDidScroll, which
// updates the page, the dots and the tip.
void ZVDrivingInstructionVC::changePage(UIPageControl* control) {
  if (!control) return;
  const CGRect f = contentScrollView_->frame();
  contentScrollView_->scrollRectToVisible(
      CGRectMake(f.size.width * static_cast<CGFloat>(control->currentPage()), 0, f.size.width, f.size.height), true);
}

void ZVDrivingInstructionVC::scrollViewDidScroll(UIScrollView* scrollView) {
  if (!scrollView) return;
  const double w = scrollView->frame().size.width;
  // Guards the divisions below; put this way round, the test also turns away NaN.
  if (!(w > 0)) return;
  // Rounds to the nearest page. With a width of 375, offset 180 gives floor(-0.02) + 1 = 0 and
  // offset 200 gives floor(0.03) + 1 = 1.
  const auto page = static_cast<int64_t>(std::floor((scrollView->contentOffset().x - w / 2) / w)) + 1;
  // A bounce past either end gives a page out of range. The inner max keeps the upper bound at 0
  // when there are no pictures, since clamp needs low <= high.
  const int64_t clamped = std::clamp<int64_t>(page, 0, std::max<int64_t>(0, static_cast<int64_t>(imageArray_.size()) - 1));
  // Offsets change many times during one swipe, so the tick count and the tip restart on a real
  // change of page alone.
  if (clamped != count_) {
    leftOrRight = clamped > count_;
    count_ = clamped;
    KCount = 0;
    pageControl_->setCurrentPage(count_);
    showTip();
  }
}

void ZVDrivingInstructionVC::scrollViewDidEndDragging(UIScrollView* scrollView, bool willDecelerate) {
  (void)willDecelerate;
  if (!scrollView || imageArray_.empty()) return;
  // Pulled past the last page: the rider moves on.
  const double w = scrollView->frame().size.width;
  const double lastOffset = w * static_cast<double>(imageArray_.size() - 1);
  posion = static_cast<float>(scrollView->contentOffset().x);
  // With three pages 375 wide the last one rests at 750, so the drag must end beyond 810.
  if (count_ + 1 == static_cast<int64_t>(imageArray_.size()) && scrollView->contentOffset().x > lastOffset + kMoveOnPull) {
    moveOn();
  }
}

void ZVDrivingInstructionVC::scrollViewDidEndDecelerating(UIScrollView* scrollView) { scrollViewDidScroll(scrollView); }

void ZVDrivingInstructionVC::moveOn() {
  // A pull and a tap, or two taps, would otherwise queue two endings. The queued block clears the
  // flag, so a rider who comes back can move on again.
  if (ended_) return;
  ended_ = true;
  std::weak_ptr<UIViewController> weak = self();
  const bool second = isSecond_;
  // Queued so that the navigation stack does not change inside the scroll or button callback that
  // led here.
  dispatch_async(dispatch_get_main_queue(), [weak, second] {
    auto me = std::dynamic_pointer_cast<ZVDrivingInstructionVC>(weak.lock());
    if (!me) return;
    me->ended_ = false;
    // A line without a tutorial has nothing to lead into: its pages end
    // back on the dashboard, as the second showing does.
    if (second || !hasTutorial()) {
      me->endBackToDashboard();
    } else {
      me->endIntoTutorial();
    }
  });
}

// Must agree with the types handled in endIntoTutorial: a type accepted here but not built there
// would stop the timer and push nothing.
bool ZVDrivingInstructionVC::hasTutorial() { return gRobotType == 2 || gRobotType == 3; }

void ZVDrivingInstructionVC::endIntoTutorial() {
  stopTipTimer();
  auto navigation = navigationController();
  if (!navigation) return;
  std::shared_ptr<UIViewController> tutorial;
  if (gRobotType == 2) tutorial = std::make_shared<ZVNewHandVC>();
  if (gRobotType == 3) tutorial = std::make_shared<ZVNewHandTessarVC>();
  if (tutorial) navigation->pushViewController(tutorial, true);
}

void ZVDrivingInstructionVC::endBackToDashboard() {
  auto navigation = navigationController();
  // With nothing below this screen to return to, it leaves before the register is written.
  if (!navigation || navigation->viewControllers().size() <= 1) return;
  ZVRobotAdaptor::robotSendWriteSingleCmd(kGuideRegister, 0);
  const auto& stack = navigation->viewControllers();
  // Searches from the bottom of the stack, so one pop can close several screens. Without a
  // dashboard it goes back a single step.
  auto dashboard = std::find_if(stack.begin(), stack.end(), [](const std::shared_ptr<UIViewController>& c) {
    return std::dynamic_pointer_cast<ZVMainVC>(c) != nullptr;
  });
  if (dashboard != stack.end()) {
    navigation->popToViewController(*dashboard, true);
  } else {
    navigation->popViewControllerAnimated(true);
  }
}

void ZVDrivingInstructionVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  setDragBack(navigationController(), false);
}

void ZVDrivingInstructionVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  // The first appearance already has the timer from viewDidLoad; a return needs a new one, because
  // viewWillDisappear dropped it.
  if (!tipTimer_) startTipTimer();
}

// Registers a maker and a recogniser. Both showings share this class, so the recogniser checks
// isSecond as well as the type.
void ZVDrivingInstructionVC::registerGuideScreen() {
  ZVScreenMakers::registerScreen(
      ZVScreenKind::InstructionsAgain,
      [] {
        auto screen = std::make_shared<ZVDrivingInstructionVC>();
        screen->setIsSecond(true);
        return std::static_pointer_cast<UIViewController>(screen);
      },
      [](const UIViewController& screen) {
        auto* instructions = dynamic_cast<const ZVDrivingInstructionVC*>(&screen);
        return instructions && instructions->isSecond();
      });
}

void ZVDrivingInstructionVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  // Undoes the setting from viewWillAppear, which was made on the navigation controller and not on
  // this screen.
  setDragBack(navigationController(), true);
  stopTipTimer();
}
