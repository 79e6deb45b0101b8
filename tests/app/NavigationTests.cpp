#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ZVBaseVC.h"
#include "app/ZVNavigationController.h"
#include "app/ZVSecondLevelBaseVC.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/kits/social/ShareKit.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "tests/app/AppWindowTest.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/ZVRegisterMirror.h"

namespace {

class Pushed : public ZVSecondLevelBaseVC {};

struct AppTest : zv::test::AppWindowTest {
  void drag(float fromX, float toX) {
    window->sendTouch(1, UITouchPhase::Began, {fromX, 200});
    for (float x = fromX + 5; x <= toX; x += 5) window->sendTouch(1, UITouchPhase::Moved, {x, 200});
    window->sendTouch(1, UITouchPhase::Ended, {toX, 200});
  }
};

}  // namespace

TEST_F(AppTest, SetRootVCWrapsTheScreenAndReleasesTheOldStack) {
  auto login = std::make_shared<zv::test::TopScreen>();
  ZVHelper::setRootVC(login);
  ASSERT_TRUE(nav());
  EXPECT_EQ(nav()->viewControllers().front(), login);
  EXPECT_EQ(ZVHelper::currentVC(), login);
  EXPECT_FALSE(ZVHelper::isSearchVC());

  std::weak_ptr<UIViewController> oldStack = nav();
  std::weak_ptr<UIViewController> oldLogin = login;
  login.reset();
  ZVHelper::setRootVC(std::make_shared<zv::test::SearchScreen>());
  EXPECT_TRUE(ZVHelper::isSearchVC());
  EXPECT_TRUE(oldStack.expired());
  EXPECT_TRUE(oldLogin.expired());
}

TEST_F(AppTest, MoveViewWithXFollowsTheDragWithinItsWidth) {
  ZVHelper::setRootVC(std::make_shared<zv::test::TopScreen>());
  nav()->pushViewController(std::make_shared<Pushed>(), false);
  struct Case {
    float x, origin, scale, alpha;
  } cases[] = {{160, 160, 0.975f, 0.2f}, {-20, 0, 0.95f, 0.4f}, {400, 320, 1.0f, 0.0f}, {0, 0, 0.95f, 0.4f}};
  for (const auto& c : cases) {
    nav()->moveViewWithX(c.x);
    EXPECT_EQ(nav()->view()->frame().origin.x, c.origin) << c.x;
    EXPECT_EQ(nav()->view()->frame().size.width, 320);
    EXPECT_FLOAT_EQ(static_cast<float>(nav()->lastScreenShotView()->transform().a), c.scale) << c.x;
    EXPECT_FLOAT_EQ(static_cast<float>(nav()->lastScreenShotView()->transform().d), c.scale) << c.x;
    EXPECT_FLOAT_EQ(static_cast<float>(nav()->blackMask()->alpha()), c.alpha) << c.x;
  }
}

TEST_F(AppTest, ALongDragPopsAShortOneSnapsBack) {
  auto root = std::make_shared<zv::test::TopScreen>();
  ZVHelper::setRootVC(root);
  auto pushed = std::make_shared<Pushed>();
  nav()->pushViewController(pushed, false);
  ASSERT_EQ(nav()->screenShotsList().size(), 1u);

  drag(20, 60);  // too short
  EXPECT_TRUE(nav()->isMoving());
  Clock::advance(1);
  EXPECT_FALSE(nav()->isMoving());
  EXPECT_EQ(nav()->topViewController(), pushed);
  EXPECT_EQ(nav()->view()->frame().origin.x, 0);
  EXPECT_TRUE(nav()->backgroundView()->isHidden());

  drag(20, 220);
  Clock::advance(1);
  EXPECT_EQ(nav()->topViewController(), root);
  EXPECT_EQ(nav()->view()->frame().origin.x, 0);
  EXPECT_TRUE(nav()->screenShotsList().empty());

  // Switched off: no drag.
  nav()->pushViewController(std::make_shared<Pushed>(), false);
  nav()->setCanDragBack(false);
  drag(20, 220);
  Clock::advance(1);
  EXPECT_EQ(nav()->viewControllers().size(), 2u);
  EXPECT_FALSE(nav()->isMoving());
  EXPECT_EQ(nav()->view()->frame().origin.x, 0);
}

TEST_F(AppTest, ScreenshotsStayInStepWithTheStack) {
  ZVHelper::setRootVC(std::make_shared<zv::test::TopScreen>());
  auto n = nav();
  std::vector<std::shared_ptr<UIViewController>> screens;
  for (int i = 0; i < 4; ++i) {
    screens.push_back(std::make_shared<Pushed>());
    n->pushViewController(screens.back(), false);
  }
  auto below = [&] { return n->viewControllers().size() - 1; };
  EXPECT_EQ(n->screenShotsList().size(), below());
  auto shots = n->screenShotsList();

  n->popToViewController(screens[1], false);
  EXPECT_EQ(n->screenShotsList().size(), below());
  EXPECT_EQ(n->screenShotsList()[1], shots[1]);  // the picture of the screen now below the top

  n->setViewControllers({n->viewControllers()[0], screens[3], screens[2]}, false);
  EXPECT_EQ(n->screenShotsList().size(), below());
  EXPECT_EQ(n->screenShotsList()[0], shots[0]);
  EXPECT_TRUE(n->screenShotsList()[1]);

  n->popToRootViewControllerAnimated(false);
  EXPECT_TRUE(n->screenShotsList().empty());
  n->popViewControllerAnimated(false);  // at the root: nothing
  EXPECT_TRUE(n->screenShotsList().empty());
}

TEST_F(AppTest, LeavingAPushedScreenHidesTheHud) {
  ZVHelper::setRootVC(std::make_shared<zv::test::TopScreen>());
  nav()->pushViewController(std::make_shared<Pushed>(), false);
  ZVProgressHUD::showWithStatus("busy");
  ASSERT_TRUE(ProgressHUDOverlay::isVisible());
  nav()->popViewControllerAnimated(false);
  EXPECT_FALSE(ProgressHUDOverlay::isVisible());
}

TEST_F(AppTest, DisconnectAlertClosesEveryAlertAndPopsToTheFirstScreen) {
  auto root = std::make_shared<zv::test::SearchScreen>();
  ZVHelper::setRootVC(root);
  for (int i = 0; i < 3; ++i) nav()->pushViewController(std::make_shared<Pushed>(), false);
  int blocks = 0;
  ZVUIAlertView::initWithTitle("", "other", "Cancel", "Sure", [&] { ++blocks; }, [&] { ++blocks; });
  ZVHelper::disconnectAlertShow();
  auto alerts = UIAlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  auto disconnect = alerts.back();
  EXPECT_EQ(disconnect->numberOfButtons(), 1);
  disconnect->tapButtonAtIndex(0);
  Clock::advance(1);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  EXPECT_EQ(blocks, 0);
  EXPECT_EQ(nav()->topViewController(), root);
  EXPECT_EQ(ZVHelper::previousVC(), nullptr);
}

namespace {
class CountingBase : public ZVBaseVC {
 public:
  int* requests = nullptr;
  void requestMessageData() override { ++*requests; }
};
}  // namespace

TEST_F(AppTest, UnreadPollStopsAndNeverKeepsAClosedScreen) {
  int requests = 0;
  auto screen = std::make_shared<CountingBase>();
  screen->requests = &requests;
  screen->messageStartTimer();
  screen->messageStartTimer();  // a second start keeps one poll
  Clock::advance(ZVBaseVC::kMessageInterval * 2 + 1);
  EXPECT_EQ(requests, 2);
  screen->messageStopTimer();
  Clock::advance(ZVBaseVC::kMessageInterval * 2);
  EXPECT_EQ(requests, 2);

  screen->messageStartTimer();
  std::weak_ptr<ZVBaseVC> weak = screen;
  auto timer = screen->messageTimer();
  screen.reset();
  EXPECT_TRUE(weak.expired());  // the timer does not keep the screen
  EXPECT_FALSE(timer->isValid());
  Clock::advance(ZVBaseVC::kMessageInterval * 2);
  EXPECT_EQ(requests, 2);
}

TEST_F(AppTest, UserItemMarksTheUserCentreAndPushesIt) {
  auto root = std::make_shared<zv::test::TopScreen>();
  ZVHelper::setRootVC(root);
  g_inUserCenter = false;
  root->item();
  EXPECT_TRUE(root->isUserIndterfaceShow());
  EXPECT_TRUE(g_inUserCenter);
  EXPECT_EQ(nav()->topViewController(), root->userVC());
  root->markCommunityUnread();
  auto centre = std::dynamic_pointer_cast<zv::test::UserCentreScreen>(root->userVC());
  ASSERT_TRUE(centre);
  EXPECT_TRUE(centre->isMesShow());
  g_inUserCenter = false;
}

TEST_F(AppTest, BarLeftAndViewServices) {
  int taps = 0;
  auto item = ZVHelper::sharedManager()->UIBarLeft(UIImage::imageNamed("back"), [&] { ++taps; });
  auto container = item->customView();
  ASSERT_TRUE(container);
  EXPECT_EQ(container->frame(), CGRectMake(-10, 0, 30, 30));
  EXPECT_EQ(container->bounds().origin.x, 7);
  auto image = container->viewWithTag(99999);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->frame(), CGRectMake(5, 0, 30, 30));

  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  ZVHelper::sharedManager()->ViewMove(view, {20, 5}, 0.3f);
  EXPECT_EQ(view->center(), CGPointMake(25, 10));
  ZVHelper::viewHideAnimate(view);
  EXPECT_EQ(view->alpha(), 0);
  ZVHelper::viewShowAnimate(view);
  EXPECT_EQ(view->alpha(), 1);

  auto l = std::make_shared<UIImageView>(), r = std::make_shared<UIImageView>(), p = std::make_shared<UIImageView>();
  auto label = std::make_shared<UILabel>();
  ZVHelper::sharedManager()->ZVWarnSpeed(1, 2, 3, l, r, p, label);
  EXPECT_TRUE(label->textColor()->isEqual(*UIColor::orangeColor()));
  Clock::advance(1);
}

TEST_F(AppTest, ShareSheetOpensClosesAndShares) {
  auto helper = ZVHelper::sharedManager();
  ShareKit::registerApp("k", {SharePlatformType::QQ}, nullptr,
                        [](SharePlatformType, ShareAppInfo& info) { info.setupQQ("qq", "key", ShareAuthType::Both); });
  zv::ShareKitSimulator::setInstalled(SharePlatformType::QQFriend, true);
  auto picture = window->screenImage();
  helper->shareWithContent(picture);
  Clock::advance(1);
  auto panel = helper->sharePanel();
  auto dim = helper->shareDimView();
  ASSERT_TRUE(panel && dim);
  EXPECT_EQ(panel->transform(), CGAffineTransformIdentity);
  EXPECT_EQ(dim->alpha(), 1.0);
  EXPECT_EQ(helper->shareImage(), picture);

  helper->shareBtnClick(panel->viewWithTag(24));
  EXPECT_EQ(panel->transform(), CGAffineTransformMakeTranslation(0, 300));
  EXPECT_EQ(dim->alpha(), 0);
  Clock::advance(1);
  EXPECT_FALSE(panel->superview());
  EXPECT_FALSE(dim->superview());
  EXPECT_EQ(zv::ShareKitSimulator::sharedCount(SharePlatformType::QQFriend), 1);
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);  // the success notice
  UIAlertView::visibleAlerts()[0]->tapButtonAtIndex(0);

  // WeChat missing: the rider is told, nothing is shared.
  helper->shareWithContent(picture);
  Clock::advance(1);
  helper->shareBtnClick(helper->sharePanel()->viewWithTag(22));
  Clock::advance(1);
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(UIAlertView::visibleAlerts()[0]->message(), NSLocalizedString("s_app_intro"));
  EXPECT_EQ(zv::ShareKitSimulator::sharedCount(SharePlatformType::WechatSession), 0);
  EXPECT_EQ(helper->shareImage(), picture);  // kept after closing

  helper->shareWithContent(picture);
  helper->cancleTapAction();
  Clock::advance(1);
  EXPECT_FALSE(helper->sharePanel());
}

TEST_F(AppTest, ASecondOpenDuringTheSlideInLeavesOneSheetThatCloses) {
  // A quick second tap on a share button lands before the sheet takes touches.
  auto helper = ZVHelper::sharedManager();
  const size_t before = window->subviews().size();
  auto picture = window->screenImage();
  helper->shareWithContent(picture);
  Clock::advance(0.1);
  helper->shareWithContent(picture);
  Clock::advance(1);
  EXPECT_EQ(window->subviews().size(), before + 2);
  helper->cancleTapAction();
  Clock::advance(1);
  EXPECT_EQ(window->subviews().size(), before);
}

TEST_F(AppTest, PopToVCAndPreviousVC) {
  ZVHelper::setRootVC(std::make_shared<zv::test::TopScreen>());
  auto a = std::make_shared<Pushed>(), b = std::make_shared<Pushed>();
  nav()->pushViewController(a, false);
  nav()->pushViewController(b, false);
  EXPECT_EQ(ZVHelper::previousVC(), a);
  ZVHelper::sharedManager()->popToVC(std::make_shared<Pushed>());  // not on the stack: stays
  EXPECT_EQ(ZVHelper::currentVC(), b);
  ZVHelper::sharedManager()->popToVC(a);
  Clock::advance(1);
  EXPECT_EQ(ZVHelper::currentVC(), a);
  EXPECT_EQ(nav()->screenShotsList().size(), 1u);
}
