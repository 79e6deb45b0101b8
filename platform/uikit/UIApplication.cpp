/*
 * Keeps the application's shared state: its windows, URL handlers, lifecycle state and waiting
 * local notifications. A lifecycle step that changes the state sets it first, then calls the
 * delegate, then posts the notification, so both see the new state. Going to the background and
 * coming back both pass through Inactive. A local notification that fires in the background waits
 * until the app enters the foreground; otherwise it goes straight to the delegate.
 */
#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UILocalNotification.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/detail/Spinner.h"

namespace {
std::shared_ptr<UIApplication> gApplication;

std::string schemeOf(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char c : scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  return scheme;
}
}  // namespace

UIApplication* UIApplication::sharedApplication() {
  // The static makes sure the reset hook is added once, though the application itself may be made
  // again after each reset.
  static bool hooked = [] {
    zv::ResetHooks::add([] { gApplication.reset(); });
    return true;
  }();
  (void)hooked;
  if (!gApplication) {
    gApplication = std::shared_ptr<UIApplication>(new UIApplication);
    // Looks the application up when a notification fires instead of capturing a pointer, which
    // would dangle after a reset.
    zv::LocalNotificationCenter::shared().setDeliveryHandler([](const std::shared_ptr<UILocalNotification>& n) {
      UIApplication::sharedApplication()->localNotificationFired(n);
    });
  }
  return gApplication.get();
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
  std::vector<std::shared_ptr<UIWindow>> out;
  for (const auto& w : windows_)
    if (auto s = w.lock()) out.push_back(s);
  return out;
}

// A window already listed keeps its place, so the order is that of first becoming visible.
void UIApplication::windowBecameVisible(const std::shared_ptr<UIWindow>& window) {
  std::erase_if(windows_, [](const auto& w) { return w.expired(); });
  for (const auto& w : windows_)
    if (w.lock() == window) return;
  windows_.push_back(window);
}

void UIApplication::windowBecameKey(const std::shared_ptr<UIWindow>& window) {
  windowBecameVisible(window);
  keyWindow_ = window;
}

void UIApplication::windowGone(const UIWindow* window) {
  // A window being destroyed has weak pointers that are already expired, so the first test removes
  // it; the second finds one that still has an owner.
  std::erase_if(windows_, [&](const auto& w) { return w.expired() || w.lock().get() == window; });
}

void UIApplication::setNetworkActivityIndicatorVisible(bool visible) {
  networkActivityIndicatorVisible_ = visible;
  zv::detail::showNetworkActivity(keyWindow(), visible);
}

void UIApplication::setURLHandler(const std::string& scheme, URLHandler handler) {
  // The added colon lets schemeOf treat a bare scheme like a URL, so "MyApp" is stored under
  // "myapp", the key that lookups use. A malformed scheme is ignored.
  std::string key = schemeOf(scheme + ":");
  if (key.empty()) return;
  if (handler) {
    urlHandlers_[key] = std::move(handler);
  } else {
    urlHandlers_.erase(key);
  }
}

bool UIApplication::canOpenURL(const std::string& url) const { return urlHandlers_.count(schemeOf(url)) > 0; }

bool UIApplication::openURL(const std::string& url) {
  auto it = urlHandlers_.find(schemeOf(url));
  if (it == urlHandlers_.end()) return false;
  // Called through a copy, so a handler may replace or remove its own entry while it runs.
  auto handler = it->second;
  return handler(url);
}

namespace {
void post(const std::string& name) {
  NSNotificationCenter::defaultCenter()->postNotificationName(name, UIApplication::sharedApplication());
}
}  // namespace

void UIApplication::finishLaunching(const nlohmann::json& options) {
  if (launched_) return;
  // Set before the delegate is called, so a nested call from there returns at once. Null options
  // reach the delegate as an empty object.
  launched_ = true;
  state_ = UIApplicationState::Inactive;
  auto d = delegate_;
  if (d) d->applicationDidFinishLaunchingWithOptions(this, options.is_null() ? nlohmann::json::object() : options);
  post(UIApplicationDidFinishLaunchingNotification);
  becomeActive();
}

void UIApplication::resignActive() {
  if (state_ != UIApplicationState::Active) return;
  state_ = UIApplicationState::Inactive;
  if (auto d = delegate_) d->applicationWillResignActive(this);
  post(UIApplicationWillResignActiveNotification);
}

void UIApplication::enterBackground() {
  // An active app first goes through the resign step, so the delegate hears of both changes in
  // order.
  resignActive();
  if (state_ == UIApplicationState::Background) return;
  state_ = UIApplicationState::Background;
  if (auto d = delegate_) d->applicationDidEnterBackground(this);
  post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::enterForeground() {
  if (state_ != UIApplicationState::Background) return;
  state_ = UIApplicationState::Inactive;
  if (auto d = delegate_) d->applicationWillEnterForeground(this);
  post(UIApplicationWillEnterForegroundNotification);
  // Taken out of the member first: a delegate that sends the app back to the background could
  // cause new entries to be added while this loop runs.
  auto waiting = std::move(waitingNotifications_);
  waitingNotifications_.clear();
  for (const auto& notification : waiting)
    if (auto d = delegate_) d->applicationDidReceiveLocalNotification(this, notification);
}

void UIApplication::becomeActive() {
  if (state_ == UIApplicationState::Background) enterForeground();
  // Checked after entering the foreground, since the delegate may have made the app active during
  // that step.
  if (state_ == UIApplicationState::Active) return;
  state_ = UIApplicationState::Active;
  if (auto d = delegate_) d->applicationDidBecomeActive(this);
  post(UIApplicationDidBecomeActiveNotification);
}

// Leaves state_ as it is.
void UIApplication::terminate() {
  if (auto d = delegate_) d->applicationWillTerminate(this);
  post(UIApplicationWillTerminateNotification);
}

// Without a delegate the URL counts as not handled.
bool UIApplication::handleIncomingURL(const std::string& url, const std::string& sourceApplication) {
  auto d = delegate_;
  return d && d->applicationOpenURL(this, url, sourceApplication, nullptr);
}

void UIApplication::scheduleLocalNotification(const std::shared_ptr<UILocalNotification>& notification) {
  zv::LocalNotificationCenter::shared().scheduleLocalNotification(notification);
}

void UIApplication::presentLocalNotificationNow(const std::shared_ptr<UILocalNotification>& notification) {
  zv::LocalNotificationCenter::shared().presentLocalNotificationNow(notification);
}

void UIApplication::cancelLocalNotification(const std::shared_ptr<UILocalNotification>& notification) {
  zv::LocalNotificationCenter::shared().cancelLocalNotification(notification);
}

void UIApplication::cancelAllLocalNotifications() { zv::LocalNotificationCenter::shared().cancelAllLocalNotifications(); }

std::vector<std::shared_ptr<UILocalNotification>> UIApplication::scheduledLocalNotifications() const {
  return zv::LocalNotificationCenter::shared().scheduledLocalNotifications();
}

// An inactive app gets the notification at once, like an active one. Without a delegate it is
// dropped.
void UIApplication::localNotificationFired(const std::shared_ptr<UILocalNotification>& notification) {
  if (state_ == UIApplicationState::Background) {
    waitingNotifications_.push_back(notification);
    return;
  }
  if (auto d = delegate_) d->applicationDidReceiveLocalNotification(this, notification);
}
