#include "app/AppDelegate.h"

#include "account/WXApiManager.h"
#include "account/ZVAccountManager.h"
#include "account/ZVSocialManager.h"
#include "app/KDTGuideVC.h"
#include "app/ZVAppHelper.h"
#include "app/ZVAppScreens.h"
#include "common/ZVBuildSettings.h"
#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "community/ZVPushManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UILocalNotification.h"
#include "platform/kits/push/PushServiceKit.h"
#include "platform/kits/wechat/WXApi.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/screens/ZVControlVC.h"
#include "vehicle/screens/ZVMainVC.h"

bool AppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication*, const nlohmann::json&) {
  ZVRegisterAppScreens();
  window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
  window_->makeKeyAndVisible();

  CallMeth();
  ZVAppHelper::track();

  pushManager_ = std::make_shared<ZVPushManager>();
  PushServiceKit::setupWithAppKey(zv::buildSetting(zv::kSettingPushAppKey), zv::buildSetting(zv::kSettingPushChannel),
                                  false);
  PushServiceKit::registerForRemoteNotifications();
  mapManager.start(zv::buildSetting(zv::kSettingBaiduMapKey),
                   std::shared_ptr<BaiduMapGeneralDelegate>(shared_from_this(), static_cast<BaiduMapGeneralDelegate*>(this)));
  WXApi::registerApp(zv::buildSetting(zv::kSettingWechatAppId));
  ZVSocialManager::setupSocialData();
  ZVAccountManager::getLocation();

  ZVLog("version %@", ZVAppHelper::currentVersion());

  window_->setRootViewController(std::make_shared<KDTGuideVC>());
  return true;
}

void AppDelegate::applicationDidEnterBackground(UIApplication* application) {
  ZVLog("程序EnterBackground!");
  application->setApplicationIconBadgeNumber(0);
}

void AppDelegate::applicationDidBecomeActive(UIApplication*) {
  ZVAccountManager::getLocation();
  NSNotificationCenter::defaultCenter()->postNotificationName("Notification_StartAnimations");
}

void AppDelegate::applicationWillEnterForeground(UIApplication*) {
  if (auto dashboard = std::dynamic_pointer_cast<ZVMainVC>(ZVHelper::currentVC())) dashboard->startUpdateEngine();
}

void AppDelegate::applicationWillTerminate(UIApplication*) { BLEComunicationManager::sharedManager()->disconnectDevice(); }

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication*, const NSData& deviceToken) {
  // The token addresses pushes to this phone: the log names only its size.
  ZVLog("Device Token: %@", NSString::stringWithFormat("<%zu bytes>", deviceToken.size()));
  PushServiceKit::registerDeviceToken(deviceToken);
}

void AppDelegate::applicationDidReceiveRemoteNotification(UIApplication*, const nlohmann::json& userInfo) {
  PushServiceKit::handleRemoteNotification(userInfo);
}

void AppDelegate::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    UIApplication* application, const nlohmann::json& userInfo,
    const std::function<void(UIBackgroundFetchResult)>& completionHandler) {
  PushServiceKit::handleRemoteNotification(userInfo);
  PushServiceKit::resetBadge();
  pushManager_->setInfo(userInfo);
  pushManager_->handlePushNotificationWithAppState(application->applicationState());
  if (completionHandler) completionHandler(UIBackgroundFetchResult::NewData);
}

void AppDelegate::applicationDidReceiveLocalNotification(UIApplication* application,
                                                         const std::shared_ptr<UILocalNotification>& notification) {
  if (!notification) return;
  auto seen = [] { NSUserDefaults::standardUserDefaults()->setObject("00", "alreadyClick"); };
  const nlohmann::json& info = notification->userInfo;
  const bool medal = info.is_object() && info.value("key", nlohmann::json()) == "medalRemind";
  const std::string& body = notification->alertBody;
  if (medal) {
    ZVUIAlertView::initWithTitle(NSLocalizedString("s_medal_remind_title"), body, NSLocalizedString("Cancel"),
                                 NSLocalizedString("Sure"), seen, {});
  } else if (body.empty()) {
    return;  // nothing to tell
  } else if (application && application->applicationState() != UIApplicationStateActive) {
    // The rider came from the notification: they have seen it, one button.
    ZVUIAlertView::initWithTitle("", body, NSLocalizedString("Sure"), "", {}, seen);
  } else {
    ZVUIAlertView::initWithTitle("", body, NSLocalizedString("Cancel"), NSLocalizedString("Sure"), seen, {});
  }
}

bool AppDelegate::applicationHandleOpenURL(UIApplication*, const std::string& url) {
  return WXApi::handleOpenURL(url, WXApiManager::sharedManager().get());
}

bool AppDelegate::applicationOpenURL(UIApplication*, const std::string& url, const std::string&, const nlohmann::json&) {
  return WXApi::handleOpenURL(url, WXApiManager::sharedManager().get());
}

void AppDelegate::CallMeth() {
  callCenter = std::make_unique<CTCallCenter>();
  std::weak_ptr<AppDelegate> weak = shared_from_this();
  callCenter->setCallEventHandler([weak](const std::shared_ptr<CTCall>& call) {
    // Called on the telephony queue; the screens are the main thread's.
    const std::string state = call ? call->callState() : std::string();
    dispatch_async(dispatch_get_main_queue(), [weak, state] {
      if (auto me = weak.lock()) me->callEvent(state);
    });
  });
}

void AppDelegate::callEvent(const std::string& callState) {
  if (window_) {
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(window_->rootViewController());
    if (navigation && !navigation->viewControllers().empty()) {
      if (auto control = std::dynamic_pointer_cast<ZVControlVC>(navigation->viewControllers().back())) {
        zvControllVC_ = control;
      }
    }
  }
  bool hold;
  if (callState == CTCallStateDisconnected) {
    hold = false;
  } else if (callState == CTCallStateConnected || callState == CTCallStateIncoming || callState == CTCallStateDialing) {
    hold = true;
  } else {
    return;
  }
  if (zvControllVC_) zvControllVC_->setBHoldRemoteCtrol(hold);
}
