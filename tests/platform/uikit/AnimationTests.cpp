/*
 * Checks view and layer animations against a clock that moves only when a test advances it, so
 * moments in the middle of an animation can be examined exactly. The model value on the view
 * changes at once, while the presentation layer shows the value on its way. Completion handlers
 * report when and how an animation ended. The last two tests count layer tree changes to tell
 * whether an endless animation still costs frames when it cannot be seen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIWindow.h"

namespace {

// Each test starts with a view of 100 by 100 at the window's origin, so its centre is at (50, 50)
// before anything moves.
struct AnimationTest : testing::Test {
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<UIView> v = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  void SetUp() override {
    window->addSubview(v);
    window->makeKeyAndVisible();
  }
  // The position on screen at this moment, unlike center(), which already holds the target. The
  // presentation layer is asked for anew at each call, so the result follows the clock.
  CGPoint shownCenter() { return v->layer()->presentationLayer()->position(); }
};

TEST_F(AnimationTest, ModelChangesAtOncePresentationMovesOnTheClock) {
  bool done = false, finished = false;
  UIView::animateWithDuration(1.0, [&] { v->setCenter({150, 50}); }, [&](bool f) {
    done = true;
    finished = f;
  });
  EXPECT_EQ(v->center(), CGPointMake(150, 50));
  Clock::advance(0.5);
  const CGPoint mid = shownCenter();
  // Only the bounds are checked, so the test does not depend on the timing curve.
  EXPECT_GT(mid.x, 50);
  EXPECT_LT(mid.x, 150);
  EXPECT_FALSE(done);
  Clock::advance(0.6);
  EXPECT_TRUE(done);
  EXPECT_TRUE(finished);
  EXPECT_EQ(shownCenter(), CGPointMake(150, 50));
}

TEST_F(AnimationTest, CompletionsChainOneAfterAnother) {
  std::vector<std::pair<double, CGPoint>> steps;
  // Each step records the time since t0 and the model centre at that moment, which shows both when
  // a completion ran and that the next change had not yet been made.
  const double t0 = Clock::now();
  UIView::animateWithDuration(0.5, [&] { v->setCenter({60, 50}); }, [&](bool) {
    steps.push_back({Clock::now() - t0, v->center()});
    UIView::animateWithDuration(0.5, [&] { v->setCenter({60, 60}); }, [&](bool) {
      steps.push_back({Clock::now() - t0, v->center()});
      // The delay of 0.25 and the duration of 0.25 follow the second completion at 1.0, so this
      // one ends at about 1.5. The allowed error grows with each link, because a late frame delays
      // everything chained after it.
      UIView::animateWithDuration(0.25, 0.25, UIViewAnimationOptionCurveLinear, [&] { v->setAlpha(0.5); },
                                  [&](bool) { steps.push_back({Clock::now() - t0, v->center()}); });
    });
  });
  Clock::advance(2);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_NEAR(steps[0].first, 0.5, 0.02);
  EXPECT_EQ(steps[0].second, CGPointMake(60, 50));
  EXPECT_NEAR(steps[1].first, 1.0, 0.04);
  EXPECT_EQ(steps[1].second, CGPointMake(60, 60));
  EXPECT_NEAR(steps[2].first, 1.5, 0.06);
  EXPECT_DOUBLE_EQ(v->alpha(), 0.5);
}

TEST_F(AnimationTest, ACutShortAnimationReportsUnfinished) {
  std::map<std::string, bool> results;
  UIView::animateWithDuration(1.0, [&] { v->setCenter({200, 50}); }, [&](bool f) { results["long"] = f; });
  Clock::advance(0.3);
  // A duration of zero still goes through the animation call, and it takes over the same property
  // from the long animation, whose completion then gets false.
  UIView::animateWithDuration(0, 0, UIViewAnimationOptionBeginFromCurrentState, [&] { v->setCenter({10, 10}); },
                              [&](bool f) { results["instant"] = f; });
  EXPECT_EQ(shownCenter(), CGPointMake(10, 10));  // at once, not at the end of the long one
  Clock::advance(2);
  // Must come before the lookups: operator[] would add a missing "long" as false, and the check
  // for false would pass although no completion had run.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results["long"]);
  EXPECT_TRUE(results["instant"]);
  EXPECT_EQ(v->center(), CGPointMake(10, 10));
}

TEST_F(AnimationTest, NothingToAnimateStillCompletes) {
  bool done = false;
  // Without a block there is nothing to change, yet the completion must come, later and not inside
  // the call. Storing f also checks that it reports true.
  UIView::animateWithDuration(0.3, nullptr, [&](bool f) { done = f; });
  EXPECT_FALSE(done);
  Clock::advance(0.5);
  EXPECT_TRUE(done);
}

TEST_F(AnimationTest, OutsideABlockChangesDoNotAnimate) {
  v->setCenter({300, 300});
  EXPECT_FALSE(v->layer()->hasAnimations());
  UIView::performWithoutAnimation([&] {
    UIView::animateWithDuration(1, [&] { v->setCenter({0, 0}); });
  });
  // The clock has not moved since the call, so the view is in place only if the inner duration of
  // one second was ignored.
  EXPECT_EQ(shownCenter(), CGPointMake(0, 0));
}

TEST_F(AnimationTest, AnimatingViewsIgnoreTouchesUnlessAllowed) {
  UIView::animateWithDuration(1, [&] { v->setAlpha(0.9); });
  // The view is still at 0.9 alpha, so it is the running animation and not transparency that lets
  // the touch fall through to the window.
  EXPECT_EQ(window->hitTest({50, 50}, nullptr), window);
  Clock::advance(1.1);
  EXPECT_EQ(window->hitTest({50, 50}, nullptr), v);
  UIView::animateWithDuration(1, 0, UIViewAnimationOptionAllowUserInteraction, [&] { v->setAlpha(0.8); });
  EXPECT_EQ(window->hitTest({50, 50}, nullptr), v);
}

TEST_F(AnimationTest, RepeatingAutoreverseKeepsGoing) {
  int completions = 0;
  UIView::animateWithDuration(0.5, 0, UIViewAnimationOptionRepeat | UIViewAnimationOptionAutoreverse,
                              [&] { v->setAlpha(0.2); }, [&](bool) { ++completions; });
  // Ten passes of half a second go by without a completion; only removing the animation ends it,
  // and then the completion comes once.
  Clock::advance(5);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(v->layer()->hasAnimations());
  v->layer()->removeAllAnimations();
  Clock::advance(0.1);
  EXPECT_EQ(completions, 1);
}

}  // namespace

// A view out of every window (a screen under the one pushed over it) takes no
// frames for its endless animation, yet a finite one still ends on time; back
// in the window both move again, from the clock's time.
TEST_F(AnimationTest, AnimationsOutOfTheWindowTakeNoFrames) {
  int frames = 0;
  // The handler holds a reference to a local counter, so it must be cleared before the test
  // returns.
  zv::setLayerTreeChangeHandler([&frames] { ++frames; });
  auto spin = CABasicAnimation::animationWithKeyPath("opacity");
  // From 0 to 1 in one second, repeated: the shown opacity is the fractional part of the seconds
  // since the start, which the checks below use as a clock.
  spin->fromValue = 0.0;
  spin->toValue = 1.0;
  spin->duration = 1;
  spin->repeatCount = HUGE_VALF;
  v->layer()->addAnimation(spin, "spin");
  Clock::advance(0.5);
  EXPECT_GT(frames, 20) << "on screen: 60 frames a second";

  v->removeFromSuperview();
  bool ended = false;
  auto other = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  v->addSubview(other);
  UIView::animateWithDuration(0.5, [&] { other->setAlpha(0); }, [&](bool) { ended = true; });
  Clock::advance(0.1);
  // Counting starts again here, so frames caused by taking the view out and starting the second
  // animation are left out.
  frames = 0;
  Clock::advance(1);
  EXPECT_LE(frames, 2) << "only the finite animation's end";
  EXPECT_TRUE(ended);
  // 0.5 + 0.1 + 1 seconds have passed, 1.6 in all, which is 0.6 into the second round. After half
  // a second more the time is 2.1 and the opacity 0.1.
  EXPECT_NEAR(v->layer()->presentationLayer()->opacity(), 0.6, 1e-6) << "its time went on";

  window->addSubview(v);
  frames = 0;
  Clock::advance(0.5);
  EXPECT_GT(frames, 20);
  EXPECT_NEAR(v->layer()->presentationLayer()->opacity(), 0.1, 1e-6);
  zv::setLayerTreeChangeHandler({});
}

// An endless animation that nothing shows takes no frames: on a hidden view,
// under a hidden or faded-out ancestor, or under a still, opaque view that
// fills the window (a screen over it). A translucent or smaller cover leaves
// it running, and it runs again once it can show.
TEST_F(AnimationTest, AnimationsThatNothingShowsTakeNoFrames) {
  int frames = 0;
  zv::setLayerTreeChangeHandler([&frames] { ++frames; });
  auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
  window->addSubview(parent);
  parent->addSubview(v);
  auto turn = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  turn->toValue = 6.283;
  turn->duration = 5;
  turn->repeatCount = HUGE_VALF;
  v->layer()->addAnimation(turn, "turn");
  // Reaches ten points past the window on both sides, so a cover need not match the window's
  // frame, only contain it.
  auto cover = std::make_shared<UIView>(CGRectMake(-10, 0, 340, 480));
  cover->setBackgroundColor(UIColor::whiteColor());
  // The first 0.05 seconds take up the frames caused by the change just made. What is counted
  // after them comes from the running animation: half a second at 60 frames gives about 30, and
  // the limit of 20 leaves slack.
  auto framesOver = [&](NSTimeInterval seconds) {
    Clock::advance(0.05);
    frames = 0;
    Clock::advance(seconds);
    return frames;
  };
  ASSERT_GT(framesOver(0.5), 20) << "on screen: 60 frames a second";

  // Each show undoes its hide, so the next case starts from a visible, running animation.
  struct Case {
    const char* what;
    std::function<void()> hide, show;
  };
  const std::vector<Case> cases = {
      {"hidden", [&] { v->setHidden(true); }, [&] { v->setHidden(false); }},
      {"under a hidden ancestor", [&] { parent->setHidden(true); }, [&] { parent->setHidden(false); }},
      {"under a faded-out ancestor", [&] { parent->setAlpha(0); }, [&] { parent->setAlpha(1); }},
      {"under an opaque screen", [&] { window->addSubview(cover); }, [&] { cover->removeFromSuperview(); }},
  };
  for (const auto& c : cases) {
    c.hide();
    EXPECT_EQ(framesOver(1), 0) << c.what;
    c.show();
    EXPECT_GT(framesOver(0.5), 20) << c.what << ", shown again";
  }

  // Covers that leave something of it on the screen.
  window->addSubview(cover);
  cover->setAlpha(0.9);
  EXPECT_GT(framesOver(0.5), 20) << "translucent cover";
  cover->setAlpha(1);
  // Leaves the top 20 points free, where part of the turning view can still be seen.
  cover->setFrame(CGRectMake(0, 20, 320, 460));
  EXPECT_GT(framesOver(0.5), 20) << "a cover short of the window";
  cover->setFrame(CGRectMake(0, 0, 320, 480));
  EXPECT_EQ(framesOver(0.5), 0);
  // The cover is still opaque and as large as the window, but order counts: behind the view it
  // hides nothing.
  window->sendSubviewToBack(cover);
  EXPECT_GT(framesOver(0.5), 20) << "the cover below it";

  zv::setLayerTreeChangeHandler({});
}
