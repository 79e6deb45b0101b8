#pragma once

#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class NSTimer;
class UILabel;
class UISlider;
class UISwitch;
class ZVWorkModeStep;

// How the vehicle answers the rider's body: the steering sensor (register
// 0xA1, 0 off or 1 to 100), the soft/hard response (0xA2, 0 standard or 1
// to 100) and the balance point (0xA3, tenths of a degree, -5.0 to 5.0), or
// on the Tessar the foot sensor (0xA4, 0 off or 1 to 100); and the work mode.
class ZVSensorVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  // Sections of sensorGroup.
  enum Section { kSteering, kResponse, kBalance, kFootSensor, kWorkMode };
  // The controller firmware (register 26, low 12 bits) the switches need.
  static constexpr int kSwitchFirmware = 0x110;

  ZVSensorVC();
  ~ZVSensorVC() override;

  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  std::shared_ptr<NSTimer> timer() const;
  const std::vector<Section>& sensorGroup() const { return sensorGroup_; }
  std::shared_ptr<UISwitch> steeringsSensorSwitch() const { return steeringsSensorSwitch_; }
  std::shared_ptr<UISwitch> sorftandhardSwitch() const { return sorftandhardSwitch_; }
  std::shared_ptr<UISlider> steeringSensorSlider() const { return steeringSensorSlider_; }
  std::shared_ptr<UISlider> sorftandHardSlider() const { return sorftandHardSlider_; }
  std::shared_ptr<UISlider> blanceSlider() const { return blanceSlider_; }
  std::shared_ptr<UISlider> footSensorSlider() const { return footSensorSlider_; }
  std::shared_ptr<UILabel> steeringSensorValueLabel() const { return steeringSensorValueLabel_; }
  std::shared_ptr<UILabel> sorftandHardValueLabel() const { return sorftandHardValueLabel_; }
  std::shared_ptr<UILabel> blanceValueLabel() const { return blanceValueLabel_; }
  std::shared_ptr<UILabel> footSensorValueLabel() const { return footSensorValueLabel_; }
  std::shared_ptr<ZVWorkModeStep> workModeStep() const { return workMode_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void ZVSensorReadInfor();
  void switchChangedsensor(UISwitch* sender);
  void valueChangedsensor(UISlider* sender);
  // Whether a change may go ahead now; when not, an alert says why.
  bool isOkAction();
  void workmode_cmd();
  void startTimer();
  void stopTimer();
  void lockState();

  int64_t numberOfSectionsInTableView(UITableView* tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  std::string tableViewTitleForFooterInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

 private:
  void write(int reg, int value);

  std::shared_ptr<UITableView> tableView_;
  std::vector<Section> sensorGroup_;
  std::shared_ptr<UISwitch> steeringsSensorSwitch_, sorftandhardSwitch_;
  std::shared_ptr<UISlider> steeringSensorSlider_, sorftandHardSlider_, blanceSlider_, footSensorSlider_;
  std::shared_ptr<UILabel> steeringSensorValueLabel_, sorftandHardValueLabel_, blanceValueLabel_,
      footSensorValueLabel_;
  std::shared_ptr<ZVWorkModeStep> workMode_;
  // One cell a row, kept: the rows hold the page's own controls.
  std::map<std::pair<int64_t, int64_t>, std::shared_ptr<UITableViewCell>> cells_;
};
