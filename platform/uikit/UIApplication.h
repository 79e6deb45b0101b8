#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSData.h"
#include "platform/uikit/UIResponder.h"

class UIApplication;
class UILocalNotification;
class UIWindow;

enum class UIApplicationState : int64_t { Active = 0, Inactive = 1, Background = 2 };
inline constexpr UIApplicationState UIApplicationStateActive = UIApplicationState::Active;
inline constexpr UIApplicationState UIApplicationStateInactive = UIApplicationState::Inactive;
inline constexpr UIApplicationState UIApplicationStateBackground = UIApplicationState::Background;

enum class UIStatusBarStyle : int64_t { Default = 0, LightContent = 1 };
enum class UIStatusBarAnimation : int64_t { None = 0, Fade = 1, Slide = 2 };

// The interface's orientation; the platform numbers them so (left and right
// are the two landscape forms).
enum class UIInterfaceOrientation : int64_t {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4
};
inline constexpr UIStatusBarStyle UIStatusBarStyleDefault = UIStatusBarStyle::Default;
inline constexpr UIStatusBarStyle UIStatusBarStyleLightContent = UIStatusBarStyle::LightContent;

enum class UIBackgroundFetchResult : int64_t { NewData = 0, NoData = 1, Failed = 2 };

// Notifications posted by the application at its life-cycle events.
inline const std::string UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline const std::string UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline const std::string UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline const std::string UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline const std::string UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline const std::string UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

// What the app does at the application's events. All optional.
class UIApplicationDelegate {
 public:
  virtual ~UIApplicationDelegate() = default;
  virtual bool applicationDidFinishLaunchingWithOptions(UIApplication* application, const nlohmann::json& options) {
    (void)application, (void)options;
    return true;
  }
  virtual void applicationWillResignActive(UIApplication* application) { (void)application; }
  virtual void applicationDidEnterBackground(UIApplication* application) { (void)application; }
  virtual void applicationWillEnterForeground(UIApplication* application) { (void)application; }
  virtual void applicationDidBecomeActive(UIApplication* application) { (void)application; }
  virtual void applicationWillTerminate(UIApplication* application) { (void)application; }
  virtual bool applicationHandleOpenURL(UIApplication* application, const std::string& url) {
    (void)application, (void)url;
    return false;
  }
  virtual bool applicationOpenURL(UIApplication* application, const std::string& url,
                                  const std::string& sourceApplication, const nlohmann::json& annotation) {
    return applicationHandleOpenURL(application, url) || ((void)sourceApplication, (void)annotation, false);
  }
  virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication* application,
                                                                            const NSData& deviceToken) {
    (void)application, (void)deviceToken;
  }
  virtual void applicationDidReceiveRemoteNotification(UIApplication* application, const nlohmann::json& userInfo) {
    (void)application, (void)userInfo;
  }
  virtual void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
      UIApplication* application, const nlohmann::json& userInfo,
      const std::function<void(UIBackgroundFetchResult)>& completionHandler) {
    applicationDidReceiveRemoteNotification(application, userInfo);
    if (completionHandler) completionHandler(UIBackgroundFetchResult::NoData);
  }
  virtual void applicationDidReceiveLocalNotification(UIApplication* application,
                                                      const std::shared_ptr<UILocalNotification>& notification) {
    (void)application, (void)notification;
  }
  // The window the app shows; the application's keyWindow when null.
  virtual std::shared_ptr<UIWindow> window() const { return nullptr; }
};

// The address of the app's own page in the system settings.
inline constexpr const char* UIApplicationOpenSettingsURLString = "app-settings:";

// The running application: its delegate, state, windows and the life-cycle
// events that a host (or a test) fires.
class UIApplication : public UIResponder {
 public:
  static UIApplication* sharedApplication();

  std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(const std::shared_ptr<UIApplicationDelegate>& delegate) { delegate_ = delegate; }
  UIApplicationState applicationState() const { return state_; }
  int64_t applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int64_t n) { badge_ = n < 0 ? 0 : n; }
  std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }
  std::vector<std::shared_ptr<UIWindow>> windows() const;
  UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(UIStatusBarStyle style) { statusBarStyle_ = style; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
  // The stand-in's status bar is not drawn, so the animation changes nothing.
  void setStatusBarHidden(bool hidden, UIStatusBarAnimation withAnimation) {
    (void)withAnimation;
    statusBarHidden_ = hidden;
  }
  // Portrait unless a test or the host turns the interface.
  UIInterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
  void setStatusBarOrientation(UIInterfaceOrientation orientation) { statusBarOrientation_ = orientation; }
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool d) { idleTimerDisabled_ = d; }
  // The status bar's spinning sign of network traffic, drawn in the key
  // window's top left corner while visible.
  bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
  void setNetworkActivityIndicatorVisible(bool visible);

  void beginIgnoringInteractionEvents() { ++ignoring_; }
  void endIgnoringInteractionEvents() {
    if (ignoring_ > 0) --ignoring_;
  }
  bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

  // Outgoing URLs go to a handler registered for their scheme (the host
  // registers what the desktop can open; tests register recorders).
  using URLHandler = std::function<bool(const std::string& url)>;
  void setURLHandler(const std::string& scheme, URLHandler handler);
  bool canOpenURL(const std::string& url) const;
  bool openURL(const std::string& url);

  // Life-cycle events, in the platform's order of states. Each calls the
  // delegate and posts the matching notification.
  void finishLaunching(const nlohmann::json& options = nlohmann::json::object());
  void resignActive();
  void enterBackground();
  void enterForeground();
  void becomeActive();
  void terminate();
  // Local notifications the app schedules for itself. One that fires while
  // the app runs reaches the delegate at once; one that fires in the
  // background waits until the rider opens the app (as if from the
  // notification), and reaches the delegate while the app is still inactive.
  void scheduleLocalNotification(const std::shared_ptr<UILocalNotification>& notification);
  void presentLocalNotificationNow(const std::shared_ptr<UILocalNotification>& notification);
  void cancelLocalNotification(const std::shared_ptr<UILocalNotification>& notification);
  void cancelAllLocalNotifications();
  std::vector<std::shared_ptr<UILocalNotification>> scheduledLocalNotifications() const;

  // An incoming URL (another app opening this one): asks the delegate.
  bool handleIncomingURL(const std::string& url, const std::string& sourceApplication = "");

  // Internal to the platform.
  void windowBecameKey(const std::shared_ptr<UIWindow>& window);
  void windowBecameVisible(const std::shared_ptr<UIWindow>& window);
  void windowGone(const UIWindow* window);
  std::shared_ptr<UIResponder> nextResponder() const override { return nullptr; }

 private:
  UIApplication() = default;
  void localNotificationFired(const std::shared_ptr<UILocalNotification>& notification);
  std::shared_ptr<UIApplicationDelegate> delegate_;
  UIApplicationState state_ = UIApplicationState::Inactive;
  int64_t badge_ = 0;
  std::weak_ptr<UIWindow> keyWindow_;
  std::vector<std::weak_ptr<UIWindow>> windows_;
  std::map<std::string, URLHandler> urlHandlers_;
  std::vector<std::shared_ptr<UILocalNotification>> waitingNotifications_;
  UIStatusBarStyle statusBarStyle_ = UIStatusBarStyle::Default;
  bool statusBarHidden_ = false;
  UIInterfaceOrientation statusBarOrientation_ = UIInterfaceOrientation::Portrait;
  bool idleTimerDisabled_ = false;
  bool networkActivityIndicatorVisible_ = false;
  int ignoring_ = 0;
  bool launched_ = false;
};
