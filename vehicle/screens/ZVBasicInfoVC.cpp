/*
 * Lists a vehicle's readings in a table and keeps them fresh by polling. Rows hold only a group
 * and a title; the value is looked up whenever a cell is drawn, so a reply needs no more than a
 * table reload. A repeating timer sends one command per tick, picked by a running counter from a
 * list that depends on the vehicle type. The timer and the reply observer start in viewDidAppear
 * and end in viewWillDisappear. On a Tessar, switching the battery board clears the battery
 * registers and restarts the timer with a pattern that favours the chosen board.
 */
#include "vehicle/screens/ZVBasicInfoVC.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVBexaCellandVoltageVC.h"
#include "vehicle/screens/ZVVehicleReplies.h"

namespace {

constexpr double kReadInterval = 0.5;
constexpr CGFloat kRowHeight = 50;
constexpr CGFloat kSegmentHeight = 52;
constexpr const char* kNoValue = "--";

// The order matters: dataSourceForType treats every type from kBexa up as one with a battery
// group.
enum : uint64_t { kKeld = 0, kUvar = 1, kBexa = 2, kTessar = 3, kPivlo = 4 };

// Asks the adaptor anew on each call, so the values are not kept from an earlier draw. An unknown
// name, and also "cells", gives an empty array.
nlohmann::json groupRows(const std::string& group) {
  if (group == "base") return ZVRobotAdaptor::baseInfor();
  if (group == "voltage") return ZVRobotAdaptor::BatteryAndVoltageInfor();
  if (group == "speed") return ZVRobotAdaptor::speedDistanceInfor();
  if (group == "time") return ZVRobotAdaptor::runTimeInfor();
  if (group == "gesture") return ZVRobotAdaptor::gestureInfor();
  if (group == "battery") return ZVRobotAdaptor::batteryInfor();
  return nlohmann::json::array();
}

// A battery board has answered since the mirror was last cleared: its
// version word is never 0.
bool batteryAnswered() { return ZVBmsCmdMap[26] != 0; }

}  // namespace

// Anything but an array becomes an empty one, so the page then shows no rows and size() can serve
// as the row count.
ZVBasicInfoVC::ZVBasicInfoVC(nlohmann::json dataSource, uint64_t type)
    : dataSource_(dataSource.is_array() ? std::move(dataSource) : nlohmann::json::array()), type_(type) {}

ZVBasicInfoVC::ZVBasicInfoVC() : ZVBasicInfoVC(dataSourceForType(static_cast<uint64_t>(gRobotType.load())),
                                               static_cast<uint64_t>(gRobotType.load())) {}

std::shared_ptr<ZVBasicInfoVC> ZVBasicInfoVC::initWithDataSource(nlohmann::json dataSource, uint64_t type) {
  return std::make_shared<ZVBasicInfoVC>(std::move(dataSource), type);
}

// Keeps only the group and title of each row. valueOfRow later finds the value by the same pair,
// so the titles here must stay equal to those groupRows gives.
nlohmann::json ZVBasicInfoVC::dataSourceForType(uint64_t type) {
  std::vector<std::string> groups = {"base", "voltage", "speed", "time", "gesture"};
  if (type >= kBexa) groups.push_back("battery");
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& group : groups) {
    for (const auto& row : groupRows(group)) rows.push_back({{"group", group}, {"title", row.value("title", "")}});
  }
  // The battery serial shows only once the battery board is known.
  if (type >= kBexa && rows.size() >= 2) {
    bool hasSerial = false;
    for (const auto& row : rows) hasSerial |= row["title"] == NSLocalizedString("s_batterySerialNumber");
    if (!hasSerial) {
      rows.insert(rows.begin() + 2, {{"group", "base"}, {"title", NSLocalizedString("s_batterySerialNumber")}});
    }
  }
  if (type == kBexa) rows.push_back({{"group", "cells"}, {"title", NSLocalizedString("s_cellVoltage")}});
  return rows;
}

std::shared_ptr<UITableView> ZVBasicInfoVC::makeInfoTable() {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  const CGRect app = UIScreen::mainScreen()->applicationFrame();
  auto table = std::make_shared<UITableView>(CGRectMake(0, 64, screen.size.width, app.size.height - 44),
                                             UITableViewStylePlain);
  table->setSeparatorInset(UIEdgeInsetsMake(10, 20, 10, 20));
  table->setBackgroundColor(UIColor::whiteColor());
  table->setSeparatorColor(UIColor::colorWithRed(233 / 255.0, 233 / 255.0, 233 / 255.0, 1));
  table->setTableFooterView(std::make_shared<UIView>(CGRectZero));
  return table;
}

void ZVBasicInfoVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  if (title().empty()) setTitle(NSLocalizedString("s_baseInfor"));
  tableView_ = makeInfoTable();
  auto me = std::dynamic_pointer_cast<ZVBasicInfoVC>(self());
  tableView_->setDataSource(me);
  tableView_->setDelegate(me);
  if (type_ == kTessar) {
    // The two battery boards, one at a time.
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, tableView_->frame().size.width, kSegmentHeight));
    segment_ = std::make_shared<UISegmentedControl>(
        std::vector<std::string>{NSLocalizedString("s_battery1"), NSLocalizedString("s_battery2")});
    segment_->setFrame(CGRectMake(20, 10, header->frame().size.width - 40, 32));
    segment_->setTintColor(ZVStyle::brandTeal());
    segment_->setSelectedSegmentIndex(0);
    // The page owns the control and the control holds this handler, so a strong pointer here would
    // keep the page alive for good.
    std::weak_ptr<ZVBasicInfoVC> weak = me;
    segment_->addTarget(
        this,
        [weak](UIControl* sender) {
          if (auto page = weak.lock()) page->segmentAction(static_cast<UISegmentedControl*>(sender));
        },
        UIControlEventValueChanged);
    header->addSubview(segment_);
    tableView_->setTableHeaderView(header);
  }
  view()->addSubview(tableView_);
}

// Gives six commands shared by all types, plus one for the type's own board where there is one, so
// the list is never empty. segmentAction relies on the board's command being the last entry.
std::vector<ZVBasicInfoVC::ReadCommand> ZVBasicInfoVC::readCommands() const {
  std::vector<ReadCommand> commands = {&sn_cmd, &btc_cmd, &speedDistance_cmd, &runTime_cmd, &ui_cmd, &gesture_cmd};
  switch (type_) {
    case kUvar:
      commands.push_back(&uvar_sn_cmd);
      break;
    case kBexa:
    case kPivlo:
      commands.push_back(&bexa_btc_cmd);
      break;
    case kTessar:
      // Read on each call, so the ordinary rotation follows the segment. Without a control the
      // first board is taken.
      commands.push_back(segment_ && segment_->selectedSegmentIndex() == 1 ? &tessarBms2 : &tessarBms1);
      break;
    default:
      break;
  }
  return commands;
}

void ZVBasicInfoVC::viewDidAppear(bool animated) {
  ZVSecondLevelBaseVC::viewDidAppear(animated);
  std::weak_ptr<ZVBasicInfoVC> weak = std::dynamic_pointer_cast<ZVBasicInfoVC>(self());
  ZVObserveVehicleReplies(this, &ZVBasicInfoVC::ZVBasicReadInfor);
  // One group a tick, in turns.
  startReadTimerFunction(
      [weak] {
        auto page = weak.lock();
        if (!page) return;
        const auto commands = page->readCommands();
        // The remainder of the running counter picks the turn: with seven commands, count 8 gives
        // index 1, btc_cmd, and a full round takes 7 x 0.5 = 3.5 seconds. The counter is not reset
        // here, so a page shown again carries on where it left off.
        commands[page->nextCommand_++ % commands.size()]();
      },
      kReadInterval);
}

void ZVBasicInfoVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  // The observer was registered with a bare this, so both it and the timer must be ended before
  // the page goes away.
  stopReadTimer();
  ZVStopObservingVehicleReplies(this);
}

void ZVBasicInfoVC::startReadTimerFunction(ReadCommand command, double interval) {
  // Stopping first means the page has at most one timer. An empty command therefore just ends the
  // reading.
  stopReadTimer();
  if (!command) return;
  command();
  timer_ = NSTimer::scheduledTimerWithTimeInterval(interval, true, [command](NSTimer*) { command(); });
}

void ZVBasicInfoVC::stopReadTimer() {
  // The run loop also holds a scheduled timer, so dropping the pointer alone would leave it
  // firing.
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void ZVBasicInfoVC::ZVBasicReadInfor() {
  if (tableView_) tableView_->reloadData();
}

void ZVBasicInfoVC::segmentAction(UISegmentedControl* sender) {
  if (!sender) return;
  // The other board's values must not show as this one's.
  ZVBmsCmdMap.zero();
  // Starting from 0 makes the immediate first call an even tick, which asks the chosen board
  // straight away.
  nextCommand_ = 0;
  // Redraws after the clearing and before any new reply, so the battery rows fall back to "--"
  // until the chosen board answers.
  ZVBasicReadInfor();
  std::weak_ptr<ZVBasicInfoVC> weak = std::dynamic_pointer_cast<ZVBasicInfoVC>(self());
  const bool second = sender->selectedSegmentIndex() == 1;
  startReadTimerFunction(
      [weak, second] {
        auto page = weak.lock();
        if (!page) return;
        // The chosen board every other tick, the controller's groups between.
        const auto commands = page->readCommands();
        const size_t tick = page->nextCommand_++;
        if (tick % 2 == 0) {
          second ? tessarBms2() : tessarBms1();
        } else {
          // Leaves out the last entry, the board's own command, which the even ticks already send.
          // With seven commands, tick 1 gives index 0, tick 3 index 1, tick 11 index 5 and tick 13
          // index 0 again. So the board is asked once a second and a round of the other groups
          // takes six.
          commands[(tick / 2) % (commands.size() - 1)]();
        }
      },
      kReadInterval);
}

// ---- read commands ----------------------------------------------------------

void ZVBasicInfoVC::btc_cmd() { ZVRobotAdaptor::robotSendReadCmd(0x22, 6); }
// The length counts bytes, two to a register: 22 bytes from 0x25 (37) cover registers 37 to 47.
void ZVBasicInfoVC::speedDistance_cmd() { ZVRobotAdaptor::robotSendReadCmd(0x25, 22); }
void ZVBasicInfoVC::runTime_cmd() { ZVRobotAdaptor::robotSendReadCmd(0x32, 24); }
void ZVBasicInfoVC::ui_cmd() { ZVRobotAdaptor::robotSendReadCmd(0x47, 28); }
void ZVBasicInfoVC::gesture_cmd() { ZVRobotAdaptor::robotSendReadCmd(0x61, 8); }
// Serial, pairing code and controller version (16 to 26), and the work mode and temperature.
void ZVBasicInfoVC::sn_cmd() {
  // Registers 31 and 62 lie outside the first range, which ends at 26, so this command sends three
  // requests in one tick.
  ZVRobotAdaptor::robotSendReadCmd(0x10, 22);
  ZVRobotAdaptor::robotSendReadCmd(0x1F, 2);
  ZVRobotAdaptor::robotSendReadCmd(0x3E, 2);
}
// The Uvar's board versions (102 to 104).
void ZVBasicInfoVC::uvar_sn_cmd() { ZVRobotAdaptor::robotSendReadCmd(0x66, 6); }
// The battery board: pack serial to level (16 to 34).
void ZVBasicInfoVC::bexa_btc_cmd() { ZVRobotAdaptor::robotSendReadCmdBMS(0x10, 38); }
void ZVBasicInfoVC::tessarBms1() { tessarBmsID(19); }
void ZVBasicInfoVC::tessarBms2() { tessarBmsID(20); }
// Both boards are asked for the same registers, 16 to 34. The range takes in 26, the word
// batteryAnswered tests.
void ZVBasicInfoVC::tessarBmsID(unsigned char board) { ZVRobotAdaptor::robotSendReadCmdTessarBMSID(board, 0x10, 38); }

// ---- table ------------------------------------------------------------------

int64_t ZVBasicInfoVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(dataSource_.size());
}

CGFloat ZVBasicInfoVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }

std::shared_ptr<UITableViewCell> ZVBasicInfoVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                               NSIndexPath indexPath) {
  static const std::string kId = "ZVBasicInfoCell";
  auto cell = tableView->dequeueReusableCellWithIdentifier(kId);
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, kId);
  switch (type_) {
    case kUvar:
      ZVUvar(cell, indexPath);
      break;
    case kBexa:
    case kPivlo:
      ZVBexa(cell, indexPath);
      break;
    case kTessar:
      ZVTessar(cell, indexPath);
      break;
    default:
      ZVKeld(cell, indexPath);
      break;
  }
  return cell;
}

std::string ZVBasicInfoVC::valueOfRow(int64_t row) const {
  if (row < 0 || row >= static_cast<int64_t>(dataSource_.size())) return "";
  const auto& item = dataSource_[static_cast<size_t>(row)];
  const std::string group = item.value("group", "");
  const std::string title = item.value("title", "");
  if (group == "cells") return "";
  // The serial is listed under "base" but depends on the battery board, so it has to be recognised
  // by its title.
  const bool batteryRow = group == "battery" || title == NSLocalizedString("s_batterySerialNumber");
  if (batteryRow && !batteryAnswered()) return kNoValue;
  // The first row with the same title wins. A title the group does not give ends in "--" below.
  for (const auto& r : groupRows(group)) {
    if (r.value("title", "") == title) return r.value("value", "");
  }
  return kNoValue;
}

void ZVBasicInfoVC::ZVCellItem(const std::shared_ptr<UITableViewCell>& cell, NSIndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row());
  // Indexing a non-constant json array past its end would add null elements, so this check also
  // keeps the row count right.
  if (row >= dataSource_.size()) return;
  cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
  // Cells are reused, so one that last showed the cell voltage row would otherwise keep its arrow.
  cell->setAccessoryType(UITableViewCellAccessoryType::None);
  cell->textLabel()->setText(dataSource_[row].value("title", ""));
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->textLabel()->setTextColor(UIColor::darkGrayColor());
  cell->detailTextLabel()->setText(valueOfRow(indexPath.row()));
  cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setTextColor(ZVStyle::secondaryText());
}

void ZVBasicInfoVC::ZVKeld(const std::shared_ptr<UITableViewCell>& cell, NSIndexPath indexPath) {
  ZVCellItem(cell, indexPath);
}

void ZVBasicInfoVC::ZVUvar(const std::shared_ptr<UITableViewCell>& cell, NSIndexPath indexPath) {
  ZVCellItem(cell, indexPath);
}

void ZVBasicInfoVC::ZVBexa(const std::shared_ptr<UITableViewCell>& cell, NSIndexPath indexPath) {
  // Must come first, because it resets the accessory and selection style that are set below.
  ZVCellItem(cell, indexPath);
  const auto row = static_cast<size_t>(indexPath.row());
  if (row < dataSource_.size() && dataSource_[row].value("group", "") == "cells") {
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
  }
}

void ZVBasicInfoVC::ZVTessar(const std::shared_ptr<UITableViewCell>& cell, NSIndexPath indexPath) {
  ZVCellItem(cell, indexPath);
}

void ZVBasicInfoVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  const auto row = static_cast<size_t>(indexPath.row());
  if (type_ != kBexa || row >= dataSource_.size() || dataSource_[row].value("group", "") != "cells") return;
  if (auto navigation = navigationController()) {
    auto cells = std::make_shared<ZVBexaCellandVoltageVC>();
    cells->setTitle(NSLocalizedString("s_cellVoltage"));
    navigation->pushViewController(cells, true);
  }
}
