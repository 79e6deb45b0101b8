#pragma once

#include <memory>

#include "app/ZVBaseTableView.h"
#include "app/ZVSecondLevelBaseVC.h"

class RefreshFooter;
class RefreshHeader;

// A pushed screen with a table and pull-to-refresh. The table is made on
// first use, fills the screen's view and has the screen as its data source
// and delegate; subclasses answer the table protocols they need.
class ZVBaseTableVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  std::shared_ptr<ZVBaseTableView> tableView();
  void setTableView(const std::shared_ptr<ZVBaseTableView>& tableView) { tableView_ = tableView; }

  // Adds a pull-down header (refresh: loadNewData(true)) and/or a pull-up
  // footer (load more: loadNewData(false)). The actions hold the screen
  // weakly: a screen closed before its refresh starts is not called.
  void addRefreashHeader(bool header, bool addFooter);
  // The hook subclasses override to reload; true for a refresh from the top.
  virtual void loadNewData(bool isRefresh) { (void)isRefresh; }

  std::shared_ptr<RefreshHeader> refreshHeader();
  std::shared_ptr<RefreshFooter> refreshFooter();

 private:
  std::shared_ptr<ZVBaseTableView> tableView_;
};
