#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class ZVUIAlertView;

// The vehicle settings menu that the top-level screens' More button opens:
// the connected line's settings and information rows in groups, and the
// choice between kilometres and miles. Rows are rebuilt at every appearance;
// settings rows open through the vehicle facade's pushers, the others here.
// The list is grouped, so its section titles scroll with their rows and the
// table's insets need no adjusting while it scrolls.
class ZVMoreVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  ~ZVMoreVC() override;

  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  const std::vector<std::string>& itemGroupTitle() const { return itemGroupTitle_; }
  const nlohmann::json& dataSourceArray() const { return dataSourceArray_; }
  const std::vector<std::string>& tabledataSourceArray() const { return tabledataSourceArray_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void initDataSource();

  int64_t numberOfSectionsInTableView(UITableView* tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::string tableViewTitleForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  // The unit sheet's choice: index 0 kilometres, 1 miles.
  void didSelectIndex(uint64_t index, int64_t item);
  void FirmVersionAction();

  static constexpr CGFloat kHeaderHeight = 30;
  static constexpr CGFloat kRowHeight = 50;

 private:
  void openRow(int64_t section, int64_t row);

  std::shared_ptr<UITableView> tableView_;
  std::vector<std::string> itemGroupTitle_;
  nlohmann::json dataSourceArray_ = nlohmann::json::array();
  std::vector<std::string> tabledataSourceArray_;
  std::shared_ptr<ZVUIAlertView> alertView;
};
