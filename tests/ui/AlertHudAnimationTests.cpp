/*
 * Checks alerts, the progress HUD and view animations on a small key window, with time moved only
 * by stepping Clock. The alert tests record which blocks run after taps and dismissals and use
 * UIAlertView's list of visible alerts to see what is still open. The HUD tests call the
 * ZVProgressHUD facade and read the outcome from ProgressHUDOverlay, which is shared, so one
 * call's settings can carry over into the next. The animation tests run actions on a view and
 * compare its model values and the steps left in a sequence before and after clock steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/controls/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "ui/UIView+UIAnimationCatagory.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVUIAlertView.h"

namespace {

// One fixture serves three suites through the aliases below. Each test makes a new window and
// makes it key before anything is shown, because alerts and the HUD are never told which window to
// use.
struct WindowTest : testing::Test {
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  void SetUp() override { window->makeKeyAndVisible(); }
};

using AlertTest = WindowTest;
using HudTest = WindowTest;
using AnimationTest = WindowTest;

// True only for this very window; a view that has been taken off has none and gives false.
bool onScreen(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIWindow>& window) {
  return view->window() == window;
}

}  // namespace

// Lets a closing alert finish its fade.
void settle() { Clock::advance(UIAlertView::kFadeDuration + 0.05); }

TEST_F(AlertTest, ShowsOnCreationAndRunsTheBlockOfTheTappedButton) {
  std::vector<std::string> ran;
  // Mind the order: the titles come cancel first, the blocks the other way round. Button 1,
  // "Sure", therefore runs the first block and records "ok".
  auto question = ZVUIAlertView::initWithTitle("", "Update?", "Cancel", "Sure", [&] { ran.push_back("ok"); },
                                               [&] { ran.push_back("cancel"); });
  EXPECT_TRUE(question->isVisible());
  EXPECT_TRUE(onScreen(question, window));
  EXPECT_EQ(question->numberOfButtons(), 2);
  EXPECT_EQ(question->cancelButtonIndex(), 0);
  // The alert is its own delegate. The cast picks its delegate base, so that the two raw pointers
  // can be compared.
  EXPECT_EQ(question->delegate().get(), static_cast<UIAlertViewDelegate*>(question.get()));
  question->tapButtonAtIndex(1);
  question->tapButtonAtIndex(0);  // a second tap while it fades is ignored
  EXPECT_EQ(ran, (std::vector<std::string>{"ok"}));
  settle();
  EXPECT_FALSE(question->isVisible());
  EXPECT_FALSE(onScreen(question, window));

  // Only a cancel title: one button, index 0, running CancelBlock.
  auto notice = ZVUIAlertView::initWithTitle("", "Done", "Sure", "", [&] { ran.push_back("ok2"); },
                                             [&] { ran.push_back("cancel2"); });
  EXPECT_EQ(notice->numberOfButtons(), 1);
  notice->tapButtonAtIndex(0);
  EXPECT_EQ(ran.back(), "cancel2");

  // Only an other title: it is index 0 and runs CancelBlock too.
  auto lone = ZVUIAlertView::initWithTitle("", "x", "", "Go", [&] { ran.push_back("ok3"); },
                                           [&] { ran.push_back("cancel3"); });
  EXPECT_EQ(lone->numberOfButtons(), 1);
  // Without a cancel title there is no cancel button, which is reported as -1 even though the
  // single button runs the cancel block.
  EXPECT_EQ(lone->cancelButtonIndex(), -1);
  lone->tapButtonAtIndex(0);
  EXPECT_EQ(ran.back(), "cancel3");

  // Tries both buttons, since each leads to a different block and either may be empty.
  for (int64_t index : {0, 1}) {
    auto silent = ZVUIAlertView::initWithTitle("", "x", "Cancel", "Sure", {}, {});
    silent->tapButtonAtIndex(index);  // empty blocks are skipped
    settle();
    EXPECT_FALSE(silent->isVisible());
  }
  // The settling in the loop also gave the two single-button alerts above, tapped but not waited
  // for, time to go.
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(AlertTest, TheDismissNotificationClosesEveryOpenAlertAndRunsNoBlock) {
  int runs = 0;
  // Held weakly, so the test can see the alert live on without an owner here and later see it
  // released.
  std::weak_ptr<ZVUIAlertView> first;
  {
    // Callers keep no reference: shown alerts live until closed.
    first = ZVUIAlertView::initWithTitle("", "1", "Cancel", "Sure", [&] { ++runs; }, [&] { ++runs; });
    ZVUIAlertView::initWithTitle("", "2", "Sure", "", [&] { ++runs; }, [&] { ++runs; });
    ZVUIAlertView::initWithTitle("t", "3", "Cancel", "Sure", [&] { ++runs; }, [&] { ++runs; });
  }
  // The temporary returned by the creating call is gone by now, so only the shown alert's own
  // upkeep can have kept it alive.
  ASSERT_FALSE(first.expired());
  EXPECT_EQ(UIAlertView::visibleAlerts().size(), 3u);
  NSNotificationCenter::defaultCenter()->postNotificationName("Notification_DismissAlertView");
  // A tap on a closing alert is not a click.
  UIAlertView::visibleAlerts().front()->tapButtonAtIndex(1);
  // Made after the notification, while the other three are still closing: only alerts open at the
  // time of posting may be closed, so this one has to stay.
  auto later = ZVUIAlertView::initWithTitle("", "4", "Sure", "", {}, {});
  settle();
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(UIAlertView::visibleAlerts().front(), later);
  // None of the six blocks ran, neither through the notification nor through the tap on an alert
  // that was already closing.
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(first.expired());  // released once closed
  EXPECT_TRUE(later->isVisible());
}

TEST_F(AlertTest, ClosingTwiceIsHarmless) {
  struct Watcher : UIAlertViewDelegate {
    int didDismiss = 0;
    void alertViewDidDismissWithButtonIndex(UIAlertView*, int64_t) override { ++didDismiss; }
  };
  int runs = 0;
  auto alert = ZVUIAlertView::initWithTitle("", "x", "Cancel", "Sure", [&] { ++runs; }, [&] { ++runs; });
  // Dismissal is repeated at each stage: twice in a row, then by notification during the fade, and
  // once more after the alert is gone. Neither block may run at any of them.
  alert->dismissAlertView();
  alert->dismissAlertView();
  NSNotificationCenter::defaultCenter()->postNotificationName("Notification_DismissAlertView");
  settle();
  alert->dismissAlertView();  // already closed
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  EXPECT_EQ(runs, 0);

  // The notification after a tap closes nothing more and runs nothing more.
  auto tapped = ZVUIAlertView::initWithTitle("", "y", "Cancel", "Sure", [&] { ++runs; }, {});
  // The tap runs its block once and starts the closing; the notification then finds the alert on
  // its way out, so the count must stay at 1.
  tapped->tapButtonAtIndex(1);
  NSNotificationCenter::defaultCenter()->postNotificationName("Notification_DismissAlertView");
  settle();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

  // Released alerts leave no observer behind: posting again is safe.
  alert.reset();
  tapped.reset();
  NSNotificationCenter::defaultCenter()->postNotificationName("Notification_DismissAlertView");
}

TEST_F(HudTest, FacadeCallsReachTheOverlay) {
  using Kind = ProgressHUDOverlay::Kind;
  // Called without a text, the spinner gets the default "Loading...".
  ZVProgressHUD::show();
  EXPECT_EQ(ProgressHUDOverlay::kind(), Kind::spinner);
  EXPECT_EQ(ProgressHUDOverlay::status(), "Loading...");
  EXPECT_TRUE(onScreen(ProgressHUDOverlay::view(), window));
  Clock::advance(60);
  EXPECT_TRUE(ProgressHUDOverlay::isVisible());  // a spinner stays

  // The facade functions are called through plain pointers, so they must stay static and share
  // this signature. Each row gives the kind and the box style expected from one of them.
  struct Case {
    void (*show)(const std::string&);
    Kind kind;
    ProgressHUDOverlay::Style style;
  } cases[] = {
      {ZVProgressHUD::showWithStatus, Kind::spinner, ProgressHUDOverlay::Style::dark},
      {ZVProgressHUD::showWarningWithStatus, Kind::info, ProgressHUDOverlay::Style::dark},
      {ZVProgressHUD::showSuccessWithStatus, Kind::success, ProgressHUDOverlay::Style::dark},
      {ZVProgressHUD::showSuccessWithStatus_light, Kind::success, ProgressHUDOverlay::Style::light},
      {ZVProgressHUD::showErrorWithStatus, Kind::error, ProgressHUDOverlay::Style::dark},
  };
  // Nothing is dismissed between rounds, so each call must replace what the last one left. The
  // error row comes right after the light one and would reveal a light style that stuck.
  for (const auto& c : cases) {
    c.show("text");
    EXPECT_EQ(ProgressHUDOverlay::kind(), c.kind);
    EXPECT_EQ(ProgressHUDOverlay::style(), c.style);
    EXPECT_EQ(ProgressHUDOverlay::status(), "text");
  }
  // An icon hides itself.
  Clock::advance(ProgressHUDOverlay::displayDuration() + 0.01);
  // The display time was read after the last notice had been shown, since it belongs to what is on
  // screen.
  EXPECT_FALSE(ProgressHUDOverlay::isVisible());

  int dismissals = 0;
  // The block refers to a local counter, so the observer has to be removed before the test
  // returns; this serves as its key.
  NSNotificationCenter::defaultCenter()->addObserver(this, ZVProgressHUD::kDismissNotification,
                                                     [&](const NSNotification&) { ++dismissals; });
  ZVProgressHUD::showWithStatus("busy");
  ZVProgressHUD::dismiss();
  // Checked without moving the clock: dismissing hides the overlay and takes it off the window at
  // once, and it posts its notification exactly once.
  EXPECT_FALSE(ProgressHUDOverlay::isVisible());
  EXPECT_FALSE(onScreen(ProgressHUDOverlay::view(), window));
  EXPECT_EQ(dismissals, 1);
  NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Each notice shows its icon above the text (the light box its teal one);
// a spinner turns there instead, until the HUD goes.
TEST_F(HudTest, IconsStandAboveTheText) {
  // A null icon marks the spinner row, for which the checks take the other branch.
  struct Case {
    void (*show)(const std::string&);
    const char* icon;
  } cases[] = {
      {ZVProgressHUD::showWarningWithStatus, "hud_info"},
      {ZVProgressHUD::showSuccessWithStatus, "hud_success"},
      {ZVProgressHUD::showSuccessWithStatus_light, "hud_success_light"},
      {ZVProgressHUD::showErrorWithStatus, "hud_error"},
      {ZVProgressHUD::showWithStatus, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icon ? c.icon : "spinner");
    c.show("Speed limit 10.0km/h");
    auto box = ProgressHUDOverlay::view();
    std::shared_ptr<UIImageView> icon;
    // The box holds both an image view and a spinner whatever it shows and hides the one not in
    // use. That is why both are looked up and asserted in every round.
    for (const auto& v : box->subviews())
      if (auto i = std::dynamic_pointer_cast<UIImageView>(v)) icon = i;
    ASSERT_TRUE(icon);
    // Relies on the text label being the first subview of the box; with another order the cast
    // gives null and the test stops here.
    auto label = std::dynamic_pointer_cast<UILabel>(box->subviews().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Speed limit 10.0km/h");
    std::shared_ptr<UIActivityIndicatorView> spinner;
    for (const auto& v : box->subviews())
      if (auto a = std::dynamic_pointer_cast<UIActivityIndicatorView>(v)) spinner = a;
    ASSERT_TRUE(spinner);
    if (!c.icon) {
      EXPECT_TRUE(icon->isHidden());
      EXPECT_TRUE(spinner->isAnimating());
      EXPECT_FALSE(spinner->isHidden());
      // Lower edge at or above the label's top: the spinner stands over the text without
      // overlapping it.
      EXPECT_LE(CGRectGetMaxY(spinner->frame()), label->frame().origin.y);
      EXPECT_TRUE(CGRectContainsRect(box->bounds(), spinner->frame()));
      ZVProgressHUD::dismiss();
      EXPECT_FALSE(spinner->isAnimating()) << "no spinner turns behind a gone HUD";
      continue;
    }
    EXPECT_TRUE(spinner->isHidden());
    // Needed before the comparison below: if the picture could not be found, two null images would
    // count as equal.
    ASSERT_TRUE(UIImage::imageNamed(c.icon));
    // Compares the objects themselves, which works as long as asking for a name again returns the
    // same image.
    EXPECT_EQ(icon->image(), UIImage::imageNamed(c.icon));
    EXPECT_FALSE(icon->isHidden());
    EXPECT_LE(CGRectGetMaxY(icon->frame()), label->frame().origin.y);
    EXPECT_TRUE(CGRectContainsRect(box->bounds(), icon->frame()));
  }
  ZVProgressHUD::dismiss();
}

// The box holds its whole text: a short one on one line, a long one
// wrapped onto more lines, never wider than the screen.
TEST_F(HudTest, TheBoxFitsItsWholeText) {
  // The first text is short enough for one line; the second has to wrap at this window's width of
  // 320.
  for (const std::string status : {"Speed limit 10.0km/h", "Speed limit 10.0km/h, slow down: the vehicle is over its limit"}) {
    SCOPED_TRACE(status);
    ZVProgressHUD::showWarningWithStatus(status);
    auto box = ProgressHUDOverlay::view();
    auto label = std::dynamic_pointer_cast<UILabel>(box->subviews().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), status);
    const CGRect text = label->frame();
    // Asks the label how much room its text needs at its present width. If that is more than its
    // frame offers, part of the text would be cut off.
    const CGSize needed = label->sizeThatFits({text.size.width, 0});
    EXPECT_LE(needed.height, text.size.height);
    EXPECT_LE(needed.width, text.size.width);
    EXPECT_TRUE(CGRectContainsRect(box->bounds(), text));
    EXPECT_LE(box->frame().size.width, window->bounds().size.width);
    EXPECT_GE(box->frame().origin.x, 0);
  }
  // The long notice from the last round is still up, so its height must be read before the short
  // one replaces it.
  const CGFloat longHeight = ProgressHUDOverlay::view()->bounds().size.height;
  ZVProgressHUD::showWarningWithStatus("Speed limit 10.0km/h");
  EXPECT_LT(ProgressHUDOverlay::view()->bounds().size.height, longHeight);  // the long text took more lines
  ZVProgressHUD::dismiss();
}

TEST_F(HudTest, PointsNoticeKeepsItsMinimumDisplayTimeForLaterHuds) {
  ZVProgressHUD::showSuccessWithStatus("ok");
  // Read before the points notice: such a short text is shown for less than 3.0 by itself, so the
  // later value can only come from the raised minimum.
  EXPECT_LT(ProgressHUDOverlay::displayDuration(), 3.0);
  ZVProgressHUD::showSuccessWithStatus_ZCoin("+5");
  EXPECT_DOUBLE_EQ(ProgressHUDOverlay::displayDuration(), 3.0);
  // An ordinary notice after the points one keeps the raised minimum, and its own time starts
  // again from here.
  ZVProgressHUD::showErrorWithStatus("no");
  EXPECT_DOUBLE_EQ(ProgressHUDOverlay::displayDuration(), 3.0);
  // The two steps enclose the limit: still visible at 2.9, gone at 3.1.
  Clock::advance(2.9);
  EXPECT_TRUE(ProgressHUDOverlay::isVisible());
  Clock::advance(0.2);
  EXPECT_FALSE(ProgressHUDOverlay::isVisible());
}

TEST_F(AnimationTest, ASequenceRunsItsStepsOneAfterAnother) {
  auto view = std::make_shared<UIView>(CGRectMake(50, 50, 100, 100));  // centre (100, 100)
  window->addSubview(view);
  int called = 0;
  auto sequence = std::make_shared<UIAnimationSequence>();
  // A step by a point is relative: from the centre (100, 100) it leads to (110, 100), and the
  // third step then adds 10 to y.
  sequence->addAction(UIDisplaceAnimation::actionByPoint({10, 0}, 0.5));
  sequence->addAction(UICallbackBlock::actionWithBlock([&] { ++called; }));
  sequence->addAction(UIDisplaceAnimation::actionByPoint({0, 10}, 0.5));
  UIViewUIAnimationCatagory::runAction(view, sequence);
  EXPECT_EQ(view->center(), CGPointMake(110, 100));  // the model moves at once
  EXPECT_EQ(called, 0);
  // The first move ends at 0.5. In the same clock step the callback, which takes no time, runs and
  // the third step starts, so the model is already at (110, 110).
  Clock::advance(0.5);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(view->center(), CGPointMake(110, 110));
  Clock::advance(0.5);
  // Finished steps leave the list, so an empty one means that the sequence is done.
  EXPECT_TRUE(sequence->actionList().empty());

  // A callback first runs at once, and the move starts in the same call.
  auto second = std::make_shared<UIAnimationSequence>();
  second->addAction(UICallbackBlock::actionWithBlock([&] { ++called; }));
  // A move to a point sets the centre itself, here (0, 0), whatever it was before.
  second->addAction(UIDisplaceAnimation::actionToPoint({0, 0}, 1));
  UIViewUIAnimationCatagory::runAction(view, second);
  EXPECT_EQ(called, 2);
  EXPECT_EQ(view->center(), CGPointMake(0, 0));

  UIViewUIAnimationCatagory::runAction(view, std::make_shared<UIAnimationSequence>());  // empty: nothing
  // A callback run on its own calls its block once and ends.
  UIViewUIAnimationCatagory::runAction(view, UICallbackBlock::actionWithBlock([&] { ++called; }));
  // One call from each of the three callbacks; running the empty sequence added none.
  EXPECT_EQ(called, 3);
}

TEST_F(AnimationTest, AStepThatChangesNothingStillTakesItsDuration) {
  auto view = std::make_shared<UIView>(CGRectMake(50, 50, 100, 100));
  window->addSubview(view);
  Clock::advance(0.01);
  auto unknown = std::make_shared<UIKitAnimation>();
  // A type that the animation has no effect for: the step must change nothing on the view and
  // still hold up the sequence for its 0.3.
  unknown->setAnimationType(42);
  unknown->setDuration(0.3);
  int called = 0;
  auto sequence = std::make_shared<UIAnimationSequence>();
  sequence->addAction(UIDisplaceAnimation::actionByPoint({0, 0}, 0.5));  // a pause
  sequence->addAction(unknown);
  sequence->addAction(UICallbackBlock::actionWithBlock([&] { ++called; }));
  sequence->addAction(UIDisplaceAnimation::actionByPoint({10, 0}, 0.2));
  // The pause ends at 0.5, the unknown step at 0.8 and the last move at 1.0. The checks fall
  // between these times, at 0.45, 0.55, 0.75, 0.85 and 1.15.
  UIViewUIAnimationCatagory::runAction(view, sequence);
  Clock::advance(0.45);
  // A running step stays in the list until it ends, so all four are still there during the pause.
  EXPECT_EQ(sequence->actionList().size(), 4u);
  Clock::advance(0.1);
  EXPECT_EQ(sequence->actionList().size(), 3u);  // the pause is over
  Clock::advance(0.2);
  // At 0.75 the unknown step is still running, so neither the callback nor the move behind it may
  // have started.
  EXPECT_EQ(called, 0);
  EXPECT_EQ(view->center(), CGPointMake(100, 100));
  Clock::advance(0.1);
  // At 0.85 the callback has run and the move has begun; the model shows its end value although
  // the animation lasts until 1.0.
  EXPECT_EQ(called, 1);
  EXPECT_EQ(view->center(), CGPointMake(110, 100));
  Clock::advance(0.3);
  EXPECT_TRUE(sequence->actionList().empty());
}

TEST_F(AnimationTest, FadeScaleAndRotate) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  window->addSubview(view);
  // Relative: the starting alpha of 1 and the change of -0.5 give 0.5.
  UIViewUIAnimationCatagory::runAction(view, UIFadeAnimation::actionByAlpha(-0.5, 0.2));
  EXPECT_FLOAT_EQ(view->alpha(), 0.5);
  auto fadeTo = std::make_shared<UIFadeAnimation>();
  fadeTo->setAnimationType(4);
  fadeTo->setDuration(0.2);
  // This fade is set up by hand and ends on the given alpha: 0.8, not 0.8 added to the 0.5 from
  // before.
  fadeTo->alpha = 0.8;
  UIViewUIAnimationCatagory::runAction(view, fadeTo);
  EXPECT_FLOAT_EQ(view->alpha(), 0.8);

  // The angle is in degrees. A quarter turn gives a = cos 90 = 0, b = sin 90 = 1 and c = -1,
  // compared with a tolerance because the cosine does not come out as exactly zero.
  UIViewUIAnimationCatagory::runAction(view, UIRotateAnimation::actionByRotate(90, 0.2));
  auto t = view->transform();
  EXPECT_NEAR(t.a, 0, 1e-12);
  EXPECT_NEAR(t.b, 1, 1e-12);
  EXPECT_NEAR(t.c, -1, 1e-12);
  // Scale by sets a and d and keeps b and c.
  UIViewUIAnimationCatagory::runAction(view, UIScaleAnimation::actionByScaleX(2, 2, 0.2));
  t = view->transform();
  // After the quarter turn a and d were about 0; multiplying would have left them there, so 2
  // shows that they are set.
  EXPECT_DOUBLE_EQ(t.a, 2);
  EXPECT_DOUBLE_EQ(t.d, 2);
  EXPECT_NEAR(t.b, 1, 1e-12);
  EXPECT_NEAR(t.c, -1, 1e-12);
  // Rotate to ignores what was there.
  UIViewUIAnimationCatagory::runAction(view, UIRotateAnimation::actionToRotate(90, 0.2));
  t = view->transform();
  EXPECT_NEAR(t.a, 0, 1e-12);
  EXPECT_NEAR(t.b, 1, 1e-12);
  // The scale had put 2 here; its return to 0 shows that the rotation replaced the whole
  // transform.
  EXPECT_NEAR(t.d, 0, 1e-12);
  UIViewUIAnimationCatagory::runAction(view, UIScaleAnimation::actionToScaleX(3, 4, 0.2));
  // Comparing the whole matrix shows that b and c, still 1 and -1 after the rotation, are cleared
  // as well.
  EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(3, 4));
  // Lets the animations of 0.2 end while the window and view still exist.
  Clock::advance(1);
}

TEST_F(HudTest, NetworkErrorsAlwaysShowTheErrorIcon) {
  // The text is a localization key, looked up when compared. In the URL error domain -1009 means
  // no connection and -1001 a timeout, each with its own message. Another code, the same -1009
  // from a different domain, and an empty error all get the general text.
  struct Case {
    NSError error;
    std::string text;
  } cases[] = {{NSError("NSURLErrorDomain", -1009), "no_network"},
               {NSError("NSURLErrorDomain", -1001), "s_request_timeout"},
               {NSError("NSURLErrorDomain", -1011), "s_network_error"},
               {NSError("other", -1009), "s_network_error"},
               {NSError(), "s_network_error"}};
  for (const auto& c : cases) {
    // A spinner goes up first, as during a request, so the error has to replace both its kind and
    // its text.
    ZVProgressHUD::showWithStatus("busy");
    ZVProgressHUD::showErrorWithNetwork(c.error);
    EXPECT_EQ(ProgressHUDOverlay::kind(), ProgressHUDOverlay::Kind::error);
    EXPECT_EQ(ProgressHUDOverlay::status(), NSLocalizedString(c.text));
  }
}
