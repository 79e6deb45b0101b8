// The dashboard's prompts and the push tag of a chosen vehicle.
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Clock.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/kits/push/PushServiceKit.h"
#include "platform/media/AudioToolbox.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "vehicle/link/ZVBLEDevice.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

// Registers are written straight into the shared mirror `ZVCmdMap`, the vehicle line is chosen
// through `gRobotType`, and a `ZVRobotAdaptor` prompt function is then called by hand, with no
// vehicle connected. What the rider would notice is read back from the alert list, the overlay,
// the sound log and the push record. Mirror and line are process-wide, so a case sets the
// registers it depends on before the call. Vibrations are counted out of the played sounds and
// compared as a difference.
size_t vibrations() {
  size_t n = 0;
  for (auto id : zv::playedSystemSounds()) n += id == kSystemSoundID_Vibrate;
  return n;
}

TEST(Prompts, BexaAlarmShowsOneAlertWhoseOkSilencesTheAlarm) {
  auto background = std::make_shared<UIImageView>();
  const auto ordinary = std::make_shared<UIImage>(CGImageRef());
  background->setImage(ordinary);
  gRobotType = 0;
  // Bit 5 of register 178 (value 32) is the alarm flag. It is set here while the line is still 0,
  // so the missing alert must come from the line check and not from a quiet register.
  ZVCmdMap.set(178, 1 << 5);
  ZVRobotAdaptor::bexaAlerm(background);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty()) << "only the Bexa line has the alarm";
  EXPECT_EQ(background->image(), ordinary);

  gRobotType = 2;
  ZVCmdMap.set(178, 0);
  ZVRobotAdaptor::bexaAlerm(background);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

  ZVCmdMap.set(178, 1 << 5);
  ZVCmdMap.set(190, 1);
  // The dashboard redraws while the alarm stands, so the call has to be repeatable: five calls
  // leave one alert, not a stack of five.
  for (int redraw = 0; redraw < 5; ++redraw) ZVRobotAdaptor::bexaAlerm(background);
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(background->image(), UIImage::imageNamed("background_warn"));
  auto alert = UIAlertView::visibleAlerts().front();
  alert->tapButtonAtIndex(0);  // cancel: the alarm goes on
  EXPECT_EQ(ZVCmdMap[190], 1);

  // Cancel closed the first alert but left register 190 at 1, so the next redraw raises a fresh
  // one. Button 1 then writes 0 to 190.
  ZVRobotAdaptor::bexaAlerm(background);
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  UIAlertView::visibleAlerts().front()->tapButtonAtIndex(1);
  EXPECT_EQ(ZVCmdMap[190], 0);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST(Prompts, WarningShowsItsTextAndVibrates) {
  gRobotType = 1;
  const size_t before = vibrations();
  ZVRobotAdaptor::warningAndshake();
  // Register 181 has not been set in this case, so the first call must find no warning there and
  // stay silent.
  EXPECT_EQ(vibrations(), before);
  EXPECT_FALSE(ProgressHUDOverlay::isVisible());

  ZVCmdMap.set(181, 3);
  ZVRobotAdaptor::warningAndshake();
  EXPECT_EQ(vibrations(), before + 1);
  EXPECT_TRUE(ProgressHUDOverlay::isVisible());
  EXPECT_EQ(ProgressHUDOverlay::status(), ZVRobotAdaptor::warningStr());
}

TEST(Prompts, LimitSpeedTextAndTheWarningAtTheLimit) {
  auto nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
  ZVCmdMap.set(116, 8000);  // 8 km/h
  EXPECT_EQ(ZVRobotAdaptor::limitSpeedValue(nav), "") << "out of limit mode";
  ZVCmdMap.set(178, 1 << 3);
  ZVCmdMap.set(39, 5000);
  ZVCmdMap.set(40, 5000);
  EXPECT_EQ(ZVRobotAdaptor::limitSpeedValue(nav), "8.0 km/h");
  EXPECT_FALSE(ProgressHUDOverlay::isVisible());
  ZVCmdMap.set(39, 8000);
  // With the signs kept, 8000 and -8000 would cancel to 0 and look like standing still. By
  // magnitude both wheels are at the limit of 8000, so the warning is due.
  ZVCmdMap.set(40, -8000);  // backwards counts by magnitude
  EXPECT_EQ(ZVRobotAdaptor::limitSpeedValue(nav), "8.0 km/h");
  EXPECT_TRUE(ProgressHUDOverlay::isVisible());
  EXPECT_NE(ProgressHUDOverlay::status().find("8.0 km/h"), std::string::npos);
}

TEST(Prompts, ChoosingAVehicleRegistersItsLineForPushes) {
  PushServiceKit::setupWithAppKey("key", "test", false);
  CBAdvertisementData ad;
  ad.localName = "Tessar-0001";
  auto device = ZVBLEDevice::initWithAdvertisement(ad, -50, nullptr);
  device->checkRobotType();
  Clock::advance(0.1);
  ASSERT_TRUE(device->pushManger());
  EXPECT_EQ(PushServiceKit::record().tags.count("3"), 1u);
}

}  // namespace
