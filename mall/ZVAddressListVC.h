#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class UIButton;
class ZVAddressModel;
class ZVHttpRequest;

// The rider's delivery addresses: one per section, the first of each load
// marked as the default until the rider marks another; swipe to delete, Edit
// to change one, the bottom button to add one. A tap on an address chooses
// it for the opener (chooseBlock) and goes back. Loaded afresh each time the
// list shows.
class ZVAddressListVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void requestAddressListData();
  void setDefaultAddressWithModel(const std::shared_ptr<ZVAddressModel>& model);
  void pushToEditVCWith(const std::shared_ptr<ZVAddressModel>& model);
  void addBtnAction();
  void initBottomView();

  // The address the rider picked.
  std::function<void(const std::shared_ptr<ZVAddressModel>&)> chooseBlock;
  // Whether addresses remain: false when the server has none, and after
  // each deletion.
  std::function<void(bool)> existBlock;

  const std::vector<std::shared_ptr<ZVAddressModel>>& addressListArry() const { return addressListArry_; }
  std::shared_ptr<UITableView> addressTableView() const { return addressTableView_; }
  std::shared_ptr<UIButton> addButton() const { return addButton_; }

  int64_t numberOfSectionsInTableView(UITableView* tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  void tableViewCommitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle editingStyle,
                                   NSIndexPath forRowAtIndexPath) override;
  std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView* tableView,
                                                                         NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  static constexpr CGFloat kBottomHeight = 50;

 private:
  void deleteAddress(const std::string& addressId);

  std::vector<std::shared_ptr<ZVAddressModel>> addressListArry_;
  std::shared_ptr<UITableView> addressTableView_;
  std::shared_ptr<UIButton> addButton_;
  std::shared_ptr<ZVHttpRequest> httpRequest_;
};
