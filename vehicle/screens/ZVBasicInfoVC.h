#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

class NSTimer;
class UISegmentedControl;

// The vehicle's basic information: batteries, speeds and distances, running
// times, voltages and currents, attitude, serial numbers and firmware, by
// line. A repeating read timer asks the vehicle for one group of registers a
// tick while the page is on screen; every reply redraws the table.
class ZVBasicInfoVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  using ReadCommand = std::function<void()>;

  // dataSource: the rows, {"group", "title"} (dataSourceForType); type: the
  // vehicle line the page is made for.
  ZVBasicInfoVC(nlohmann::json dataSource, uint64_t type);
  static std::shared_ptr<ZVBasicInfoVC> initWithDataSource(nlohmann::json dataSource, uint64_t type);
  // The page of the current line (what the settings menu opens).
  ZVBasicInfoVC();
  // The rows of a line's page.
  static nlohmann::json dataSourceForType(uint64_t type);

  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  const nlohmann::json& dataSource() const { return dataSource_; }
  uint64_t type() const { return type_; }
  std::shared_ptr<NSTimer> timer() const { return timer_; }
  std::shared_ptr<UISegmentedControl> segment() const { return segment_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Repeats the read command every `interval` seconds (the first at once).
  void startReadTimerFunction(ReadCommand command, double interval);
  void stopReadTimer();
  void ZVBasicReadInfor();
  // The Tessar's battery board switch.
  void segmentAction(UISegmentedControl* sender);

  // Read commands.
  static void btc_cmd();
  static void speedDistance_cmd();
  static void runTime_cmd();
  static void ui_cmd();
  static void gesture_cmd();
  static void sn_cmd();
  static void uvar_sn_cmd();
  static void bexa_btc_cmd();
  static void tessarBms1();
  static void tessarBms2();
  static void tessarBmsID(unsigned char board);

  // Cell fillers, one per line, and the shared look of a row.
  void ZVKeld(const std::shared_ptr<UITableViewCell>& cell, NSIndexPath indexPath);
  void ZVBexa(const std::shared_ptr<UITableViewCell>& cell, NSIndexPath indexPath);
  void ZVUvar(const std::shared_ptr<UITableViewCell>& cell, NSIndexPath indexPath);
  void ZVTessar(const std::shared_ptr<UITableViewCell>& cell, NSIndexPath indexPath);
  void ZVCellItem(const std::shared_ptr<UITableViewCell>& cell, NSIndexPath indexPath);
  // The value a row shows now ("--" for a battery row before its board answered).
  std::string valueOfRow(int64_t row) const;

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  // The table the information pages share: frame, insets, colours, no
  // separators below the last row.
  static std::shared_ptr<UITableView> makeInfoTable();

 protected:
  // The read commands the page's timer takes turns with.
  std::vector<ReadCommand> readCommands() const;

 private:
  std::shared_ptr<UITableView> tableView_;
  nlohmann::json dataSource_;
  uint64_t type_ = 0;
  std::shared_ptr<NSTimer> timer_;
  std::shared_ptr<UISegmentedControl> segment_;
  size_t nextCommand_ = 0;
};
