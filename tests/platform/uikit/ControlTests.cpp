/*
 * Exercises buttons, labels and image views through their public calls and checks what a target is
 * told or what ends up on screen. The button fixture puts one button in a key window and collects
 * its control events in a shared vector, so a test sends touches to the window and compares the
 * recorded order. The tests without the fixture set properties, force a layout where frames
 * matter, and read back titles, colours, sizes or layer contents. Animation images are stepped by
 * advancing the clock, not by waiting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

namespace {

// The image has to be fetched before the context ends, since it is read from the current one.
// Scale 1 makes a pixel a point, so a 20 by 20 request gives an image of that size in layout too.
std::shared_ptr<UIImage> solidImage(const std::shared_ptr<UIColor>& color, CGSize size) {
  UIGraphicsBeginImageContextWithOptions(size, false, 1);
  color->setFill();
  UIRectFill(CGRectMake(0, 0, size.width, size.height));
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

// The button covers x 100 to 180 and y 100 to 140 of the window, and the touch points in the tests
// are chosen against that rectangle.
struct ButtonTest : testing::Test {
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
  std::vector<UIControlEvents> events;

  void SetUp() override {
    button->setFrame(CGRectMake(100, 100, 80, 40));
    window->addSubview(button);
    window->makeKeyAndVisible();
    // One closure is registered per event and captures it by value, so an entry in the vector
    // names the event it was registered for. The fixture's address is the target key that
    // removeTarget needs later.
    for (UIControlEvents e : {UIControlEventTouchDown, UIControlEventTouchUpInside, UIControlEventTouchUpOutside,
                              UIControlEventTouchCancel, UIControlEventValueChanged}) {
      button->addTarget(this, [this, e](UIControl*) { events.push_back(e); }, e);
    }
  }
  // The move to the release point comes before the end, so the button has already seen the finger
  // leave when it is lifted elsewhere.
  void tap(CGPoint p, CGPoint release) {
    window->sendTouch(1, UITouchPhase::Began, p);
    window->sendTouch(1, UITouchPhase::Moved, release);
    window->sendTouch(1, UITouchPhase::Ended, release);
  }
};

TEST_F(ButtonTest, TouchUpInsideReachesTheTargetThroughHitTesting) {
  tap({120, 120}, {125, 118});
  EXPECT_EQ(events, (std::vector<UIControlEvents>{UIControlEventTouchDown, UIControlEventTouchUpInside}));
  EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ButtonTest, ReleasingFarAwayIsTouchUpOutside) {
  // The release is 120 points right of the button's edge and 260 below it, too far to count as
  // inside.
  tap({120, 120}, {300, 400});
  EXPECT_EQ(events, (std::vector<UIControlEvents>{UIControlEventTouchDown, UIControlEventTouchUpOutside}));
}

TEST_F(ButtonTest, HighlightFollowsTheFinger) {
  window->sendTouch(1, UITouchPhase::Began, {120, 120});
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_EQ(button->state(), UIControlStateHighlighted);
  window->sendTouch(1, UITouchPhase::Moved, {320, 470});
  EXPECT_FALSE(button->isHighlighted());
  // A cancelled touch must close with the cancel event, not with one of the two touch-up events.
  window->sendTouch(1, UITouchPhase::Cancelled, {320, 470});
  EXPECT_EQ(events.back(), UIControlEventTouchCancel);
}

TEST_F(ButtonTest, DisabledOrCoveredButtonsGetNothing) {
  button->setEnabled(false);
  tap({120, 120}, {120, 120});
  EXPECT_TRUE(events.empty());
  button->setEnabled(true);
  // Added after the button, the cover lies in front of it and takes the touch in hit testing,
  // although it has no action of its own.
  auto cover = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
  window->addSubview(cover);
  tap({120, 120}, {120, 120});
  EXPECT_TRUE(events.empty());
  // Hit testing now passes over the cover. The vector was empty until here, so the two events are
  // the down and up of this tap alone.
  cover->setUserInteractionEnabled(false);
  tap({120, 120}, {120, 120});
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(ButtonTest, RemovedTargetsAndSendActions) {
  button->removeTarget(this, UIControlEventTouchDown);
  // Two events are sent in one mask, but the touch-down action is gone, so just the value change
  // is recorded.
  button->sendActionsForControlEvents(UIControlEventValueChanged | UIControlEventTouchDown);
  EXPECT_EQ(events, (std::vector<UIControlEvents>{UIControlEventValueChanged}));
}

TEST(UIButton, TitleColourAndImagePerStateFallBackToNormal) {
  auto b = UIButton::buttonWithType(UIButtonTypeCustom);
  b->setTitle("Go", UIControlStateNormal);
  b->setTitle("Going", UIControlStateHighlighted);
  b->setTitleColor(UIColor::redColor(), UIControlStateNormal);
  b->setTitleColor(UIColor::blueColor(), UIControlStateSelected);
  EXPECT_EQ(b->currentTitle(), "Go");
  EXPECT_EQ(b->titleLabel()->text(), "Go");
  // Highlighted has its own title but no colour, so the title changes while the colour falls back
  // to the normal red.
  b->setHighlighted(true);
  EXPECT_EQ(b->titleLabel()->text(), "Going");
  EXPECT_TRUE(b->titleLabel()->textColor()->isEqual(*UIColor::redColor()));
  b->setHighlighted(false);
  // Selected is the reverse case: a colour of its own, and the title from the normal state.
  b->setSelected(true);
  EXPECT_EQ(b->currentTitle(), "Go");
  EXPECT_TRUE(b->titleLabel()->textColor()->isEqual(*UIColor::blueColor()));
  b->setEnabled(false);  // selected | disabled: the selected colour
  EXPECT_TRUE(b->currentTitleColor()->isEqual(*UIColor::blueColor()));
}

TEST(UIButton, SystemTitlesTakeTheTintUntilGivenAColour) {
  auto custom = UIButton::buttonWithType(UIButtonTypeCustom);
  custom->setTitle("Custom", UIControlStateNormal);
  EXPECT_TRUE(custom->currentTitleColor()->isEqual(*UIColor::whiteColor()));

  auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  auto system = UIButton::buttonWithType(UIButtonTypeSystem);
  system->setTitle("Skip", UIControlStateNormal);
  EXPECT_TRUE(system->titleLabel()->textColor()->isEqual(*UIColor::colorWithRed(0, 122.0 / 255, 1, 1)));
  // The tint is set before the button joins the parent, so adding the subview must itself refresh
  // the title colour.
  parent->setTintColor(UIColor::redColor());
  parent->addSubview(system);  // the inherited tint
  EXPECT_TRUE(system->titleLabel()->textColor()->isEqual(*UIColor::redColor()));
  system->setTitleColor(UIColor::greenColor(), UIControlStateNormal);
  EXPECT_TRUE(system->titleLabel()->textColor()->isEqual(*UIColor::greenColor()));
}

TEST(UIButton, LaysOutImageBeforeTitleWithinInsets) {
  auto b = UIButton::buttonWithType(UIButtonTypeCustom);
  b->setFrame(CGRectMake(0, 0, 200, 40));
  b->setTitle("Title", UIControlStateNormal);
  b->layoutIfNeeded();
  const CGRect t = b->titleLabel()->frame();
  EXPECT_NEAR(t.origin.x + t.size.width / 2, 100, 1);  // centred
  // A right inset of 100 leaves x 0 to 100 of the 200 points for the content, which moves the
  // centre to 50.
  b->setContentEdgeInsets(UIEdgeInsetsMake(0, 0, 0, 100));
  b->layoutIfNeeded();
  const CGRect t2 = b->titleLabel()->frame();
  EXPECT_NEAR(t2.origin.x + t2.size.width / 2, 50, 1);

  b->setImage(solidImage(UIColor::redColor(), {20, 20}), UIControlStateNormal);
  b->setContentEdgeInsets(UIEdgeInsetsZero);
  b->layoutIfNeeded();
  const CGRect i = b->imageView()->frame();
  const CGRect t3 = b->titleLabel()->frame();
  EXPECT_EQ(i.size, CGSizeMake(20, 20));
  EXPECT_NEAR(i.origin.x + i.size.width, t3.origin.x, 0.01);
  // The midpoint runs from the image's left edge to the title's right edge, so the pair is centred
  // as one block.
  EXPECT_NEAR((i.origin.x + t3.origin.x + t3.size.width) / 2, 100, 1);
  const CGSize fit = b->sizeThatFits({0, 0});
  EXPECT_NEAR(fit.width, 20 + t3.size.width, 1);
}

TEST(UILabel, SizesToItsText) {
  auto label = std::make_shared<UILabel>(CGRectZero);
  label->setFont(UIFont::systemFontOfSize(17));
  label->setText("Hello");
  const CGSize one = label->sizeThatFits({0, 0});
  EXPECT_GT(one.width, 20);
  EXPECT_GT(one.height, 15);
  label->setText("Hello Hello Hello Hello");
  label->setNumberOfLines(0);
  // Four words cannot fit in 60 points, so without a line limit the text takes at least three
  // lines.
  const CGSize wrapped = label->sizeThatFits({60, 0});
  EXPECT_LE(wrapped.width, 60);
  EXPECT_GE(wrapped.height, one.height * 3);
  label->setNumberOfLines(2);
  EXPECT_NEAR(label->sizeThatFits({60, 0}).height, std::ceil(one.height * 2), 2);
}

TEST(UIImageView, PlaysItsAnimationImagesOnTheClock) {
  auto view = std::make_shared<UIImageView>(CGRectMake(0, 0, 10, 10));
  auto still = solidImage(UIColor::whiteColor(), {10, 10});
  std::vector<std::shared_ptr<UIImage>> frames = {solidImage(UIColor::redColor(), {10, 10}),
                                                   solidImage(UIColor::greenColor(), {10, 10}),
                                                   solidImage(UIColor::blueColor(), {10, 10})};
  view->setImage(still);
  view->setAnimationImages(frames);
  // Three images in 0.3 s get 0.1 s apiece: 0.15 s falls in the second and 0.25 s in the third.
  view->setAnimationDuration(0.3);
  view->setAnimationRepeatCount(2);
  view->startAnimating();
  EXPECT_TRUE(view->isAnimating());
  EXPECT_EQ(view->layer()->contents(), frames[0]->CGImage());
  Clock::advance(0.15);
  EXPECT_EQ(view->layer()->contents(), frames[1]->CGImage());
  Clock::advance(0.1);
  EXPECT_EQ(view->layer()->contents(), frames[2]->CGImage());
  Clock::advance(0.4);  // the second round ends at 0.6 s
  EXPECT_FALSE(view->isAnimating());
  // Once the rounds are used up, the layer goes back to the still image instead of keeping the
  // last frame.
  EXPECT_EQ(view->layer()->contents(), still->CGImage());
}

}  // namespace
