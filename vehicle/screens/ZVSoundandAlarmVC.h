#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "common/InputViewControllerDelegate.h"
#include "platform/uikit/controls/UITableView.h"

class UILabel;
class UISlider;
class UISwitch;
class ZVInputVC;
class ZVUIAlertView;

// The vehicle's sounds and alarm: the seven-digit sound code and the power
// on/off volume, the tip volume and the sound mode, the alarm switch. It
// reads the sound block (0x80 to 0x88) whenever it is shown and redraws from
// the mirror when the vehicle answers. The code is changed through the value
// form and reported done only once the vehicle reads it back.
class ZVSoundandAlarmVC : public ZVSecondLevelBaseVC,
                          public UITableViewDataSource,
                          public UITableViewDelegate,
                          public InputViewControllerDelegate {
 public:
  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  std::shared_ptr<UILabel> tipsValueLabel() const { return tipsValueLabel_; }
  std::shared_ptr<UILabel> offonValueLabel() const { return offonValueLabel_; }
  std::shared_ptr<UISwitch> arlarmSwitch() const { return arlarmSwitch_; }
  const std::vector<std::string>& soundGroup() const { return soundGroup_; }
  const std::vector<std::string>& soundModeArray() const { return soundModeArray_; }
  std::shared_ptr<UISlider> offOnSoundVolumeSlider() const { return offOnSoundVolumeSlider_; }
  std::shared_ptr<UISlider> tipsSoundVolumeSlider() const { return tipsSoundVolumeSlider_; }
  std::shared_ptr<ZVInputVC> inputVC() const { return inputVC_; }
  std::shared_ptr<ZVUIAlertView> alertView() const { return alertView_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void ZVSoundandRlarmReadInfor();

  int64_t numberOfSectionsInTableView(UITableView* tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::string tableViewTitleForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  void valueChangedSound(UISlider* slider);
  void switchChangedAlarm(UISwitch* sender);
  // From the value form: a new sound code. Anything but seven digits is
  // refused; otherwise the code is written and read back off the main thread.
  void reloadSelectedCellValue(const std::string& text) override;
  // The sound mode sheet's choice.
  void didSelectSoundMode(uint64_t index);
  bool isWritingCode() const { return writingCode_; }

  // The sound block (docs/vehicle-protocol.md).
  static constexpr int kBlock = 0x80, kCode = 0x81, kPowerVolume = 0x85, kSoundMode = 0x86, kTipVolume = 0x87,
                       kAlarm = 0x88;
  static constexpr float kVolumeMax = 10;

 private:
  void readBlock();
  void openCodeForm();
  std::shared_ptr<UILabel> makeValueLabel();

  std::shared_ptr<UITableView> tableView_;
  std::shared_ptr<UILabel> tipsValueLabel_, offonValueLabel_;
  std::shared_ptr<UISwitch> arlarmSwitch_;
  std::vector<std::string> soundGroup_, offOnArray_, tipArray_, alarmArray_, soundModeArray_;
  std::shared_ptr<UISlider> offOnSoundVolumeSlider_, tipsSoundVolumeSlider_;
  std::shared_ptr<ZVInputVC> inputVC_;
  std::shared_ptr<ZVUIAlertView> alertView_;
  bool writingCode_ = false;
};
