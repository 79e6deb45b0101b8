/*
 * Shows a list of names with one ticked and reports the row that is tapped. The opener sets names,
 * selection and blocks before pushing it, since viewDidLoad copies the names into the array the
 * table reads. A tap calls the choice block and then pops the screen; the remove block follows
 * once the screen has left the stack, whether or not a row was chosen.
 */
#include "vehicle/screens/ZVLightStyleVC.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/ZVStyle.h"
#include "vehicle/screens/ZVScreenStack.h"

void ZVLightStyleVC::viewDidLoad() {
  ZVBaseTableVC::viewDidLoad();
  navigationItem()->setTitle(NSLocalizedString("s_light_style"));
  dataArray = ItemArray_;
  auto table = tableView();
  const CGRect b = view()->bounds();
  table->setFrame(CGRectMake(0, 64, b.size.width, b.size.height - 64));
  table->setBackgroundColor(ZVStyle::pageBackground());
  table->setSeparatorColor(ZVStyle::separator());
  table->setTableFooterView(std::make_shared<UIView>(CGRectZero));
}

void ZVLightStyleVC::viewDidDisappear(bool animated) {
  ZVBaseTableVC::viewDidDisappear(animated);
  // Disappearing beneath another screen is not leaving, so the block is kept for later.
  if (!zv::screens::isLeavingStack(*this)) return;
  if (removeBlock_) {
    // The block is taken out of the member before it is called, so it runs at most once even if
    // the call leads back here. The member is cleared explicitly because a moved-from
    // std::function need not be empty.
    auto block = std::move(removeBlock_);
    removeBlock_ = nullptr;
    block();
  }
}

void ZVLightStyleVC::tapAction() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

int64_t ZVLightStyleVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(dataArray.size());
}

CGFloat ZVLightStyleVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return 60; }

std::shared_ptr<UITableViewCell> ZVLightStyleVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                               NSIndexPath indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier("style");
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "style");
  const auto row = indexPath.row();
  if (row < 0 || row >= static_cast<int64_t>(dataArray.size())) return cell;
  cell->textLabel()->setText(dataArray[static_cast<size_t>(row)]);
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  // A selection outside the list, such as an unknown style number, ticks no row.
  const bool ticked = row == selected_;
  cell->textLabel()->setTextColor(ticked ? ZVStyle::brandTeal() : UIColor::colorWithWhite(0.2, 1));
  // Cells are shared between rows, so the unticked look has to be set as well, or a reused cell
  // would keep its old tick.
  cell->setAccessoryType(ticked ? UITableViewCellAccessoryType::Checkmark : UITableViewCellAccessoryType::None);
  cell->setTintColor(ZVStyle::brandTeal());
  return cell;
}

void ZVLightStyleVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  const auto row = indexPath.row();
  if (chosen_ || row < 0 || row >= static_cast<int64_t>(dataArray.size())) return;
  chosen_ = true;  // one report, even for a second tap during the slide back
  selected_ = row;
  if (block_) block_(static_cast<uint64_t>(row), dataArray[static_cast<size_t>(row)]);
  tapAction();
}
