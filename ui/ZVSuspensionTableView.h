/*
 * Declares one object that is at once the view and the data source and delegate of its own table.
 * The titles are set in initWithFrame and have no setter; the row count and the table's height
 * both come from them. The block can be replaced while the list is shown, since it is read at each
 * tap.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"
#include "platform/uikit/controls/UITableView.h"

// A drop-down list of rows over a dimmed background. A row tap calls the
// block with the row (the owner then removes the list); a tap on the
// background removes it.
class ZVSuspensionTableView : public UIView, public UITableViewDataSource, public UITableViewDelegate {
 public:
  using Block = std::function<void(int64_t row)>;

  static std::shared_ptr<ZVSuspensionTableView> initWithFrame(CGRect frame, const std::vector<std::string>& andDataSource,
                                                              Block selected);
  explicit ZVSuspensionTableView(CGRect frame);  // use initWithFrame

  const std::vector<std::string>& dataSource() const { return titles_; }
  std::shared_ptr<UITableView> tableView() const { return tableView_; }
  std::shared_ptr<UIView> backGroundView() const { return backGroundView_; }
  const Block& suspensionTableViewBlock() const { return suspensionTableViewBlock_; }
  void setSuspensionTableViewBlock(Block block) { suspensionTableViewBlock_ = std::move(block); }

  // Removes an earlier table before adding the new one; the titles must be set by then, as they
  // decide its height.
  void initTableViewWithFrame(CGRect frame);
  // Sized from bounds(), so it covers the view as it is at the time of the call.
  void initBackGroundView();
  void didTap();

  // In points; used for each row and for the table's total height, so the two stay in step.
  static constexpr CGFloat kRowHeight = 64;

  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) override;
  CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

 private:
  std::vector<std::string> titles_;
  std::shared_ptr<UITableView> tableView_;
  std::shared_ptr<UIView> backGroundView_;
  Block suspensionTableViewBlock_;
};
