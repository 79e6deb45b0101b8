/*
 * Puts a 320 by 400 scroll view in a key window and checks dragging, coasting, bouncing, paging,
 * zooming and how it shares touches with views inside and around it. Simulated fingers feed the
 * window, the test clock moves coasts and animations forward, and a recording delegate keeps the
 * order of the callbacks. Cases usually set the content size first, since it decides which axes
 * can scroll and where the edges lie. Offsets are then read after the clock has run long enough
 * for motion to end.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/uikit/controls/UIScrollView.h"

using namespace zv::test;

namespace {

// Writes callbacks down as strings so that a test can compare a whole sequence at once. Scroll
// events are merely counted, because their number depends on how many steps a drag or coast takes.
struct ScrollRecorder : UIScrollViewDelegate {
  std::vector<std::string> calls;
  int scrolls = 0;
  // The view handed out for zooming. While it is null the delegate offers nothing to zoom, so zoom
  // cases set it before they pinch or set a scale.
  std::shared_ptr<UIView> zoomed;
  void scrollViewDidScroll(UIScrollView*) override { ++scrolls; }
  void scrollViewWillBeginDragging(UIScrollView*) override { calls.push_back("willBeginDragging"); }
  void scrollViewDidEndDragging(UIScrollView*, bool decelerate) override {
    calls.push_back(std::string("didEndDragging ") + (decelerate ? "1" : "0"));
  }
  void scrollViewWillBeginDecelerating(UIScrollView*) override { calls.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(UIScrollView*) override { calls.push_back("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(UIScrollView*) override { calls.push_back("didEndScrollingAnimation"); }
  std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView*) override { return zoomed; }
  void scrollViewDidEndZooming(UIScrollView*, const std::shared_ptr<UIView>& v, CGFloat scale) override {
    // Gives 1 when the reported view is the one handed out, then the scale with the six decimals
    // of std::to_string, as in "didEndZooming 1 3.000000".
    calls.push_back("didEndZooming " + std::to_string(v == zoomed) + " " + std::to_string(scale));
  }
};

struct ScrollFixture : ::testing::Test {
  std::shared_ptr<UIWindow> window = makeKeyWindow();
  std::shared_ptr<UIScrollView> scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 400));
  std::shared_ptr<ScrollRecorder> rec = std::make_shared<ScrollRecorder>();
  void SetUp() override {
    scroll->setDelegate(rec);
    window->addSubview(scroll);
  }
};

}  // namespace

TEST_F(ScrollFixture, SlowDragMovesTheContentWithTheFinger) {
  scroll->setContentSize({320, 2000});
  // The last argument keeps the finger down, so the test can choose how the touch ends.
  drag(window, {160, 300}, {160, 100}, 20, 2.0, false);
  // The finger rests before lifting: nothing left to coast.
  Clock::advance(0.2);
  // A fresh sample at the same point after the pause leaves no speed at the lift. Without it the
  // end of the drag could count as a flick.
  window->sendTouch(1, UITouchPhaseMoved, {160, 100});
  window->sendTouch(1, UITouchPhaseEnded, {160, 100});
  EXPECT_NEAR(scroll->contentOffset().y, 200, 11);  // less the pan's start distance
  EXPECT_EQ(scroll->contentOffset().x, 0);
  // The 0 says that no coast follows, and no decelerating callbacks may come after it.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"willBeginDragging", "didEndDragging 0"}));
  EXPECT_GT(rec->scrolls, 5);
  EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollFixture, FlickCoastsOnTheClockAndStopsAtTheEnd) {
  scroll->setContentSize({320, 100000});
  drag(window, {160, 350}, {160, 150}, 5, 0.1);
  double atLift = scroll->contentOffset().y;
  EXPECT_TRUE(scroll->isDecelerating());
  Clock::advance(0.5);
  double mid = scroll->contentOffset().y;
  // 200 points in 0.1 s is a lift at about 2000 points a second, so half a second of coasting must
  // cover well over 100. The content is long enough that the far edge plays no part.
  EXPECT_GT(mid, atLift + 100);
  Clock::advance(10);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_GT(scroll->contentOffset().y, mid);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"willBeginDragging", "didEndDragging 1", "willBeginDecelerating",
                                                  "didEndDecelerating"}));
  // A flick towards the end of a short content stops at the edge.
  scroll->setContentSize({320, 600});
  // Back to the top first, as the offset left by the long coast lies far outside the new content.
  scroll->setContentOffset({0, 0});
  drag(window, {160, 350}, {160, 150}, 5, 0.1);
  Clock::advance(10);
  // The furthest offset is content less view height, 600 - 400 = 200.
  EXPECT_EQ(scroll->contentOffset().y, 200);
}

TEST_F(ScrollFixture, PullingPastTheEdgeResistsAndSpringsBack) {
  scroll->setContentSize({320, 2000});
  drag(window, {160, 100}, {160, 300}, 20, 2.0, false);
  double pulled = scroll->contentOffset().y;
  EXPECT_LT(pulled, 0);
  // Of the 200 points moved, about 10 go to starting the pan. Without resistance the offset would
  // therefore be near -190; anything above that shows the pull was damped.
  EXPECT_GT(pulled, -190);  // resists: less than the finger moved
  window->sendTouch(1, UITouchPhaseEnded, {160, 300});
  // The spring back is reported with the decelerating callbacks, not as a scrolling animation.
  EXPECT_EQ(rec->calls.back(), "willBeginDecelerating");
  Clock::advance(1);
  EXPECT_EQ(scroll->contentOffset().y, 0);
  EXPECT_EQ(rec->calls.back(), "didEndDecelerating");

  scroll->setBounces(false);
  drag(window, {160, 100}, {160, 300}, 20, 2.0, false);
  // Read while the finger is still down: without bounces the offset stays at the edge during the
  // pull, not just after it.
  EXPECT_EQ(scroll->contentOffset().y, 0);
  window->sendTouch(1, UITouchPhaseEnded, {160, 300});
}

// Slow drags rest on the nearest page, quick ones on the next page in their direction. 50 points
// in 2 s stays on page 0, while 60 points in 0.08 s, about 750 a second, moves on to 320. From
// there 250 slow points are 0.78 of a page and round up to 640, the last page.
TEST_F(ScrollFixture, PagingRestsOnWholePages) {
  scroll->setPagingEnabled(true);
  scroll->setContentSize({320 * 3, 400});
  // A short slow drag falls back to the page it started on.
  drag(window, {250, 200}, {200, 200}, 20, 2.0);
  Clock::advance(1);
  EXPECT_EQ(scroll->contentOffset().x, 0);
  // A quick swipe goes one page on even when short.
  drag(window, {250, 200}, {190, 200}, 4, 0.08);
  Clock::advance(1);
  EXPECT_EQ(scroll->contentOffset().x, 320);
  EXPECT_EQ(rec->calls.back(), "didEndDecelerating");
  // A long drag past half a page lands on the next one.
  drag(window, {300, 200}, {50, 200}, 30, 3.0);
  Clock::advance(1);
  EXPECT_EQ(scroll->contentOffset().x, 640);
  // Never past the last page.
  drag(window, {250, 200}, {100, 200}, 4, 0.08);
  Clock::advance(1);
  EXPECT_EQ(scroll->contentOffset().x, 640);
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollFixture, AnimatedOffsetAndInsets) {
  scroll->setContentSize({320, 2000});
  scroll->setContentOffset({0, 500}, true);
  // An animated change leaves the offset alone until the clock moves.
  EXPECT_EQ(scroll->contentOffset().y, 0);
  Clock::advance(0.1);
  EXPECT_GT(scroll->contentOffset().y, 0);
  Clock::advance(1);
  EXPECT_EQ(scroll->contentOffset().y, 500);
  // One entry in total: the animated move reports its end once and no dragging callbacks.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"didEndScrollingAnimation"}));

  scroll->setContentOffset({0, 0});
  scroll->setContentInset(UIEdgeInsetsMake(64, 0, 50, 0));
  // The offset was at the top edge, and the inset moves that edge to -64, so the offset goes along
  // with it.
  EXPECT_EQ(scroll->contentOffset().y, -64);
  EXPECT_EQ(scroll->minimumContentOffset().y, -64);
  EXPECT_EQ(scroll->maximumContentOffset().y, 2000 + 50 - 400);
  scroll->scrollRectToVisible(CGRectMake(0, 1000, 10, 10), false);
  // Scrolls just far enough to show the rectangle: its bottom at 1010 less the view height of 400
  // gives 610. The bottom inset of 50 is not taken off.
  EXPECT_EQ(scroll->contentOffset().y, 610);
}

// A tap reaches the content as began and ended. A drag reaches it as began too, but once the
// scroll view takes over the content gets a cancel in place of an end, so a button under the
// finger would not fire.
TEST_F(ScrollFixture, TouchesOnContentAreCancelledWhenTheDragStarts) {
  scroll->setContentSize({320, 2000});
  struct Touchy : UIView {
    int began = 0, ended = 0, cancelled = 0;
    using UIView::UIView;
    void touchesBegan(const UITouchSet&, const UIEvent*) override { ++began; }
    void touchesEnded(const UITouchSet&, const UIEvent*) override { ++ended; }
    void touchesCancelled(const UITouchSet&, const UIEvent*) override { ++cancelled; }
  };
  auto content = std::make_shared<Touchy>(CGRectMake(0, 0, 320, 2000));
  scroll->addSubview(content);
  tap(window, {100, 100});
  EXPECT_EQ(content->ended, 1);
  drag(window, {100, 300}, {100, 100}, 10, 1.0);
  EXPECT_EQ(content->cancelled, 1);
  EXPECT_EQ(content->ended, 1);
}

TEST_F(ScrollFixture, ZoomingScalesTheDelegatesViewWithinLimits) {
  auto image = std::make_shared<UIView>(CGRectMake(0, 0, 320, 400));
  scroll->addSubview(image);
  rec->zoomed = image;
  scroll->setContentSize({320, 400});
  scroll->setMinimumZoomScale(1);
  scroll->setMaximumZoomScale(3);
  scroll->setZoomScale(2);
  EXPECT_EQ(scroll->zoomScale(), 2);
  // The content size grows with the zoomed view: 320 by 400 at scale 2 is 640 by 800.
  EXPECT_EQ(scroll->contentSize(), CGSizeMake(640, 800));
  EXPECT_EQ(image->frame(), CGRectMake(0, 0, 640, 800));
  scroll->setZoomScale(10, true);
  Clock::advance(1);
  // Both limits clamp: 10 becomes 3 and, further down, 0.2 becomes 1.
  EXPECT_EQ(scroll->zoomScale(), 3);
  EXPECT_EQ(rec->calls.back(), "didEndZooming 1 3.000000");
  scroll->setZoomScale(0.2);
  EXPECT_EQ(scroll->zoomScale(), 1);
  EXPECT_EQ(image->frame(), CGRectMake(0, 0, 320, 400));
}

TEST_F(ScrollFixture, PinchZoomsAroundThePointBetweenTheFingers) {
  auto image = std::make_shared<UIView>(CGRectMake(0, 0, 320, 400));
  scroll->addSubview(image);
  rec->zoomed = image;
  scroll->setContentSize({320, 400});
  scroll->setMaximumZoomScale(3);
  // The fingers go from 40 to 80 apart, which doubles the scale. The point at (100, 100) then lies
  // at (200, 200) in the content, so the offset has to be (100, 100) to keep it under the fingers.
  pinch(window, {100, 100}, 40, 80);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(image->frame(), CGRectMake(0, 0, 640, 800));
  // The content point that was under the fingers (100, 100) is still there.
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(100, 100));
  EXPECT_EQ(rec->calls.back(), "didEndZooming 1 2.000000");
  // Five times the current scale of 2 would be 10, so the maximum of 3 holds. The next pinch asks
  // for a tenth of 3 and stops at 1, where the content just fills the view and the offset returns
  // to zero.
  pinch(window, {100, 100}, 40, 200);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);  // the limit
  pinch(window, {160, 200}, 200, 20);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 0));
}

TEST_F(ScrollFixture, PinchDoesNothingWithoutRoomToZoom) {
  auto image = std::make_shared<UIView>(CGRectMake(0, 0, 320, 400));
  scroll->addSubview(image);
  rec->zoomed = image;  // but the maximum scale stays 1
  pinch(window, {160, 200}, 40, 120);
  EXPECT_EQ(scroll->zoomScale(), 1);
  EXPECT_EQ(image->frame(), CGRectMake(0, 0, 320, 400));
  // Not even a zoom callback may come when the scale has no room to change.
  EXPECT_TRUE(rec->calls.empty());
}

TEST_F(ScrollFixture, ADragAcrossAnInnerScrollViewMovesTheOuterOne) {
  // Pages side by side, each scrolling only up and down (a photo browser).
  scroll->setPagingEnabled(true);
  // The outer view has room sideways only and the inner one, 800 high in 400, up and down only.
  // The direction of the drag thus decides which of the two moves.
  scroll->setContentSize({640, 400});
  auto inner = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 400));
  inner->setContentSize({320, 800});
  scroll->addSubview(inner);
  drag(window, {200, 200}, {200, 100});
  Clock::advance(5);
  const CGFloat down = inner->contentOffset().y;
  EXPECT_GE(down, 100);
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 0));
  drag(window, {300, 200}, {60, 200});
  Clock::advance(5);
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(320, 0));
  // The sideways drag must leave the inner offset exactly where the first drag put it.
  EXPECT_EQ(inner->contentOffset().y, down);
}

TEST_F(ScrollFixture, ADragAlongAnAxisItCannotScrollIsLeftToAPanAroundIt) {
  // A list that only scrolls up and down in a view that follows sideways
  // drags (a navigation controller's swipe back).
  scroll->setContentSize({320, 800});
  std::vector<CGFloat> followed;
  auto pan = std::make_shared<UIPanGestureRecognizer>();
  pan->addTarget(window.get(), [&](UIGestureRecognizer* r) {
    followed.push_back(static_cast<UIPanGestureRecognizer*>(r)->translationInView(nullptr).x);
  });
  window->addGestureRecognizer(pan);
  drag(window, {20, 200}, {220, 204});
  ASSERT_FALSE(followed.empty());
  // The translation covers the whole way from the touch down, 220 - 20 = 200, with no start
  // distance taken off.
  EXPECT_NEAR(followed.back(), 200, 1);
  EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 0));
  followed.clear();
  drag(window, {160, 300}, {160, 100});
  Clock::advance(5);
  // The reverse case: along the axis the list can scroll, the list takes the drag and the pan on
  // the window hears nothing.
  EXPECT_TRUE(followed.empty());
  EXPECT_GE(scroll->contentOffset().y, 100);
}
