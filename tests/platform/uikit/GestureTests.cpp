/*
 * Feeds synthetic touches through a window and checks which gesture recognisers report, in which
 * states, and what the view underneath still receives. The fixture's view logs its own touch
 * callbacks, while recorders push a recogniser's state into a vector when its action runs. Touches
 * are sent in window coordinates, and durations and speeds come from advancing the clock between
 * them. Comparing both records shows whether a gesture took the touch over or left it to the view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIWindow.h"

namespace {

using States = std::vector<UIGestureRecognizerState>;

// Remembers the touches the view itself received.
class TouchView : public UIView {
 public:
  using UIView::UIView;
  std::vector<std::string> log;
  void touchesBegan(const UITouchSet&, const UIEvent*) override { log.push_back("began"); }
  void touchesMoved(const UITouchSet&, const UIEvent*) override { log.push_back("moved"); }
  void touchesEnded(const UITouchSet&, const UIEvent*) override { log.push_back("ended"); }
  void touchesCancelled(const UITouchSet&, const UIEvent*) override { log.push_back("cancelled"); }
};

// The view covers 50 to 250 on both axes of the window, so a touch at (100, 100) is at (50, 50)
// inside it.
struct GestureTest : testing::Test {
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<TouchView> view = std::make_shared<TouchView>(CGRectMake(50, 50, 200, 200));
  void SetUp() override {
    window->addSubview(view);
    window->makeKeyAndVisible();
  }
  void down(CGPoint p, int64_t finger = 1) { window->sendTouch(finger, UITouchPhase::Began, p); }
  void move(CGPoint p, int64_t finger = 1) { window->sendTouch(finger, UITouchPhase::Moved, p); }
  void up(CGPoint p, int64_t finger = 1) { window->sendTouch(finger, UITouchPhase::Ended, p); }
  // A drag in steps of 10 ms on the clock.
  void drag(CGPoint from, CGPoint to, int steps) {
    // The clock moves before each step, which gives the drag a speed: 10 steps over 100 points are
    // 1000 points a second. The finger is lifted at the last point with no further time passing.
    down(from);
    for (int i = 1; i <= steps; ++i) {
      Clock::advance(0.01);
      move({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    up(to);
  }
};

// A failed gesture leaves the vector empty, because the action is not run for it. The vector is
// borrowed and has to live as long as the recogniser can fire.
template <class R>
std::shared_ptr<R> recorder(States* states) {
  return std::make_shared<R>([states](UIGestureRecognizer* r) { states->push_back(r->state()); });
}

// A single tap on a button is the button's, not a tap recogniser's of a view
// around it; elsewhere, or with a recogniser on the button itself, the
// recogniser has it.
TEST_F(GestureTest, AButtonsTapIsTheButtonsNotTheSurroundingRecognisers) {
  States around, own;
  view->addGestureRecognizer(recorder<UITapGestureRecognizer>(&around));
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  // The frame is relative to the view, so in the window the button spans x 60 to 140 and y 60 to
  // 100. A touch at (100, 80) hits it and one at (200, 200) hits only the view.
  button->setFrame(CGRectMake(10, 10, 80, 40));
  int clicks = 0;
  button->addTarget(this, [&](UIControl*) { ++clicks; }, UIControlEventTouchUpInside);
  view->addSubview(button);
  down({100, 80});
  up({100, 80});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(around.empty());
  Clock::advance(1);
  down({200, 200});
  up({200, 200});
  EXPECT_EQ(around, States{UIGestureRecognizerStateEnded});
  Clock::advance(1);
  button->addGestureRecognizer(recorder<UITapGestureRecognizer>(&own));
  down({100, 80});
  up({100, 80});
  EXPECT_EQ(own, States{UIGestureRecognizerStateEnded});
  // The button's own recogniser took this tap, so the click count stays at one.
  EXPECT_EQ(clicks, 1);
}

TEST_F(GestureTest, TapRecognisesAndCancelsTheViewsTouch) {
  States states;
  auto tap = recorder<UITapGestureRecognizer>(&states);
  view->addGestureRecognizer(tap);
  down({100, 100});
  up({102, 101});
  EXPECT_EQ(states, States{UIGestureRecognizerStateEnded});
  // The view hears of the touch at once, before the gesture is decided. Recognition then turns the
  // expected end into a cancel.
  EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"}));
  EXPECT_EQ(tap->state(), UIGestureRecognizerStatePossible);  // reset for the next one
  const CGPoint at = tap->locationInView(view);
  (void)at;
  // Moving too far is no tap.
  states.clear();
  view->log.clear();
  down({100, 100});
  move({140, 100});
  up({140, 100});
  EXPECT_TRUE(states.empty());
  // A move of 40 points fails the tap, so the view gets the whole sequence to its normal end.
  EXPECT_EQ(view->log, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST_F(GestureTest, DoubleTapNeedsBothTapsInTime) {
  States doubles, singles;
  auto doubleTap = recorder<UITapGestureRecognizer>(&doubles);
  doubleTap->setNumberOfTapsRequired(2);
  auto singleTap = recorder<UITapGestureRecognizer>(&singles);
  // Makes the single tap wait until the double tap has failed; otherwise the first tap of a pair
  // would already fire it.
  singleTap->requireGestureRecognizerToFail(doubleTap);
  view->addGestureRecognizer(doubleTap);
  view->addGestureRecognizer(singleTap);

  down({100, 100});
  up({100, 100});
  Clock::advance(0.1);
  down({101, 100});
  up({101, 100});
  EXPECT_EQ(doubles, States{UIGestureRecognizerStateEnded});
  EXPECT_TRUE(singles.empty());

  // One tap alone: the double tap times out and the single tap follows.
  Clock::advance(1);
  down({100, 100});
  up({100, 100});
  EXPECT_TRUE(singles.empty());
  // Only now has the double tap given up, which releases the waiting single tap. The double tap's
  // count stays at one, from the earlier pair.
  Clock::advance(0.5);
  EXPECT_EQ(singles, States{UIGestureRecognizerStateEnded});
  EXPECT_EQ(doubles.size(), 1u);
}

TEST_F(GestureTest, LongPressBeginsAfterTheMinimumDuration) {
  States states;
  auto press = recorder<UILongPressGestureRecognizer>(&states);
  press->setMinimumPressDuration(0.8);
  view->addGestureRecognizer(press);
  down({100, 100});
  Clock::advance(0.5);
  EXPECT_TRUE(states.empty());
  // Brings the total to 0.9 s, past the 0.8 s minimum. The press begins on the clock alone, with
  // no touch event to trigger it.
  Clock::advance(0.4);
  EXPECT_EQ(states, States{UIGestureRecognizerStateBegan});
  // After the press has begun, movement is reported as a change and does not fail it.
  move({103, 100});
  up({103, 100});
  EXPECT_EQ(states, (States{UIGestureRecognizerStateBegan, UIGestureRecognizerStateChanged,
                            UIGestureRecognizerStateEnded}));
  // Released early: nothing.
  states.clear();
  down({100, 100});
  Clock::advance(0.3);
  up({100, 100});
  Clock::advance(1);
  EXPECT_TRUE(states.empty());
}

TEST_F(GestureTest, PanReportsTranslationAndVelocity) {
  States states;
  std::vector<CGPoint> translations;
  CGPoint velocity{};
  auto pan = std::make_shared<UIPanGestureRecognizer>();
  pan->addTarget(this, [&](UIGestureRecognizer* r) {
    auto* p = static_cast<UIPanGestureRecognizer*>(r);
    states.push_back(p->state());
    translations.push_back(p->translationInView(view));
    // Velocity is taken only while the finger moves, so the value checked later is not overwritten
    // by the report at the end.
    if (p->state() == UIGestureRecognizerStateChanged) velocity = p->velocityInView(view);
  });
  view->addGestureRecognizer(pan);
  drag({100, 100}, {200, 100}, 10);  // 100 points in 0.1 s
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states.front(), UIGestureRecognizerStateBegan);
  EXPECT_EQ(states.back(), UIGestureRecognizerStateEnded);
  // Translation counts from where the finger went down, so the distance covered before the pan was
  // recognised is included.
  EXPECT_EQ(translations.back(), CGPointMake(100, 0));
  EXPECT_NEAR(velocity.x, 1000, 1);
  EXPECT_NEAR(velocity.y, 0, 1e-9);
  EXPECT_EQ(view->log.back(), "cancelled");
}

TEST_F(GestureTest, PanTranslationCanBeReset) {
  std::vector<CGPoint> translations;
  auto pan = std::make_shared<UIPanGestureRecognizer>([&](UIGestureRecognizer* r) {
    auto* p = static_cast<UIPanGestureRecognizer*>(r);
    translations.push_back(p->translationInView(nullptr));
    // Resetting inside the action makes the next report start from zero. The drag covers 60 points
    // in 3 steps, so the first two reports are 20 each instead of 20 and 40.
    p->setTranslation(CGPointZero, nullptr);
  });
  view->addGestureRecognizer(pan);
  drag({100, 100}, {100, 160}, 3);
  // Each report is the step since the last one.
  ASSERT_GE(translations.size(), 2u);
  EXPECT_EQ(translations[0], CGPointMake(0, 20));
  EXPECT_EQ(translations[1], CGPointMake(0, 20));
}

TEST_F(GestureTest, SwipeMatchesItsDirection) {
  States right, left;
  // No direction is set here: right is the default, and only the other recogniser needs changing.
  auto swipeRight = recorder<UISwipeGestureRecognizer>(&right);
  auto swipeLeft = recorder<UISwipeGestureRecognizer>(&left);
  swipeLeft->setDirection(UISwipeGestureRecognizerDirectionLeft);
  view->addGestureRecognizer(swipeRight);
  view->addGestureRecognizer(swipeLeft);
  drag({80, 100}, {200, 105}, 5);
  EXPECT_EQ(right, States{UIGestureRecognizerStateEnded});
  EXPECT_TRUE(left.empty());
  // Too slow is no swipe.
  right.clear();
  down({80, 100});
  // The finger rests for 0.7 s before covering the same 120 points, so distance and direction fit
  // and only the time rules the swipe out.
  Clock::advance(0.7);
  move({200, 100});
  up({200, 100});
  EXPECT_TRUE(right.empty());
}

// The answers are plain fields, so a test can change them between touches. The defaults allow
// beginning and receiving but not sharing a touch.
struct Delegate : UIGestureRecognizerDelegate {
  bool begin = true;
  bool receive = true;
  bool together = false;
  bool gestureRecognizerShouldBegin(UIGestureRecognizer*) override { return begin; }
  bool gestureRecognizer(UIGestureRecognizer*, const std::shared_ptr<UITouch>&) override { return receive; }
  bool gestureRecognizer(UIGestureRecognizer*, UIGestureRecognizer*) override { return together; }
};

TEST_F(GestureTest, DelegateDecidesBeginningReceivingAndSharing) {
  States states;
  auto tap = recorder<UITapGestureRecognizer>(&states);
  auto d = std::make_shared<Delegate>();
  tap->setDelegate(d);
  view->addGestureRecognizer(tap);

  d->begin = false;
  down({100, 100});
  up({100, 100});
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(view->log.back(), "ended");  // the view kept its touch

  d->begin = true;
  // The touch is withheld from the recogniser altogether, whereas the case above let it follow the
  // touch and stopped it at the moment of recognition.
  d->receive = false;
  down({100, 100});
  up({100, 100});
  EXPECT_TRUE(states.empty());

  d->receive = true;
  // The delegate now agrees to everything, so the disabled flag alone keeps the tap from firing.
  tap->setEnabled(false);
  down({100, 100});
  up({100, 100});
  EXPECT_TRUE(states.empty());
  tap->setEnabled(true);

  // Two pans on one touch: only one runs unless the delegate lets both.
  States first, second;
  view->removeGestureRecognizer(tap);
  auto pan1 = recorder<UIPanGestureRecognizer>(&first);
  auto pan2 = recorder<UIPanGestureRecognizer>(&second);
  view->addGestureRecognizer(pan1);
  // One pan sits on the view and the other on the window around it, so both follow the same
  // finger. The inner one wins when sharing is not allowed.
  window->addGestureRecognizer(pan2);
  drag({100, 100}, {150, 100}, 5);
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(second.empty());
  first.clear();
  // Only the first pan gets a delegate: one side agreeing is enough for both to run.
  pan1->setDelegate(d);
  d->together = true;
  drag({100, 100}, {150, 100}, 5);
  EXPECT_FALSE(first.empty());
  EXPECT_FALSE(second.empty());
}

TEST_F(GestureTest, WithoutCancellingTheViewKeepsItsTouches) {
  States states;
  auto pan = recorder<UIPanGestureRecognizer>(&states);
  pan->setCancelsTouchesInView(false);
  view->addGestureRecognizer(pan);
  drag({100, 100}, {150, 100}, 5);
  EXPECT_FALSE(states.empty());
  // The pan was recognised, and still the view's touch ends normally instead of being cancelled.
  EXPECT_EQ(view->log.back(), "ended");
}

}  // namespace

TEST_F(GestureTest, PinchScalesByTheFingersDistance) {
  States states;
  auto pinch = recorder<UIPinchGestureRecognizer>(&states);
  view->addGestureRecognizer(pinch);
  down({130, 150}, 1);
  down({170, 150}, 2);  // 40 apart
  move({128, 150}, 1);  // 42: below the hysteresis
  EXPECT_TRUE(states.empty());
  Clock::advance(0.1);
  move({110, 150}, 1);  // 60
  // The scale is measured against the 40 points at which the fingers landed, not the 42 reached
  // before recognition: 60 / 40 is 1.5.
  ASSERT_EQ(states, States{UIGestureRecognizerStateBegan});
  EXPECT_DOUBLE_EQ(pinch->scale(), 1.5);
  Clock::advance(0.1);
  move({190, 150}, 2);  // 80
  EXPECT_DOUBLE_EQ(pinch->scale(), 2);
  EXPECT_NEAR(pinch->velocity(), 5, 1e-3);  // half a scale in 0.1 s
  pinch->setScale(1);                       // measures again from here
  // After the reset the 80 points between the fingers are the new base, so 120 / 80 gives 1.5 and
  // not 3.
  move({70, 150}, 1);                       // 120
  EXPECT_DOUBLE_EQ(pinch->scale(), 1.5);
  // Lifting one of the two fingers is enough to end the pinch.
  up({70, 150}, 1);
  EXPECT_EQ(states.back(), UIGestureRecognizerStateEnded);
  up({190, 150}, 2);

  // One finger never pinches.
  states.clear();
  drag({100, 100}, {200, 200}, 10);
  EXPECT_TRUE(states.empty());
}
