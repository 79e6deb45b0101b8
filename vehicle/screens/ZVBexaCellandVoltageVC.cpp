/*
 * Lists the battery's cell voltages and asks the battery board for them once a second while the
 * page is on screen. The rows, each with a title and a register number, are loaded when the page
 * is about to appear; the voltages are worked out from the register mirror as the cells are drawn.
 * A reply therefore needs only a table reload. viewWillDisappear ends both the timer and the
 * observer that viewDidAppear started.
 */
#include "vehicle/screens/ZVBexaCellandVoltageVC.h"

#include <cstdio>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UILabel.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVBasicInfoVC.h"
#include "vehicle/screens/ZVVehicleReplies.h"

namespace {
constexpr int kCellBase = 0x40;
constexpr double kReadInterval = 1.0;
}  // namespace

void ZVBexaCellandVoltageVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  if (title().empty()) setTitle(NSLocalizedString("s_cellVoltage"));
  tableView_ = ZVBasicInfoVC::makeInfoTable();
  auto me = std::dynamic_pointer_cast<ZVBexaCellandVoltageVC>(self());
  tableView_->setDataSource(me);
  tableView_->setDelegate(me);
  view()->addSubview(tableView_);
}

void ZVBexaCellandVoltageVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  dataSource_ = ZVRobotAdaptor::cellandVoltage();
  // For an object or a single value, size() would not be a row count, so anything but an array is
  // replaced by an empty one.
  if (!dataSource_.is_array()) dataSource_ = nlohmann::json::array();
  if (tableView_) tableView_->reloadData();
}

void ZVBexaCellandVoltageVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  ZVObserveVehicleReplies(this, &ZVBexaCellandVoltageVC::ZVBexaCellReadInfor);
  startReadTim();
}

void ZVBexaCellandVoltageVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  stopReadTim();
  ZVStopObservingVehicleReplies(this);
}

void ZVBexaCellandVoltageVC::startReadTim() {
  // A repeated start replaces the running timer instead of adding a second one.
  stopReadTim();
  bexa_cell_voltage();
  // The handler calls a static method and captures nothing, so a tick does not touch the page or
  // keep it alive.
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kReadInterval, true, [](NSTimer*) { bexa_cell_voltage(); });
}

void ZVBexaCellandVoltageVC::stopReadTim() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

// The base and the sixteen cell offsets (64 to 80).
void ZVBexaCellandVoltageVC::bexa_cell_voltage() { ZVRobotAdaptor::robotSendReadCmdBMS(kCellBase, 34); }

void ZVBexaCellandVoltageVC::ZVBexaCellReadInfor() {
  if (tableView_) tableView_->reloadData();
}

// Adds the cell's offset to the base in thousandths of a volt and prints volts with two decimals:
// 3600 + 52 = 3652, which gives 3.65V.
std::string ZVBexaCellandVoltageVC::strVol(int64_t offset) {
  const float volts = static_cast<float>(ZVBmsCmdMap.get(kCellBase) + offset) / 1000.0f;
  char text[32];
  std::snprintf(text, sizeof text, "%.2fV", static_cast<double>(volts));
  return text;
}

int64_t ZVBexaCellandVoltageVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(dataSource_.size());
}

CGFloat ZVBexaCellandVoltageVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return 50; }

std::shared_ptr<UITableViewCell> ZVBexaCellandVoltageVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                        NSIndexPath indexPath) {
  static const std::string kId = "ZVCellVoltageCell";
  auto cell = tableView->dequeueReusableCellWithIdentifier(kId);
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, kId);
  cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
  const auto row = static_cast<size_t>(indexPath.row());
  // value() throws on anything but an object, and indexing past the end would add nulls to the
  // array, so both cases are ruled out before the row is used.
  if (row >= dataSource_.size() || !dataSource_[row].is_object()) return cell;
  const auto& item = dataSource_[row];
  cell->textLabel()->setText(item.value("title", ""));
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->textLabel()->setTextColor(UIColor::darkGrayColor());
  // Nothing to show before the battery board answered (its base is never 0).
  const int reg = item.value("register", -1);
  // This text stays when the base register reads 0 or the row names no register, which gives -1.
  std::string value = "--";
  if (ZVBmsCmdMap[kCellBase] != 0 && reg >= 0) value = strVol(ZVBmsCmdMap[reg]);
  cell->detailTextLabel()->setText(value);
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setTextColor(ZVStyle::secondaryText());
  return cell;
}
