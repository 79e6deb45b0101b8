#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/ZVHttpRequest.h"
#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class NSTimer;
class UIBarButtonItem;
class UIButton;
class UILabel;
class ZVFirmwareCheckModel;
class ZVProgressUpdateView;
class ZVUIAlertView;

// The firmware screen: whether the vehicle's firmware is current and, if
// not, the offer and the update, with its progress on a ring. While an update
// runs, the back item, swipe-back and the other controls are off; every way
// out once it is over (or cancelled by leaving) unlocks the vehicle.
class ZVFirmwareUpdateVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  // unchecked: the check found no server (offline); the screen offers to check again.
  enum class State { checking, unchecked, upToDate, offering, updating, finished, failed };

  ~ZVFirmwareUpdateVC() override;

  // The release notes page of the connected vehicle's line on the API server.
  static std::string firmwareNotesURL();

  std::shared_ptr<UIBarButtonItem> infoItem() const { return infoItem_; }
  std::shared_ptr<UIBarButtonItem> backToOfficialItem() const { return backToOfficialItem_; }
  std::shared_ptr<UIBarButtonItem> leftItem() const { return leftItem_; }
  std::shared_ptr<UILabel> labVerson() const { return labVerson_; }
  std::shared_ptr<UILabel> labIntro() const { return labIntro_; }
  std::shared_ptr<ZVProgressUpdateView> progressView() const { return progressView_; }
  std::shared_ptr<NSTimer> IAPupdateUITimer() const { return IAPupdateUITimer_; }
  std::shared_ptr<UIButton> updateButton() const { return updateButton_; }
  std::shared_ptr<ZVFirmwareCheckModel> versionModel() const { return versionModel_; }
  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  bool markBackToOfficial() const { return markBackToOfficial_; }
  State state() const { return state_; }
  std::shared_ptr<ZVUIAlertView> alertView() const { return alertView_; }
  // The screen's requests (the checks and the update record).
  const ZVHttpRequest& request() const { return request_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void goBackAction() override;

  void checkUpdate(bool rebackToOfficial);
  void checkUpdate() { checkUpdate(false); }
  void checkUpdateToOfficial() { checkUpdate(true); }
  void willUpdate(bool rebackToOfficial);
  void dontNeedtoUpdate();
  // The check got no answer: what went wrong, and the button checks again.
  void checkFailed(const NSError& error, bool rebackToOfficial);
  void startUpdate(bool rebackToOfficial);
  void updateFirm();
  void startIAPupDateUITimer();
  void stopIAPupDateUITimer();
  void IAP_UpdateUI();
  static CGFloat labHeightWithStr(const std::string& text);
  void updateSuccess(const std::string& text);
  // A failure text for the rider; none (nullopt) tells nothing.
  void updateFail(const std::optional<std::string>& text);
  void removeTip();
  void backAction();
  void dismissVC();
  void BtnFrimInforAction();

  // The board rows: one per board of the line.
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  static constexpr NSTimeInterval kUITimerInterval = 0.1;
  // The two waits of startUpdate: after the status read, after the lock.
  static constexpr NSTimeInterval kLockWait = 0.2;

 private:
  void ZVAvailable();
  void disZVAvailable();
  void setBarItems();
  void requestCatalogue(bool rebackToOfficial, bool download,
                        std::function<void(const std::shared_ptr<ZVFirmwareCheckModel>&)> success,
                        std::function<void(const NSError&)> failure);
  void layoutContent();
  void setLabel(const std::shared_ptr<UILabel>& label, const std::string& text);
  void showAlert(const std::string& message, const std::string& cancel, const std::string& ok,
                 std::function<void()> okBlock, std::function<void()> cancelBlock);
  bool isLeaving() const;

  std::shared_ptr<UIBarButtonItem> infoItem_, backToOfficialItem_, leftItem_;
  std::shared_ptr<UILabel> labVerson_;
  std::shared_ptr<UILabel> labIntro_;
  std::shared_ptr<ZVProgressUpdateView> progressView_;
  std::shared_ptr<NSTimer> IAPupdateUITimer_;
  std::shared_ptr<UIButton> updateButton_;
  std::shared_ptr<ZVFirmwareCheckModel> versionModel_;
  std::shared_ptr<UITableView> tableView_;
  bool markBackToOfficial_ = false;

  State state_ = State::checking;
  bool checked_ = false;  // the first check was asked
  bool gone_ = false;     // left the navigation stack
  std::shared_ptr<ZVUIAlertView> alertView_;
  ZVHttpRequest request_;
};
