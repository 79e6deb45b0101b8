// The badge: placement on a bar button, widening for larger counts, the dot
// without a number, counts that never go below 0, and its animations on the
// virtual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIView.h"
#include "ui/TbNotificationHub.h"
#include "ui/TbView.h"

namespace {

CGPoint middle(CGRect r) { return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)); }

// Gives each test its own hub on a fresh host view, 40 by 30 unless a width is passed, so no
// count, colour or hidden number carries over from another test.
std::shared_ptr<TbNotificationHub> hubOn(CGFloat width = 40) {
  return TbNotificationHub::initWithView(std::make_shared<UIView>(CGRectMake(0, 0, width, 30)));
}

// A second hub without the bar-button adjustment supplies the reference frame, so the expectations
// are offsets from it. Scaling the 30-point circle by 0.7 about its middle gives 21 points and
// insets each side by 4.5. Moving it 5 left then makes x = 4.5 - 5 = -0.5, while y stays at 4.5.
// Corner radius and font size are both half the new width, 10.5.
TEST(Badge, OnABarButtonItIsScaledTo07AndMovedFivePointsLeft) {
  auto item = std::make_shared<UIBarButtonItem>(std::make_shared<UIView>(CGRectMake(0, 0, 40, 30)));
  auto plain = TbNotificationHub::initWithView(item->customView());
  const CGRect start = plain->initialFrame();
  EXPECT_EQ(start.size, CGSizeMake(30, 30));
  auto hub = TbNotificationHub::initWithBarButtonItem(item);
  EXPECT_EQ(hub->hubView(), item->customView());
  EXPECT_EQ(hub->redCircle()->frame(), CGRectMake(start.origin.x - 0.5, start.origin.y + 4.5, 21, 21));
  EXPECT_EQ(hub->countLabel()->frame(), hub->redCircle()->frame());
  EXPECT_EQ(hub->redCircle()->layer()->cornerRadius(), 10.5);
  EXPECT_EQ(hub->countLabel()->font()->pointSize(), 10.5);
  EXPECT_EQ(hub->countLabel()->font()->fontName(), "HelveticaNeue");
  // A scale after a move scales the moved frame about its middle.
  hub->moveCircleByX(-8, 1);
  hub->scaleCircleSizeBy(0.5);
  // The move takes the offsets from (-0.5, 4.5) to (-8.5, 5.5). Halving 21 to 10.5 about the
  // middle then adds (21 - 10.5) / 2 = 5.25 to both.
  EXPECT_EQ(hub->redCircle()->frame(), CGRectMake(start.origin.x - 8.5 + 5.25, start.origin.y + 5.5 + 5.25, 10.5, 10.5));
}

// From the third digit on, each digit adds 0.3 of the initial width, so 12345 gives 1 + 3 * 0.3 =
// 1.9. The order is the number of digits less one, but at least 1.
TEST(Badge, WidensForThreeDigitsAndMoreAboutItsMiddle) {
  struct Case {
    int64_t count;
    const char* text;
    double widthFactor;
    int order;
  };
  // The rows run on one hub in this order. Going from 12345 to 0 therefore also checks that the
  // width is worked out from the initial frame and shrinks back, instead of building on the last
  // width.
  const Case cases[] = {
      {1, "1", 1.0, 1},     {9, "9", 1.0, 1},       {10, "10", 1.0, 1},       {99, "99", 1.0, 1},
      {100, "100", 1.3, 2}, {999, "999", 1.3, 2},   {1000, "1000", 1.6, 3},   {12345, "12345", 1.9, 4},
      {0, "0", 1.0, 1},     {-1, "0", 1.0, 1},      {-1000, "0", 1.0, 1},
  };
  auto hub = hubOn();
  const CGRect initial = hub->initialFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    hub->setCount(c.count);
    EXPECT_EQ(hub->countLabel()->text(), c.text);
    const CGRect frame = hub->redCircle()->frame();
    // Width and horizontal middle pass through factors such as 1.3, so they get a tolerance.
    // Height and vertical middle must not change and are compared exactly.
    EXPECT_NEAR(frame.size.width, initial.size.width * c.widthFactor, 1e-9);
    EXPECT_EQ(frame.size.height, initial.size.height);
    EXPECT_NEAR(middle(frame).x, middle(initial).x, 1e-9);
    EXPECT_EQ(middle(frame).y, middle(initial).y);
    EXPECT_EQ(hub->countLabel()->frame(), frame);
    EXPECT_EQ(hub->baseFrame(), frame);
    EXPECT_EQ(hub->curOrderMagnitude(), c.order);
    EXPECT_EQ(hub->initialFrame(), initial);  // widening never moves the reference
    EXPECT_EQ(hub->redCircle()->isHidden(), c.count <= 0);
  }
}

TEST(Badge, CountsStayAtOrAboveZero) {
  auto hub = hubOn();
  hub->setCount(5);
  hub->incrementBy(3);
  EXPECT_EQ(hub->count(), 8u);
  EXPECT_EQ(hub->countLabel()->text(), "8");
  // Taking 10 from 8 has to stop at 0. The label then reads "0", but the circle is hidden.
  hub->decrementBy(10);
  EXPECT_EQ(hub->count(), 0u);
  EXPECT_EQ(hub->countLabel()->text(), "0");
  EXPECT_TRUE(hub->redCircle()->isHidden());
  hub->decrement();
  EXPECT_EQ(hub->count(), 0u);
  hub->increment();
  hub->increment();
  EXPECT_EQ(hub->countLabel()->text(), "2");
  // A negative increment obeys the same floor: 2 - 5 gives 0.
  hub->incrementBy(-5);
  EXPECT_EQ(hub->count(), 0u);
  // A move does not widen a wide badge again.
  hub->setCount(1000);
  // A count of 1000 has already widened the circle to 1.6 times its initial width. The move may
  // shift that frame but must not apply the factor a second time.
  const CGFloat wide = hub->redCircle()->frame().size.width;
  hub->moveCircleByX(3, 0);
  EXPECT_EQ(hub->redCircle()->frame().size.width, wide);
}

TEST(Badge, ADotWithoutANumberAndNothingAtZero) {
  auto hub = hubOn();
  hub->setCountWithOutNum(1);
  EXPECT_FALSE(hub->redCircle()->isHidden());
  EXPECT_TRUE(hub->countLabel()->isHidden());
  // The screens' way to clear the dot.
  hub->setCountWithOutNum(0);
  // Setting 0 hides the circle, and hideCount keeps the number hidden for later counts, which is
  // the state isIndeterminate reports.
  hub->hideCount();
  EXPECT_TRUE(hub->redCircle()->isHidden());
  EXPECT_TRUE(hub->countLabel()->isHidden());
  EXPECT_TRUE(hub->isIndeterminate());
  // While the count is hidden a new count shows the dot only; showCount brings the number.
  hub->setCount(4);
  EXPECT_FALSE(hub->redCircle()->isHidden());
  EXPECT_TRUE(hub->countLabel()->isHidden());
  hub->showCount();
  EXPECT_FALSE(hub->countLabel()->isHidden());
  EXPECT_EQ(hub->countLabel()->text(), "4");
}

TEST(Badge, TheCircleKeepsItsColourUnlessTheHubChangesIt) {
  auto hub = hubOn();
  auto circle = hub->redCircle();
  EXPECT_EQ(circle->backgroundColor()->CGColor(), UIColor::redColor()->CGColor());
  // A direct colour change on the circle must have no effect; setCircleColor is the way through,
  // and it sets the number's colour as well.
  circle->setBackgroundColor(UIColor::clearColor());  // a highlighted row clearing its subviews
  EXPECT_EQ(circle->backgroundColor()->CGColor(), UIColor::redColor()->CGColor());
  hub->setCircleColor(UIColor::blueColor(), UIColor::blackColor());
  EXPECT_EQ(circle->backgroundColor()->CGColor(), UIColor::blueColor()->CGColor());
  EXPECT_EQ(hub->countLabel()->textColor()->CGColor(), UIColor::blackColor()->CGColor());
  // Only the font's name is taken over. The size of 40 gives way to half the 30-point circle, 15.
  hub->setCountLabelFont(UIFont::fontWithName("Helvetica", 40));
  EXPECT_EQ(hub->countLabelFont()->fontName(), "Helvetica");
  EXPECT_EQ(hub->countLabelFont()->pointSize(), 15);  // half the circle's width
  hub->setAlpha(0.4f);
  EXPECT_FLOAT_EQ(circle->alpha(), 0.4f);
  EXPECT_FLOAT_EQ(hub->countLabel()->alpha(), 0.4f);
}

// What the rider sees of a view now (its presentation).
std::shared_ptr<CALayer> shown(const std::shared_ptr<UIView>& view) { return view->layer()->presentationLayer(); }

// Each animation is sampled about a millisecond before or after a key moment, hence the loose
// tolerances. The presentation layer shows the value in flight, while frame and alpha on the view
// are the values it must come back to.
TEST(Badge, BumpBlinkAndPopEndWhereTheyStarted) {
  auto hub = hubOn();
  hub->setCount(3);
  const CGRect rest = hub->redCircle()->frame();
  hub->bump();
  Clock::advance(TbNotificationHub::kBumpFirstDuration - 0.001);
  EXPECT_NEAR(shown(hub->redCircle())->position().y, middle(rest).y - 8, 0.1);  // risen 8 points
  EXPECT_NEAR(shown(hub->countLabel())->position().y, middle(rest).y - 8, 0.1);
  // This lands just before the end of the second rise, which reaches 4 points where the first
  // reached 8. The 0.5 seconds that follow outlast the rest of the bump.
  Clock::advance(0.13 + 0.1 - 0.001);
  EXPECT_NEAR(shown(hub->redCircle())->position().y, middle(rest).y - 4, 0.1);  // the smaller hop
  Clock::advance(0.5);
  EXPECT_EQ(hub->redCircle()->frame(), rest);
  EXPECT_EQ(shown(hub->redCircle())->position(), middle(rest));

  hub->blink();
  Clock::advance(0.001);
  EXPECT_NEAR(shown(hub->redCircle())->opacity(), 0.1, 0.02);  // dims at once, then up
  // Samples at 0.001, 0.099 and 0.199 seconds read dim, full and dim again, so each leg of the
  // blink takes about a tenth of a second.
  Clock::advance(0.098);
  EXPECT_NEAR(shown(hub->redCircle())->opacity(), 1.0, 0.02);
  Clock::advance(0.1);
  EXPECT_NEAR(shown(hub->redCircle())->opacity(), 0.1, 0.02);
  Clock::advance(0.5);
  EXPECT_FLOAT_EQ(hub->redCircle()->alpha(), 1.0f);
  EXPECT_FLOAT_EQ(shown(hub->countLabel())->opacity(), 1.0f);

  hub->pop();
  Clock::advance(TbNotificationHub::kPopFirstDuration - 0.001);
  const CGRect swollen = shown(hub->redCircle())->frame();
  EXPECT_GT(swollen.size.height, rest.size.height * 1.2);
  // The circle has to swell about its own middle, so both centre coordinates stay put while the
  // height grows by more than a fifth.
  EXPECT_NEAR(CGRectGetMidX(swollen), CGRectGetMidX(rest), 1e-6);
  EXPECT_NEAR(CGRectGetMidY(swollen), CGRectGetMidY(rest), 1e-6);
  Clock::advance(0.5);
  EXPECT_EQ(hub->redCircle()->frame(), rest);
  EXPECT_EQ(hub->countLabel()->frame(), rest);
  // A hub gone mid-animation leaves nothing running on it.
  hub->bump();
  hub.reset();
  // Running the clock on gives whatever the bump still had scheduled its chance to fire after the
  // hub is released. There is nothing to compare; the test only has to get through it.
  Clock::advance(1);
}

TEST(Badge, MovingToAnotherViewTakesTheCircleAlong) {
  auto first = std::make_shared<UIView>(CGRectMake(0, 0, 40, 30));
  auto second = std::make_shared<UIView>(CGRectMake(0, 0, 60, 30));
  auto hub = TbNotificationHub::initWithView(first);
  EXPECT_EQ(hub->redCircle()->superview(), first);
  // One call moves both circle and label to the new host and sets the count. The old host must be
  // left without subviews, or a stale badge would stay on it.
  hub->setView(second, 7);
  EXPECT_EQ(hub->hubView(), second);
  EXPECT_EQ(hub->redCircle()->superview(), second);
  EXPECT_EQ(hub->countLabel()->superview(), second);
  EXPECT_TRUE(first->subviews().empty());
  EXPECT_EQ(hub->countLabel()->text(), "7");
  EXPECT_FALSE(hub->redCircle()->isHidden());
}

}  // namespace
