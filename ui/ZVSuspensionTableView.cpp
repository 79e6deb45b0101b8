/*
 * Builds a dimmed full-size view with a table of titles at its top, and acts as that table's data
 * source and delegate. initWithFrame stores the titles and the block first, then adds the
 * background, then the table, so the table can take its height from the titles and lies above the
 * background. A touch ends in one of two ways: a row tap goes to the block, a background tap
 * removes the view.
 */
#include "ui/ZVSuspensionTableView.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UITableViewCell.h"

namespace {
constexpr const char* kCellIdentifier = "ZVSuspensionTableViewCell";
}

ZVSuspensionTableView::ZVSuspensionTableView(CGRect frame) : UIView(frame) {}

std::shared_ptr<ZVSuspensionTableView> ZVSuspensionTableView::initWithFrame(
    CGRect frame, const std::vector<std::string>& andDataSource, Block selected) {
  // The object must already be held by a shared_ptr here, because both init steps call self(),
  // which a constructor could not do.
  auto view = std::make_shared<ZVSuspensionTableView>(frame);
  view->titles_ = andDataSource;
  view->suspensionTableViewBlock_ = std::move(selected);
  view->initBackGroundView();
  view->initTableViewWithFrame(frame);
  return view;
}

void ZVSuspensionTableView::initBackGroundView() {
  const CGSize size = bounds().size;
  backGroundView_ = std::make_shared<UIView>(CGRectMake(0, 0, size.width, size.height));
  backGroundView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
  // Weak, because this view owns the background and the background its recognizer; a strong
  // capture would close a cycle.
  std::weak_ptr<UIView> weak = self();
  backGroundView_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto me = std::static_pointer_cast<ZVSuspensionTableView>(weak.lock())) me->didTap();
  }));
  addSubview(backGroundView_);
}

void ZVSuspensionTableView::initTableViewWithFrame(CGRect frame) {
  if (tableView_) tableView_->removeFromSuperview();
  // Three titles give 3 * 64 = 192 points; of frame only the width is used.
  const CGFloat height = kRowHeight * static_cast<CGFloat>(titles_.size());
  tableView_ = std::make_shared<UITableView>(CGRectMake(0, 0, frame.size.width, height), UITableViewStyle::Grouped);
  tableView_->setBackgroundColor(UIColor::whiteColor());
  auto me = std::static_pointer_cast<ZVSuspensionTableView>(self());
  // Both pointers share ownership with me but point at the interface part of the object, which may
  // lie at another address than its UIView part.
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  tableView_->setScrollEnabled(false);
  addSubview(tableView_);
}

void ZVSuspensionTableView::didTap() { removeFromSuperview(); }

int64_t ZVSuspensionTableView::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(titles_.size());
}

std::shared_ptr<UITableViewCell> ZVSuspensionTableView::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                       NSIndexPath indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kCellIdentifier);
  if (indexPath.row() >= 0 && indexPath.row() < static_cast<int64_t>(titles_.size()))
    cell->textLabel()->setText(titles_[static_cast<size_t>(indexPath.row())]);
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->textLabel()->setTextColor(UIColor::colorWithWhite(0.2, 1));
  return cell;
}

CGFloat ZVSuspensionTableView::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }
// Grouped tables fall back to a default height for 0, so a tiny positive value is what hides
// header and footer.
CGFloat ZVSuspensionTableView::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 0.01; }
CGFloat ZVSuspensionTableView::tableViewHeightForFooterInSection(UITableView*, int64_t) { return 0.01; }

void ZVSuspensionTableView::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  // The check matters because calling an empty std::function throws.
  if (suspensionTableViewBlock_) suspensionTableViewBlock_(indexPath.row());
}
