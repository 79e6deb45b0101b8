#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class NSTimer;
class UILabel;
class UISwitch;
class ZVLockWait;
class ZVUIAlertView;

// The Tessar's handle page: the handle calibration and the handle mode
// switch (riding or carrying). Calibration asks first, locks the vehicle and
// polls its lock state; once the vehicle reads locked the calibration screen
// comes on. The poll stops when the screen goes and before that push, so one
// lock leads to one calibration screen.
class ZVTessarHandleSettingsVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  ZVTessarHandleSettingsVC();
  ~ZVTessarHandleSettingsVC() override;

  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  const std::vector<std::string>& handArray() const { return handArray_; }
  std::shared_ptr<UISwitch> carrySwitch() const { return carrySwitch_; }
  std::shared_ptr<NSTimer> lockstateTimer() const;
  std::shared_ptr<ZVUIAlertView> alertView() const { return alertView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void ZVHandReadFunction();

  int64_t numberOfSectionsInTableView(UITableView* tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  std::string tableViewTitleForFooterInSection(UITableView* tableView, int64_t section) override;
  // The footer's text wraps over as many lines as it needs.
  std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  void switchAction(UISwitch* sender);
  void startChecklockStateTimer();
  void stopChecklockStateTimer();
  void lockStateFunction();

  static constexpr NSTimeInterval kLockPollInterval = 0.2;
  // Polls before the lock counts as refused.
  static constexpr int kLockPollTicks = 25;
  // Handle registers (docs/vehicle-protocol.md).
  static constexpr int kHandleMode = 0xA0;

 private:
  void startCalibration();
  void showAlert(const std::string& message, std::function<void()> ok, std::function<void()> cancel);

  std::shared_ptr<UITableView> tableView_;
  std::vector<std::string> handArray_;
  std::shared_ptr<UISwitch> carrySwitch_;
  std::shared_ptr<ZVLockWait> lockWait_;
  std::shared_ptr<UILabel> speedLabel;
  std::shared_ptr<ZVUIAlertView> alertView_;
};
