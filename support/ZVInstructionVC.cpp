/*
 * Shows a plain table of titles below the top 64 points of the screen. viewDidLoad fills
 * dataSource_ before it creates the table, so the rows are there when the table asks this object
 * for its count and cells.
 */
#include "support/ZVInstructionVC.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UITableViewCell.h"

void ZVInstructionVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  view()->setBackgroundColor(UIColor::whiteColor());
  dataSource_ = {NSLocalizedString("yInstructionList"), "", ""};
  createTableView();
}

void ZVInstructionVC::createTableView() {
  const CGSize size = view()->bounds().size;
  tableView_ = std::make_shared<UITableView>(CGRectMake(0, 64, size.width, size.height - 64));
  // The pointer shares ownership with self() but points at the data source base, so no second
  // owner of this object is created.
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(self(), static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(self(), static_cast<UITableViewDelegate*>(this)));
  view()->addSubview(tableView_);
}

int64_t ZVInstructionVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(dataSource_.size());
}

std::shared_ptr<UITableViewCell> ZVInstructionVC::tableViewCellForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "ZVInstructionCell");
  const auto row = static_cast<size_t>(indexPath.row());
  // A row outside the list leaves the cell without text.
  if (row < dataSource_.size()) cell->textLabel()->setText(dataSource_[row]);
  return cell;
}
