// The riding-instruction pages and their two endings.
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UIPageControl.h"
#include "tests/vehicle/screens/TutorialTestSupport.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVDrivingInstructionVC.h"
#include "vehicle/screens/ZVNewHandTessarVC.h"
#include "vehicle/screens/ZVNewHandVC.h"

namespace {

using zv::test::TutorialTest;

// The helpers drive the page the way a rider would and then look at what reached the simulated
// vehicle. The window, the vehicle and the dashboard they use come from TutorialTest.
class InstructionTest : public TutorialTest {
 protected:
  std::shared_ptr<ZVDrivingInstructionVC> open(bool second) {
    auto screen = std::make_shared<ZVDrivingInstructionVC>();
    // The flag goes in before the push, so the page already knows which showing it is when it
    // comes up.
    screen->setIsSecond(second);
    push(screen);
    return screen;
  }
  // Swipes the pages one to the left (or to the right).
  void swipe(const std::shared_ptr<ZVDrivingInstructionVC>& screen, bool right = false) {
    // Touches are sent in window coordinates, so the visible part of the scroll view is converted
    // first; a null target view means the window.
    const CGRect r = screen->contentScrollView()->convertRectToView(screen->contentScrollView()->bounds(), nullptr);
    const CGFloat y = CGRectGetMidY(r);
    // The finger starts 20 points inside one edge and makes ten steps of 24, 240 points in all. On
    // a page 375 points wide a left swipe runs from x = 355 to x = 115.
    const CGFloat from = right ? 20 : r.size.width - 20, step = right ? 24 : -24;
    window->sendTouch(1, UITouchPhaseBegan, CGPointMake(from, y));
    for (int i = 1; i <= 10; ++i) {
      Clock::advance(0.02);
      window->sendTouch(1, UITouchPhaseMoved, CGPointMake(from + step * i, y));
    }
    window->sendTouch(1, UITouchPhaseEnded, CGPointMake(from + step * 10, y));
    // The page needs time to glide to rest before a test reads currentPage.
    Clock::advance(1);
  }
  // Writes of register 0x72 the vehicle received.
  int guideWrites() {
    int n = 0;
    // Only a write of zero counts: both data bytes must be 0, and the size is checked before they
    // are read. A result of 0 therefore does not rule out a write of some other value.
    for (const auto& f : vehicle->receivedFrames()) {
      if (f.command == 3 && f.index == 0x72 && f.data.size() >= 2 && f.data[0] == 0 && f.data[1] == 0) ++n;
    }
    return n;
  }
};

}  // namespace

TEST_F(InstructionTest, PagesSwipeWithTheTipAndTheFirstShowingLeadsIntoTheTutorial) {
  // Both lines with a tutorial are run, because the first showing ends in a different screen on
  // each.
  for (int line : {2, 3}) {
    connect(line);
    auto screen = open(false);
    ASSERT_EQ(screen->imageArray().size(), 4u);
    EXPECT_EQ(screen->imageArray()[0], ZVRobotAdaptor::robotTag() + "_instruction_1");
    EXPECT_EQ(screen->pageControl()->numberOfPages(), 4);
    EXPECT_EQ(screen->tipLabel()->text(), NSLocalizedString("s_instruction_tip_1"));
    ASSERT_TRUE(screen->tipTimer());
    // The extra 0.1 s carries the clock just past the interval, so the tip timer has fired once
    // and replaced the text.
    Clock::advance(ZVDrivingInstructionVC::kTipInterval + 0.1);
    EXPECT_EQ(screen->tipLabel()->text(), NSLocalizedString("s_instruction_tip_swipe")) << "a reminder after a while";
    if (line == 2) shoot("instruction_page_1");
    for (int page = 1; page < 4; ++page) {
      swipe(screen);
      EXPECT_EQ(screen->currentPage(), page);
      EXPECT_EQ(screen->pageControl()->currentPage(), page);
    }
    EXPECT_FALSE(screen->doneButton()->isHidden());
    if (line == 2) shoot("instruction_page_last");
    // Back a page and forward again: the pages move, the screen stays.
    swipe(screen, true);
    EXPECT_EQ(screen->currentPage(), 2);
    EXPECT_EQ(nav()->topViewController(), screen);
    swipe(screen);
    EXPECT_EQ(screen->currentPage(), 3);
    // Swiping past the last page moves on.
    swipe(screen);
    // Page 3 is the last, so this swipe cannot change the page; it ends the showing, which must
    // also drop the tip timer.
    Clock::advance(1);
    EXPECT_FALSE(screen->tipTimer());
    if (line == 2) {
      EXPECT_TRUE(std::dynamic_pointer_cast<ZVNewHandVC>(nav()->topViewController()));
    } else {
      EXPECT_TRUE(std::dynamic_pointer_cast<ZVNewHandTessarVC>(nav()->topViewController()));
    }
    // The first showing leaves register 0x72 alone; clearing it belongs to the ending of the
    // second.
    EXPECT_EQ(guideWrites(), 0);
    // The next pass connects another vehicle, so this one is taken down fully: back to the
    // dashboard, link dropped, vehicle removed, and the alert about the lost link closed.
    nav()->popToViewController(dashboard, false);
    Clock::advance(0.1);
    vehicle->dropLink();
    vehicle->uninstall();
    Clock::advance(1);
    ZVHelper::disconnectAlertDismiss();  // the rider taps the disconnect alert away
    Clock::advance(1);
  }
}

TEST_F(InstructionTest, OtherLinesHaveNoTutorialToEndIn) {
  for (int line : {0, 1, 4}) {
    // The line is set directly, with no vehicle connected.
    gRobotType = line;
    auto screen = std::make_shared<ZVDrivingInstructionVC>();
    push(screen);
    // Taken after the push, so an equal depth later proves that nothing was pushed or popped.
    const size_t depth = nav()->viewControllers().size();
    screen->endIntoTutorial();
    Clock::advance(1);
    EXPECT_EQ(nav()->viewControllers().size(), depth) << line;
    EXPECT_EQ(nav()->topViewController(), screen) << line;
  }
}

TEST_F(InstructionTest, TheSecondShowingEndsBackAtTheDashboardWhereverItIsOnTheStack) {
  connect(2);
  // The dashboard is not at index 1 here: another screen lies between.
  auto realDashboard = std::make_shared<ZVMainVC>();
  // The dashboard sits at index 2 with a plain screen above it, and the page lands at index 4. An
  // ending that popped one screen, or went to a fixed index 1, would miss it.
  nav()->setViewControllers({std::make_shared<UIViewController>(), std::make_shared<UIViewController>(), realDashboard,
                             std::make_shared<UIViewController>()},
                            false);
  Clock::advance(0.1);
  auto screen = open(true);
  // Forgets the traffic of connecting and opening, so the count covers the ending alone.
  vehicle->clearReceivedFrames();
  screen->endBackToDashboard();
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), realDashboard);
  EXPECT_GE(guideWrites(), 1);
  EXPECT_EQ(vehicle->mainBoard().word(0x72), 0);

  // A stack of one screen: no write, no pop.
  auto lone = std::make_shared<ZVDrivingInstructionVC>();
  lone->setIsSecond(true);
  ZVHelper::setRootVC(lone);
  Clock::advance(0.1);
  vehicle->clearReceivedFrames();
  lone->endBackToDashboard();
  Clock::advance(1);
  EXPECT_EQ(guideWrites(), 0);
  EXPECT_EQ(nav()->topViewController(), lone);
}

TEST_F(InstructionTest, TheGuidePromptPushesTheSecondShowing) {
  // The screen is registered before the prompt is raised, so there is one to push when the rider
  // accepts with button 1.
  ZVDrivingInstructionVC::registerGuideScreen();
  ZVRobotAdaptor::readGuideRepeat(nav());
  auto alert = topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), NSLocalizedString("s_guide_repeat"));
  alert->tapButtonAtIndex(1);
  Clock::advance(1);
  auto screen = std::dynamic_pointer_cast<ZVDrivingInstructionVC>(nav()->topViewController());
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->isSecond());

  // Leaving by the back item stops the tip timer.
  screen->goBackAction();
  Clock::advance(1);
  EXPECT_FALSE(screen->tipTimer());
  EXPECT_EQ(nav()->topViewController(), dashboard);
}
