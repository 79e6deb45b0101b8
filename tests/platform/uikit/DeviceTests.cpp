/*
 * Checks how the device model and the main screen take their values from settings, and how a
 * repeat count set inside an animation block is carried out. Settings come from the environment
 * first and the user defaults second, and are read when the object is created, so a test needs a
 * new object or a reset to see a change. The screen test also captures stderr to compare the
 * reason given for a refusal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

TEST(Device, AnIPhoneUnlessASettingNamesAnotherModel) {
  // A value inherited from the shell would win over the default model, so it is cleared first.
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
  // A new object is built because the shared one has already read its model. The stored default
  // stays in place for the next check, where the environment must win over it.
  EXPECT_EQ(std::make_shared<UIDevice>()->model(), "iPad");
  setenv("ZV_DEVICE_MODEL", "iPod touch", 1);
  EXPECT_EQ(std::make_shared<UIDevice>()->model(), "iPod touch");
  unsetenv("ZV_DEVICE_MODEL");
}

// A screen setting that can't be used is refused with the reason on stderr,
// and the screen stays as it was.
TEST(Screen, ASettingIsUsedOrRefusedOutLoud) {
  // Refused rows expect 375 by 667 at scale 2, the values used without a setting. The row without
  // "@" shows that scale 2 is also taken when only a size is given.
  struct Case {
    const char* value;
    CGSize size;
    CGFloat scale;
    const char* refusal;  // part of the message, or null for none
  } cases[] = {
      {"320x480@3", {320, 480}, 3, nullptr},
      {"414x736", {414, 736}, 2, nullptr},
      {"375.5x667@1.5", {375.5, 667}, 1.5, nullptr},
      {"big", {375, 667}, 2, "not WIDTHxHEIGHT"},
      {"320x480@", {375, 667}, 2, "not WIDTHxHEIGHT"},
      {"320x480 please", {375, 667}, 2, "not WIDTHxHEIGHT"},
      {"0x480", {375, 667}, 2, "1 to 10000 points"},
      {"320x20000@2", {375, 667}, 2, "1 to 10000 points"},
      {"320x480@9", {375, 667}, 2, "scale must be 1 to 4"},
      {"nanxnan", {375, 667}, 2, "not WIDTHxHEIGHT"},
      {"0x1Ax100", {375, 667}, 2, "not WIDTHxHEIGHT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Resetting drops the shared screen, so the next request reads the setting again. Without it,
    // later rows would see the first row's screen.
    zv::ResetHooks::runAll();
    setenv("ZV_SCREEN", c.value, 1);
    // Capturing starts before the screen is asked for, since the refusal is printed while the
    // setting is read.
    testing::internal::CaptureStderr();
    UIScreen* screen = UIScreen::mainScreen();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(screen->bounds().size, c.size);
    EXPECT_EQ(screen->scale(), c.scale);
    if (c.refusal) {
      EXPECT_NE(said.find(std::string("ZV_SCREEN=\"") + c.value + "\" refused"), std::string::npos) << said;
      EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
  // The user default is read when the environment says nothing, and refused the same way.
  unsetenv("ZV_SCREEN");
  zv::ResetHooks::runAll();
  NSUserDefaults::standardUserDefaults()->setObject(std::string("1x2x3"), "ZVScreen");
  testing::internal::CaptureStderr();
  EXPECT_EQ(UIScreen::mainScreen()->bounds().size, CGSizeMake(375, 667));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ZVScreen=\"1x2x3\" refused"), std::string::npos);
  zv::ResetHooks::runAll();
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
        // Replaces the endless repeat of the option with a finite count, without which the
        // completion would not be reached.
        UIView::setAnimationRepeatCount(2.5f);
        view->setAlpha(0.5);
      },
      [&](bool done) { finished = done; });
  auto animation = view->layer()->animationForKey(view->layer()->animationKeys().at(0));
  EXPECT_EQ(animation->repeatCount, 2.5f);
  EXPECT_NE(view->hitTest({5, 5}, nullptr), view) << "not touchable while it animates";
  // Forth and back takes 0.2 s, so 2.5 rounds last 0.5 s. At 0.45 s the block is still running and
  // at 0.55 s it is done.
  Clock::advance(0.45);
  EXPECT_FALSE(finished);
  Clock::advance(0.1);  // 2.5 runs forth and back: 0.5 s
  EXPECT_TRUE(finished);
  // The view takes touches again once the animation has ended.
  EXPECT_EQ(view->hitTest({5, 5}, nullptr), view);
}
