/*
 * Checks the small controls one at a time: switch, slider, segmented control, page control,
 * activity indicator and progress bar. The first four sit in a key window and get simulated
 * touches, with a listener that collects value-changed events. The same pattern runs through them:
 * touches that change a value report it, values set in code do not, and values out of range are
 * brought to something valid. The last two need no touches, and the spinner turns on the test
 * clock.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/uikit/controls/UIActivityIndicatorView.h"
#include "platform/uikit/controls/UIPageControl.h"
#include "platform/uikit/controls/UIProgressView.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"

using namespace zv::test;

TEST(UISwitch, ATapFlipsItAndSendsValueChangedCodeDoesNot) {
  auto window = makeKeyWindow();
  auto sw = std::make_shared<UISwitch>(CGRectMake(100, 100, 10, 10));
  // The given 10 by 10 is not kept: a switch has its own fixed size.
  EXPECT_EQ(sw->frame().size, CGSizeMake(51, 31));
  window->addSubview(sw);
  std::vector<bool> heard;
  sw->addTarget(this, [&](UIControl* c) { heard.push_back(static_cast<UISwitch*>(c)->isOn()); },
                UIControlEventValueChanged);
  tap(window, centerInWindow(sw));
  tap(window, centerInWindow(sw));
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  sw->setOn(true, true);
  EXPECT_TRUE(sw->isOn());
  // The count is still 2, so turning the switch on in code sent no event. The disabled switch
  // below ignores its tap as well.
  EXPECT_EQ(heard.size(), 2u);
  sw->setEnabled(false);
  tap(window, centerInWindow(sw));
  EXPECT_EQ(heard.size(), 2u);
}

TEST(UISlider, DraggingTheThumbSetsTheValue) {
  auto window = makeKeyWindow();
  // 228 wide less the 28 of the thumb leaves 200 points of travel, so with a range of 0 to 100 two
  // points make one unit.
  auto slider = std::make_shared<UISlider>(CGRectMake(20, 100, 228, 30));
  slider->setMinimumValue(0);
  slider->setMaximumValue(100);
  slider->setValue(0);
  window->addSubview(slider);
  window->layoutIfNeeded();
  std::vector<float> heard;
  slider->addTarget(this, [&](UIControl* c) { heard.push_back(static_cast<UISlider*>(c)->value()); },
                    UIControlEventValueChanged);
  // The thumb sits at the left end: 28 wide, so its centre is at x 14.
  drag(window, {20 + 14, 115}, {20 + 14 + 100, 115}, 10, 0.5);
  ASSERT_FALSE(heard.empty());
  EXPECT_NEAR(slider->value(), 50, 0.5);  // 100 of 200 points of travel
  EXPECT_NEAR(heard.back(), 50, 0.5);
  // Not continuous: only the lift reports.
  heard.clear();
  slider->setContinuous(false);
  drag(window, {20 + 14 + 100, 115}, {500, 115}, 10, 0.5);
  // The drag ends far beyond the track, so the value stops at 100. One entry shows that the steps
  // in between were not reported.
  EXPECT_EQ(heard, (std::vector<float>{100}));
  // A touch on the track away from the thumb does not move it.
  heard.clear();
  // The thumb is now at the right end, around x 234, so x 40 is well clear of it.
  tap(window, {40, 115});
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(slider->value(), 100);
  // Values in code are clamped and send nothing.
  slider->setValue(250, true);
  EXPECT_EQ(slider->value(), 100);
  slider->setValue(-3);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_TRUE(heard.empty());
  // valueForX takes x within the slider, so the slider's own 20 is taken off the window position:
  // 14 + 200 = 214 is the right end of the travel.
  EXPECT_NEAR(slider->valueForX(20 + 14 - 20 + 200), 100, 1e-3);
}

TEST(UISlider, DragInsideAVerticalScrollViewStaysWithTheSlider) {
  auto window = makeKeyWindow();
  auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 480));
  scroll->setContentSize({320, 2000});
  window->addSubview(scroll);
  auto slider = std::make_shared<UISlider>(CGRectMake(20, 100, 228, 30));
  scroll->addSubview(slider);
  window->layoutIfNeeded();
  // Sideways by 100 and down by 3, on a slider with the default range: half of the 200 points of
  // travel gives 0.5, and the scroll view must not pick up the small vertical part.
  drag(window, {34, 115}, {134, 118}, 10, 0.5);
  EXPECT_NEAR(slider->value(), 0.5, 0.02);
  EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST(UISegmentedControl, TapSelectsAndTellsOnce) {
  auto window = makeKeyWindow();
  auto seg = std::make_shared<UISegmentedControl>(std::vector<std::string>{"Comments", "Praise"});
  // Two segments of 100 points: x 80 falls in the first (60 to 160) and x 210 in the second (160
  // to 260).
  seg->setFrame(CGRectMake(60, 100, 200, 30));
  seg->setSelectedSegmentIndex(0);
  window->addSubview(seg);
  std::vector<int64_t> heard;
  seg->addTarget(this, [&](UIControl* c) { heard.push_back(static_cast<UISegmentedControl*>(c)->selectedSegmentIndex()); },
                 UIControlEventValueChanged);
  tap(window, {210, 115});
  tap(window, {210, 115});  // already selected: nothing new
  tap(window, {80, 115});
  EXPECT_EQ(heard, (std::vector<int64_t>{1, 0}));
  seg->setEnabled(false, 1);
  tap(window, {210, 115});
  EXPECT_EQ(seg->selectedSegmentIndex(), 0);
  seg->insertSegmentWithTitle("First", 0, false);
  // The selection follows its segment: inserting at 0 moves "Comments" from index 0 to 1. An index
  // that does not exist, such as 9, clears the selection.
  EXPECT_EQ(seg->selectedSegmentIndex(), 1);
  EXPECT_EQ(seg->titleForSegmentAtIndex(0), "First");
  seg->setSelectedSegmentIndex(9);
  EXPECT_EQ(seg->selectedSegmentIndex(), UISegmentedControlNoSegment);
}

TEST(UIPageControl, DotsAndTaps) {
  auto window = makeKeyWindow();
  auto pages = std::make_shared<UIPageControl>(CGRectMake(0, 400, 320, 37));
  pages->setNumberOfPages(4);
  pages->setCurrentPage(7);
  // Four pages end at index 3, so 7 is clamped to it.
  EXPECT_EQ(pages->currentPage(), 3);
  pages->setCurrentPage(1);
  window->addSubview(pages);
  int changed = 0;
  pages->addTarget(this, [&](UIControl*) { ++changed; }, UIControlEventValueChanged);
  // A tap moves one page towards the side it lands on, wherever the dots are: 300 is right of the
  // centre at 160, and 10 is left of it.
  tap(window, {300, 418});
  EXPECT_EQ(pages->currentPage(), 2);
  tap(window, {10, 418});
  EXPECT_EQ(pages->currentPage(), 1);
  EXPECT_EQ(changed, 2);
  pages->setHidesForSinglePage(true);
  pages->setNumberOfPages(1);
  // Cutting the pages to one pulls the current page from 1 back to 0.
  EXPECT_EQ(pages->currentPage(), 0);
}

TEST(UIActivityIndicatorView, TurnsOnTheClockAndHidesWhenStopped) {
  auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  Clock::advance(0.25);
  // Three steps in a quarter of a second, about twelve a second. After stopping, the step stays at
  // 3 however far the clock runs.
  EXPECT_EQ(spinner->step(), 3);
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  Clock::advance(1);
  EXPECT_EQ(spinner->step(), 3);
}

TEST(UIProgressView, ClampsAndFills) {
  auto bar = std::make_shared<UIProgressView>(CGRectMake(0, 0, 200, 2));
  bar->setProgress(0.25f, true);
  // The fill is right at once even though the change was animated: a quarter of 200 is 50.
  EXPECT_EQ(bar->filledRect().size.width, 50);
  bar->setProgress(4);
  EXPECT_EQ(bar->progress(), 1);
  bar->setProgress(-1);
  EXPECT_EQ(bar->progress(), 0);
}
