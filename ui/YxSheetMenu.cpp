/*
 * Shows a list of choices in a table under a title, with the menu itself acting as the table's
 * data source and delegate. The constructor sizes everything from the number of items, and
 * initWithTitle then connects the table, which needs a shared pointer to the finished object. Rows
 * are drawn on demand from items_, subItems_, selectedItemIndex_ and the style, so the setters
 * change that state and reload the table instead of touching cells. A row tap goes the other way,
 * from the table to report.
 */
#include "ui/YxSheetMenu.h"

#include <algorithm>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UITableViewCell.h"

namespace {
// The same identifier is used to look for a spare cell and to create one; if they differed, cells
// would not be reused.
constexpr const char* kCellIdentifier = "YxSheetMenuCell";
std::shared_ptr<UIColor> teal() { return UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1); }
// The marked row on a dark menu: the dashboard's cyan.
std::shared_ptr<UIColor> cyan() { return UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1); }
}  // namespace

YxSheetMenu::YxSheetMenu(const std::string& title, const std::vector<std::string>& itemTitles,
                         const std::vector<std::string>& subTitles)
    : YxBaseMenu(CGRectZero), items_(itemTitles), subItems_(subTitles) {
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  // A list that fits shows every row whole; a longer one shows a half row at
  // its foot, which hints that it scrolls.
  const bool scrolls = items_.size() > kMostRowsShown;
  // Three items give 3 * 50 = 150, and seven give 350 with scrolling off. Eight give 50 * 6.5 =
  // 325, so a longer list is slightly shorter than a full one of seven.
  const CGFloat listHeight = scrolls ? kRowHeight * (kMostRowsShown - 0.5) : kRowHeight * static_cast<CGFloat>(items_.size());
  setFrame(CGRectMake(0, 0, width, kTitleHeight + listHeight));
  titleLabel_ = std::make_shared<UILabel>(CGRectMake(0, 0, width, kTitleHeight));
  titleLabel_->setText(title);
  titleLabel_->setFont(UIFont::systemFontOfSize(15));
  titleLabel_->setTextColor(UIColor::colorWithRed(141 / 255.0, 145 / 255.0, 147 / 255.0, 1));
  titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  titleLabel_->setBackgroundColor(UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1));
  addSubview(titleLabel_);
  tableView_ = std::make_shared<UITableView>(CGRectMake(0, kTitleHeight, width, listHeight), UITableViewStyle::Plain);
  tableView_->setScrollEnabled(items_.size() > kMostRowsShown);
  tableView_->setTintColor(teal());
  tableView_->setSeparatorColor(UIColor::colorWithRed(233 / 255.0, 233 / 255.0, 233 / 255.0, 1));
  addSubview(tableView_);
}

std::shared_ptr<YxSheetMenu> YxSheetMenu::initWithTitle(const std::string& title,
                                                        const std::vector<std::string>& itemTitles,
                                                        const std::vector<std::string>& subTitles) {
  auto menu = std::make_shared<YxSheetMenu>(title, itemTitles, subTitles);
  // These pointers share ownership with the menu but point at its data source and delegate base
  // parts. Wrapping the raw pointer in a fresh shared_ptr would create a second owner and delete
  // the menu twice.
  menu->tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(menu, static_cast<UITableViewDataSource*>(menu.get())));
  menu->tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(menu, static_cast<UITableViewDelegate*>(menu.get())));
  return menu;
}

void YxSheetMenu::setStyle(int64_t style) {
  YxBaseMenu::setStyle(style);
  const bool dark = style != 0;
  titleLabel_->setBackgroundColor(dark ? UIColor::colorWithWhite(0.15, 1)
                                       : UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1));
  tableView_->setBackgroundColor(menuBackground());
  tableView_->setSeparatorColor(dark ? UIColor::colorWithWhite(0.3, 1)
                                     : UIColor::colorWithRed(233 / 255.0, 233 / 255.0, 233 / 255.0, 1));
  // Cells take their colours from the style when they are built, so the visible rows have to be
  // built again.
  tableView_->reloadData();
}

void YxSheetMenu::setSelectedItemIndex(uint64_t index) {
  selectedItemIndex_ = index;
  // One reload both removes the mark from the old row and puts it on the new one. It runs whatever
  // the index is, so an index past the end clears the mark.
  tableView_->reloadData();
  // The chosen value in view, in the middle where the list allows.
  if (index < items_.size()) {
    tableView_->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(static_cast<int64_t>(index), 0),
                                       UITableViewScrollPosition::Middle, false);
  }
}

int64_t YxSheetMenu::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(items_.size());
}

std::shared_ptr<UITableViewCell> YxSheetMenu::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                             NSIndexPath indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
  // A reused cell still carries the text, colours and check mark of its earlier row. That is why
  // everything below is set on each call, including the empty subtitle and the None accessory.
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, kCellIdentifier);
  // A negative row is clamped to 0 before the cast, which would otherwise turn it into a huge
  // index.
  const auto row = static_cast<size_t>(std::max<int64_t>(0, indexPath.row()));
  const bool selected = isMarked(row);
  const bool dark = style() != 0;
  const auto mark = dark ? cyan() : teal();
  cell->setBackgroundColor(menuBackground());
  cell->textLabel()->setText(row < items_.size() ? items_[row] : "");
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->textLabel()->setTextColor(selected ? mark : dark ? UIColor::colorWithWhite(0.9, 1) : UIColor::colorWithWhite(0.2, 1));
  // The subtitles may be fewer than the items, or absent; rows beyond them get an empty one.
  cell->detailTextLabel()->setText(row < subItems_.size() ? subItems_[row] : "");
  cell->detailTextLabel()->setTextColor(UIColor::colorWithRed(141 / 255.0, 145 / 255.0, 147 / 255.0, 1));
  cell->setAccessoryType(selected ? UITableViewCellAccessoryType::Checkmark : UITableViewCellAccessoryType::None);
  cell->setTintColor(mark);
  cell->setNeedsLayout();
  return cell;
}

CGFloat YxSheetMenu::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }

void YxSheetMenu::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  // Clears the table's own highlight, which is separate from the mark. The tap leaves
  // selectedItemIndex_ as it is, so the mark moves only through setSelectedItemIndex.
  tableView->deselectRowAtIndexPath(indexPath, false);
  if (indexPath.row() >= 0) report(static_cast<uint64_t>(indexPath.row()));
}
