#pragma once

#include <memory>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class ZVHttpRequest;
class ZVPrizeRecordModel;

// The prizes the rider won in the lottery, one record a section: each with
// its delivery address behind the detail band and the control that receives
// it through the confirm screen. Loaded afresh each time it shows.
class ZVWinningRecordVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  std::shared_ptr<UITableView> recordTableView() const { return recordTableView_; }
  const std::vector<std::shared_ptr<ZVPrizeRecordModel>>& dataArry() const { return dataArry_; }
  // Opens the confirm screen that receives the prize.
  void receive(const std::shared_ptr<ZVPrizeRecordModel>& record);

  int64_t numberOfSectionsInTableView(UITableView* tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;

 private:
  std::shared_ptr<ZVHttpRequest> httpRequest_;
  std::shared_ptr<UITableView> recordTableView_;
  std::vector<std::shared_ptr<ZVPrizeRecordModel>> dataArry_;
};
