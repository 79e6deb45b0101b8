#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ZVSecondLevelBaseVC.h"
#include "common/InputViewControllerDelegate.h"
#include "platform/uikit/controls/UITableView.h"

class UISwitch;
class UITextField;
class ZVUIAlertView;

// The other settings of the vehicle: its Bluetooth name and pairing code,
// option switches, the background-run switch, reboot and shutdown, and the
// restoring of the total mileage from the server. The rows differ by line;
// a tap goes to the line's handler. The name, the code and the mileage open
// the value input form, which hands its value back here.
class ZVOtherSettingsVC : public ZVSecondLevelBaseVC,
                          public UITableViewDataSource,
                          public UITableViewDelegate,
                          public InputViewControllerDelegate {
 public:
  // blackBox (lines whose vehicles keep one) opens the black-box form.
  enum class Row { pairCode, bleName, syncMileage, getOff, transMode, resetSettings, backgroundRun, reboot, shutdown, blackBox };
  // What the switches on registers 0xA4 and 0x9D need of the controller firmware.
  static constexpr int kSwitchFirmware = 0x110;
  static constexpr const char* kBackgroundSwitchKey = "backgroundSwitch";

  ZVOtherSettingsVC();
  ~ZVOtherSettingsVC() override;

  // The rows of a line, in order.
  static std::vector<Row> rowsForLine(int line);
  // The settings of a line, without the black box.
  static std::vector<Row> settingRowsForLine(int line);
  const std::vector<Row>& rows() const { return rows_; }
  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  std::shared_ptr<ZVUIAlertView> alertView() const { return alertView_; }
  std::shared_ptr<UISwitch> switchOf(Row row) const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void ZVOtherSetingReadInfor();

  // Line handlers.
  void ZVSelectKelddidSelectRowAtIndexPath(NSIndexPath indexPath);
  void ZVSelectUvardidSelectRowAtIndexPath(NSIndexPath indexPath);
  void ZVSelectBexadidSelectRowAtIndexPath(NSIndexPath indexPath);

  void ZVReload();
  void ZVClose();
  // Opens the value input form of the kind (ZVInputKind) half a second later.
  void ZVtype(uint64_t kind, const std::string& title);
  void ZVAlertViewShow(const std::string& message);
  void switchAction(UISwitch* sender);
  void backgroundRunnSwitch(UISwitch* sender);

  // What the value input form hands back.
  void reloadSelectedCellValue(const std::string& code) override;
  void reloadSelectedCellBTNameValue(const std::string& name) override;
  void ZVSysnMileage() override;
  // Writes the server's mileage (km) into the vehicle, off the main thread.
  void ZVUpdateMile(const nlohmann::json& mileage);
  // The server's mileage as whole kilometres; none unless it is a
  // non-negative number that fits in 32-bit metres.
  static std::optional<int64_t> mileageKilometres(const nlohmann::json& mileage);

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

 private:
  // The state-word guard of reboot and shutdown; `confirmed` runs after "Sure".
  void guardedPower(const char* question, std::function<void()> confirmed);
  void handleRow(Row row);
  void offerFirmwareUpdate();
  bool firmwareTooOld() const;
  void popInput();
  std::weak_ptr<ZVOtherSettingsVC> weakSelf();

  std::shared_ptr<UITableView> tableView_;
  std::shared_ptr<ZVUIAlertView> alertView_;
  std::vector<Row> rows_;
  std::shared_ptr<UISwitch> getOffSwitch_, transModeSwitch_, backgroundRunnSwitch_;
  // One cell a row, kept: the switch rows hold the page's own switches.
  std::map<int64_t, std::shared_ptr<UITableViewCell>> cells_;
};
