#pragma once

#include <memory>
#include <string>

#include "app/ZVUnreadReply.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIViewController.h"
#include "vehicle/link/BLEComunicationManagerDelegate.h"

class UIImageView;
class ZVUIAlertView;

// Base of the top-level screens (search, dashboard, remote control, login):
// the user-centre button, the start of a vehicle search, and the poll of the
// community's unread counts.
class ZVBaseVC : public UIViewController, public BLEComunicationManagerDelegate, public ZVUnreadReplyReceiver {
 public:
  ZVBaseVC();
  ~ZVBaseVC() override;

  std::shared_ptr<UIImageView> titleView() const { return titleView_; }
  void setTitleView(const std::shared_ptr<UIImageView>& view) { titleView_ = view; }
  const std::string& trackViewUrl() const { return trackViewUrl_; }
  void setTrackViewUrl(const std::string& url) { trackViewUrl_ = url; }
  bool isUserIndterfaceShow() const { return isUserIndterfaceShow_; }
  void setIsUserIndterfaceShow(bool show) { isUserIndterfaceShow_ = show; }
  bool mesRedShow() const { return mesRedShow_; }
  std::shared_ptr<NSTimer> messageTimer() const { return messageTimer_; }
  // The user centre (ZVScreenKind::UserCenter), made when the view loads.
  std::shared_ptr<UIViewController> userVC() const { return userVC_; }
  const std::string& red() const { return red_; }
  void setRed(const std::string& red) { red_ = red; }

  void viewDidLoad() override;
  // Pushes a new settings menu (ZVScreenKind::SettingsMenu), animated.
  void moreItem();
  // The bar items of a top-level screen: the user centre on the left, More
  // on the right.
  virtual void navigationCtro();
  void userItem();
  void item() { userItem(); }
  void searchBTDevices();
  bool shouldAutorotate() const override { return false; }

  // The unread poll: every kMessageInterval seconds while started.
  void messageStartTimer();
  void messageStopTimer();
  virtual void requestMessageData();
  static constexpr NSTimeInterval kMessageInterval = 60;

  // ZVUnreadReplyReceiver.
  void newVersionAction() override {}
  void ZVShowIconNum(const std::shared_ptr<ZVMessageUnreadModel>& model) override { (void)model; }
  void markCommunityUnread() override;
  const void* unreadSender() const override { return this; }

 protected:
  std::shared_ptr<NSTimer> timer, countdownTimer;
  int64_t count = 0, step = 0, totalMil = 0, fistMil = 0;
  bool isOk = false;
  std::shared_ptr<ZVUIAlertView> zvAlertView;

 private:
  std::shared_ptr<UIImageView> titleView_;
  std::string trackViewUrl_;
  bool isUserIndterfaceShow_ = false;
  bool mesRedShow_ = false;
  std::shared_ptr<NSTimer> messageTimer_;
  std::shared_ptr<UIViewController> userVC_;
  std::string red_;
};
