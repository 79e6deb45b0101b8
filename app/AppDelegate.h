#pragma once

#include <memory>

#include "platform/kits/map/BaiduMapManager.h"
#include "platform/telephony/CTCallCenter.h"
#include "platform/uikit/UIApplication.h"

class UIWindow;
class ZVBaseVC;
class ZVControlVC;
class ZVLoginVC;
class ZVPushManager;

// The application delegate: window, push manager, phone-call observer and
// the first map service's manager; turns application events into the app's
// reactions.
class AppDelegate : public UIApplicationDelegate,
                    public BaiduMapGeneralDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  std::shared_ptr<UIWindow> window() const override { return window_; }
  std::shared_ptr<ZVBaseVC> zvBaseVC;
  std::shared_ptr<ZVControlVC> zvControllVC() const { return zvControllVC_; }
  std::shared_ptr<ZVPushManager> pushManager() const { return pushManager_; }

  bool applicationDidFinishLaunchingWithOptions(UIApplication* application, const nlohmann::json& options) override;
  void applicationDidEnterBackground(UIApplication* application) override;
  void applicationDidBecomeActive(UIApplication* application) override;
  // Back from the background, a dashboard on top polls the vehicle again.
  void applicationWillEnterForeground(UIApplication* application) override;
  void applicationWillTerminate(UIApplication* application) override;
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication* application,
                                                                    const NSData& deviceToken) override;
  void applicationDidReceiveRemoteNotification(UIApplication* application, const nlohmann::json& userInfo) override;
  void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
      UIApplication* application, const nlohmann::json& userInfo,
      const std::function<void(UIBackgroundFetchResult)>& completionHandler) override;
  // A local notification shows its text in an alert; the button that means
  // "seen" records it ("alreadyClick" = "00"). Three kinds: a new medal, one
  // the rider opened the app from, one that arrives while the app is open.
  void applicationDidReceiveLocalNotification(UIApplication* application,
                                              const std::shared_ptr<UILocalNotification>& notification) override;
  bool applicationHandleOpenURL(UIApplication* application, const std::string& url) override;
  bool applicationOpenURL(UIApplication* application, const std::string& url, const std::string& sourceApplication,
                          const nlohmann::json& annotation) override;

  void CallMeth();

 private:
  void callEvent(const std::string& callState);

  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<ZVControlVC> zvControllVC_;
  std::shared_ptr<ZVPushManager> pushManager_;
  std::unique_ptr<CTCallCenter> callCenter;
  std::shared_ptr<ZVLoginVC> zvLogin;
  BaiduMapManager mapManager;
};
