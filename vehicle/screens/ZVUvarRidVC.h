/*
 * Declares a page that serves as delegate and data source of its own table. The string lists
 * decide sections and rows, the control members are placed inside the kept cells, and the cached
 * texts hold what the last redraw took from the register mirror. Lists and controls stay empty
 * until viewDidLoad, so accessors called earlier return empty or null values; the work-mode step
 * exists from construction.
 */
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

// Forward declarations are enough here because the header only holds pointers to these types; code
// that calls into them must include their own headers.
class UILabel;
class UISlider;
class UISwitch;
class ZVWorkModeStep;

// The single-wheel line's riding page: the ride mode (work-mode change), the
// ride feel (low byte of register 210, 0 to 100), the speed limit (116) and
// the sensor options (bits 0 and 1 of the settings word 211).
class ZVUvarRidVC : public ZVSecondLevelBaseVC, public UITableViewDelegate, public UITableViewDataSource {
 public:
  ZVUvarRidVC();
  ~ZVUvarRidVC() override;

  std::shared_ptr<UITableView> zvMoreTableView() const { return zvMoreTableView_; }
  const std::vector<std::string>& itemGroup1() const { return itemGroup1_; }
  const std::vector<std::string>& itemGroup2() const { return itemGroup2_; }
  const std::vector<std::string>& itemGroup3() const { return itemGroup3_; }
  const std::vector<std::string>& limitSpeedArray() const { return limitSpeedArray_; }
  const std::vector<std::string>& itemGroupTitle() const { return itemGroupTitle_; }
  std::shared_ptr<UISlider> ridSlider() const { return ridSlider_; }
  std::shared_ptr<UILabel> ridValueLabel() const { return ridValueLabel_; }
  const std::string& limitSpeed() const { return limitSpeed_; }
  const std::string& unitStr() const { return unitStr_; }
  uint64_t ridValue() const { return ridValue_; }
  std::shared_ptr<UISwitch> sensorSwitch(size_t index) const;
  std::shared_ptr<ZVWorkModeStep> workModeStep() const { return workMode_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Takes no arguments and returns nothing because it is passed to ZVObserveVehicleReplies as the
  // reply handler.
  void ZVRIDMODEReadInfor();
  void zv_workmode_cmd();
  void swichAction(UISwitch* sender);
  void ridvalueChanged(UISlider* sender);
  void didSelectIndex(int64_t index, const std::string& item);

  int64_t numberOfSectionsInTableView(UITableView* tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

 private:
  std::shared_ptr<UITableView> zvMoreTableView_;
  // One list for each section, in the order 0, 1, 2; itemGroupTitle_ holds the headings in the
  // same order.
  std::vector<std::string> itemGroup1_, itemGroup2_, itemGroup3_;
  std::vector<std::string> limitSpeedArray_;
  std::vector<std::string> itemGroupTitle_;
  std::shared_ptr<UISlider> ridSlider_;
  std::shared_ptr<UILabel> ridValueLabel_;
  // This text and unitStr_ are rewritten together on each redraw, so the row shows a number and
  // unit from the same pass.
  std::string limitSpeed_;
  std::string unitStr_;
  // Stays within 0 to 100: both the redraw and the slider handler limit it before storing.
  uint64_t ridValue_ = 0;
  // The index is at once the row in section 2, the switch's tag and the position of its settings
  // bit.
  std::vector<std::shared_ptr<UISwitch>> sensorSwitches_;
  std::shared_ptr<ZVWorkModeStep> workMode_;
  // One cell a row, kept: the rows hold the page's own controls.
  std::map<std::pair<int64_t, int64_t>, std::shared_ptr<UITableViewCell>> cells_;
};
