#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class UILabel;
class UISwitch;

// The speed settings: the normal top speed (register 0x73), the limit-mode
// speed (0x74) and the ride feel (bits 2-3 of the settings word 211) chosen
// from lists, and the back-fast switch (bit 1 of 211).
class ZVSpeedVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  enum Row : int64_t { kNormalSpeedRow = 0, kLimitSpeedRow = 1, kRideFeelRow = 2, kBackFastRow = 3 };

  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  const std::vector<std::string>& speedArray() const { return speedArray_; }
  const std::vector<std::string>& speedList() const { return speedList_; }
  const std::vector<std::string>& limitSpeedArray() const { return limitSpeedArray_; }
  const std::vector<std::string>& normalSpeedArray() const { return normalSpeedArray_; }
  const std::string& normalSpeed() const { return normalSpeed_; }
  const std::string& limitSpeed() const { return limitSpeed_; }
  const std::string& unitStr() const { return unitStr_; }
  std::shared_ptr<UISwitch> backFastSwitch() const { return backFastSwitch_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void ZVSpeedReadInfor();
  // Opens the list of the row.
  void ZVIndexPath(NSIndexPath indexPath);
  // An entry of the open list: marker "1" the speed lists, "0" the ride feel.
  void didSelectIndex(int64_t index, const std::string& item);
  void switchBackFastAction(UISwitch* sender);

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  // A first rider of a line with a beginner tutorial learns to ride before
  // changing the speeds: the dashboard offers the tutorial instead of the
  // list. Whether it did.
  bool offerTutorial();

  // The ride-feel texts, softest first.
  static std::vector<std::string> rideFeelList();

 private:
  std::shared_ptr<UITableView> tableView_;
  std::vector<std::string> speedArray_;
  std::vector<std::string> speedList_;
  std::vector<std::string> limitSpeedArray_;
  std::vector<std::string> normalSpeedArray_;
  std::string normalSpeed_;
  std::string limitSpeed_;
  std::string unitStr_;
  std::shared_ptr<UISwitch> backFastSwitch_;
  std::shared_ptr<UILabel> speedLabel;
  int64_t openRow_ = -1;
};
