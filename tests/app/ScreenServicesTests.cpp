#include <gtest/gtest.h>

#include <memory>

#include "account/ZVLoginVC.h"
#include "app/ZVAppScreens.h"
#include "app/ZVNavigationController.h"
#include "app/ZVSecondLevelBaseVC.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "tests/app/AppWindowTest.h"
#include "vehicle/screens/ZVDrivingInstructionVC.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVMoreVC.h"
#include "vehicle/screens/ZVNewHandTessarVC.h"
#include "vehicle/screens/ZVNewHandVC.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"

namespace {

class Pushed : public ZVSecondLevelBaseVC {};

struct ScreensTest : zv::test::AppWindowTest {
  void SetUp() override {
    AppWindowTest::SetUp();
    ZVRegisterAppScreens();
  }
  void push(const std::shared_ptr<UIViewController>& screen) { nav()->pushViewController(screen, false); }
  // The one tip on screen.
  std::shared_ptr<UIAlertView> tip() {
    auto alerts = UIAlertView::visibleAlerts();
    return alerts.size() == 1 ? alerts.front() : nullptr;
  }
};

}  // namespace

TEST_F(ScreensTest, MoreItemPushesANewSettingsMenuAnimated) {
  auto main = std::make_shared<ZVMainVC>();
  ZVHelper::setRootVC(main);
  main->view();
  ASSERT_TRUE(main->navigationItem()->rightBarButtonItem());
  main->moreItem();
  auto first = std::dynamic_pointer_cast<ZVMoreVC>(nav()->topViewController());
  ASSERT_TRUE(first);
  EXPECT_TRUE(ZVHelper::fromMainVC());
  EXPECT_FALSE(ZVHelper::fromMoreVC());
  Clock::advance(1);
  nav()->popViewControllerAnimated(false);
  main->moreItem();
  Clock::advance(1);
  EXPECT_NE(nav()->topViewController(), first);  // a new menu each time
  push(std::make_shared<Pushed>());
  EXPECT_TRUE(ZVHelper::fromMoreVC());
  EXPECT_FALSE(ZVHelper::fromMainVC());
}

TEST_F(ScreensTest, StackLookupsFindTheDashboardAndTheTutorial) {
  ZVHelper::setRootVC(std::make_shared<ZVSearchDeviceVC>());
  EXPECT_EQ(ZVHelper::mainVC(), nullptr);
  EXPECT_EQ(ZVHelper::vCFromNewHandTessar(), nullptr);
  EXPECT_FALSE(ZVHelper::fromMainVC());
  EXPECT_FALSE(ZVHelper::fromMoreVC());
  auto main = std::make_shared<ZVMainVC>();
  auto tutorial = std::make_shared<ZVNewHandTessarVC>();
  push(main);
  push(tutorial);
  push(std::make_shared<Pushed>());
  EXPECT_EQ(ZVHelper::mainVC(), main);
  EXPECT_EQ(ZVHelper::vCFromNewHandTessar(), tutorial);
  EXPECT_EQ(ZVHelper::getCurrentVC(), nav()->topViewController());

  // A screen presented over the stack is the one the rider sees.
  auto presented = std::make_shared<UIViewController>();
  nav()->topViewController()->presentViewController(presented, false, {});
  EXPECT_EQ(ZVHelper::getCurrentVC(), presented);
  EXPECT_EQ(ZVHelper::currentVC(), nav()->topViewController());

  window->setRootViewController(nullptr);
  EXPECT_EQ(ZVHelper::mainVC(), nullptr);
  EXPECT_EQ(ZVHelper::getCurrentVC(), nullptr);
}

TEST_F(ScreensTest, TutorialTipStaysOrLeavesToWhereTheTutorialWasOpened) {
  auto main = std::make_shared<ZVMainVC>();
  ZVHelper::setRootVC(std::make_shared<ZVSearchDeviceVC>());
  push(main);
  auto helper = ZVHelper::sharedManager();

  // Leaving a tutorial early: Cancel stays, Sure goes back below it.
  auto tutorial = std::make_shared<ZVNewHandTessarVC>();
  push(tutorial);
  helper->newHandShowTip("s_isNewhand_out", tutorial, 2);
  ASSERT_TRUE(tip());
  EXPECT_EQ(tip()->message(), "s_isNewhand_out");
  EXPECT_EQ(tip()->buttonTitleAtIndex(0), NSLocalizedString("Cancel"));
  EXPECT_EQ(tip()->buttonTitleAtIndex(1), NSLocalizedString("Sure"));
  tip()->tapButtonAtIndex(0);
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), tutorial);
  helper->newHandShowTip("s_isNewhand_out", tutorial, 2);
  tip()->tapButtonAtIndex(1);
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), main);

  // The exercise opened from the Tessar tutorial leaves past the tutorial,
  // also from a screen pushed over it; Cancel comes back to the exercise.
  push(tutorial);
  auto exercise = std::make_shared<Pushed>();
  push(exercise);
  push(std::make_shared<Pushed>());
  helper->newHandShowTip("j_tip_complete", exercise, 1);
  tip()->tapButtonAtIndex(0);
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), exercise);
  helper->newHandShowTip("j_tip_complete", exercise, 1);
  tip()->tapButtonAtIndex(1);
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), main);

  // A tutorial that the riding instructions led into leaves past them (their
  // last page would only lead into it again), early or completed.
  for (int64_t kind : {2, 1}) {
    SCOPED_TRACE(kind);
    push(std::make_shared<ZVDrivingInstructionVC>());
    auto bexa = std::make_shared<ZVNewHandVC>();
    push(bexa);
    helper->newHandShowTip("tip", bexa, kind);
    tip()->tapButtonAtIndex(1);
    Clock::advance(1);
    EXPECT_EQ(nav()->topViewController(), main);
  }

  // A tutorial at the root has nowhere to go back to; a tip for a screen
  // that was closed meanwhile does nothing.
  auto rootTutorial = std::make_shared<ZVNewHandTessarVC>();
  ZVHelper::setRootVC(rootTutorial);
  helper->newHandShowTip("s_isNewhand_out", rootTutorial, 2);
  tip()->tapButtonAtIndex(1);
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), rootTutorial);
  auto gone = std::make_shared<Pushed>();
  push(gone);
  helper->newHandShowTip("s_isNewhand_out", gone, 2);
  nav()->popViewControllerAnimated(false);
  gone.reset();
  tip()->tapButtonAtIndex(0);
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), rootTutorial);
  helper->newHandShowTip("x", nullptr, 1);
  EXPECT_FALSE(tip());
}

TEST_F(ScreensTest, PopToVCReachesTheFirstScreenFromDeep) {
  auto root = std::make_shared<ZVLoginVC>();
  ZVHelper::setRootVC(root);
  for (int i = 0; i < 6; ++i) push(std::make_shared<Pushed>());
  ZVHelper::sharedManager()->popToVC(root);
  Clock::advance(1);
  EXPECT_EQ(nav()->viewControllers().size(), 1u);
  EXPECT_EQ(nav()->topViewController(), root);
  ZVHelper::sharedManager()->popToVC(root);  // already there
  ZVHelper::sharedManager()->popToVC(nullptr);
  EXPECT_EQ(nav()->topViewController(), root);
}
