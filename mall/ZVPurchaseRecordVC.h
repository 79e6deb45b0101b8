/*
 * Declares a controller that is both data source and delegate of the table it owns. The table's
 * questions are answered from one vector of records, which requestRecordData fills when a reply
 * arrives.
 */
#pragma once

#include <memory>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class ZVRecordModel;

// The goods the rider exchanged for points, one record a section, each with
// its delivery address behind the detail band. A tap opens the goods.
class ZVPurchaseRecordVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  void viewDidLoad() override;
  // Called by viewDidLoad once the table exists, since the reply handler reloads tableView_
  // without a null test.
  void requestRecordData();

  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  const std::vector<std::shared_ptr<ZVRecordModel>>& dataArray() const { return dataArray_; }

  int64_t numberOfSectionsInTableView(UITableView* tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

 private:
  std::shared_ptr<UITableView> tableView_;
  // Indexed by section, not by row. The cells share these record objects, so a toggle made in a
  // cell is seen here.
  std::vector<std::shared_ptr<ZVRecordModel>> dataArray_;
};
