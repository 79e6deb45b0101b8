#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

TEST(Device, AnIPhoneUnlessASettingNamesAnotherModel) {
  unsetenv("ZV_DEVICE_MODEL");
  auto device = UIDevice::currentDevice();
  EXPECT_EQ(device, UIDevice::currentDevice());
  EXPECT_EQ(device->model(), "iPhone");
  EXPECT_EQ(device->systemName(), "iOS");
  EXPECT_FALSE(device->systemVersion().empty());
  EXPECT_FALSE(device->name().empty());

  // Read when the device is first asked for: the user default, and the
  // environment before it.
  NSUserDefaults::standardUserDefaults()->setObject(std::string("iPad"), "ZVDeviceModel");
  EXPECT_EQ(std::make_shared<UIDevice>()->model(), "iPad");
  setenv("ZV_DEVICE_MODEL", "iPod touch", 1);
  EXPECT_EQ(std::make_shared<UIDevice>()->model(), "iPod touch");
  unsetenv("ZV_DEVICE_MODEL");
}

TEST(Device, RepeatCountOfAnAnimationBlock) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 100, 100));
  window->makeKeyAndVisible();
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  window->addSubview(view);
  Clock::advance(0.01);
  UIView::setAnimationRepeatCount(4);  // outside a block: nothing to change
  bool finished = false;
  UIView::animateWithDuration(
      0.1, 0, UIViewAnimationOptionRepeat | UIViewAnimationOptionAutoreverse,
      [&] {
        UIView::setAnimationRepeatCount(2.5f);
        view->setAlpha(0.5);
      },
      [&](bool done) { finished = done; });
  auto animation = view->layer()->animationForKey(view->layer()->animationKeys().at(0));
  EXPECT_EQ(animation->repeatCount, 2.5f);
  EXPECT_NE(view->hitTest({5, 5}, nullptr), view) << "not touchable while it animates";
  Clock::advance(0.45);
  EXPECT_FALSE(finished);
  Clock::advance(0.1);  // 2.5 runs forth and back: 0.5 s
  EXPECT_TRUE(finished);
  EXPECT_EQ(view->hitTest({5, 5}, nullptr), view);
}
