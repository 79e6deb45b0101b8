/*
 * Declares a table screen that implements the table's data source and delegate interfaces itself
 * and keeps its rows as one JSON value, next to a timer and an index.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UITableView.h"

// A forward declaration is enough here because the header only holds and returns a shared_ptr to
// the timer.
class NSTimer;

// The Bexa battery's cell voltages, read from the battery board once a
// second while the page is on screen.
class ZVBexaCellandVoltageVC : public ZVSecondLevelBaseVC, public UITableViewDataSource, public UITableViewDelegate {
 public:
  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  const nlohmann::json& dataSource() const { return dataSource_; }
  // Takes the rows by value and moves them in, replacing the old ones whole; it does not reload
  // the table.
  void setDataSource(nlohmann::json rows) { dataSource_ = std::move(rows); }
  uint64_t index() const { return index_; }
  std::shared_ptr<NSTimer> timer() const { return timer_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void startReadTim();
  void stopReadTim();
  static void bexa_cell_voltage();
  void ZVBexaCellReadInfor();
  // "%.2fV" of (battery-board word 64 + offset) millivolts, in single precision.
  static std::string strVol(int64_t offset);

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

 private:
  std::shared_ptr<UITableView> tableView_;
  // Starts as an empty array because a default nlohmann::json is null, which is a different type
  // from a list without rows.
  nlohmann::json dataSource_ = nlohmann::json::array();
  uint64_t index_ = 0;
  std::shared_ptr<NSTimer> timer_;
};
