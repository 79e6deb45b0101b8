// The tutorials, the exercise and the riding instructions as a rider meets
// them: opened from the dashboard's menu over the search screen, against the
// vehicles the app starts with, whose riders go round their practice lap.
// Nothing here moves the rider: each walk ends because the rider on the
// vehicle did what the screen asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/foundation/NSString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "tests/vehicle/screens/RiderTestSupport.h"
#include "ui/ProgressGradientView.h"
#include "vehicle/screens/ZVDrivingInstructionVC.h"
#include "vehicle/screens/ZVExerciseTessarVC.h"
#include "vehicle/screens/ZVNewHandTessarVC.h"
#include "vehicle/screens/ZVNewHandVC.h"

namespace zv::test {
namespace {

using Row = ZVRobotAdaptor::MoreRow;

class RiderTutorial : public RiderTest {
 protected:
  // The tip of a finished exercise.
  std::shared_ptr<UIAlertView> wellDone() { return alertWith(NSLocalizedString("j_tip_complete")); }

  // Runs the exercise on screen to its tip, the clock at most `seconds` on:
  // the count and the bar never pass the goal, and read it when the tip shows.
  void exerciseToWellDone(const std::function<std::shared_ptr<UILabel>()>& mileage,
                          const std::function<std::shared_ptr<ProgressGradientView>()>& bar, double seconds) {
    const std::string goal = NSString::stringWithFormat(NSLocalizedString("s_tessar_mileage"), 5);
    std::set<std::string> counts;
    for (double t = 0; t < seconds && !wellDone(); t += 0.2) {
      Clock::advance(0.2);
      counts.insert(mileage()->text());
      EXPECT_LE(bar()->progress(), 1.0f);
    }
    ASSERT_TRUE(wellDone()) << "the exercise never ended";
    for (int metres = 6; metres < 100; ++metres)
      EXPECT_FALSE(counts.count(NSString::stringWithFormat(NSLocalizedString("s_tessar_mileage"), metres)))
          << metres << " m shown";
    EXPECT_EQ(mileage()->text(), goal);
    EXPECT_FLOAT_EQ(bar()->progress(), 1.0f);
  }

  // A finger's swipe to the left over the instructions' pictures.
  void swipe(const std::shared_ptr<ZVDrivingInstructionVC>& instructions) {
    const CGRect r =
        instructions->contentScrollView()->convertRectToView(instructions->contentScrollView()->bounds(), nullptr);
    const CGFloat y = CGRectGetMidY(r), from = r.size.width - 20;
    window->sendTouch(1, UITouchPhaseBegan, CGPointMake(from, y));
    for (int i = 1; i <= 10; ++i) {
      Clock::advance(0.02);
      window->sendTouch(1, UITouchPhaseMoved, CGPointMake(from - 24 * i, y));
    }
    window->sendTouch(1, UITouchPhaseEnded, CGPointMake(from - 240, y));
    Clock::advance(1.0);
  }
  void toLastPage(const std::shared_ptr<ZVDrivingInstructionVC>& instructions) {
    const int pages = static_cast<int>(instructions->imageArray().size());
    for (int page = 1; page < pages; ++page) swipe(instructions);
    ASSERT_EQ(instructions->currentPage(), pages - 1);
    ASSERT_FALSE(instructions->doneButton()->isHidden());
  }
};

TEST_F(RiderTutorial, TheBexaFirstRideRunsToItsLastStep) {
  ASSERT_TRUE(rideOn(2));
  settleDashboard();
  openFromMenu(Row::Tutorial);
  auto tutorial = std::dynamic_pointer_cast<ZVNewHandVC>(top());
  ASSERT_TRUE(tutorial);
  auto menu = nav()->viewControllers()[nav()->viewControllers().size() - 2];
  std::set<int64_t> passed;
  bool feetSeenOn = false;
  // Two laps of the rider are more than enough for the five steps.
  for (int i = 0; i < 800 && top() == tutorial; ++i) {
    Clock::advance(0.1);
    feetSeenOn = feetSeenOn || ZVRobotAdaptor::isBothFeetOn();
    if (tutorial->nextBtn()->alpha() > 0.99) {
      passed.insert(tutorial->doOverCount() - 1);
      if (tutorial->doOverCount() == 6) shoot("rider-bexa-first-ride-done");
      tap(tutorial->nextBtn());
      Clock::advance(0.6);
    }
  }
  EXPECT_TRUE(feetSeenOn);
  EXPECT_EQ(passed, (std::set<int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(top(), menu) << "Finish leaves the tutorial";
}

TEST_F(RiderTutorial, TheTessarTutorialsExerciseEndsAtItsGoal) {
  ASSERT_TRUE(rideOn(3));
  settleDashboard();
  openFromMenu(Row::Tutorial);
  auto tutorial = std::dynamic_pointer_cast<ZVNewHandTessarVC>(top());
  ASSERT_TRUE(tutorial);
  while (!tutorial->isOnExerciseStep()) {
    ASSERT_TRUE(tutorial->videoController());
    Clock::advance(1.0);
    tap(tutorial->nextButton());
    Clock::advance(0.5);
  }
  exerciseToWellDone([&] { return tutorial->mileageLabel(); }, [&] { return tutorial->progressView(); }, 60);
  shoot("rider-tessar-well-done");

  // Practise again on the exercise's own screen: it ends the same way.
  tapAlertButton(NSLocalizedString("Cancel"));
  tap(tutorial->nextButton());
  Clock::advance(0.6);
  auto exercise = std::dynamic_pointer_cast<ZVExerciseTessarVC>(top());
  ASSERT_TRUE(exercise);
  exerciseToWellDone([&] { return exercise->mileageLabel(); }, [&] { return exercise->progressView(); }, 60);
  tapAlertButton(NSLocalizedString("Sure"));
  Clock::advance(1.0);
  EXPECT_TRUE(std::dynamic_pointer_cast<ZVMoreVC>(top())) << "Sure leaves the tutorial";
}

// The Bexa's riding instructions lead into its first ride; leaving that
// goes back past the instructions, whose last page would lead into it again.
TEST_F(RiderTutorial, ATutorialTheInstructionsLedIntoLeavesToTheMenu) {
  ASSERT_TRUE(rideOn(2));
  settleDashboard();
  openFromMenu(Row::Instructions);
  auto instructions = std::dynamic_pointer_cast<ZVDrivingInstructionVC>(top());
  ASSERT_TRUE(instructions);
  toLastPage(instructions);
  tap(instructions->doneButton());
  Clock::advance(1.0);
  ASSERT_TRUE(std::dynamic_pointer_cast<ZVNewHandVC>(top()));
  tapBack();
  ASSERT_TRUE(alertWith(NSLocalizedString("s_isNewhand_out")));
  tapAlertButton(NSLocalizedString("Sure"));
  Clock::advance(1.0);
  EXPECT_TRUE(std::dynamic_pointer_cast<ZVMoreVC>(top()));
}

// The Keld has no tutorial: its riding instructions end back on the
// dashboard, by the last page's button or by a swipe past it.
TEST_F(RiderTutorial, KeldsRidingInstructionsEndOnTheDashboard) {
  auto keld = vehicleOfLine(0);
  auto dashboard = rideOn(0);
  ASSERT_TRUE(dashboard);
  settleDashboard();
  for (bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "Got it" : "a swipe past the last page");
    openFromMenu(Row::Instructions);
    auto instructions = std::dynamic_pointer_cast<ZVDrivingInstructionVC>(top());
    ASSERT_TRUE(instructions);
    keld->clearReceivedFrames();
    toLastPage(instructions);
    if (byButton) {
      shoot("rider-keld-instructions-last");
      tap(instructions->doneButton());
    } else {
      swipe(instructions);
    }
    Clock::advance(1.0);
    EXPECT_EQ(top(), dashboard);
    bool told = false;
    for (const auto& f : keld->receivedFrames())
      told = told || (f.command == 3 && f.index == 0x72 && f.data.size() >= 2 && f.data[0] == 0 && f.data[1] == 0);
    EXPECT_TRUE(told) << "the vehicle hears that the instructions were read";
  }
}

}  // namespace
}  // namespace zv::test
