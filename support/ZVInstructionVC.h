/*
 * Declares a screen that is its own table data source and delegate, so the table's questions are
 * answered from the titles it holds.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

// A list of instruction titles on white: the list's title and two empty rows.
class ZVInstructionVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  void viewDidLoad() override;
  void createTableView();
  const std::vector<std::string>& dataSource() const { return dataSource_; }
  std::shared_ptr<UITableView> tableView() const { return tableView_; }

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

 private:
  // Filled in viewDidLoad and empty before that; its size is the row count, so blank strings still
  // take up rows.
  std::vector<std::string> dataSource_;
  std::shared_ptr<UITableView> tableView_;
};
