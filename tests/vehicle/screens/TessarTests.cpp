// The Tessar tutorial, its exercise and its pager against a simulated vehicle.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSBundle.h"
#include "platform/media/MPMoviePlayerController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIPageControl.h"
#include "tests/vehicle/screens/TutorialTestSupport.h"
#include "ui/ProgressGradientView.h"
#include "vehicle/screens/ZVExerciseTessarVC.h"
#include "vehicle/screens/ZVNewHandTessarVC.h"
#include "vehicle/screens/ZVTessarNewHandsLastStepView.h"

namespace {

using zv::test::TutorialTest;

class TessarTest : public TutorialTest {
 protected:
  void SetUp() override {
    TutorialTest::SetUp();
    // Comes after the base SetUp, which builds the window and the dashboard; connect also asserts
    // that gRobotType became 3.
    connect(3);
  }
};

}  // namespace

TEST_F(TessarTest, VideosStepByStepWithTitlesAndThePlayersEvents) {
  auto screen = std::make_shared<ZVNewHandTessarVC>();
  push(screen);
  const auto& movies = screen->movies();
  ASSERT_EQ(movies.size(), 4u);
  // The extra title belongs to the exercise step, which follows the last movie and has no video of
  // its own.
  ASSERT_EQ(screen->titles().size(), movies.size() + 1);
  EXPECT_EQ(screen->title(), NSLocalizedString("s_tessar_title_1"));
  for (size_t i = 0; i < movies.size(); ++i) {
    // Asserted, not just expected: titles and movies are indexed by i below, so a screen out of
    // step would make the later checks meaningless.
    ASSERT_EQ(screen->currentIndex(), static_cast<int64_t>(i));
    EXPECT_EQ(screen->title(), screen->titles()[i]);
    // Fetched afresh on each pass, because the screen's player is checked against the movie of the
    // current step.
    auto player = screen->videoController();
    ASSERT_TRUE(player) << i;
    EXPECT_NE(player->contentURL().find(movies[i] + ".mp4"), std::string::npos);
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackState::Playing);
    EXPECT_GT(player->duration(), 0);
    EXPECT_TRUE(player->posterImage()) << movies[i];
    if (i == 1) shoot("tessar_video_step");
    tap(screen->nextButton());
    Clock::advance(0.1);
  }
  // The fourth tap on next, made at index 3, moves past the last movie and lands here.
  EXPECT_TRUE(screen->isOnExerciseStep());
  EXPECT_EQ(screen->title(), NSLocalizedString("s_tessar_title_5"));
  tap(screen->prevButton());
  Clock::advance(0.01);  // the worker takes the stop
  EXPECT_EQ(screen->currentIndex(), 3);
  EXPECT_FALSE(screen->timer()) << "leaving the exercise step stops the measurement";

  // Full screen hides the bars and the status bar; back in portrait shows them.
  auto player = screen->videoController();
  tap(player->fullscreenButton());
  EXPECT_TRUE(screen->hideStatus());
  EXPECT_TRUE(screen->prefersStatusBarHidden());
  EXPECT_TRUE(nav()->isNavigationBarHidden());
  EXPECT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden());
  tap(player->fullscreenButton());
  EXPECT_FALSE(screen->hideStatus());
  EXPECT_FALSE(nav()->isNavigationBarHidden());
  EXPECT_FALSE(UIApplication::sharedApplication()->isStatusBarHidden());

  // Done closes the player: the screen lets go of it; the next step makes a new one.
  player->setFullscreen(true);
  tap(player->doneButton());
  EXPECT_FALSE(screen->videoController());
  // Done was tapped from full screen, so closing has to bring the bars back without a second tap
  // on the full-screen button.
  EXPECT_FALSE(nav()->isNavigationBarHidden());
  shoot("tessar_video_closed");
  // The poster left in its place plays the step again.
  tap(screen->replayButton());
  ASSERT_TRUE(screen->videoController());
  EXPECT_EQ(screen->videoController()->playbackState(), MPMoviePlaybackState::Playing);
  EXPECT_NE(screen->videoController()->contentURL().find(movies[3] + ".mp4"), std::string::npos);
  screen->videoController()->done();
  EXPECT_FALSE(screen->videoController());
  tap(screen->prevButton());
  ASSERT_TRUE(screen->videoController());
  // The local player still owns the first player, so its address cannot have been reused and the
  // inequality proves that a new object was made.
  EXPECT_NE(screen->videoController(), player);
}

TEST_F(TessarTest, TheExercisePassesAtFiveMetresWithTheCompletionTip) {
  auto screen = std::make_shared<ZVExerciseTessarVC>();
  push(screen);
  Clock::advance(0.05);
  EXPECT_TRUE(screen->timer());
  rider->standOn();
  // The start reading is taken over five ticks on the first start.
  Clock::advance(5 * 0.2 + 0.05);
  // startOnce turns false once the start reading is in; from then on distance is measured against
  // startMileage.
  EXPECT_FALSE(screen->startOnce());
  const int32_t start = screen->startMileage();
  EXPECT_EQ(static_cast<uint32_t>(start), vehicle->mainBoard().u32(183));

  rider->advanceDistance(2);
  // Half a second spans at least two 0.2 s ticks, enough for the changed counter to be polled.
  Clock::advance(0.5);
  EXPECT_EQ(screen->currentMileage() - screen->startMileage(), 2);
  Clock::advance(ProgressGradientView::kAnimationDuration);
  // 2 m of the 5 m goal is 2 / 5 = 0.4; the shown value is read only after the gradient's
  // animation time has passed.
  EXPECT_NEAR(screen->progressView()->shownProgress(), 0.4, 1e-6);
  EXPECT_EQ(screen->mileageLabel()->text(), NSString::stringWithFormat(NSLocalizedString("s_tessar_mileage"), 2));
  shoot("tessar_exercise");

  // 5 m but the vehicle is unsteady: no pass until it settles.
  rider->wobble();
  // Together with the 2 m already ridden this makes exactly 5 m, so only the wobble can hold the
  // pass back.
  rider->advanceDistance(3);
  Clock::advance(0.5);
  EXPECT_TRUE(screen->timer());
  EXPECT_FALSE(topAlert());
  Clock::advance(1);
  EXPECT_FALSE(screen->timer());
  auto tip = topAlert();
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->message(), NSLocalizedString("j_tip_complete"));
  // Passing stops the timer and also re-arms startOnce, so the next start takes a new start
  // reading.
  EXPECT_TRUE(screen->startOnce());
  shoot("tessar_exercise_done");
  tip->tapButtonAtIndex(0);  // stay
  Clock::advance(1);
  ASSERT_EQ(nav()->topViewController(), screen);

  // Leaving and coming back: a fresh start reading, over four ticks now.
  push(std::make_shared<UIViewController>());
  EXPECT_TRUE(screen->startOnce());
  EXPECT_EQ(screen->startMileage(), 0);
  EXPECT_EQ(screen->currentMileage(), 0);
  // Called for its side effect: it empties the vehicle's frame log, so the next count covers only
  // the two seconds away. The dashboard's own poll is not counted.
  readsSince();
  Clock::advance(2);
  EXPECT_EQ(readsSince(), 0u) << "no polling while away";
  // These 40 m are far beyond the goal, but must not count: the start reading taken after the
  // return already includes them.
  rider->advanceDistance(40);
  nav()->popViewControllerAnimated(false);
  Clock::advance(4 * 0.2 + 0.05);
  EXPECT_FALSE(screen->startOnce());
  EXPECT_EQ(static_cast<uint32_t>(screen->startMileage()), vehicle->mainBoard().u32(183));
}

// Repeated starts must not stack timers, and a counter that runs backwards must neither show
// progress nor complete the exercise.
TEST_F(TessarTest, QuickStartsMakeOneTimerAndABackwardCounterShowsNothing) {
  auto screen = std::make_shared<ZVExerciseTessarVC>();
  push(screen);
  screen->startTimer();
  screen->startTimer();
  screen->stopTimer();
  screen->startTimer();
  screen->startTimer();
  readsSince();
  Clock::advance(2.0);
  // One timer: a tick every 0.2 s, two reads a tick.
  const size_t reads = readsSince();
  // Ten ticks in 2 s at two reads each give 20; the bounds allow one tick either way, while a
  // second timer would give about 40.
  EXPECT_GE(reads, 18u);
  EXPECT_LE(reads, 22u);

  rider->standOn();
  // Lets the start reading complete first; otherwise the lowered counter would itself become the
  // start.
  Clock::advance(2);
  vehicle->mainBoard().setU32(183, vehicle->mainBoard().u32(183) - 30);
  Clock::advance(3);
  EXPECT_LT(screen->currentMileage() - screen->startMileage(), 0);
  // A negative distance is shown as 0, and the timer keeps running so that the exercise can still
  // be passed.
  EXPECT_EQ(screen->progressView()->progress(), 0);
  EXPECT_FALSE(topAlert());
  EXPECT_TRUE(screen->timer());
}

TEST_F(TessarTest, TheTutorialsOwnExerciseAndTheExerciseScreenOverIt) {
  auto screen = std::make_shared<ZVNewHandTessarVC>();
  push(screen);
  // One tap for each of the four movies ends on the exercise step.
  for (int i = 0; i < 4; ++i) tap(screen->nextButton());
  ASSERT_TRUE(screen->isOnExerciseStep());
  Clock::advance(0.1);
  EXPECT_TRUE(screen->timer());
  // A player may remain on this step, but it must not be playing.
  EXPECT_FALSE(screen->videoController() && screen->videoController()->playbackState() == MPMoviePlaybackState::Playing);
  shoot("tessar_last_step");

  // Practise again: the exercise screen over the tutorial; the tutorial stops.
  tap(screen->nextButton());
  Clock::advance(1);
  auto exercise = std::dynamic_pointer_cast<ZVExerciseTessarVC>(nav()->topViewController());
  ASSERT_TRUE(exercise);
  EXPECT_FALSE(screen->timer());
  rider->standOn();
  Clock::advance(2);
  // 6 m overshoots the goal, so the pass has to work at or beyond 5 m and not only on an exact
  // match.
  rider->advanceDistance(6);
  Clock::advance(1.5);
  auto tip = topAlert();
  ASSERT_TRUE(tip);
  tip->tapButtonAtIndex(1);  // leave: below the tutorial
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), dashboard);
  // Both screens have left the stack, but the local pointers keep them alive, so their timers can
  // still be checked.
  EXPECT_FALSE(screen->timer());
  EXPECT_FALSE(exercise->timer());
}

TEST(TessarPager, PageArithmeticWithTheHalfPage) {
  struct Case {
    double x, w;
    std::optional<int64_t> page;
  };
  // The values follow floor((x + w / 2) / w): 159 gives 319 / 320, page 0, and 160 gives 320 /
  // 320, page 1. For -200 it is -40 / 320, which rounds down to -1, not towards 0. A width of zero
  // or less has no page.
  const Case cases[] = {
      {0, 320, 0},   {159, 320, 0}, {160, 320, 1}, {320, 320, 1}, {479, 320, 1},
      {480, 320, 2}, {-200, 320, -1}, {0, 0, std::nullopt}, {100, -5, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ZVTessarNewHandsLastStepView::pageAtOffset(c.x, c.w), c.page) << c.x << "/" << c.w;

  auto pager = ZVTessarNewHandsLastStepView::initWithFrame(CGRectMake(0, 0, 320, 200), {"a", "b", "a", "c"});
  // A repeated name lands on its first place; three distinct pages.
  EXPECT_EQ(pager->scrollView()->subviews().size(), 4u);
  pager->scrollView()->setContentOffset(CGPointMake(160, 0));
  EXPECT_EQ(pager->pageControl()->currentPage(), 1) << "half a page moves to the next";
  // changePage takes its target from the control, so the page is set first; page 3 at a width of
  // 320 lies at offset 3 * 320 = 960.
  pager->pageControl()->setCurrentPage(3);
  pager->changePage(pager->pageControl().get());
  Clock::advance(1);
  EXPECT_EQ(pager->scrollView()->contentOffset().x, 960);

  // Nothing laid out yet: the page stays.
  auto empty = ZVTessarNewHandsLastStepView::initWithFrame(CGRectZero, {"a", "b"});
  // With a zero frame the width is 0 and pageAtOffset yields no page, so the scroll callback must
  // leave this 1 alone.
  empty->pageControl()->setCurrentPage(1);
  empty->scrollViewDidScroll(empty->scrollView().get());
  EXPECT_EQ(empty->pageControl()->currentPage(), 1);
}
