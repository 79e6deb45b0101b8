#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class UIImageView;
class UILabel;

// The rider's points page: the balance in large type and the list of points
// earned and spent, with the points rules behind the bar's question mark.
// Loaded afresh each time it shows.
class ZVExchangeRecordVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void createHeadView();
  void createTableHeadView();
  void createTableView();
  void requestData();
  void grtMoneyRule();
  // The address of the points rules page in the phone's language.
  static std::string rulesPageAddress();

  std::shared_ptr<UIView> headView() const { return headView_; }
  std::shared_ptr<UILabel> zpointsLabel() const { return zpointsLabel_; }
  std::shared_ptr<UIImageView> zpointView() const { return zpointView_; }
  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  const nlohmann::json& dic() const { return dic_; }
  const nlohmann::json& dataArry() const { return dataArry_; }

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;

 private:
  void showBalance(const std::string& balance);

  std::shared_ptr<UIView> headView_;
  std::shared_ptr<UILabel> zpointsLabel_;
  std::shared_ptr<UIImageView> zpointView_;
  std::shared_ptr<UIView> tableHeadView_;
  std::shared_ptr<UITableView> tableView_;
  nlohmann::json dic_ = nlohmann::json::object();
  nlohmann::json dataArry_ = nlohmann::json::array();
};
