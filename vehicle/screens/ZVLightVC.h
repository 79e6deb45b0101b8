#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class UILabel;
class UISlider;
class UISwitch;

// The three lights of a vehicle without a colour light: forward, handle and
// splash-guard light, each with its switch, brightness and mode, and the
// flashing frequency they share. Reads the light block when shown and
// redraws from the mirror when the vehicle answers.
//
// The choice rows name their list: "0" the forward light's modes, "1" the
// handle light's, "2" the splash-guard light's, "3" the frequencies.
class ZVLightVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  std::shared_ptr<UILabel> forwardLightValueLabel() const { return forwardLightValueLabel_; }
  std::shared_ptr<UILabel> handleLightValueLabel() const { return handleLightValueLabel_; }
  std::shared_ptr<UILabel> splashguardLightValueLabel() const { return splashguardLightValueLabel_; }
  std::shared_ptr<UISwitch> fowardLightSwitch() const { return fowardLightSwitch_; }
  std::shared_ptr<UISwitch> handleLightSwitch() const { return handleLightSwitch_; }
  std::shared_ptr<UISwitch> splashGuardLightSwitch() const { return splashGuardLightSwitch_; }
  std::shared_ptr<UISlider> forwardLightSlider() const { return forwardLightSlider_; }
  std::shared_ptr<UISlider> handleLightSlider() const { return handleLightSlider_; }
  std::shared_ptr<UISlider> splashGuardLightSlider() const { return splashGuardLightSlider_; }
  const std::vector<std::string>& lightGroup() const { return lightGroup_; }
  const std::vector<std::string>& lightFreqArray() const { return lightFreqArray_; }

  void initDatasource();
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void ZVLightReadInfor();

  int64_t numberOfSectionsInTableView(UITableView* tableView) override;
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::string tableViewTitleForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  void switchChanged(UISwitch* sender);
  void valueChanged(UISlider* slider);
  // A choice of a list ("0" to "3", see above); a text that is not in the
  // list, or an unknown list, sends nothing.
  void didSelectIndex(uint64_t index, const std::string& item);
  // The text of a mode code; "" for a code the line does not know.
  std::string getLightMode(int code) const;
  // The code of a mode text; -1 for a text not in the list.
  int16_t getLightIndexFrom(const std::string& text) const;

  // Registers: each light's on/off, brightness and mode from its first
  // register; the shared flashing frequency (docs/vehicle-protocol.md).
  static constexpr int kForward = 0x90, kHandle = 0x93, kSplashGuard = 0x96, kFrequency = 0x99;
  static constexpr int kBrightnessMax = 100;

 private:
  int lightRegister(int64_t section) const;
  std::shared_ptr<UISwitch> switchOf(int64_t section) const;
  std::shared_ptr<UISlider> sliderOf(int64_t section) const;
  std::shared_ptr<UILabel> labelOf(int64_t section) const;
  void readLights();
  void showChoices(const std::string& list);

  std::shared_ptr<UITableView> tableView_;
  std::shared_ptr<UILabel> forwardLightValueLabel_, handleLightValueLabel_, splashguardLightValueLabel_;
  std::shared_ptr<UISwitch> fowardLightSwitch_, handleLightSwitch_, splashGuardLightSwitch_;
  std::shared_ptr<UISlider> forwardLightSlider_, handleLightSlider_, splashGuardLightSlider_;
  std::vector<std::string> lightGroup_;
  std::vector<std::string> forwardLigtArray_, handleLigtArray_, splashGuardLightArray_;
  std::vector<std::string> forwardLightModeArray_, handleLightModeArray_, splashGuardLightModeArray_;
  std::vector<std::string> lightFreqArray_;
};
