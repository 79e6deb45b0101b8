// The value table under the dashboard: one row per title of
// ZVRobotAdaptor::mainCellArray, the last (untitled) one with three values.
#include <cctype>
#include <utility>

#include "platform/foundation/NSString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UITableView.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVMainCell.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVSettingChoices.h"

namespace {

constexpr const char* kCell = "ZVMainCell";
constexpr const char* kCustomCell = "ZVMainCustomCell";

// The text up to its unit (digits, sign, point and colons) and the rest.
std::pair<std::string, std::string> splitUnit(const std::string& text) {
  // "-12.5V" gives "-12.5" and "V"; a text that starts with any other character gives an empty
  // first part and goes whole into the second. The cast to unsigned char is needed because isdigit
  // is undefined for negative char values.
  size_t i = 0;
  while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.' ||
                             text[i] == '-' || text[i] == ':'))
    ++i;
  return {text.substr(0, i), text.substr(i)};
}

}  // namespace

// Starts in the slid-down frame; TapUp and TapDown later swap it between tableFrameUp and
// tableFrameDown.
void ZVMainVC::buildTable() {
  tableView_ = std::make_shared<UITableView>(tableFrameDown(), UITableViewStyle::Plain);
  tableView_->setBackgroundColor(UIColor::colorWithRed(10 / 255.0, 55 / 255.0, 80 / 255.0, 0.96));
  tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  // A pull down moves it even when every row fits, so it can slide away.
  tableView_->setAlwaysBounceVertical(true);
  // Both cell classes must be registered before the first row is asked for, since dequeuing with
  // an index path fails for an unknown identifier.
  tableView_->registerClass([](const std::string& id) { return std::make_shared<ZVMainCell>(UITableViewCellStyle::Default, id); },
                            kCell);
  tableView_->registerClass(
      [](const std::string& id) { return std::make_shared<ZVMainCustomCell>(UITableViewCellStyle::Default, id); },
      kCustomCell);
  auto me = std::static_pointer_cast<ZVMainVC>(self());
  tableView_->setDataSource(me);
  tableView_->setDelegate(me);
  // The table's top edge: a faint line in its one-point section header.
  line_ = std::make_shared<UIView>(CGRectMake(20, 0, tableView_->bounds().size.width - 40, 1));
  line_->setBackgroundColor(UIColor::colorWithRed(233 / 255.0, 233 / 255.0, 233 / 255.0, 0.2));
  view()->addSubview(tableView_);
}

int64_t ZVMainVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(itemNameArray_.size());
}

CGFloat ZVMainVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) { return 1; }

// The one line_ view is reused: addSubview takes it out of an earlier header and puts it in the
// new one.
std::shared_ptr<UIView> ZVMainVC::tableViewViewForHeaderInSection(UITableView*, int64_t) {
  auto header = std::make_shared<UIView>(CGRectZero);
  if (line_) header->addSubview(line_);
  return header;
}

// This test for the last row must match the one in tableViewCellForRowAtIndexPath, or a cell would
// get the other kind's height.
CGFloat ZVMainVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  return indexPath.row() + 1 == static_cast<int64_t>(itemNameArray_.size()) ? ZVMainCustomCell::kHeight
                                                                              : ZVMainCell::kHeight;
}

std::shared_ptr<UITableViewCell> ZVMainVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                          NSIndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row());
  // With six titles, row 5 gets the three-value cell. Adding one to the row, rather than taking
  // one from the size, keeps an empty array from wrapping the unsigned size round.
  if (row + 1 == itemNameArray_.size()) {
    // Voltage, current and power on one row.
    auto cell = std::dynamic_pointer_cast<ZVMainCustomCell>(tableView->dequeueReusableCellWithIdentifier(kCustomCell, indexPath));
    cell->mZVName()->setText(itemNameArray_[row]);
    const auto [v, vu] = splitUnit(ZVRobotAdaptor::voltage());
    const auto [c, cu] = splitUnit(ZVRobotAdaptor::current());
    const auto [p, pu] = splitUnit(ZVRobotAdaptor::power());
    cell->mZVDetail1()->setText(v);
    cell->mZVUnit1()->setText(vu);
    cell->mZVDetail2()->setText(c);
    cell->mZVUnit2()->setText(cu);
    cell->mZVDetail3()->setText(p);
    cell->mZVUnit3()->setText(pu);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<ZVMainCell>(tableView->dequeueReusableCellWithIdentifier(kCell, indexPath));
  cell->mZVName()->setText(row < itemNameArray_.size() ? itemNameArray_[row] : "");
  std::string value;
  // Values are matched to titles by position, so a change in the order of itemNameArray_ needs the
  // same change here. A row past these cases keeps an empty value, which also clears what a reused
  // cell showed before.
  switch (row) {
    case 0:
      value = ZVRobotAdaptor::singleRidTime();
      break;
    case 1:
      value = ZVRobotAdaptor::singleRidMileage();
      break;
    case 2:
      value = ZVRobotAdaptor::totalDistance();
      break;
    case 3:
      value = ZVRobotAdaptor::driverTemp();
      break;
    case 4:
      // The average comes as a bare number, so it has no unit to split off; the unit is taken from
      // the mile setting below.
      value = NSString::stringWithFormat("%.1f", static_cast<double>(ZVRobotAdaptor::averageSpeedValue()));
      break;
    default:
      break;
  }
  const auto [number, unit] = splitUnit(value);
  // The ride time in row 0 stays whole in the value label with its unit label emptied, so no part
  // of it is cut off at the first character splitUnit does not accept.
  cell->mZVDetail()->setText(row == 0 ? value : number);
  cell->mZVUnit()->setText(row == 0 ? "" : row == 4 ? ZVSpeedText::unit(ZVRobotAdaptor::isMile()) : unit);
  return cell;
}

