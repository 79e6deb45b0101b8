// The beginner tutorial of the Bexa line against a simulated vehicle whose
// rider stands on, balances, rides and steps off.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimer.h"
#include "platform/kits/progress/CircularProgressView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "tests/vehicle/screens/TutorialTestSupport.h"
#include "ui/ProgressGradientView.h"
#include "vehicle/screens/ZVNewHandVC.h"

namespace {

using zv::test::TutorialTest;

class NewHandTest : public TutorialTest {
 protected:
  void SetUp() override {
    TutorialTest::SetUp();
    connect(2);
    screen = std::make_shared<ZVNewHandVC>();
    push(screen);
  }

  // Advances in step-timer ticks until the step on screen passes (or the time runs out).
  bool passes(NSTimeInterval within) {
    const int64_t step = screen->doOverCount();
    for (NSTimeInterval t = 0; t < within; t += ZVNewHandVC::kStepInterval) {
      Clock::advance(ZVNewHandVC::kStepInterval);
      if (screen->doOverCount() != step) return true;
    }
    return false;
  }

  void next() {
    Clock::advance(0.6);  // the reveal
    ASSERT_EQ(screen->nextBtn()->alpha(), 1);
    tap(screen->nextBtn());
    Clock::advance(1.2);  // the fades
  }

  double alphaOf(int64_t step) {
    double sum = 0;
    for (const auto& v : screen->guidanceViews(step)) sum += v->alpha();
    return sum;
  }

  std::shared_ptr<ZVNewHandVC> screen;
};

}  // namespace

TEST_F(NewHandTest, EveryStepPassesInOrderWithItsRevealAndNext) {
  EXPECT_EQ(screen->doOverCount(), 1);
  EXPECT_TRUE(screen->zvNewHandTimer());
  Clock::advance(1);
  shoot("newhand_step1_waiting");
  EXPECT_FALSE(passes(3)) << "nobody on the vehicle";
  EXPECT_EQ(screen->nextBtn()->alpha(), 0);

  rider->standOn();
  ASSERT_TRUE(passes(4));
  EXPECT_EQ(screen->doOverCount(), 2);
  EXPECT_FALSE(screen->zvNewHandTimer());
  EXPECT_FALSE(screen->countdownTimer());
  Clock::advance(0.6);
  EXPECT_EQ(alphaOf(1), 0) << "the step's guidance fades";
  EXPECT_EQ(screen->nextBtn()->alpha(), 1);
  EXPECT_EQ(screen->nextBtn()->titleForState(UIControlStateNormal), NSLocalizedString("s_newhand_next"));

  next();
  EXPECT_EQ(screen->titleLabel()->text(), NSLocalizedString("s_newhand_title_2"));
  EXPECT_GT(alphaOf(2), 0);
  Clock::advance(1.5);
  EXPECT_GT(screen->leftProgress()->progress(), 0.3);
  shoot("newhand_step2_balance");
  ASSERT_TRUE(passes(4));
  EXPECT_EQ(screen->doOverCount(), 3);

  next();
  EXPECT_EQ(screen->titleLabel()->text(), NSLocalizedString("s_newhand_title_3"));
  rider->ride(3600);  // a metre a second once up to speed
  Clock::advance(8);
  EXPECT_GT(screen->progressView()->progress(), 0.1);
  EXPECT_LT(screen->progressView()->progress(), 1.0);
  shoot("newhand_step3_riding");
  ASSERT_TRUE(passes(15));
  EXPECT_EQ(screen->doOverCount(), 4);
  EXPECT_GE(screen->liChengCha(), 10);

  next();
  rider->stepOff();
  shoot("newhand_step4_step_off");
  ASSERT_TRUE(passes(4));
  EXPECT_EQ(screen->doOverCount(), 5);

  next();
  EXPECT_EQ(screen->titleLabel()->text(), NSLocalizedString("s_newhand_title_5"));
  EXPECT_EQ(screen->doOverCount(), 6) << "done at once: the rider is off";
  Clock::advance(0.6);
  shoot("newhand_step5_done");
  EXPECT_EQ(screen->nextBtn()->titleForState(UIControlStateNormal), NSLocalizedString("s_newhand_finish"));
  EXPECT_GT(alphaOf(5), 0) << "the summary stays beside Finish";
  tap(screen->nextBtn());
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), dashboard);
  EXPECT_FALSE(screen->succedOrFail()) << "cleared when the screen went";
  const size_t before = readsSince();
  Clock::advance(3);
  EXPECT_EQ(readsSince(), 0u) << before;
}

TEST_F(NewHandTest, CountdownShowsThreeTwoOneAndPausesAtOne) {
  // A rider who never comes to rest: the count runs down and waits at 1.
  rider->setSteadyDelay(1e6);
  rider->standOn();
  // The count starts on the first step tick that sees the feet on.
  for (int i = 0; i < 300 && !screen->countdownTimer(); ++i) Clock::advance(0.01);
  ASSERT_TRUE(screen->countdownTimer());
  std::vector<std::string> shown;
  for (int tick = 1; tick <= 12; ++tick) {
    Clock::advanceTo(screen->countdownTimer()->fireDate().timeIntervalSince1970() + 0.001);
    shown.push_back(screen->topNumberLabel()->text());
  }
  for (size_t tick = 1; tick <= 12; ++tick) {
    const char* want = tick <= 5 ? "3s" : tick <= 11 ? "2s" : "1s";
    EXPECT_EQ(shown[tick - 1], want) << "tick " << tick;
  }
  EXPECT_EQ(screen->stepCount(), 1);
  Clock::advance(5);
  EXPECT_EQ(screen->stepCount(), 1) << "paused";
  EXPECT_EQ(screen->topNumberLabel()->text(), "1s");
  EXPECT_EQ(screen->doOverCount(), 1) << "no pass while the vehicle is unsteady";
  shoot("newhand_step1_countdown");

  // Off again: the count starts over.
  rider->stepOff();
  Clock::advance(0.5);
  EXPECT_EQ(screen->stepCount(), 3);
  EXPECT_FALSE(screen->countdownTimer());
  EXPECT_EQ(screen->topNumberLabel()->alpha(), 0);
}

TEST_F(NewHandTest, StepThreeMeasuresFromTheSixthSampleAndCanNeverBeStuck) {
  // To step 3.
  rider->standOn();
  ASSERT_TRUE(passes(4));
  next();
  ASSERT_TRUE(passes(5));
  next();
  ASSERT_EQ(screen->doOverCount(), 3);
  auto& regs = vehicle->mainBoard();

  // Five ticks with both feet on only warm up; the sixth takes the start.
  int samplesAtStart = 0;
  for (int i = 0; i < 20 && !screen->biaoJi(); ++i) {
    Clock::advance(ZVNewHandVC::kStepInterval);
    samplesAtStart = screen->c_tThird();
  }
  ASSERT_TRUE(screen->biaoJi());
  EXPECT_EQ(samplesAtStart, 6);
  const float start = screen->LiCheng();
  EXPECT_EQ(static_cast<uint32_t>(start), regs.u32(183));

  // The bar follows the distance.
  rider->advanceDistance(4);
  Clock::advance(0.5);
  EXPECT_FLOAT_EQ(screen->liChengCha(), 4);
  Clock::advance(ProgressGradientView::kAnimationDuration);
  EXPECT_NEAR(screen->progressView()->shownProgress(), 0.4, 1e-6);

  // Stepping off loses the window and the count, not the start.
  rider->stepOff();
  Clock::advance(0.5);
  EXPECT_FALSE(screen->biaoJi());
  EXPECT_EQ(screen->liChengCha(), 0);
  EXPECT_EQ(screen->c_tThird(), 0);
  EXPECT_FLOAT_EQ(screen->LiCheng(), start);

  // Back on: measured from the first start again. A jump past 11 m (8 -> 12)
  // no longer throws the measurement away: the step passes.
  rider->standOn();
  Clock::advance(2);
  rider->advanceDistance(4);  // 8 m from the start
  Clock::advance(0.5);
  EXPECT_FLOAT_EQ(screen->liChengCha(), 8);
  rider->advanceDistance(4);  // 12 m
  ASSERT_TRUE(passes(2));
  EXPECT_FLOAT_EQ(screen->progressView()->progress(), 1.0f) << "held at full";
}

TEST_F(NewHandTest, StepThreeOnALargeOdometerAndACounterThatGoesBack) {
  rider->standOn();
  ASSERT_TRUE(passes(4));
  next();
  ASSERT_TRUE(passes(5));
  // A counter just below the 32-bit wrap: float would lose metres there.
  auto& regs = vehicle->mainBoard();
  regs.setU32(183, 0xFFFFFFF0u);
  next();
  Clock::advance(2);
  ASSERT_TRUE(screen->biaoJi());
  rider->advanceDistance(3);
  Clock::advance(0.5);
  EXPECT_FLOAT_EQ(screen->liChengCha(), 3);
  rider->advanceDistance(20);  // across the wrap
  Clock::advance(0.3);
  EXPECT_EQ(screen->doOverCount(), 3) << "passes on a later tick than the measurement";
  ASSERT_TRUE(passes(1));

  // Another run: a counter set back measures nothing and never passes.
  auto again = std::make_shared<ZVNewHandVC>();
  nav()->popToViewController(dashboard, false);
  screen = again;
  push(screen);
  rider->stepOff();
  Clock::advance(2);
  rider->standOn();
  ASSERT_TRUE(passes(4));
  next();
  ASSERT_TRUE(passes(5));
  next();
  Clock::advance(2);
  ASSERT_TRUE(screen->biaoJi());
  regs.setU32(183, regs.u32(183) - 50);
  EXPECT_FALSE(passes(3));
  EXPECT_EQ(screen->liChengCha(), 0);
}

TEST_F(NewHandTest, LeavingAsksFirstAndEveryWayOutStopsTheTimers) {
  // Back asks with the tutorial's text.
  auto back = screen->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(back && back->customView());
  tap(back->customView());
  auto alert = topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), NSLocalizedString("s_isNewhand_out"));
  alert->tapButtonAtIndex(0);  // stay
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), screen);
  EXPECT_TRUE(screen->zvNewHandTimer());

  // A screen pushed over it stops the polling; coming back resumes it.
  rider->standOn();
  Clock::advance(0.4);
  ASSERT_TRUE(screen->countdownTimer());
  push(std::make_shared<UIViewController>());
  EXPECT_FALSE(screen->zvNewHandTimer());
  EXPECT_FALSE(screen->countdownTimer());
  readsSince();
  Clock::advance(2);
  EXPECT_EQ(readsSince(), 0u);
  nav()->popViewControllerAnimated(false);
  Clock::advance(0.1);
  EXPECT_TRUE(screen->zvNewHandTimer());

  // The disconnect alert's pop to the first screen stops everything.
  ZVHelper::disconnectAlertDismiss();
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), dashboard);
  EXPECT_FALSE(screen->zvNewHandTimer());
  EXPECT_FALSE(screen->countdownTimer());
  readsSince();
  Clock::advance(3);
  EXPECT_EQ(readsSince(), 0u);

  // Sure leaves.
  screen = std::make_shared<ZVNewHandVC>();
  push(screen);
  screen->goBackAction();
  topAlert()->tapButtonAtIndex(1);
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), dashboard);
  EXPECT_FALSE(screen->zvNewHandTimer());
}

TEST_F(NewHandTest, CountdownTicksByTheTableAndANegativeCountClearsBothLabels) {
  // Ticks called directly (the timer would have paused at 1s).
  for (int tick = 1; tick <= 26; ++tick) {
    screen->countDownTimerStart();
    Clock::advance(0.001);
    const char* want = tick <= 5 ? "3s" : tick <= 11 ? "2s" : tick <= 17 ? "1s" : tick <= 23 ? "0s" : "";
    EXPECT_EQ(screen->topNumberLabel()->text(), want) << "tick " << tick;
  }
  EXPECT_LT(screen->stepCount(), 0);
  EXPECT_EQ(screen->topLabel()->text(), "");
}
