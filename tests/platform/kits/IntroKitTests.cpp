/*
 * Drives a three-page introduction with synthetic touches and a clock moved by hand. Swipes and
 * taps turn its pages, and going on from the last page or pressing Skip ends it. The end comes in
 * two stages: isFinished turns true at once, while the delegate call and the removal from the
 * window are checked only after the fade has had time to run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/kits/intro/IntroPagesView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIPageControl.h"

namespace {

struct Finished : IntroPagesViewDelegate {
  int calls = 0;
  void introDidFinish(IntroPagesView*) override { ++calls; }
};

// The window is 320 wide, so page n rests at a content offset of 320 * n.
struct IntroKitTest : testing::Test {
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<IntroPagesView> intro;
  std::shared_ptr<Finished> finished = std::make_shared<Finished>();

  void SetUp() override {
    window->makeKeyAndVisible();
    intro = std::make_shared<IntroPagesView>(window->bounds(),
                                             std::vector<IntroPage>{{"One", "first", "guide_1"},
                                                                    {"Two", "second", "guide_2"},
                                                                    {"Three", "third", "guide_3"}});
    intro->delegate = finished;
    intro->showInView(window, 0.3);
    // Outlasts the 0.3 given to showInView, so the tests touch a view that is fully shown.
    Clock::advance(0.5);
  }

  // A finger drawn across the screen at an even pace.
  void drag(CGPoint from, CGPoint to, bool lift = true) {
    window->sendTouch(0, UITouchPhase::Began, from);
    for (int i = 1; i <= 10; ++i) {
      Clock::advance(0.016);
      window->sendTouch(0, UITouchPhase::Moved, {from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
    }
    // With lift false the finger stays down, and the caller must send the Ended touch itself.
    if (!lift) return;
    Clock::advance(0.016);
    window->sendTouch(0, UITouchPhase::Ended, to);
    // Gives the scroll view time to settle on a page before the caller looks at it.
    Clock::advance(0.5);
  }

  void tap(CGPoint at) {
    window->sendTouch(0, UITouchPhase::Began, at);
    Clock::advance(0.05);
    window->sendTouch(0, UITouchPhase::Ended, at);
    Clock::advance(0.5);
  }

  CGFloat offset() const { return intro->scrollView()->contentOffset().x; }
};

TEST_F(IntroKitTest, PagesFollowTheFingerAndSettleOnAPage) {
  // The finger moves 150 to the left, which is less than half of the 320 page width. The release
  // must still turn to page 1, so the nearest page by distance alone would not be enough.
  drag({280, 240}, {130, 240}, false);
  // Under the finger while it moves, before any page is chosen.
  EXPECT_NEAR(offset(), 150, 1);
  Clock::advance(0.016);
  window->sendTouch(0, UITouchPhase::Ended, {130, 240});
  Clock::advance(0.5);
  EXPECT_EQ(intro->currentPageIndex(), 1u);
  EXPECT_NEAR(offset(), 320, 0.5);
  EXPECT_EQ(intro->pageControl()->currentPage(), 1);
  drag({40, 240}, {300, 240});  // and back
  EXPECT_EQ(intro->currentPageIndex(), 0u);
  EXPECT_NEAR(offset(), 0, 0.5);
  EXPECT_EQ(finished->calls, 0);
}

TEST_F(IntroKitTest, ATapTurnsThePageAndOnTheLastPageEndsThePages) {
  tap({160, 240});
  EXPECT_EQ(intro->currentPageIndex(), 1u);
  EXPECT_NEAR(offset(), 320, 0.5);
  tap({160, 240});
  EXPECT_EQ(intro->currentPageIndex(), 2u);
  EXPECT_FALSE(intro->isFinished());
  tap({160, 240});
  EXPECT_TRUE(intro->isFinished());
  // The delegate is told and the view removed only after the fade, so the clock has to pass its
  // whole length.
  Clock::advance(IntroPagesView::kFadeDuration + 0.1);
  EXPECT_EQ(finished->calls, 1);
  EXPECT_EQ(intro->superview(), nullptr);
}

TEST_F(IntroKitTest, SkipEndsThePagesFromAnyPage) {
  EXPECT_EQ(intro->skipButton()->titleForState(UIControlStateNormal), "Skip");
  // The tap is aimed through the button's own frame, so the test holds wherever the button is laid
  // out.
  const CGRect skip = intro->skipButton()->frame();
  tap({CGRectGetMidX(skip), CGRectGetMidY(skip)});
  EXPECT_TRUE(intro->isFinished());
  EXPECT_EQ(intro->currentPageIndex(), 0u);  // it did not turn a page
  Clock::advance(1);
  EXPECT_EQ(finished->calls, 1);
  EXPECT_EQ(intro->superview(), nullptr);
  // A second ending must leave the delegate's count at 1, even with another second for a fade to
  // run.
  intro->skipIntroduction();  // once only
  Clock::advance(1);
  EXPECT_EQ(finished->calls, 1);
}

TEST_F(IntroKitTest, ASwipeOnPastTheLastPageEndsThePages) {
  drag({280, 240}, {60, 240});
  drag({280, 240}, {60, 240});
  // Two swipes lead from page 0 to page 2. Arriving on the last page does not end anything; it
  // takes one more swipe.
  ASSERT_EQ(intro->currentPageIndex(), 2u);
  EXPECT_FALSE(intro->isFinished());
  drag({280, 240}, {40, 240});
  EXPECT_TRUE(intro->isFinished());
  Clock::advance(1);
  EXPECT_EQ(finished->calls, 1);
}

}  // namespace
